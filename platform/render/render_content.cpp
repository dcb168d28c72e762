/*
 * Turns authored JSON into render objects and registers the fields by which render components are
 * read. A mesh or material value goes through its Codec: a mesh comes from a primitive's name or a
 * shaped description, a material from an asset reference or from inline fields, and both material
 * forms end in MaterialAsset::Get. Bad input is reported through the ReadContext and leaves the
 * target value as it was, while JSON null clears it. Meshes are cached in function statics, so
 * equal descriptions share one object; a built material is cached in its asset.
 */
#include "platform/render/render_content.h"

#include <map>
#include <stdexcept>

#include "platform/content/fields.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/material_codec.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/render/ui_draw.h"

// The strings are the names EnumTraits looks up. For PrimitiveType they are also the mesh names
// documents use, so renaming one breaks content that names it, and the list in the mesh Codec's
// error text must be kept in step.
PLATFORM_ENUM(platform::CameraClearFlags, "Platform.CameraClearFlags",
              {platform::CameraClearFlags::Skybox, "Skybox"},
              {platform::CameraClearFlags::SolidColor, "SolidColor"},
              {platform::CameraClearFlags::Depth, "Depth"},
              {platform::CameraClearFlags::Nothing, "Nothing"})
PLATFORM_ENUM(platform::LightType, "Platform.LightType", {platform::LightType::Spot, "Spot"},
              {platform::LightType::Directional, "Directional"},
              {platform::LightType::Point, "Point"})
PLATFORM_ENUM(platform::AmbientMode, "Platform.AmbientMode",
              {platform::AmbientMode::Skybox, "Skybox"}, {platform::AmbientMode::Flat, "Flat"})
PLATFORM_ENUM(platform::PrimitiveType, "Platform.PrimitiveType",
              {platform::PrimitiveType::Sphere, "Sphere"},
              {platform::PrimitiveType::Capsule, "Capsule"},
              {platform::PrimitiveType::Cylinder, "Cylinder"},
              {platform::PrimitiveType::Cube, "Cube"}, {platform::PrimitiveType::Plane, "Plane"},
              {platform::PrimitiveType::Quad, "Quad"})

