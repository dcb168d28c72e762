/*
 * Turns JSON text into object trees or assets, and writes them back to JSON. Parse applies the
 * depth and number limits; Build then picks the document kind and drives a Builder, which for
 * scenes and templates creates the objects and registers their ids before it reads any reflected
 * fields, so a reference may point forward. Content problems found during the build are collected
 * and thrown together as one ContentError. Writing also takes two steps: a Writer emits the tree
 * and hands out ids as fields ask for them, and FillIds then puts those ids into the finished
 * entries.
 */
#include "platform/content/document.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/content/resources.h"
#include "platform/log/quote.h"
#include "platform/object/transform.h"

namespace platform {

namespace {
std::string JoinProblems(const std::vector<std::string>& problems) {
    std::string out;
    for (auto& p : problems) out += (out.empty() ? "" : "\n") + p;
    return out;
}
}  // namespace

// The base class is initialised before the member, so the message is joined from the list before
// the list is moved away.
ContentError::ContentError(std::vector<std::string> problems)
    : std::runtime_error(JoinProblems(problems)), problems_(std::move(problems)) {}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// These sets decide which keys are accepted and also supply the list shown in error messages,
// which comes out alphabetical because std::set is ordered. A new key must be added here as well
// as in the code that reads it.
const std::set<std::string> kObjectKeys = {"name",      "id",         "active",   "layer",   "tag",
                                           "transform", "components", "children", "template"};
const std::set<std::string> kTransformKeys = {"id",       "type",  "position",
                                              "rotation", "scale", "fields"};
const std::set<std::string> kComponentKeys = {"type", "id", "enabled", "fields"};

std::string KeyList(const std::set<std::string>& keys) {
    std::string out;
    for (auto& k : keys) out += (out.empty() ? "" : ", ") + k;
    return out;
}

// Builds one document. It keeps a reference to the asset loader and raw pointers into both the
// JSON and the objects built, so all of these must stay alive until ReadPendingFields has run.
class Builder {
public:
    Builder(std::string file, const Content::AssetLoader& assets)
        : file_(std::move(file)), assets_(assets) {}

    std::vector<std::string> errors;

    void Error(const std::string& objectPath, const std::string& field,
               const std::string& message) {
        errors.push_back(ReadContext::Format(file_, objectPath, field, message));
    }

    // The context points back at this builder's error list and, with `locals`, captures the
    // builder itself, so it must not outlive it. Without `locals` findLocal stays unset, which
    // suits values read before all ids are known.
    ReadContext Context(const std::string& objectPath, const std::string& field, bool locals) {
        ReadContext cx;
        cx.file = file_;
        cx.objectPath = objectPath;
        cx.field = field;
        cx.errors = &errors;
        if (locals)
            cx.findLocal = [this](const std::string& id) -> Object* {
                auto it = locals_.find(id);
                return it == locals_.end() ? nullptr : it->second;
            };
        cx.loadAsset = assets_;
        return cx;
    }

    // Returns null only when the entry has no usable name. If its template cannot be loaded, the
    // error is recorded and an empty object takes its place, so the rest of the entry is still
    // checked in the same run.
    std::unique_ptr<SceneObject> BuildRoot(const Json& j, const std::string& where) {
        std::string name;
        if (!NameOf(j, where, name)) return nullptr;
        auto root = Nested(j, Printable(name));
        if (!root) root = SceneObject::CreateTemplate(name);
        // A template copy has to take the name given by this entry; for a freshly created object
        // this changes nothing.
        root->SetName(name);
        Fill(*root, j, Printable(name), 1);
        return root;
    }

    // Reads the fields once every object and id of the document exists.
    void ReadPendingFields() {
        // locals_ is complete by now, so a field of the first object can refer to an id declared
        // on the last one.
        for (auto& p : pending_) {
            ReadContext cx = Context(p.objectPath, p.target->GetType().FullName(), true);
            ReadObjectFields(*p.target, *p.fields, cx);
        }
    }

