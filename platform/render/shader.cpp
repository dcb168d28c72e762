/*
 * Builds GLSL ES programs from stored sources, one per keyword combination, and keeps the values
 * that materials fall back on. A shader starts as text plus defaults; MaskOf turns keyword names
 * into a bit mask, and Variant compiles that mask on first use and sorts the program's uniforms
 * into engine slots and by-name entries. Compiled programs are tied to the graphics device's
 * generation, so a new device makes them count as not compiled. Shader globals live in a map owned
 * by the current run, while the built-in shaders stay for the process. A variant collection turns
 * authored names into shader and mask pairs, then runs them through Variant ahead of drawing.
 */
#include "platform/render/shader.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

#include "platform/content/fields.h"
#include "platform/loop/per_run.h"
#include "platform/render/gl_program.h"
#include "platform/render/graphics_device.h"
#include "platform/render/texture.h"

namespace platform {

// Maps a blend factor stored as a plain number, as in the _SrcBlend and _DstBlend properties, to
// its GL constant. A number outside the enum falls through the switch and gives GL_ONE.
GLenum ToGlBlend(int f) {
    switch (static_cast<BlendFactor>(f)) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SrcAlphaSaturate:
            return GL_SRC_ALPHA_SATURATE;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

namespace {

// The float sits in x with the rest zero, so a float and a vector share one storage field: a float
// read as a vector gives (f, 0, 0, 0), and a vector read as a float gives its x.
ShaderValue F(float f) { return {ShaderValue::Float, glm::vec4(f, 0, 0, 0), nullptr}; }
ShaderValue V(glm::vec4 v) { return {ShaderValue::Vector, v, nullptr}; }
// A texture property with no texture set. The entry still declares the name, so HasProperty
// answers true for it.
ShaderValue T() { return {ShaderValue::Texture, glm::vec4(0), nullptr}; }

// Like the other sources here, this has no #version line, because Variant puts one in front. The
// shadow coordinate is taken from a point moved along the world normal by u_ShadowParams.w, which
// keeps a surface from shadowing itself. v_Normal is left at whatever length the matrix gives it;
// the lit fragment shader normalises it again after interpolation.
const char* kMeshVS = R"(
in vec3 a_Position;
in vec3 a_Normal;
in vec2 a_UV;
in vec4 a_Color;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat3 u_NormalMatrix;
uniform mat4 u_ShadowMatrix;
uniform vec4 u_ShadowParams;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
// The shadow map's projection is affine, so its coordinates interpolate exactly from the corners.
out vec3 v_ShadowCoord;
void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_WorldPos = world.xyz;
    v_Normal = u_NormalMatrix * a_Normal;
    v_ShadowCoord = (u_ShadowMatrix * vec4(world.xyz + normalize(v_Normal) * u_ShadowParams.w, 1.0)).xyz;
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * world;
}
)";

// Fog and the blend-mode handling shared by the lit and the unlit shader.
const char* kSurfaceCommon = R"(
precision highp float;
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Cutoff;
uniform vec3 u_CameraPos;
uniform vec4 u_FogColor;
uniform vec4 u_FogParams;
out vec4 o_Color;
float FogFactor() {
    float d = distance(v_WorldPos, u_CameraPos);
    int mode = int(u_FogParams.x + 0.5);
    if (mode == 1) return clamp((u_FogParams.w - d) / max(u_FogParams.w - u_FogParams.z, 1e-5), 0.0, 1.0);
    if (mode == 2) return clamp(exp(-u_FogParams.y * d), 0.0, 1.0);
    if (mode == 3) { float k = u_FogParams.y * d; return clamp(exp(-k * k), 0.0, 1.0); }
    return 1.0;
}
vec4 Finish(vec3 rgb, float a) {
#ifdef _ALPHAPREMULTIPLY_ON
    rgb *= a;
    rgb = mix(u_FogColor.rgb * a, rgb, FogFactor());
#else
    rgb = mix(u_FogColor.rgb, rgb, FogFactor());
#endif
#if !defined(_ALPHABLEND_ON) && !defined(_ALPHAPREMULTIPLY_ON)
    a = 1.0;
#endif
    return vec4(rgb, a);
}
)";

