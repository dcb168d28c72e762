#pragma once
// The info registry's scene singleton: found among the loaded scenes' active objects or created
// on a persistent object named after the full class name plus " (Singleton)". Once the
// application quits or any T is destroyed it answers null with a warning for the rest of the run.

#include <mutex>
#include <string>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/loop/per_run.h"
#include "platform/object/component.h"
#include "platform/object/scene_object.h"

namespace Nimbrel::Common::InfoSystems::SystemImplementation {

template <class T>
class Singleton : public platform::Behaviour {
public:
    static T* Instance() {
        auto& s = platform::PerRun<State>();
        if (s.m_ShuttingDown) {
            platform::Log::Warning("[Singleton] Instance '" + T::StaticType().FullName() +
                                   "' already destroyed. Returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!s.m_Instance.alive()) {
            T* found = nullptr;
            if (auto* engine = platform::Engine::Current()) found = engine->FindFirstObjectOfType<T>();
            if (found) {
                s.m_Instance = platform::Ref<T>(found);
            } else {
                // Inactive while the component goes on, so a T that asks for Instance while it
                // wakes finds itself.
                auto& obj = platform::SceneObject::Create(T::StaticType().FullName() + " (Singleton)");
                obj.SetActive(false);
                s.m_Instance = platform::Ref<T>(obj.template AddComponent<T>());
                obj.MarkSurviveSceneLoads();
                obj.SetActive(true);
            }
        }
        return s.m_Instance.get();
    }

protected:
    Singleton() = default;
    void OnAppQuit() override { platform::PerRun<State>().m_ShuttingDown = true; }
    void OnDestroyed() override { platform::PerRun<State>().m_ShuttingDown = true; }

private:
    struct State {
        bool m_ShuttingDown = false;
        platform::Ref<T> m_Instance;
    };
    static inline std::recursive_mutex m_Lock;
};

}  // namespace Nimbrel::Common::InfoSystems::SystemImplementation