namespace platform {

// Later edits to the asset's fields do not reach a material that is already built; a new one is
// made from them only once the old one has been destroyed.
std::shared_ptr<Material> MaterialAsset::Get() {
    if (built_ && !built_->IsDestroyed()) return built_;
    auto sh = Shader::Find(shader);
    if (!sh)
        throw std::invalid_argument("Material '" + Name() + "': unknown shader \"" + shader + "\"");
    auto m = Material::Create(sh, Name());
    // The plain colour goes in before the dictionaries, so a "_Color" entry in `colors` wins over
    // it. In the same way `texture` is set last among the properties.
    m->SetColor("_Color", color);
    // A negative queue, the default, keeps the queue the material was created with.
    if (renderQueue >= 0) m->SetRenderQueue(renderQueue);
    for (auto& [k, v] : floats) m->SetFloat(k, v);
    for (auto& [k, v] : colors) m->SetColor(k, v);
    for (auto& k : keywords) m->EnableKeyword(k);
    // When no texture comes back for the path, "_MainTex" is simply not set and the material is
    // still built.
    if (!texture.empty())
        if (auto t = SpriteTexture(texture)) m->SetTexture("_MainTex", t);
    // Stored only once complete: if the shader is unknown the throw comes earlier, built_ stays as
    // it was, and the next call tries again.
    built_ = m;
    return built_;
}

void EnvironmentSettings::Apply() const {
    RenderSettings::SetFog(fog);
    RenderSettings::SetFogColor(fogColor);
    RenderSettings::SetFogMode(fogMode);
    RenderSettings::SetFogDensity(fogDensity);
    RenderSettings::SetFogStartDistance(fogStart);
    RenderSettings::SetFogEndDistance(fogEnd);
    RenderSettings::SetAmbientMode(ambientMode);
    RenderSettings::SetAmbientLight(ambientLight);
    RenderSettings::SetAmbientIntensity(ambientIntensity);
    RenderSettings::SetSkybox(skybox);
    RenderSettings::SetSubtractiveShadowColor(subtractiveShadowColor);
    // The refresh must stay last; placed any earlier, it would run before the settings below it
    // had been made.
    RenderSettings::RefreshEnvironment();
}

// Reads and writes mesh references. The specialisation is visible in this translation unit alone,
// so fields that hold a mesh are registered further down here.
template <>
struct Codec<std::shared_ptr<Mesh>> {
    static void Read(const Json& j, std::shared_ptr<Mesh>& v, ReadContext& cx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        // An object describes a primitive with blend shapes; a string names a plain one. Anything
        // else is an error.
        if (j.is_object()) {
            ReadShaped(j, v, cx);
            return;
        }
        PrimitiveType type{};
        long long value = 0;
        if (!j.is_string() ||
            !EnumTraits<PrimitiveType>::Info().TryValueOf(j.get<std::string>(), value)) {
            cx.Error(
                "expected a primitive mesh name (Sphere, Capsule, Cylinder, Cube, Plane, Quad), "
                "got " +
                (j.is_string() ? "\"" + j.get<std::string>() + "\"" : JsonKind(j)));
            return;
        }
        type = static_cast<PrimitiveType>(value);
        // One mesh per primitive, shared by every renderer that names it.
        static std::map<PrimitiveType, std::shared_ptr<Mesh>> cache;
        auto& m = cache[type];
        // The slot is refilled when it is new or when its mesh has been destroyed, so a reader is
        // not handed a dead mesh.
        if (!m || m->IsDestroyed()) m = Mesh::CreatePrimitive(type);
        v = m;
    }
    static Json Write(const std::shared_ptr<Mesh>& v, WriteContext&) {
        if (!v) return Json();
        // A shaped mesh is written back as the JSON it was read from, since its name alone would
        // lose the blend shapes. Any other mesh is written as its name.
        auto it = Shaped().find(v.get());
        return it != Shaped().end() ? it->second : Json(v->Name());
    }

private:
    // Meshes made from a primitive with blend shapes, and the JSON each was read from.
    static std::map<const Mesh*, Json>& Shaped() {
        static std::map<const Mesh*, Json> m;
        return m;
    }
    // {"primitive": "Sphere", "blendShapes": [{"name": "Pressed", "scale": [1, 0.4, 1],
    //  "offset": [0, 0, 0.2]}]}: each shape is one frame at weight 100 that moves every vertex v
    // to v * scale + offset. Equal descriptions share one mesh.
    static void ReadShaped(const Json& j, std::shared_ptr<Mesh>& v, ReadContext& cx) {
        long long value = 0;
        if (!j.contains("primitive") || !j["primitive"].is_string() ||
            !EnumTraits<PrimitiveType>::Info().TryValueOf(j["primitive"].get<std::string>(),
                                                          value)) {
            cx.Error("expected \"primitive\" naming a primitive mesh");
            return;
        }
        // A missing "blendShapes" counts as an empty list and yields the bare primitive, but in a
        // mesh of its own, apart from the one its plain name gives.
        const Json shapes = j.value("blendShapes", Json::array());
        if (!shapes.is_array()) {
            cx.Error("blendShapes: expected an array");
            return;
        }
        // Reads an optional vector. A missing key gives the fallback without an error; a malformed
        // one reports an error and clears `ok`, which the caller must check, because the fallback
        // is returned then too.
        auto vec3 = [&](const Json& s, const char* key, glm::vec3 fallback, bool& ok) {
            if (!s.contains(key)) return fallback;
            const Json& a = s[key];
            if (!a.is_array() || a.size() != 3 || !a[0].is_number() || !a[1].is_number() ||
                !a[2].is_number()) {
                cx.Error(std::string("blendShapes: ") + key + ": expected three numbers");
                ok = false;
                return fallback;
            }
            return glm::vec3(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
        };
        static std::map<std::string, std::shared_ptr<Mesh>> cache;
        // The description's serialised text is the cache key, so any difference in its values
        // gives a separate mesh.
        const std::string key = j.dump();
        // Creates an empty slot for a new key. If a shape below turns out bad the slot stays
        // empty, so reading the same text again parses it again and reports its errors again.
        auto& m = cache[key];
        if (m && !m->IsDestroyed()) {
            v = m;
            return;
        }
        auto mesh = Mesh::CreatePrimitive(static_cast<PrimitiveType>(value));
        const auto& vertices = mesh->Vertices();
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const Json& s = shapes[i];
            bool ok = s.is_object() && s.contains("name") && s["name"].is_string();
            if (!ok) {
                cx.Error("blendShapes[" + std::to_string(i) + "]: expected an object with a name");
                return;
            }
            // Both vectors are read before `ok` is tested, so a shape with two bad vectors reports
            // both at once.
            glm::vec3 scale = vec3(s, "scale", glm::vec3(1.0f), ok);
            glm::vec3 offset = vec3(s, "offset", glm::vec3(0.0f), ok);
            if (!ok) return;
            // Frames hold offsets from the base mesh, not positions. With scale (1, 0.4, 1) and
            // offset (0, 0, 0.2), the vertex (0, 0.5, 0) goes to (0, 0.2, 0.2), so its delta is
            // (0, -0.3, 0.2).
            std::vector<glm::vec3> delta(vertices.size());
            for (std::size_t k = 0; k < vertices.size(); ++k)
                delta[k] = vertices[k] * scale + offset - vertices[k];
            mesh->AddBlendShapeFrame(s["name"].get<std::string>(), 100.0f, std::move(delta));
        }
        // Nothing is published until every shape has been read, so an early return leaves neither
        // a half-made mesh in the cache nor a changed `v`.
        Shaped()[mesh.get()] = j;
        m = mesh;
        v = m;
    }
};

void Codec<std::shared_ptr<Material>>::Read(const Json& j, std::shared_ptr<Material>& v,
                                            ReadContext& cx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (j.is_object() && j.contains("asset")) {
        bool ok = true;
        Object* o = ResolveReference(j, MaterialAsset::StaticType(), cx, ok);
        // Without a resolved asset the value keeps what it held.
        if (!ok || !o) return;
        // Get throws on an unknown shader; caught here, that becomes one read error and does not
        // abort the whole document.
        try {
            v = static_cast<MaterialAsset*>(o)->Get();
        } catch (const std::exception& e) {
            cx.Error(e.what());
        }
        return;
    }
    if (!j.is_object()) {
        cx.Error("expected a material ({\"asset\": path} or its fields), got " + JsonKind(j));
        return;
    }
    // A temporary asset lends its fields and its build step. It dies at the end of this call, but
    // the material lives on through the shared pointer in `v`.
    MaterialAsset inline_;
    // The name ends up on the material and in the message about an unknown shader, so the object's
    // path tells the reader where to look.
    inline_.SetName(cx.objectPath.empty() ? "Material" : cx.objectPath);
    // Field errors are noticed by comparing the error count before and after. Without an error
    // list there is nothing to compare, and the material is built from whatever was read.
    std::size_t before = cx.errors ? cx.errors->size() : 0;
    ReadObjectFields(inline_, j, cx);
    if (cx.errors && cx.errors->size() != before) return;
    try {
        v = inline_.Get();
    } catch (const std::exception& e) {
        cx.Error(e.what());
    }
}
Json Codec<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& v, WriteContext&) {
    // Null is written for an empty pointer, and Read turns null back into one.
    if (!v) return Json();
    return Json{{"shader", v->GetShader()->Name()}};
}

}  // namespace platform

