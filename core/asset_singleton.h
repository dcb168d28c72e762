#pragma once
// A configuration asset that exists once: loaded from the resources by its class's short name,
// or created with default values (and a warning) when there is no such resource.

#include <memory>

#include "core/vantor_log.h"
#include "platform/content/document.h"
#include "platform/content/resources.h"
#include "platform/loop/per_run.h"

template <class T>
class AssetSingleton : public platform::Asset {
public:
    static T* Instance() {
        auto& s = platform::PerRun<State>();
        if (T* t = s.instance.Get()) return t;
        const std::string& name = T::StaticType().Name();
        if (T* loaded = platform::Resources::Load<T>(name)) {
            s.instance = platform::Ref<T>(loaded);
            return loaded;
        }
        Vantor::Utils::VantorLog::LogWarning("No instance of " + name +
                                             " found, using default values");
        s.created = std::make_unique<T>();
        s.instance = platform::Ref<T>(s.created.get());
        static_cast<AssetSingleton&>(*s.created).OnCreate();
        return s.created.get();
    }

protected:
    AssetSingleton() = default;
    // Runs for an instance created with default values, never for a loaded one.
    virtual void OnCreate() {}

private:
    struct State {
        platform::Ref<T> instance;
        std::unique_ptr<T> created;
    };
};
