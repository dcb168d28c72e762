#include "platform/loop/scene.h"

namespace platform {

std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> out;
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

}  // namespace platform