    // Returns null after recording an error; Build throws in that case, so its caller never
    // receives the null. `stem` is the name used when the document gives none.
    std::unique_ptr<Object> BuildAsset(const Json& doc, const std::string& stem) {
        for (auto& [key, v] : doc.items())
            if (key != "type" && key != "name" && key != "fields")
                Error("", "",
                      "unknown key " + Quoted(key) + " of an asset document (type, name, fields)");
        // Indexing a const Json needs the key to exist. Build guarantees it: a document without
        // "objects" and "root" gets this far only if it has "type".
        if (!doc["type"].is_string()) {
            Error("", "type", "expected a class name, got " + JsonKind(doc["type"]));
            return nullptr;
        }
        const std::string typeName = doc["type"].get<std::string>();
        std::string name = stem;
        // `name` holds the printable form for use in messages; the asset itself is given the raw
        // string further down.
        if (doc.contains("name")) {
            if (doc["name"].is_string())
                name = Printable(doc["name"].get<std::string>());
            else
                Error("", "name", "expected a string, got " + JsonKind(doc["name"]));
        }
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) {
            Error(name, "type", "unknown asset type " + Quoted(typeName));
            return nullptr;
        }
        // Any engine object that is no part of an object tree can be an asset.
        if (type->IsA(Component::StaticType()) || type->IsA(SceneObject::StaticType())) {
            Error(name, "type", Quoted(typeName) + " is not an asset type");
            return nullptr;
        }
        if (type->IsAbstract() || !type->HasFactory()) {
            Error(name, "type",
                  "\"" + typeName +
                      "\" cannot be created (abstract or without a default constructor)");
            return nullptr;
        }
        auto asset = type->Create();
        asset->SetName(doc.contains("name") && doc["name"].is_string()
                           ? doc["name"].get<std::string>()
                           : name);
        if (doc.contains("fields")) {
            // An asset document registers no ids, so there is no local lookup to offer and no
            // reason to postpone the fields.
            ReadContext cx = Context(name, "", false);
            ReadObjectFields(*asset, doc["fields"], cx);
        }
        return asset;
    }

private:
    // Field data put aside until all ids are known. Neither pointer owns anything: the target
    // belongs to the tree being built, and the fields lie inside the caller's document.
    struct Pending {
        Object* target;
        const Json* fields;
        std::string objectPath;
    };

    // Sets `name` only on success. Errors are placed by `where`, the entry's position in the
    // document, because there is no name yet to build an object path from.
    bool NameOf(const Json& j, const std::string& where, std::string& name) {
        if (!j.is_object()) {
            Error(where, "", "expected an object, got " + JsonKind(j));
            return false;
        }
        if (!j.contains("name") || !j["name"].is_string()) {
            Error(where, "name",
                  j.contains("name") ? "expected a string, got " + JsonKind(j["name"])
                                     : "an object needs a \"name\"");
            return false;
        }
        name = j["name"].get<std::string>();
        return true;
    }

    // {"template": path}: the object starts as a copy of that template, and the document's own
    // keys then change or add to it. Ids inside the copy stay its own.
    std::unique_ptr<SceneObject> Nested(const Json& j, const std::string& path) {
        // A null result means either that no template was asked for or that an error was recorded;
        // callers treat both alike and go on with a plain object.
        if (!j.contains("template")) return nullptr;
        const Json& t = j["template"];
        if (!t.is_string()) {
            Error(path, "template", "expected a template path, got " + JsonKind(t));
            return nullptr;
        }
        const std::string tp = t.get<std::string>();
        std::string problem;
        // A builder without a loader behaves as if nothing was found. The cast of a null pointer
        // is null too, so a missing asset and one of the wrong kind share the branch below, where
        // the loader's own explanation is preferred if it gave one.
        Object* found = assets_ ? assets_(tp, problem) : nullptr;
        auto* tmpl = dynamic_cast<SceneObject*>(found);
        if (!tmpl) {
            Error(path, "template", problem.empty() ? Quoted(tp) + " is not a template" : problem);
            return nullptr;
        }
        // The document's keys are applied to a copy, so the loaded template is not changed by
        // them.
        return SceneObject::CopyAsTemplate(*tmpl);
    }