// The directional light's shadow: u_ShadowParams = (strength, 0 none / 1 hard / 2 soft, one
// shadow-map texel in map units, normal offset in metres, applied per vertex). Where the shadow
// takes the direct light away, what remains never goes below the subtractive shadow colour; the
// strength blends between the unshadowed and the shadowed light.
const char* kLitFS = R"(
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform highp sampler2DShadow u_ShadowMap;
uniform vec4 u_ShadowParams;
uniform vec3 u_ShadowColor;
in vec3 v_ShadowCoord;
float Shadow() {
    vec3 c = v_ShadowCoord;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 0.0;
    if (u_ShadowParams.y < 1.5) return 1.0 - texture(u_ShadowMap, c);
    float t = u_ShadowParams.z * 1.5;
    float lit = texture(u_ShadowMap, c + vec3(-t, -t, 0.0)) + texture(u_ShadowMap, c + vec3(t, -t, 0.0)) +
                texture(u_ShadowMap, c + vec3(-t, t, 0.0)) + texture(u_ShadowMap, c + vec3(t, t, 0.0));
    return 1.0 - lit * 0.25;
}
void main() {
    vec4 albedo = texture(_MainTex, v_UV) * _Color * v_Color;
#ifdef _ALPHATEST_ON
    if (albedo.a < _Cutoff) discard;
#endif
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -u_LightDir), 0.0);
    vec3 direct = u_LightColor * diffuse;
    vec3 light = u_Ambient + direct;
    if (u_ShadowParams.y > 0.5 && diffuse > 0.0) {
        float s = Shadow();
        vec3 shadowed = max(light - direct * s, u_ShadowColor);
        light = min(light, mix(light, shadowed, u_ShadowParams.x * step(0.001, s)));
    }
    o_Color = Finish(albedo.rgb * light, albedo.a);
}
)";

// Depth only, for the shadow map.
const char* kShadowCasterVS = R"(
in vec3 a_Position;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
void main() { gl_Position = u_ViewProj * (u_Model * vec4(a_Position, 1.0)); }
)";
// There is no colour output: the depth written by rasterisation is the whole result.
const char* kShadowCasterFS = R"(
precision mediump float;
void main() {}
)";

// Works only behind kSurfaceCommon, which declares its inputs, its uniforms and Finish. The alpha
// test runs before fog, so a discarded pixel leaves neither colour nor depth.
const char* kUnlitFS = R"(
void main() {
    vec4 albedo = texture(_MainTex, v_UV) * _Color * v_Color;
#ifdef _ALPHATEST_ON
    if (albedo.a < _Cutoff) discard;
#endif
    o_Color = Finish(albedo.rgb, albedo.a);
}
)";

// Positions go straight to u_ViewProj with no model matrix, so the vertices must already be in the
// space that matrix expects.
const char* kUiVS = R"(
in vec3 a_Position;
in vec2 a_UV;
in vec4 a_Color;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
)";

// Desaturation mixes the tinted colour towards its luma and leaves alpha alone. Pure red has a
// luma of 0.299, so at _Desaturate 0.5 it becomes about (0.65, 0.15, 0.15), and at 1 an even grey
// of 0.299.
const char* kUiFS = R"(
precision highp float;
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Desaturate;
out vec4 o_Color;
void main() {
    vec4 c = texture(_MainTex, v_UV) * v_Color * _Color;
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(c.rgb, vec3(grey), clamp(_Desaturate, 0.0, 1.0));
    o_Color = c;
}
)";

// a_Position is used as clip space without any matrix, so a quad from -1 to 1 in x and y covers
// the whole viewport.
const char* kBlitVS = R"(
in vec3 a_Position;
in vec2 a_UV;
out vec2 v_UV;
void main() {
    v_UV = a_UV;
    gl_Position = vec4(a_Position.xy, 0.0, 1.0);
}
)";

// A plain copy of the texture, alpha included, with no tint.
const char* kBlitFS = R"(
precision highp float;
in vec2 v_UV;
uniform sampler2D _MainTex;
out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV); }
)";

