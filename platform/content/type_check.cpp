/*
 * Collects a message for type names the registry does not know, reading parsed documents without
 * building any object. UnregisteredTypes picks the starting point by document kind, and TypeWalk
 * goes down through transforms, components and children, appending to a vector its caller owns.
 * RequireRegisteredTypes does this for the documents found under the resource root and throws one
 * ContentError with all the findings, so one run shows the whole list.
 */
#include <algorithm>

#include "platform/content/document.h"
#include "platform/content/resources.h"
#include "platform/log/quote.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// Reads class names only and builds nothing, so it runs before any type is needed; a malformed
// document is left to the loader, which names every other problem.
class TypeWalk {
public:
    // Both arguments are kept by reference, so the file name and the output vector must outlive
    // the walk.
    TypeWalk(const std::string& file, std::vector<std::string>& out) : file_(file), out_(out) {}

    void Named(const Json& j, const std::string& objectPath, const std::string& field) {
        if (j.is_string() && !TypeRegistry::Find(j.get<std::string>()))
            out_.push_back(
                ReadContext::Format(file_, objectPath, field,
                                    Quoted(j.get<std::string>()) + " is not a registered type"));
    }

    // Goes depth first: an object's transform and components are reported before its children. A
    // member of the wrong shape is skipped, and the rest of the object is still walked.
    void Object(const Json& j, const std::string& path) {
        if (!j.is_object()) return;
        if (j.contains("transform") && j["transform"].is_object() &&
            j["transform"].contains("type"))
            Named(j["transform"]["type"], path, "transform.type");
        if (j.contains("components") && j["components"].is_array()) {
            const Json& list = j["components"];
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].is_object() && list[i].contains("type"))
                    Named(list[i]["type"], path, "components" + IndexPart(i));
        }
        if (j.contains("children") && j["children"].is_array()) {
            const Json& list = j["children"];
            // The path grows by one step a level: a child named "Arm" of "Body" is walked as
            // "Body/Arm", while a nameless one gets "Body/children" and its index part.
            for (std::size_t i = 0; i < list.size(); ++i)
                Object(list[i], PathOf(list[i], path + "/", "children" + IndexPart(i)));
        }
    }

    // The object path the loader's messages use: the name, or where it sits when it has none.
    static std::string PathOf(const Json& j, const std::string& parent, const std::string& where) {
        if (j.is_object() && j.contains("name") && j["name"].is_string())
            return parent + Printable(j["name"].get<std::string>());
        return parent + where;
    }

private:
    const std::string& file_;
    std::vector<std::string>& out_;
};

}  // namespace

std::vector<std::string> Content::UnregisteredTypes(const Json& doc, const std::string& file) {
    std::vector<std::string> out;
    if (!doc.is_object()) return out;
    TypeWalk walk(file, out);
    switch (KindOf(doc)) {
        case DocumentKind::Scene:
            if (doc["objects"].is_array())
                for (std::size_t i = 0; i < doc["objects"].size(); ++i)
                    walk.Object(doc["objects"][i],
                                TypeWalk::PathOf(doc["objects"][i], "", "objects" + IndexPart(i)));
            break;
        case DocumentKind::Template:
            walk.Object(doc["root"], TypeWalk::PathOf(doc["root"], "", "root"));
            break;
        case DocumentKind::Asset: {
            // An asset without a string name is reported under its file's stem, so
            // "Data/sword.json" appears as "sword".
            std::string name = fs::path(file).stem().string();
            if (doc.contains("name") && doc["name"].is_string())
                name = Printable(doc["name"].get<std::string>());
            if (doc.contains("type")) walk.Named(doc["type"], name, "type");
            break;
        }
    }
    return out;
}

const char* const Resources::kUnregisteredTypesHeading =
    "the content names types that are not registered:";

// A folder that cannot be listed throws at once. Unknown types are gathered over all the files
// first and thrown together.
void Resources::RequireRegisteredTypes() {
    std::vector<std::string> problems;
    std::error_code ec;
    const fs::path root = Root();
    const std::vector<fs::path> files = DocumentFiles(ec);
    if (ec) throw ContentError({root.string() + ": cannot be listed: " + ec.message()});
    for (auto& file : files) {
        // Messages name files relative to the root with forward slashes.
        const std::string rel = fs::relative(file, root).generic_string();
        Json doc;
        // A document that does not parse is the loader's to report, in full, when it is used.
        try {
            doc = Content::ReadFile(file, rel);
        } catch (const std::exception&) {
            continue;
        }
        for (auto& p : Content::UnregisteredTypes(doc, rel)) problems.push_back(p);
    }
    if (problems.empty()) return;
    // The heading goes in front only once there is a finding, so the error's first entry is the
    // heading and the findings follow it.
    problems.insert(problems.begin(), kUnregisteredTypesHeading);
    throw ContentError(std::move(problems));
}

}  // namespace platform
