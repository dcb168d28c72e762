#pragma once
// The base of every entity system: an awaitable enable hook, per-frame hooks that run only once
// the system is initialized, tags and the required-systems check.

#include <optional>
#include <string>
#include <vector>

#include "core/mb_with_log.h"
#include "ecs/attributes.h"
#include "platform/async/async.h"
#include "platform/rx/rx.h"

namespace Zonder::Core {

class BaseSystem : public Brindle::Utilities::MBWithLog {
    PLATFORM_TYPE(BaseSystem, Brindle::Utilities::MBWithLog, "Zonder.Core.BaseSystem")
public:
    const std::vector<std::string>& Tags() const { return _tags; }
    // True once the initialization finished; false from the start of each new one. Disabling
    // leaves it as it is.
    platform::ReadOnlyReactiveProperty<bool> Initialized() const {
        return _initialized.AsReadOnly();
    }
    bool IsInitialized() const { return _initialized.Value(); }

    // Creates every class marked RegisterAutomatically on the catalog's object, unless cataloged.
    static void CreateAutomaticSystems();

protected:
    BaseSystem() = default;

    // The engine's life-cycle callbacks are this base's steps. The framework's systems extend
    // them; a concrete system that declares one is reported by the declared-method check.
    void OnWake() override;
    void OnFirstFrame() override;
    void OnEnabled() override;
    virtual platform::Task<> Initialization(platform::CancellationToken cancellationToken);
    void OnDisabled() override;
    void OnDestroyed() override;

    virtual platform::Task<> OnSystemEnable() { return platform::Task<>::CompletedTask(); }
    virtual void OnSystemDisable() {}
    virtual void OnSystemUpdate() {}
    virtual void OnSystemFixedUpdate() {}
    virtual void OnSystemLateUpdate() {}

    void OnAttached() override;
    // Ends an abandoned initialization: a system disabled meanwhile drops what the enable hook
    // subscribed after the disabling, then the stop surfaces as a cancellation.
    void StopAbandonedInitialization();
    void DependencyCheck();

    const platform::CompositeDisposable& LifetimeDisposables() const {
        return _lifetimeDisposables;
    }
    platform::CompositeDisposable& LifetimeDisposables() { return _lifetimeDisposables; }
    platform::ReactiveProperty<bool> _initialized{false};

private:
    void OnFrame() final;
    void OnFixedStep() final;
    void OnLateFrame() final;
    platform::Task<> EnableStep(platform::CancellationToken token);

    platform::CompositeDisposable _lifetimeDisposables;
    std::vector<std::string> _tags;
    std::optional<platform::CancellationSource> _initializationCT;
};

}  // namespace Zonder::Core

namespace Zonder::Extensions {

// Makes a time span awaitable: a one-shot timer on the main loop that resumes on a later frame,
// even for one tick.
struct TimeSpanExtension {
    static platform::Task<> GetAwaiter(platform::TimeSpan span) { return platform::Delay(span); }
};

}  // namespace Zonder::Extensions

#include "core/extensions.h"

namespace Zonder::Extensions {
// The same helpers as the core's sequence extensions (ForEach, GetRandomElement, ContainsAllItems,
// ContainsAnyItems), reached under this framework's namespace.
using IEnumerableExtension = Nimbrel::Common::Extensions::IEnumerableExtension;
}  // namespace Zonder::Extensions
