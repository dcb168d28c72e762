#pragma once
// Authored JSON documents: scenes, templates and configuration assets.
//
//   scene     {"objects": [<object>, ...]}
//   template  {"root": <object>}
//   asset     {"type": "Dotted.Class", "name": "optional, else the file's stem", "fields": {...}}
//
//   <object>     {"name": "...", "id": "local id", "template": "path of a template to start
//                 from", "active": true, "layer": "Default",
//                 "tag": "Untagged", "transform": <transform>, "components": [<component>...],
//                 "children": [<object>...]}            (everything but "name" optional)
//   <transform>  {"id": "...", "type": "Platform.Transform", "position": [x,y,z],
//                 "rotation": [x,y,z] (Euler degrees) or [x,y,z,w], "scale": [x,y,z],
//                 "fields": {...}}                      (fields of a transform subclass)
//   <component>  {"type": "Dotted.Class", "id": "...", "enabled": true, "fields": {...}}
//
// Local ids are unique within one document and name an object, a transform or a component.
// Loading collects every problem, each naming the file, the object path and the field, and
// builds nothing when there is one.
//
// Limits: JSON values nest at most Content::kMaxJsonDepth arrays and objects deep, and objects at
// most Content::kMaxObjectDepth levels (a root is level 1). Numbers must fit a double (and a
// whole number 64 bits); a field takes only what its type holds.

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/content/fields.h"
#include "platform/object/scene_object.h"

namespace platform {

// Base of configuration assets: named data objects loaded from asset documents.
class Asset : public Object {
    PLATFORM_TYPE(Asset, Object, "Platform.Asset")
public:
    Asset() = default;
};

class ContentError : public std::runtime_error {
public:
    explicit ContentError(std::vector<std::string> problems);
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    std::vector<std::string> problems_;
};

enum class DocumentKind { Scene, Template, Asset };

struct LoadedDocument {
    DocumentKind kind = DocumentKind::Asset;
    // The scene's roots, or the template's one root; all of them templates (outside any scene).
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::unique_ptr<Object> asset;
};

class Content {
public:
    // Loads another asset for an {"asset": path} reference; null with `problem` set when it cannot.
    using AssetLoader = std::function<Object*(const std::string& path, std::string& problem)>;

    static constexpr int kMaxJsonDepth = 256;
    static constexpr int kMaxObjectDepth = 64;

    // `file` names the document in messages. Throws ContentError listing every problem.
    static LoadedDocument Build(const Json& doc, const std::string& file,
                                const AssetLoader& assets);
    // Reads and parses a file; a syntax error, a number out of range or nesting beyond the limit is
    // a ContentError naming `file`.
    static Json ReadFile(const std::filesystem::path& path, const std::string& file);
    static Json Parse(const std::string& text, const std::string& file);
    static DocumentKind KindOf(const Json& doc);
    // Every class name the document names (the asset's "type", each object's "transform.type"
    // and components' "type") that no registered type answers, as problems naming the file, the
    // object and the field. Reads names only: nothing is built.
    static std::vector<std::string> UnregisteredTypes(const Json& doc, const std::string& file);

    // Writing, for tools and round trips. References to objects of the written tree get local ids;
    // others must be loaded assets (see Resources::PathOf).
    static Json WriteTemplate(const SceneObject& root);
    static Json WriteScene(const std::vector<const SceneObject*>& roots);
    static Json WriteAsset(const Object& asset);
};

}  // namespace platform