    // Objects, transforms and components share one set of ids for the whole document. On a
    // duplicate, emplace leaves the first owner in place and the second is reported.
    void AddLocal(const Json& idValue, Object& target, const std::string& path,
                  const std::string& field) {
        if (!idValue.is_string() || idValue.get<std::string>().empty()) {
            Error(path, field, "expected a non-empty string id, got " + JsonKind(idValue));
            return;
        }
        const std::string id = idValue.get<std::string>();
        if (!locals_.emplace(id, &target).second) Error(path, field, "duplicate id " + Quoted(id));
    }

    // Applies one entry's keys to an object that already exists. Apart from the name, which
    // callers have handled, each key is optional, and a missing one leaves the object as it is; on
    // a template copy that means the template's value stays. A bad key is reported and the others
    // are still read.
    void Fill(SceneObject& o, const Json& j, const std::string& path, int depth) {
        for (auto& [key, v] : j.items())
            if (!kObjectKeys.count(key))
                Error(
                    path, "",
                    "unknown key " + Quoted(key) + " of an object (" + KeyList(kObjectKeys) + ")");
        if (j.contains("id")) AddLocal(j["id"], o, path, "id");
        if (j.contains("active")) {
            if (j["active"].is_boolean())
                o.SetActive(j["active"].get<bool>());
            else
                Error(path, "active", "expected true or false, got " + JsonKind(j["active"]));
        }
        if (j.contains("layer")) {
            const Json& l = j["layer"];
            // The -1 also stands for a value that is not a string, so the string test has to come
            // before the negative test to give the right message.
            int layer = l.is_string() ? Layers::NameToLayer(l.get<std::string>()) : -1;
            if (!l.is_string())
                Error(path, "layer", "expected a layer name, got " + JsonKind(l));
            else if (layer < 0)
                Error(path, "layer", "unknown layer " + Quoted(l.get<std::string>()));
            else
                o.SetLayer(layer);
        }
        if (j.contains("tag")) {
            if (j["tag"].is_string())
                o.SetTag(j["tag"].get<std::string>());
            else
                Error(path, "tag", "expected a string, got " + JsonKind(j["tag"]));
        }
        if (j.contains("transform")) FillTransform(o, j["transform"], path);
        if (j.contains("components")) {
            const Json& list = j["components"];
            if (!list.is_array())
                Error(path, "components", "expected an array, got " + JsonKind(list));
            else
                for (std::size_t i = 0; i < list.size(); ++i)
                    AddComponent(o, list[i], path, "components" + IndexPart(i));
        }
        if (j.contains("children")) {
            const Json& list = j["children"];
            if (!list.is_array()) {
                Error(path, "children", "expected an array, got " + JsonKind(list));
                return;
            }
            // Loading, copying and destroying object trees recurse; a bound keeps the stack safe.
            if (!list.empty() && depth >= Content::kMaxObjectDepth) {
                // The root counts as level 1, so a tree of exactly kMaxObjectDepth levels passes
                // and the error comes with the first non-empty child list on the deepest level. An
                // empty list is accepted there.
                Error(path, "children",
                      "objects nest deeper than " + std::to_string(Content::kMaxObjectDepth) +
                          " levels");
                return;
            }
            for (std::size_t i = 0; i < list.size(); ++i) {
                std::string where = path + "/children" + IndexPart(i);
                std::string name;
                // A child without a usable name is skipped with its whole subtree, while its
                // siblings are still built.
                if (!NameOf(list[i], where, name)) continue;
                auto nested = Nested(list[i], path + "/" + Printable(name));
                SceneObject& child =
                    nested ? o.AddTemplateChild(std::move(nested)) : o.CreateChild(name);
                // Needed for the template case, as in BuildRoot: the copy must carry the child's
                // name from this document.
                child.SetName(name);
                Fill(child, list[i], path + "/" + Printable(name), depth + 1);
            }
        }
    }