// Asset files and inline materials share this list, since Read above fills its temporary asset
// with ReadObjectFields. A key added here thus works in both forms.
PLATFORM_FIELDS(platform::MaterialAsset, f) {
    f.Field("shader", &platform::MaterialAsset::shader);
    f.Field("renderQueue", &platform::MaterialAsset::renderQueue);
    f.Field("color", &platform::MaterialAsset::color);
    f.Field("texture", &platform::MaterialAsset::texture);
    f.Field("floats", &platform::MaterialAsset::floats);
    f.Field("colors", &platform::MaterialAsset::colors);
    f.Field("keywords", &platform::MaterialAsset::keywords);
}

PLATFORM_FIELDS(platform::EnvironmentSettings, f) {
    using E = platform::EnvironmentSettings;
    f.Field("fog", &E::fog);
    f.Field("fogColor", &E::fogColor);
    f.Field("fogMode", &E::fogMode);
    f.Field("fogDensity", &E::fogDensity);
    f.Field("fogStart", &E::fogStart);
    f.Field("fogEnd", &E::fogEnd);
    f.Field("ambientMode", &E::ambientMode);
    f.Field("ambientLight", &E::ambientLight);
    f.Field("ambientIntensity", &E::ambientIntensity);
    f.Field("skybox", &E::skybox);
    f.Field("subtractiveShadowColor", &E::subtractiveShadowColor);
}

PLATFORM_FIELDS(platform::Camera, f) {
    using C = platform::Camera;
    f.Field("depth", &C::depth_);
    f.Field("fieldOfView", &C::fov_);
    f.Field("nearClipPlane", &C::near_);
    f.Field("farClipPlane", &C::far_);
    f.Field("orthographic", &C::ortho_);
    f.Field("orthographicSize", &C::ortho_size_);
    f.Field("clearFlags", &C::clear_);
    f.Field("backgroundColor", &C::background_);
    f.Field("cullingMask", &C::mask_);
    f.Field("useOcclusionCulling", &C::occlusion_);
    f.Field("allowHDR", &C::hdr_);
    // Render textures and a fixed aspect are set in code (no content holds them).
    f.CopyAlso([](C& copy, const C& original) {
        copy.aspect_ = original.aspect_;
        copy.target_ = original.target_;
    });
}

PLATFORM_FIELDS(platform::Light, f) {
    using L = platform::Light;
    f.Field("type", &L::type_);
    f.Field("color", &L::color_);
    f.Field("intensity", &L::intensity_);
    f.Field("bounceIntensity", &L::bounce_);
    f.Field("shadows", &L::shadows_);
    f.Field("shadowStrength", &L::shadow_strength_);
}

PLATFORM_FIELDS(platform::MeshFilter, f) { f.Field("mesh", &platform::MeshFilter::mesh_); }

// Both kinds of renderer below register their own members only; the keys here belong to the base
// class.
PLATFORM_FIELDS(platform::Renderer, f) {
    f.Field("enabled", &platform::Renderer::enabled_);
    f.Field("sharedMaterials", &platform::Renderer::shared_);
}

PLATFORM_FIELDS(platform::SkinnedMeshRenderer, f) {
    f.Field("sharedMesh", &platform::SkinnedMeshRenderer::mesh_);
    f.Field("blendShapeWeights", &platform::SkinnedMeshRenderer::weights_);
}

PLATFORM_FIELDS(platform::ParticleSystemRenderer, f) {
    f.Field("size", &platform::ParticleSystemRenderer::size);
    f.Field("color", &platform::ParticleSystemRenderer::color);
}
