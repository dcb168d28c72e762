/*
 * Turns a scene name into a live scene, from a builder in a process-wide table or from a JSON
 * document. The blocking load tries the table first; otherwise it checks the path, reads and
 * builds the document, and hands the finished roots to the engine last. Both asynchronous forms
 * end in that same blocking load on a later frame and carry its exception along as a value.
 */
#include "platform/content/scenes.h"

#include <map>

#include "platform/content/resources.h"

namespace platform {

namespace {
// Built on first use, so a registration made while other static objects are being set up finds a
// ready map.
std::map<std::string, std::function<void(Scene&)>>& Registered() {
    static std::map<std::string, std::function<void(Scene&)>> m;
    return m;
}
}  // namespace

void Scenes::Register(const std::string& name, std::function<void(Scene&)> build) {
    Registered()[name] = std::move(build);
}
void Scenes::Unregister(const std::string& name) { Registered().erase(name); }

bool Scenes::Exists(const std::string& name) {
    std::error_code ec;
    return Registered().count(name) ||
           std::filesystem::is_regular_file(Resources::FileOf(PathOf(name)), ec);
}

Scene& Scenes::Load(const std::string& name, bool single) {
    Engine* engine = Engine::Current();
    if (!engine) throw std::logic_error("Scenes::Load needs a running engine");
    if (auto it = Registered().find(name); it != Registered().end()) {
        // A copy, so a builder that unregisters or replaces its own name does not destroy the
        // function while it runs.
        auto build = it->second;
        return engine->LoadScene(name, build, single);
    }
    const std::string path = PathOf(name);
    if (!Resources::IsSafePath(path))
        throw std::invalid_argument("Scene '" + name +
                                    "' couldn't be loaded: the name leaves the scene folder");
    const auto file = Resources::FileOf(path);
    std::error_code ec;
    // With an error code, a failed file query answers false instead of throwing, so it ends in the
    // same invalid_argument as a missing file.
    if (!std::filesystem::is_regular_file(file, ec))
        throw std::invalid_argument("Scene '" + name +
                                    "' couldn't be loaded: there is no scene of that name");
    const std::string display = path + ".json";
    Json doc = Content::ReadFile(file, display);
    if (Content::KindOf(doc) != DocumentKind::Scene)
        throw ContentError({display + ": is not a scene document (it needs \"objects\")"});
    // Everything is built and checked before the old scenes go.
    LoadedDocument loaded = Content::Build(doc, display, &Resources::LoadForReference);
    return engine->LoadScene(
        name,
        [&](Scene& s) {
            // Moves the roots out of a local captured by reference, so this builder works once and
            // only while Load is still on the stack.
            for (auto& root : loaded.roots) s.AdoptRoot(std::move(root));
        },
        single);
}

void Scenes::LoadAsync(const std::string& name, bool single, Done done) {
    Engine* engine = Engine::Current();
    if (!engine) throw std::logic_error("Scenes::LoadAsync needs a running engine");
    // Captures the name by value, since the caller's string may be gone when the frame comes.
    engine->ScheduleFrames(1, [name, single, done = std::move(done)] {
        Scene* scene = nullptr;
        std::exception_ptr error;
        try {
            scene = &Load(name, single);
        } catch (...) {
            error = std::current_exception();
        }
        // Outside the try block, so an exception thrown by the callback itself is not reported as
        // a failed load.
        if (done) done(scene, error);
    });
}

Task<Scene*> Scenes::LoadAsync(const std::string& name, bool single) {
    TaskCompletionSource<Scene*> src;
    LoadAsync(name, single, [src](Scene* s, std::exception_ptr error) {
        if (error)
            src.TrySetException(error);
        else
            src.TrySetResult(s);
    });
    return src.GetTask();
}

}  // namespace platform