    // Applies the transform keys in a fixed order: the class first, since it decides which
    // transform object receives the rest, then the local values, with reflected fields queued for
    // later.
    void FillTransform(SceneObject& o, const Json& t, const std::string& path) {
        if (!t.is_object()) {
            Error(path, "transform", "expected an object, got " + JsonKind(t));
            return;
        }
        for (auto& [key, v] : t.items())
            if (!kTransformKeys.count(key))
                Error(path, "transform",
                      "unknown key " + Quoted(key) + " of a transform (" + KeyList(kTransformKeys) +
                          ")");
        if (t.contains("type")) {
            const Json& tn = t["type"];
            // Null covers both a value that is not a string and a name that is not registered; the
            // branches below tell them apart.
            const TypeInfo* type =
                tn.is_string() ? TypeRegistry::Find(tn.get<std::string>()) : nullptr;
            if (!tn.is_string())
                Error(path, "transform.type", "expected a class name, got " + JsonKind(tn));
            else if (!type)
                Error(path, "transform.type",
                      "unknown transform type " + Quoted(tn.get<std::string>()));
            else if (!type->IsA(Transform::StaticType()) || type->IsAbstract() ||
                     !type->HasFactory())
                Error(path, "transform.type",
                      Quoted(tn.get<std::string>()) + " is not a transform class");
            else
                o.UseTransform(*type);
        }
        // Fetched only after the type key is handled, because UseTransform may put another
        // transform in place and an earlier reference would then point to the old one.
        Transform& tr = o.GetTransform();
        ReadContext cx = Context(path, "transform", false);
        if (t.contains("position")) {
            FieldScope s(cx, "position");
            // Starts from the present value, so anything the codec leaves unwritten keeps what the
            // object or its template already had. Rotation and scale work the same way.
            glm::vec3 p = tr.LocalPosition();
            Codec<glm::vec3>::Read(t["position"], p, cx);
            tr.SetLocalPosition(p);
        }
        if (t.contains("rotation")) {
            FieldScope s(cx, "rotation");
            glm::quat q = tr.LocalRotation();
            Codec<glm::quat>::Read(t["rotation"], q, cx);
            tr.SetLocalRotation(q);
        }
        if (t.contains("scale")) {
            FieldScope s(cx, "scale");
            glm::vec3 sc = tr.LocalScale();
            Codec<glm::vec3>::Read(t["scale"], sc, cx);
            tr.SetLocalScale(sc);
        }
        // This id names the transform itself, not its object, so a document can refer to either
        // one.
        if (t.contains("id")) AddLocal(t["id"], tr, path, "transform.id");
        if (t.contains("fields")) pending_.push_back({&tr, &t["fields"], path});
    }