// The view ray is affine in screen position (the near and far planes map affinely), so it is
// found per corner and interpolated: the per-pixel work is a normalise and the gradient.
const char* kSkyVS = R"(
in vec3 a_Position;
uniform mat4 u_InvViewProj;
out vec3 v_Ray;
void main() {
    vec4 far = u_InvViewProj * vec4(a_Position.xy, 1.0, 1.0);
    vec4 near = u_InvViewProj * vec4(a_Position.xy, -1.0, 1.0);
    v_Ray = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(a_Position.xy, 1.0, 1.0);
}
)";

// The height of the view direction picks the colour: 0 is the horizon, 1 straight up or down. With
// _Exponent 2, a ray at dir.y 0.5 gives t 0.25, a quarter of the way from horizon to top. The
// floor of 0.01 on the exponent avoids pow(0, 0), which GLSL leaves undefined, for a ray exactly
// on the horizon.
const char* kSkyFS = R"(
precision highp float;
in vec3 v_Ray;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _BottomColor;
uniform float _Exponent;
out vec4 o_Color;
void main() {
    vec3 dir = normalize(v_Ray);
    float t = pow(clamp(abs(dir.y), 0.0, 1.0), max(_Exponent, 0.01));
    vec3 c = dir.y >= 0.0 ? mix(_HorizonColor.rgb, _TopColor.rgb, t) : mix(_HorizonColor.rgb, _BottomColor.rgb, t);
    o_Color = vec4(c, 1.0);
}
)";

// For the process, with the device's one GL context that holds their programs: they are built
// from the sources above and never change, and a run of their own would compile them again.
std::map<std::string, std::shared_ptr<Shader>>& BuiltIns() {
    // Starts empty; Shader::Find fills it on its first call.
    static std::map<std::string, std::shared_ptr<Shader>> shaders;
    return shaders;
}

// The values every material of a run sees: a service of the run, so that a texture set in one
// run is neither kept alive nor seen in the next.
struct ShaderGlobals {
    // Keyed by uniform name, with one entry per name whatever its kind: setting a float under a
    // name that held a texture replaces the texture and drops the reference to it.
    std::map<std::string, ShaderValue> values;
};
// The reference belongs to the current run's service, so fetch it again on each use and do not
// keep it across runs.
std::map<std::string, ShaderValue>& Globals() { return RunService<ShaderGlobals>().values; }

}  // namespace

// Stores the sources and settings without touching GL, so it works before a device exists. Errors
// in the GLSL therefore show up later, in the first call of Variant.
std::shared_ptr<Shader> Shader::Create(const std::string& name, std::string vertexSource,
                                       std::string fragmentSource,
                                       std::vector<std::string> keywords, int renderQueue,
                                       std::map<std::string, ShaderValue> defaults) {
    // Each keyword takes one bit of the 32-bit variant mask, and shifting 1u by 32 or more would
    // be undefined.
    if (keywords.size() > 32)
        throw std::invalid_argument("Shader '" + name + "': more than 32 keywords");
    // The constructor is private, which rules out std::make_shared.
    auto s = std::shared_ptr<Shader>(new Shader());
    s->SetName(name);
    s->vs_ = std::move(vertexSource);
    s->fs_ = std::move(fragmentSource);
    s->keywords_ = std::move(keywords);
    s->queue_ = renderQueue;
    s->defaults_ = std::move(defaults);
    return s;
}

