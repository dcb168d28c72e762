#pragma once
// Loading authored assets by path ("Levels/3", "Configs/CoreConfig"), relative to the resource
// folder (assets/ of the source tree unless set). Loaded assets stay cached and owned here; a
// template loads as its root object, which Instantiate copies.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/async/task.h"
#include "platform/content/document.h"
#include "platform/loop/engine.h"

namespace platform {

class Resources {
public:
    // The loaded asset, or null when there is none at the path. A broken document is logged once
    // (every problem) and then counts as missing.
    static Object* Load(const std::string& path);
    // A resource of another type than asked counts as missing. For a component class, the
    // component of that class on a template's root.
    template <class T>
    static T* Load(const std::string& path) {
        return Cast<T>(Load(path));
    }
    // Like Load, but throws ContentError for a missing or broken asset.
    static Object& LoadChecked(const std::string& path);

    // Completes on a later frame, while the loop keeps running; `done` gets what Load would give.
    template <class T>
    static void LoadAsync(const std::string& path, std::function<void(T*)> done) {
        LoadAsyncRaw(path, [done = std::move(done)](Object* o) {
            if (done) done(Cast<T>(o));
        });
    }
    static void LoadAsyncRaw(const std::string& path, std::function<void(Object*)> done);
    // The awaitable form: `T* t = co_await Resources::LoadAsync<T>(path);`
    template <class T>
    static Task<T*> LoadAsync(const std::string& path) {
        TaskCompletionSource<T*> src;
        LoadAsync<T>(path, [src](T* t) { src.TrySetResult(t); });
        return src.GetTask();
    }

    // The path a cached asset was loaded from (for a component: that of the template holding it).
    static std::optional<std::string> PathOf(const Object& asset);

    static std::filesystem::path Root();
    static void SetRoot(const std::filesystem::path& root);
    // Loads every document under the resource folder (scenes are built but not loaded) and answers
    // every problem found; `checked` gets the number of documents. For the content checker.
    static std::vector<std::string> CheckAll(int* checked = nullptr);
    // Every JSON document under the resource folder, sorted; `ec` says why the folder could not be
    // listed (the documents found until then are still answered).
    static std::vector<std::filesystem::path> DocumentFiles(std::error_code& ec);
    // Walks every document under the resource folder for the class names it names and throws
    // ContentError, headed by kUnregisteredTypesHeading, listing each one no registered type
    // answers (file, object and field). Run at start-up, before the first scene loads, so a class
    // left out of registration stops the start instead of failing at its first use.
    static void RequireRegisteredTypes();
    static const char* const kUnregisteredTypesHeading;

    // Forgets every cached asset (tests, and switching the resource folder).
    static void UnloadAll();

    // Assets that are no JSON documents (images, sounds): a loader per file extension (".png"),
    // registered by the module that owns the asset class. A path without an extension finds
    // "<path>.json" first, then "<path><ext>" for each registered extension in registration order.
    // A loader throws ContentError (or any exception) for a file it cannot use.
    using FileLoader = std::function<std::unique_ptr<Object>(const std::filesystem::path& file,
                                                             const std::string& path)>;
    static void RegisterLoader(const std::string& extension, FileLoader loader);

    // Relative and without "..": authored paths never reach outside the resource folder.
    static bool IsSafePath(const std::string& path);

    // The file behind a path (see RegisterLoader); "<root>/<path>.json" when none exists.
    static std::filesystem::path FileOf(const std::string& path);
    // The loader of nested asset references, which resolves through this cache.
    static Object* LoadForReference(const std::string& path, std::string& problem);

    template <class T>
    static T* Cast(Object* o) {
        if (!o) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto* root = dynamic_cast<SceneObject*>(o)) return root->GetComponent<T>();
            return nullptr;
        } else {
            return dynamic_cast<T*>(o);
        }
    }
};

}  // namespace platform