    // Checks go from the JSON's shape to the class and then to the object's own limits. The first
    // failed check that rules the component out records its error and returns, so nothing is added
    // to the object in that case.
    void AddComponent(SceneObject& o, const Json& c, const std::string& path,
                      const std::string& where) {
        if (!c.is_object()) {
            Error(path, where, "expected an object, got " + JsonKind(c));
            return;
        }
        if (!c.contains("type") || !c["type"].is_string()) {
            Error(path, where, "a component needs a \"type\" naming its class");
            return;
        }
        const std::string typeName = c["type"].get<std::string>();
        // Later messages carry the class name next to the list position, so an entry can be found
        // by either.
        const std::string field = where + " " + Printable(typeName);
        for (auto& [key, v] : c.items())
            if (!kComponentKeys.count(key))
                Error(path, field,
                      "unknown key " + Quoted(key) + " of a component (" + KeyList(kComponentKeys) +
                          ")");
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) {
            Error(path, where, "unknown component type " + Quoted(typeName));
            return;
        }
        if (!type->IsA(Component::StaticType())) {
            Error(path, where, Quoted(typeName) + " is not a component type");
            return;
        }
        // A transform gets past the component test above, so it needs its own refusal; the object
        // already has its transform, and that is set through the "transform" key.
        if (type->IsA(Transform::StaticType())) {
            Error(path, where, Quoted(typeName) + " is a transform; it goes in \"transform\"");
            return;
        }
        if (type->IsAbstract() || !type->HasFactory()) {
            Error(path, where,
                  Quoted(typeName) +
                      " cannot be created (abstract or without a default constructor)");
            return;
        }
        // The component already present may come from the template copy and not from this
        // document's list.
        if (type->GetAttribute<DisallowMultipleComponent>() && o.GetComponent(*type)) {
            Error(path, where, "the object already has a " + typeName + " and may hold only one");
            return;
        }
        Component* comp = o.AddComponent(*type);
        if (!comp) {
            Error(path, where, "cannot add a " + typeName);
            return;
        }
        if (c.contains("id")) AddLocal(c["id"], *comp, path, field + ".id");
        if (c.contains("enabled")) {
            auto* b = dynamic_cast<Behaviour*>(comp);
            if (!b)
                Error(path, field + ".enabled", "only behaviours can be disabled");
            else if (!c["enabled"].is_boolean())
                Error(path, field + ".enabled",
                      "expected true or false, got " + JsonKind(c["enabled"]));
            else
                b->SetEnabled(c["enabled"].get<bool>());
        }
        // Queued rather than read now, since the fields may name ids of components or objects that
        // are not built yet.
        if (c.contains("fields")) pending_.push_back({comp, &c["fields"], path});
    }

    std::string file_;
    const Content::AssetLoader& assets_;
    // Non-owning: the objects belong to the trees that BuildRoot returns.
    std::map<std::string, Object*> locals_;
    std::vector<Pending> pending_;
};

// Drops the folders and the last extension: "props/door.json" gives "door", and "door.old.json"
// gives "door.old".
std::string StemOf(const std::string& file) {
    std::filesystem::path p(file);
    return p.stem().string();
}

}  // namespace

// "objects" is looked for first, so a document that also has "root" counts as a scene, and Build
// then reports "root" as an unknown key. Anything unrecognised falls through to Asset, which is
// why Build tests the shape before calling this.
DocumentKind Content::KindOf(const Json& doc) {
    if (doc.is_object()) {
        if (doc.contains("objects")) return DocumentKind::Scene;
        if (doc.contains("root")) return DocumentKind::Template;
    }
    return DocumentKind::Asset;
}

// Throws at once when the document's shape fits no kind; later problems are gathered and thrown at
// the end. The caller gets either a document without recorded errors or an exception, never a
// partial result.
LoadedDocument Content::Build(const Json& doc, const std::string& file, const AssetLoader& assets) {
    Builder b(file, assets);
    LoadedDocument out;
    if (!doc.is_object() ||
        (!doc.contains("objects") && !doc.contains("root") && !doc.contains("type")))
        throw ContentError(
            {ReadContext::Format(file, "", "",
                                 "a document needs \"objects\" (a scene), \"root\" (a template) or "
                                 "\"type\" (a configuration asset)")});
    out.kind = KindOf(doc);
    if (out.kind == DocumentKind::Asset) {
        out.asset = b.BuildAsset(doc, StemOf(file));
    } else {
        // Scenes and templates allow just this one top-level key, so a "name" next to "objects" is
        // an error.
        const char* listKey = out.kind == DocumentKind::Scene ? "objects" : "root";
        for (auto& [key, v] : doc.items())
            if (key != listKey)
                b.Error("", "",
                        "unknown key " + Quoted(key) + " of a " +
                            (out.kind == DocumentKind::Scene ? "scene" : "template") +
                            " document (" + listKey + ")");
        if (out.kind == DocumentKind::Scene) {
            const Json& list = doc["objects"];
            if (!list.is_array())
                b.Error("", "objects", "expected an array, got " + JsonKind(list));
            else
                for (std::size_t i = 0; i < list.size(); ++i)
                    if (auto r = b.BuildRoot(list[i], "objects" + IndexPart(i)))
                        out.roots.push_back(std::move(r));
        } else if (auto r = b.BuildRoot(doc["root"], "root")) {
            out.roots.push_back(std::move(r));
        }
        // Runs after all roots exist, so references can cross from one root to another. Moving the
        // roots into `out` moved only the owning pointers, so the addresses the builder remembers
        // are still valid.
        b.ReadPendingFields();
    }
    if (!b.errors.empty()) throw ContentError(std::move(b.errors));
    return out;
}