// Builds the whole built-in set on the first call, even when the name asked for is unknown, and
// after that is a plain map lookup. Shaders made through Create by other callers are not entered
// here, so they cannot be found by name. Everyone who asks for a name shares the same object and
// its compiled variants.
std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    auto& b = BuiltIns();
    if (b.empty()) {
        // Shared by Lit and Unlit, so both accept the same material properties. The blend numbers
        // are BlendFactor values: 1 and 0 are One and Zero, which writes the source colour
        // unchanged.
        std::map<std::string, ShaderValue> surface = {{"_Color", V(glm::vec4(1))},
                                                      {"_MainTex", T()},
                                                      {"_Cutoff", F(0.5f)},
                                                      {"_SrcBlend", F(1)},
                                                      {"_DstBlend", F(0)},
                                                      {"_ZWrite", F(1)},
                                                      {"_Cull", F(2)}};
        // The position in this list is the bit in the variant mask: _ALPHATEST_ON is 1,
        // _ALPHABLEND_ON is 2 and _ALPHAPREMULTIPLY_ON is 4. The names must match the #ifdef lines
        // in the sources.
        std::vector<std::string> kw = {"_ALPHATEST_ON", "_ALPHABLEND_ON", "_ALPHAPREMULTIPLY_ON"};
        // The common part must come first: it sets the float precision and defines Finish, which
        // the main function after it calls.
        b["Lit"] = Create("Lit", kMeshVS, std::string(kSurfaceCommon) + kLitFS, kw, 2000, surface);
        b["Unlit"] =
            Create("Unlit", kMeshVS, std::string(kSurfaceCommon) + kUnlitFS, kw, 2000, surface);
        // The UI blends by default: 5 and 10 are SrcAlpha and OneMinusSrcAlpha, so a pixel with
        // alpha 0.25 takes a quarter of its own colour and three quarters of what lies beneath.
        // With no keywords it has the single mask 0.
        b["UI"] = Create("UI", kUiVS, kUiFS, {}, 3000,
                         {{"_Color", V(glm::vec4(1))},
                          {"_MainTex", T()},
                          {"_Desaturate", F(0)},
                          {"_SrcBlend", F(5)},
                          {"_DstBlend", F(10)},
                          {"_ZWrite", F(0)},
                          {"_Cull", F(0)}});
        // One and Zero replace the target's pixels, so the copy carries the source's alpha over
        // instead of blending with it.
        b["Blit"] = Create("Blit", kBlitVS, kBlitFS, {}, 2000,
                           {{"_MainTex", T()},
                            {"_SrcBlend", F(1)},
                            {"_DstBlend", F(0)},
                            {"_ZWrite", F(0)},
                            {"_Cull", F(0)}});
        // Has no defaults, so HasProperty answers false for every name.
        b["Hidden/ShadowCaster"] =
            Create("Hidden/ShadowCaster", kShadowCasterVS, kShadowCasterFS, {}, 2000, {});
        b["Skybox"] = Create("Skybox", kSkyVS, kSkyFS, {}, 1000,
                             {{"_TopColor", V({0.25f, 0.45f, 0.85f, 1})},
                              {"_HorizonColor", V({0.75f, 0.85f, 0.95f, 1})},
                              {"_BottomColor", V({0.35f, 0.33f, 0.3f, 1})},
                              {"_Exponent", F(1)},
                              {"_ZWrite", F(0)},
                              {"_Cull", F(0)}});
    }
    auto it = b.find(name);
    return it == b.end() ? nullptr : it->second;
}

// Bit i stands for keywords_[i], so the order and the repeats in `enabled` make no difference. For
// Lit, {"_ALPHAPREMULTIPLY_ON", "_ALPHATEST_ON"} gives 4 | 1 = 5, and an empty list gives 0.
std::uint32_t Shader::MaskOf(const std::vector<std::string>& enabled) const {
    std::uint32_t m = 0;
    for (std::size_t i = 0; i < keywords_.size(); ++i)
        if (std::find(enabled.begin(), enabled.end(), keywords_[i]) != enabled.end()) m |= 1u << i;
    return m;
}

// Entries left from an earlier device generation may still be in the map, as only Variant clears
// them, so the generation has to match before the map is believed. Without a device the answer is
// false.
bool Shader::IsVariantCompiled(std::uint32_t mask) const {
    auto* d = GraphicsDevice::Get();
    return d && generation_ == d->Generation() && programs_.count(mask) != 0;
}

std::size_t Shader::CompiledVariantCount() const {
    auto* d = GraphicsDevice::Get();
    return d && generation_ == d->Generation() ? programs_.size() : 0;
}

