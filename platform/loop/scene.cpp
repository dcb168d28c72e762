/*
 * Lists a scene's roots as borrowed pointers and takes in template trees as new roots.
 */
#include "platform/loop/scene.h"

namespace platform {

std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> out;
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

SceneObject& Scene::AdoptRoot(std::unique_ptr<SceneObject> root) {
    if (!root || !root->IsTemplate() || root->Parent())
        throw std::invalid_argument("Only a template root can join a scene");
    // Taken before the move below, after which `root` can no longer be used.
    SceneObject& ref = *root;
    ref.AttachTo(nullptr, this, std::move(root));
    ref.UpdateActiveState();
    return ref;
}

}  // namespace platform