namespace {

// The DOM parser with the loader's limits: nesting depth, and numbers that a double holds only
// as a rounded stand-in (a whole number beyond 64 bits, a value so small it reads as 0).
class BoundedParser : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    // The false turns off the base parser's exceptions for parse errors. The text is kept by
    // reference, only to work out line and column when something fails.
    BoundedParser(Json& root, const std::string& text) : Base(root, false), text_(text) {}

    std::string problem;

    // sax_parse is a template over the handler's type, so these methods take effect by hiding the
    // base's, not by overriding them. The depth test comes first, so a container that is too deep
    // is never added to the document; returning false stops the parse.
    bool start_object(std::size_t n) { return Deeper() && Base::start_object(n); }
    bool end_object() {
        // Closing a container gives its level back, so siblings do not add up: "[[1],[2]]" reaches
        // depth 2, not 3.
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t n) { return Deeper() && Base::start_array(n); }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }
    bool number_float(double value, const std::string& literal) {
        const auto exponent = literal.find_first_of("eE");
        // The library passes an integer that does not fit 64 bits as a float. A literal without a
        // point or exponent therefore marks that case, and it is refused instead of being rounded.
        if (literal.find_first_of(".eE") == std::string::npos)
            return Fail("the integer " + Printable(literal) + " is out of range (beyond 64 bits)");
        // A zero result is wrong if the digits before the exponent are not all zero. "1e-400"
        // reads as 0 with its '1' at index 0, before the 'e' at 1, and fails. In "0e5" the first
        // nonzero digit is at 2, after the 'e' at 1, so it passes; in "0.0" both searches find
        // nothing, and it passes too.
        if (value == 0 && literal.find_first_of("123456789") < exponent)
            return Fail("the number " + Printable(literal) + " is out of range");
        return Base::number_float(value, literal);
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        // The library's prefix is cut off in two steps, its exception tag and then its own
        // position text, because Where puts the position in front again.
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: <reason>"
        if (auto end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
        if (what.rfind("parse error", 0) == 0)
            if (auto colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
        // Id 406 is the library's number overflow, as for 1e999. In other messages the offending
        // token is cut out and shortened by itself, so that a very long token cannot push the
        // explanation around it out of the message.
        if (e.id == 406)
            what = "the number " + Printable(token) + " is out of range";
        else if (auto at = token.empty() ? std::string::npos : what.find(token);
                 at != std::string::npos)
            what = Printable(what.substr(0, at), 200) + Printable(token, 32) +
                   Printable(what.substr(at + token.size()), 200);
        else
            what = Printable(what, 300);
        return Fail(Where(position) + what);
    }

private:
    bool Deeper() {
        // Counts before comparing, so exactly kMaxJsonDepth open containers are still accepted.
        if (++depth_ <= Content::kMaxJsonDepth) return true;
        return Fail("values nest deeper than " + std::to_string(Content::kMaxJsonDepth) +
                    " levels");
    }
    // Keeps the first problem, the one that stopped the parse, and returns false so that a handler
    // can return its result directly.
    bool Fail(std::string why) {
        if (problem.empty()) problem = std::move(why);
        return false;
    }
    std::string Where(std::size_t position) const {
        position = std::min(position, text_.size());
        std::size_t line = 1, lineStart = 0;
        for (std::size_t i = 0; i < position; ++i)
            if (text_[i] == '\n') ++line, lineStart = i + 1;
        return "line " + std::to_string(line) + ", column " + std::to_string(position - lineStart) +
               ": ";
    }

    const std::string& text_;
    int depth_ = 0;
};

}  // namespace