// The returned reference survives later compiles, since unordered_map does not move its elements
// when it grows. It ends when a call under a new device generation clears the map, or when the
// shader is destroyed. Pass masks from MaskOf: a bit beyond the keyword list adds no define but
// still counts as a separate program.
Shader::Program& Shader::Variant(std::uint32_t mask) {
    auto& device = GraphicsDevice::Require();
    if (generation_ != device.Generation()) {
        // The ids are dropped without glDeleteProgram because they belong to the previous context;
        // in the new one the same numbers may name other programs.
        programs_.clear();
        generation_ = device.Generation();
    }
    auto it = programs_.find(mask);
    if (it != programs_.end()) return it->second;

    // GLSL ES requires #version ahead of everything else, and the defines must precede the source
    // whose #ifdef lines test them. Mask 5 on Lit adds _ALPHATEST_ON and _ALPHAPREMULTIPLY_ON to
    // both stages.
    std::string defines = "#version 300 es\n";
    for (std::size_t i = 0; i < keywords_.size(); ++i)
        if (mask & (1u << i)) defines += "#define " + keywords_[i] + " 1\n";
    // A failure throws before anything is stored, so the variant stays uncompiled and the next
    // call tries again.
    GLuint prog = LinkProgram(Name(), defines + vs_, defines + fs_);
    Program p;
    p.id = prog;
    // GL lists just the uniforms the linked program really uses. Unlit without _ALPHATEST_ON does
    // not read _Cutoff, for example, so that variant gets no entry for it.
    GLint count = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        std::string n = name;
        // The index i and the location are different numbers in GL; glUniform calls need the
        // location.
        GLint loc = glGetUniformLocation(prog, name);
        // Engine uniforms get fixed slots so the renderer can fill them without comparing names
        // for each draw. Names outside this chain land in `uniforms` and are resolved by name. A
        // new engine uniform needs both a field in Program and a branch here, or it will be
        // treated as a material property.
        if (n == "u_Model")
            p.model = loc;
        else if (n == "u_ViewProj")
            p.viewProj = loc;
        else if (n == "u_NormalMatrix")
            p.normalMatrix = loc;
        else if (n == "u_CameraPos")
            p.cameraPos = loc;
        else if (n == "u_LightDir")
            p.lightDir = loc;
        else if (n == "u_LightColor")
            p.lightColor = loc;
        else if (n == "u_Ambient")
            p.ambient = loc;
        else if (n == "u_FogColor")
            p.fogColor = loc;
        else if (n == "u_FogParams")
            p.fogParams = loc;
        else if (n == "u_InvViewProj")
            p.invViewProj = loc;
        else if (n == "u_ShadowMap")
            p.shadowMap = loc;
        else if (n == "u_ShadowMatrix")
            p.shadowMatrix = loc;
        else if (n == "u_ShadowParams")
            p.shadowParams = loc;
        else if (n == "u_ShadowColor")
            p.shadowColor = loc;
        else
            p.uniforms.push_back({n, loc, type});
    }
    return programs_.emplace(mask, std::move(p)).first->second;
}

// GL programs are deleted only while their own device generation is current; otherwise the ids are
// merely forgotten. The built-in map does not drop a shader destroyed this way.
void Shader::DestroyNow() {
    auto* d = GraphicsDevice::Get();
    if (d && generation_ == d->Generation())
        for (auto& [mask, p] : programs_) glDeleteProgram(p.id);
    programs_.clear();
    MarkDead();
}

// The global shares ownership of the texture until the name is set again, the globals are cleared
// or the run ends.
void Shader::SetGlobalTexture(const std::string& name, std::shared_ptr<Texture> tex) {
    Globals()[name] = {ShaderValue::Texture, glm::vec4(0), std::move(tex)};
}
// Null covers three cases: the name was not set, it holds a float or vector, or its texture has
// been destroyed while the entry remained.
std::shared_ptr<Texture> Shader::GetGlobalTexture(const std::string& name) {
    auto& globals = Globals();
    auto it = globals.find(name);
    if (it == globals.end() || it->second.kind != ShaderValue::Texture) return nullptr;
    return it->second.tex && !it->second.tex->IsDestroyed() ? it->second.tex : nullptr;
}
void Shader::SetGlobalVector(const std::string& name, glm::vec4 v) { Globals()[name] = V(v); }
// An unset name reads as zero, and so does a texture entry, since textures are stored with a zero
// vector.
glm::vec4 Shader::GetGlobalVector(const std::string& name) {
    auto& globals = Globals();
    auto it = globals.find(name);
    return it == globals.end() ? glm::vec4(0) : it->second.v;
}
void Shader::SetGlobalFloat(const std::string& name, float v) { Globals()[name] = F(v); }
float Shader::GetGlobalFloat(const std::string& name) { return GetGlobalVector(name).x; }
// Hands out the stored entry itself, so a null tells an unset name from one set to zero. A texture
// in it may already be destroyed, which GetGlobalTexture checks and this does not. The pointer
// stays valid while other names are added, and a later set of the same name shows through it;
// ClearGlobals or the end of the run invalidates it.
const ShaderValue* Shader::FindGlobal(const std::string& name) {
    auto& globals = Globals();
    auto it = globals.find(name);
    return it == globals.end() ? nullptr : &it->second;
}
void Shader::ClearGlobals() { Globals().clear(); }

