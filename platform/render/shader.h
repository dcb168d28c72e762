#pragma once
// Shaders: GLSL ES 3.00 programs compiled per keyword variant, with their default properties and
// render queue; the engine-wide shader globals; shader variant collections with warm-up.
//
// Conventions every shader follows (the renderer fills these):
//   attributes a_Position, a_Normal, a_UV, a_Color
//   u_Model, u_ViewProj, u_NormalMatrix, u_CameraPos, u_LightDir, u_LightColor, u_Ambient,
//   u_FogColor, u_FogParams (mode 0 off/1 linear/2 exp/3 exp2, density, start, end), u_InvViewProj
// Every other uniform is looked up by name: the material's value, else the global one, else the
// shader's default.

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/object/object.h"
#include "platform/render/gl.h"

namespace platform {

class Texture;

// Blend factors by the graphics interface's numbering.
enum class BlendFactor {
    Zero = 0,
    One = 1,
    DstColor = 2,
    SrcColor = 3,
    OneMinusDstColor = 4,
    SrcAlpha = 5,
    OneMinusSrcColor = 6,
    DstAlpha = 7,
    OneMinusDstAlpha = 8,
    SrcAlphaSaturate = 9,
    OneMinusSrcAlpha = 10
};
GLenum ToGlBlend(int factor);

// A property value: a float, a vector/colour, or a texture.
struct ShaderValue {
    enum Kind { Float, Vector, Texture } kind = Float;
    glm::vec4 v{0.0f};
    std::shared_ptr<platform::Texture> tex;
};

class Shader : public Object {
    PLATFORM_TYPE(Shader, Object, "Platform.Shader")
public:
    struct Uniform {
        std::string name;
        GLint location;
        GLenum type;
    };
    struct Program {
        GLuint id = 0;
        std::vector<Uniform> uniforms;
        // Engine-filled uniforms, -1 when the program does not use them.
        GLint model = -1, viewProj = -1, normalMatrix = -1, cameraPos = -1, lightDir = -1,
              lightColor = -1, ambient = -1, fogColor = -1, fogParams = -1, invViewProj = -1,
              shadowMap = -1, shadowMatrix = -1, shadowParams = -1, shadowColor = -1;
    };

    // Built-ins: "Unlit", "Lit", "UI", "Blit", "Skybox". Null for an unknown name.
    static std::shared_ptr<Shader> Find(const std::string& name);
    // A project shader. `keywords` are those it compiles variants for (at most 32).
    static std::shared_ptr<Shader> Create(const std::string& name, std::string vertexSource,
                                          std::string fragmentSource,
                                          std::vector<std::string> keywords = {},
                                          int renderQueue = 2000,
                                          std::map<std::string, ShaderValue> defaults = {});

    int RenderQueue() const { return queue_; }
    const std::vector<std::string>& Keywords() const { return keywords_; }
    const std::map<std::string, ShaderValue>& Defaults() const { return defaults_; }
    bool HasProperty(const std::string& name) const { return defaults_.count(name) != 0; }

    // The variant bit mask of a keyword list; keywords the shader does not know are ignored.
    std::uint32_t MaskOf(const std::vector<std::string>& enabled) const;
    // The compiled program of a variant, compiling it on first use. Throws std::runtime_error
    // with the shader's name and the compiler's log when it does not compile.
    Program& Variant(std::uint32_t mask);
    bool IsVariantCompiled(std::uint32_t mask) const;
    std::size_t CompiledVariantCount() const;

    // --- shader globals of the current engine run
    static void SetGlobalTexture(const std::string& name, std::shared_ptr<Texture> tex);
    static std::shared_ptr<Texture> GetGlobalTexture(const std::string& name);
    static void SetGlobalVector(const std::string& name, glm::vec4 v);
    static glm::vec4 GetGlobalVector(const std::string& name);
    static void SetGlobalFloat(const std::string& name, float v);
    static float GetGlobalFloat(const std::string& name);
    static const ShaderValue* FindGlobal(const std::string& name);
    static void ClearGlobals();

protected:
    void DestroyNow() override;

private:
    Shader() = default;
    std::string vs_, fs_;
    std::vector<std::string> keywords_;
    int queue_ = 2000;
    std::map<std::string, ShaderValue> defaults_;
    std::unordered_map<std::uint32_t, Program> programs_;
    std::uint64_t generation_ = 0;
};

// A set of shader variants to compile ahead of their first draw. As an authored asset it lists
// {"shader": name, "keywords": [...]} under "variants"; the names are looked up on first use.
class ShaderVariantCollection : public Object {
    PLATFORM_TYPE(ShaderVariantCollection, Object, "Platform.ShaderVariantCollection")
public:
    struct AuthoredVariant {
        std::string shader;
        std::vector<std::string> keywords;
    };

    ShaderVariantCollection() = default;
    // Answers false when the variant is already in the collection.
    bool Add(std::shared_ptr<Shader> shader, std::vector<std::string> keywords = {});
    // Throw std::invalid_argument naming the collection when an authored shader is unknown.
    int ShaderCount() const;
    int VariantCount() const {
        Resolve();
        return static_cast<int>(variants_.size());
    }
    // True once every variant is compiled on the current device.
    bool IsWarmedUp() const;
    // Compiles every variant now (synchronously); needs a graphics device.
    void WarmUp();

private:
    friend struct TypeAccess;
    struct Entry {
        std::shared_ptr<Shader> shader;
        std::uint32_t mask;
    };
    // Moves the authored variants into the collection (on first use, so the content loader need
    // not know the shaders).
    void Resolve() const;
    bool Insert(std::shared_ptr<Shader> shader, const std::vector<std::string>& keywords) const;
    mutable std::vector<AuthoredVariant> authored_;
    mutable std::vector<Entry> variants_;
};

}  // namespace platform