// `file` serves only to name the source in messages. Any failure becomes a ContentError with a
// single problem, since parsing stops at the first one.
Json Content::Parse(const std::string& text, const std::string& file) {
    Json doc;
    BoundedParser parser(doc, text);
    bool ok = false;
    try {
        ok = Json::sax_parse(text, &parser);
    } catch (const Json::exception& e) {
        // Switching off parse exceptions does not cover everything the library may throw, so what
        // remains is turned into the same kind of error.
        parser.problem = Printable(e.what(), 300);
    }
    if (!ok || !parser.problem.empty()) {
        // Whatever was built so far goes; it is dropped here, still within the depth bound.
        throw ContentError(
            {file + ": invalid JSON: " +
             (parser.problem.empty() ? std::string("cannot be parsed") : parser.problem)});
    }
    return doc;
}

// `path` is what gets opened, and `file` is how messages call it. An empty file is not a read
// error here: it reaches Parse as empty text and is rejected there as invalid JSON.
Json Content::ReadFile(const std::filesystem::path& path, const std::string& file) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError({file + ": cannot be read"});
    std::stringstream buf;
    buf << in.rdbuf();
    if (in.bad()) throw ContentError({file + ": cannot be read"});
    return Parse(buf.str(), file);
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// Writes object trees in two steps. While entries are written, fields ask for the ids of their
// targets and pointers_ notes where each entry lies; FillIds then joins the two, so objects that
// nothing refers to get no id. The context's callback captures this writer, so it must stay where
// it was constructed.
class Writer {
public:
    explicit Writer(std::vector<const SceneObject*> roots) : roots_(std::move(roots)) {
        for (auto* r : roots_)
            r->Walk([&](const SceneObject& o) {
                // The whole set is gathered before any writing, so a reference to an object that
                // comes later is already known to be local.
                inside_.insert(o.InstanceId());
                for (auto& c : o.Components()) inside_.insert(c->InstanceId());
                return true;
            });
        wx_.localId = [this](const Object& o) -> std::optional<std::string> {
            // An object outside the written trees gets no local id. Those inside are numbered as
            // they are first asked for: "#1", then "#2", and asking again returns the same id.
            if (!inside_.count(o.InstanceId())) return std::nullopt;
            auto it = ids_.find(o.InstanceId());
            if (it != ids_.end()) return it->second;
            std::string id = std::to_string(ids_.size() + 1);
            id.insert(0, 1, '#');
            ids_.emplace(o.InstanceId(), id);
            return id;
        };
        wx_.assetPath = [](const Object& o) { return Resources::PathOf(o); };
    }

    Json WriteObjects() {
        Json list = Json::array();
        for (std::size_t i = 0; i < roots_.size(); ++i) {
            std::string ptr = std::to_string(i);
            ptr.insert(0, 1, '/');
            list.push_back(Write(*roots_[i], ptr));
        }
        return list;
    }

    // Puts the ids that references asked for into the written entries.
    void FillIds(Json& doc, const std::string& prefix) {
        // Must run after Write, since a target may have been written before the reference to it
        // was met. With the prefix "/objects", the pointer "/0/children/1" leads to
        // "/objects/0/children/1". An id whose target has no recorded entry is skipped.
        for (auto& [instance, id] : ids_) {
            auto it = pointers_.find(instance);
            if (it != pointers_.end()) doc[Json::json_pointer(prefix + it->second)]["id"] = id;
        }
    }