// ---------------------------------------------------------------------------------------------

bool ShaderVariantCollection::Add(std::shared_ptr<Shader> shader,
                                  std::vector<std::string> keywords) {
    // Authored variants go in first, so that a variant already listed in the asset is found as a
    // duplicate.
    Resolve();
    return Insert(std::move(shader), keywords);
}

// Compares masks and not keyword lists, so lists that differ in order, repeats or unknown keywords
// count as the same variant. It is const because the const queries reach it through Resolve;
// variants_ is mutable for that reason.
bool ShaderVariantCollection::Insert(std::shared_ptr<Shader> shader,
                                     const std::vector<std::string>& keywords) const {
    if (!shader)
        throw std::invalid_argument("ShaderVariantCollection '" + Name() + "': no shader given");
    std::uint32_t mask = shader->MaskOf(keywords);
    for (auto& e : variants_)
        if (e.shader == shader && e.mask == mask) return false;
    variants_.push_back({std::move(shader), mask});
    return true;
}

void ShaderVariantCollection::Resolve() const {
    // Taking the list out leaves authored_ empty, which makes later calls cost next to nothing.
    auto authored = std::exchange(authored_, {});
    for (auto& v : authored) {
        auto shader = Shader::Find(v.shader);
        if (!shader)
            throw std::invalid_argument("ShaderVariantCollection '" + Name() +
                                        "': unknown shader \"" + v.shader + "\" in variants");
        // The result is ignored: a variant authored twice is simply kept once.
        Insert(std::move(shader), v.keywords);
    }
}

// Counts shader objects, not variants: Lit with masks 0 and 1 plus UI with mask 0 is two shaders
// and three variants.
int ShaderVariantCollection::ShaderCount() const {
    Resolve();
    std::set<const Shader*> distinct;
    for (auto& e : variants_) distinct.insert(e.shader.get());
    return static_cast<int>(distinct.size());
}

// Without a device nothing can be compiled, so even an empty collection answers false; with a
// device an empty one answers true. After a device change it turns false again until WarmUp is
// repeated.
bool ShaderVariantCollection::IsWarmedUp() const {
    Resolve();
    if (!GraphicsDevice::Exists()) return false;
    return std::all_of(variants_.begin(), variants_.end(),
                       [](const Entry& e) { return e.shader->IsVariantCompiled(e.mask); });
}

void ShaderVariantCollection::WarmUp() {
    Resolve();
    // Asked for ahead of the loop so that an empty collection needs a device too.
    GraphicsDevice::Require();
    // Variant returns at once for a program that is already compiled, so repeating the warm-up
    // compiles just what is missing.
    for (auto& e : variants_) e.shader->Variant(e.mask);
}

}  // namespace platform

PLATFORM_RECORD(platform::ShaderVariantCollection::AuthoredVariant,
                "Platform.ShaderVariantCollection.Variant", f) {
    f.Field("shader", &platform::ShaderVariantCollection::AuthoredVariant::shader);
    f.Field("keywords", &platform::ShaderVariantCollection::AuthoredVariant::keywords);
}
// Loaded entries go to authored_, not variants_; they join the collection at the first call of
// Resolve.
PLATFORM_FIELDS(platform::ShaderVariantCollection, f) {
    f.Field("variants", &platform::ShaderVariantCollection::authored_);
}
