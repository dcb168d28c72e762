#pragma once
// The scene singleton: `Instance` finds the one active T in the loaded scenes or creates it on a
// persistent object named after T's short name. Once the application quits or any T is
// destroyed it answers null with a warning for the rest of the run.
// A subclass that overrides OnAppQuit or OnDestroyed must call this base's version.

#include <mutex>
#include <string>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/loop/per_run.h"
#include "platform/object/component.h"
#include "platform/object/scene_object.h"

namespace Zonder::Utilities {

// How a created instance's object is named: after the class's short name.
struct ShortClassName {
    template <class T>
    static std::string Of() {
        return T::StaticType().Name();
    }
};

// The find-or-create mechanism shared by the scene singletons; `Naming` names a created object.
template <class T, class Naming>
class SceneSingleton : public platform::Behaviour {
public:
    static T* Instance() {
        auto& s = platform::PerRun<State>();
        if (s.m_ShuttingDown) {
            platform::Log::Warning("[Singleton] Instance '" + T::StaticType().FullName() +
                                   "' already destroyed. Returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!s.m_Instance.IsAlive()) {
            platform::Engine* engine = platform::Engine::Current();
            T* found = engine ? engine->FindFirstObjectOfType<T>() : nullptr;
            if (found) {
                s.m_Instance = platform::Ref<T>(found);
            } else {
                // Created inactive so that the instance is known before it wakes: a T that asks
                // for Instance while waking gets itself.
                auto& obj = platform::SceneObject::Create(Naming::template Of<T>());
                obj.SetActive(false);
                T* created = obj.template AddComponent<T>();
                s.m_Instance = platform::Ref<T>(created);
                obj.MarkSurviveSceneLoads();
                obj.SetActive(true);
            }
        }
        return s.m_Instance.Get();
    }

protected:
    SceneSingleton() = default;
    void OnAppQuit() override { platform::PerRun<State>().m_ShuttingDown = true; }
    void OnDestroyed() override { platform::PerRun<State>().m_ShuttingDown = true; }

private:
    struct State {
        bool m_ShuttingDown = false;
        platform::Ref<T> m_Instance;
    };
    static inline std::recursive_mutex m_Lock;
};

template <class T>
using Singleton = SceneSingleton<T, ShortClassName>;

}  // namespace Zonder::Utilities