    // `ptr` is the JSON pointer of this entry relative to the list or root, and is empty for a
    // template's root. Active state, layer 0 and the tag "Untagged" are left out when they hold
    // these defaults, while position, rotation and scale are always written.
    Json Write(const SceneObject& o, const std::string& ptr) {
        Json j = Json::object();
        j["name"] = o.Name();
        pointers_[o.InstanceId()] = ptr;
        if (!o.ActiveSelf()) j["active"] = false;
        if (o.Layer() != 0) j["layer"] = Layers::LayerToName(o.Layer());
        if (o.Tag() != "Untagged") j["tag"] = o.Tag();
        const Transform& t = o.GetTransform();
        Json tj = Json::object();
        // The class is named only when it is not the plain Transform, which the loader uses if no
        // type is given.
        if (&t.GetType() != &Transform::StaticType()) tj["type"] = t.GetType().FullName();
        tj["position"] = Codec<glm::vec3>::Write(t.LocalPosition(), wx_);
        tj["rotation"] = Codec<glm::quat>::Write(t.LocalRotation(), wx_);
        tj["scale"] = Codec<glm::vec3>::Write(t.LocalScale(), wx_);
        if (HasReflectedFields(t.GetType())) tj["fields"] = WriteObjectFields(t, wx_);
        pointers_[t.InstanceId()] = ptr + "/transform";
        j["transform"] = tj;
        Json comps = Json::array();
        for (auto& c : o.Components()) {
            // The transform is listed among the components but has its own key. Because it is
            // skipped, the pointer below uses the size of the output array, not the loop position:
            // of transform, A and B, A gets index 0 and B gets 1.
            if (c.get() == &t) continue;
            Json cj = Json::object();
            cj["type"] = c->GetType().FullName();
            if (auto* b = dynamic_cast<const Behaviour*>(c.get()); b && !b->Enabled())
                cj["enabled"] = false;
            if (HasReflectedFields(c->GetType())) cj["fields"] = WriteObjectFields(*c, wx_);
            pointers_[c->InstanceId()] = ptr + "/components/" + std::to_string(comps.size());
            comps.push_back(std::move(cj));
        }
        if (!comps.empty()) j["components"] = std::move(comps);
        if (o.ChildCount() > 0) {
            Json kids = Json::array();
            // No child is skipped, so index i is also its place in the output array, and the
            // pointer stays correct.
            for (int i = 0; i < o.ChildCount(); ++i)
                kids.push_back(Write(o.Child(i), ptr + "/children/" + std::to_string(i)));
            j["children"] = std::move(kids);
        }
        return j;
    }

private:
    std::vector<const SceneObject*> roots_;
    std::set<std::uint64_t> inside_;
    // Keyed by instance id, like the other two containers: here the ids handed out, and in
    // pointers_ the place of each written entry.
    std::map<std::uint64_t, std::string> ids_;
    std::map<std::uint64_t, std::string> pointers_;
    WriteContext wx_;
};

}  // namespace

Json Content::WriteTemplate(const SceneObject& root) {
    Writer w({&root});
    // The nested braces make a JSON object with one key, not an array, because the inner pair
    // starts with a string. The empty pointer fits the prefix "/root" used next.
    Json doc = {{"root", w.Write(root, "")}};
    w.FillIds(doc, "/root");
    return doc;
}

Json Content::WriteScene(const std::vector<const SceneObject*>& roots) {
    Writer w(roots);
    Json doc = {{"objects", w.WriteObjects()}};
    w.FillIds(doc, "/objects");
    return doc;
}

// The three keys are the ones BuildAsset accepts. No localId is set, since an asset stands outside
// any object tree; references to other assets go by their resource path.
Json Content::WriteAsset(const Object& asset) {
    WriteContext wx;
    wx.assetPath = [](const Object& o) { return Resources::PathOf(o); };
    return {{"type", asset.GetType().FullName()},
            {"name", asset.Name()},
            {"fields", WriteObjectFields(asset, wx)}};
}

}  // namespace platform
