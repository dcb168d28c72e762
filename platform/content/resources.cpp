/*
 * Turns asset paths into objects held in one process-wide cache. Load, LoadChecked and
 * LoadForReference all go through LoadEntry, which finds the file, builds the object and stores
 * it, and they differ only in how they report failure. Building a document calls LoadForReference
 * for the assets it refers to, so loading is recursive and nested assets enter the cache before
 * the one that needs them. The cache owns the objects: a pointer given out here is good only until
 * UnloadAll or SetRoot.
 */
#include "platform/content/resources.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/identity/app_identity.h"
#include "platform/log/log.h"
#include "platform/log/quote.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// A broken document keeps its entry too, so later loads get the stored problems back without
// reading the file again.
struct Entry {
    std::unique_ptr<Object> owner;
    std::vector<std::string> problems;  // non-empty for a broken document
};

struct State {
    std::optional<fs::path> root;
    // A vector and not a map, because registration order decides which extension wins when a path
    // has none.
    std::vector<std::pair<std::string, Resources::FileLoader>> loaders;
    // Keyed by the path as the caller wrote it. Map nodes stay put on insertion, so an Entry
    // pointer survives the nested loads that add more entries.
    std::map<std::string, Entry> cache;
    // Paths whose build is still under way further up the call stack.
    std::set<std::string> loading;
};
State& S() {
    static State s;
    return s;
}

std::string DisplayName(const std::string& path) {
    fs::path p(path);
    return p.has_extension() ? path : path + ".json";
}

// Loads into the cache; answers the entry, or null for a missing file.
Entry* LoadEntry(const std::string& path, std::string& problem) {
    auto& s = S();
    if (auto it = s.cache.find(path); it != s.cache.end()) return &it->second;
    // If A refers to B and B back to A, the set holds A and B when A is asked for again. A is not
    // cached until its build ends, so without this test the recursion would not stop. This null
    // and the two below leave no entry, so the next load tries again.
    if (s.loading.count(path)) {
        problem = "reference cycle through asset " + Quoted(path);
        return nullptr;
    }
    if (!Resources::IsSafePath(path)) {
        problem = "asset path " + Quoted(path) + " leaves the resource folder";
        return nullptr;
    }
    fs::path file = Resources::FileOf(path);
    std::error_code ec;
    // An empty path would otherwise become the file ".json" directly under the root.
    if (path.empty() || !fs::is_regular_file(file, ec)) {
        problem = "no asset at " + Quoted(path);
        return nullptr;
    }
    // Left on every way out, or a later load of the same path would see a false cycle.
    s.loading.insert(path);
    struct Leave {
        std::set<std::string>& loading;
        const std::string& path;
        ~Leave() { loading.erase(path); }
    } leave{s.loading, path};
    Entry entry;
    const std::string ext = file.extension().string();
    try {
        if (ext != ".json") {
            const std::string name = fs::relative(file, Resources::Root()).generic_string();
            for (auto& [e, loader] : s.loaders)
                if (e == ext) {
                    // ContentError passes through with its own list of problems; other exceptions
                    // gain the file name here.
                    try {
                        entry.owner = loader(file, path);
                    } catch (const ContentError&) {
                        throw;
                    } catch (const std::exception& ex) {
                        throw ContentError({name + ": " + ex.what()});
                    }
                    if (!entry.owner) throw ContentError({name + ": the loader gave nothing"});
                    // A name set by the loader is kept; otherwise "Icons/star.png" gets the name
                    // "star".
                    if (entry.owner->Name().empty())
                        entry.owner->SetName(fs::path(path).filename().stem().string());
                }
            if (!entry.owner) throw ContentError({name + ": no loader for \"" + ext + "\" files"});
            return &s.cache.emplace(path, std::move(entry)).first->second;
        }
        const std::string name = DisplayName(path);
        Json doc = Content::ReadFile(file, name);
        if (Content::KindOf(doc) == DocumentKind::Scene)
            throw ContentError(
                {name + ": is a scene; scenes load through Scenes, not as resources"});
        // The callback leads back into LoadEntry, which is how references share the cache and how
        // cycles come to light.
        LoadedDocument loaded = Content::Build(doc, name, &Resources::LoadForReference);
        if (loaded.kind == DocumentKind::Template)
            entry.owner = std::move(loaded.roots.front());
        else
            entry.owner = std::move(loaded.asset);
    } catch (const ContentError& e) {
        entry.problems = e.Problems();
    } catch (const std::exception& e) {
        // Whatever else goes wrong with one document makes it broken, not the caller's problem.
        entry.owner.reset();
        entry.problems = {DisplayName(path) + ": " + Printable(e.what(), 300)};
    }
    // Broken entries reach the cache only through here, so each is logged once until the cache is
    // emptied.
    for (auto& p : entry.problems) Log::Error(p);
    return &s.cache.emplace(path, std::move(entry)).first->second;
}

}  // namespace

fs::path Resources::Root() {
    auto& s = S();
    if (s.root) return *s.root;
    return CurrentAppIdentity().contentRoot;
}

void Resources::SetRoot(const fs::path& root) {
    // Cache keys do not include the root, so assets of the old folder would otherwise answer for
    // the new one.
    UnloadAll();
    S().root = root;
}

void Resources::UnloadAll() {
    auto& s = S();
    // Moved out first: destroying a template may reach back here (a component's destructor).
    auto old = std::move(s.cache);
    // A moved-from map has no guaranteed content, so it is emptied explicitly before the old
    // objects are destroyed.
    s.cache.clear();
    old.clear();
}

