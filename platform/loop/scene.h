#pragma once
// A scene is a container of root objects. Objects in a scene wake once the scene is loaded.

#include <memory>
#include <string>
#include <vector>

#include "platform/object/scene_object.h"

namespace platform {

class Scene {
public:
    explicit Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}
    const std::string& Name() const { return name_; }
    int Handle() const { return handle_; }
    bool IsLoaded() const { return loaded_; }
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
    std::vector<SceneObject*> RootObjects() const;
    // Creates an object at this scene's root (it wakes at once when the scene is loaded).
    SceneObject& CreateObject(const std::string& name);
    // Moves a template tree into this scene as a root (content loading builds scenes this way,
    // so that a broken document leaves the loaded scenes alone). It wakes when the scene is loaded.
    SceneObject& AdoptRoot(std::unique_ptr<SceneObject> root);

private:
    friend class Engine;
    friend class SceneObject;
    std::string name_;
    int handle_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace platform
