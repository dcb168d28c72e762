#pragma once
// Scene loading by name. A scene is the document "Scenes/<name>" under the resource folder, or a
// scene registered in code. A single-mode load destroys every loaded object not marked to survive
// and builds the new scene, whose objects wake and are enabled during the load and get their first
// frame on the next frame. A broken scene document leaves the loaded scenes alone.

#include <exception>
#include <functional>
#include <string>

#include "platform/async/task.h"
#include "platform/content/document.h"
#include "platform/loop/engine.h"

namespace platform {

class Scenes {
public:
    using Done = std::function<void(Scene* scene, std::exception_ptr error)>;

    // Throws ContentError for a broken document and std::invalid_argument for an unknown name.
    static Scene& Load(const std::string& name, bool single = true);
    // Starts on a later frame, while the loop keeps running; `done` gets the scene, or the error.
    static void LoadAsync(const std::string& name, bool single, Done done);
    // The awaitable form; a failed load rethrows its error in the awaiter.
    static Task<Scene*> LoadAsync(const std::string& name, bool single = true);

    // A scene built by code under a name; it takes precedence over a document of that name.
    static void Register(const std::string& name, std::function<void(Scene&)> build);
    static void Unregister(const std::string& name);
    static bool Exists(const std::string& name);
    // The resource path of a scene document.
    static std::string PathOf(const std::string& name) { return "Scenes/" + name; }
};

}  // namespace platform