bool Resources::IsSafePath(const std::string& path) {
    fs::path p(path);
    if (p.is_absolute() || p.has_root_name()) return false;
    // Compares whole path parts: "a..b" passes, while "a/../b" is refused even though it would end
    // up inside the folder.
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

void Resources::RegisterLoader(const std::string& extension, FileLoader loader) {
    auto& l = S().loaders;
    for (auto& [e, f] : l)
        if (e == extension) {
            // Replacing in place keeps the extension's position in the search order.
            f = std::move(loader);
            return;
        }
    l.emplace_back(extension, std::move(loader));
}

namespace {
// The file for `path` under one folder, or none.
std::optional<fs::path> FileUnder(const fs::path& root, const fs::path& rel) {
    fs::path file = root / rel;
    std::error_code ec;
    // Whatever follows the last dot counts as an extension, so "Levels/1.5" is looked up exactly
    // as written and ".json" is not tried.
    if (rel.has_extension()) {
        if (fs::is_regular_file(file, ec)) return file;
        return std::nullopt;
    }
    fs::path json = file;
    json += ".json";
    if (fs::is_regular_file(json, ec)) return json;
    for (auto& [ext, loader] : S().loaders) {
        fs::path other = file;
        other += ext;
        if (fs::is_regular_file(other, ec)) return other;
    }
    return std::nullopt;
}
}  // namespace

fs::path Resources::FileOf(const std::string& path) {
    fs::path rel(path);
    // The authored folder is searched with every extension before the generated one, so an
    // authored "x.png" wins over a generated "x.json".
    if (auto f = FileUnder(Root(), rel)) return *f;
    // Assets made at build time (the generated sounds) come after the authored ones.
    if (auto& generated = CurrentAppIdentity().generatedContentRoot; !generated.empty())
        if (auto f = FileUnder(generated, rel)) return *f;
    fs::path file = Root() / rel;
    if (!rel.has_extension()) file += ".json";
    return file;
}

Object* Resources::LoadForReference(const std::string& path, std::string& problem) {
    Entry* e = LoadEntry(path, problem);
    if (!e) return nullptr;
    if (!e->problems.empty()) {
        problem = "asset " + Quoted(path) + " is broken:";
        for (auto& p : e->problems) problem += "\n  " + p;
        return nullptr;
    }
    return e->owner.get();
}

Object* Resources::Load(const std::string& path) {
    std::string problem;
    Entry* e = LoadEntry(path, problem);
    // The problem text is dropped: a missing file gives a silent null, while a broken one was
    // logged when it was first loaded.
    if (!e || !e->problems.empty()) return nullptr;
    return e->owner.get();
}

Object& Resources::LoadChecked(const std::string& path) {
    std::string problem;
    Entry* e = LoadEntry(path, problem);
    if (!e) throw ContentError({problem});
    if (!e->problems.empty()) throw ContentError(e->problems);
    return *e->owner;
}

void Resources::LoadAsyncRaw(const std::string& path, std::function<void(Object*)> done) {
    Engine* engine = Engine::Current();
    if (!engine) throw std::logic_error("Resources::LoadAsync needs a running engine");
    // The load runs whole inside the frame callback, not on another thread. The path is captured
    // by value because the caller's string may be gone by then. With an empty `done` the asset is
    // still loaded into the cache.
    engine->ScheduleFrames(1, [path, done = std::move(done)] {
        Object* o = Load(path);
        if (done) done(o);
    });
}

std::vector<fs::path> Resources::DocumentFiles(std::error_code& ec) {
    std::vector<fs::path> files;
    const fs::path root = Root();
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // Directory iteration has no fixed order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> Resources::CheckAll(int* checked) {
    std::vector<std::string> problems;
    std::error_code ec;
    const fs::path root = Root();
    const std::vector<fs::path> files = DocumentFiles(ec);
    if (ec) problems.push_back(root.string() + ": cannot be listed: " + ec.message());
    for (auto& file : files) {
        fs::path rel = fs::relative(file, root);
        // "Levels/3.json" becomes "Levels/3", so an asset already loaded under that path through a
        // reference comes from the cache.
        std::string path = (rel.parent_path() / rel.stem()).generic_string();
        try {
            Json doc = Content::ReadFile(file, rel.generic_string());
            if (Content::KindOf(doc) == DocumentKind::Scene)
                Content::Build(doc, rel.generic_string(), &LoadForReference);
            else
                LoadChecked(path);
        } catch (const ContentError& e) {
            for (auto& p : e.Problems()) problems.push_back(p);
        } catch (const std::exception& e) {
            problems.push_back(rel.generic_string() + ": " + Printable(e.what(), 300));
        }
    }
    if (checked) *checked = static_cast<int>(files.size());
    return problems;
}

std::optional<std::string> Resources::PathOf(const Object& asset) {
    const Object* key = &asset;
    if (auto* c = dynamic_cast<const Component*>(&asset)) {
        const SceneObject* o = c->OwnerPtr();
        while (o && o->Parent()) o = o->Parent();
        // Cast finds a component by type on the template's root, so a path is given only if that
        // lookup would return this very component. One on a child object gets no path.
        if (!o || o->GetComponent(c->GetType()) != c) return std::nullopt;
        key = o;
    }
    for (auto& [path, e] : S().cache)
        if (e.owner.get() == key) return path;
    return std::nullopt;
}

}  // namespace platform
