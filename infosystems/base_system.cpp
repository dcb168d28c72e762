#include "infosystems/base_system.h"

#include <algorithm>

#include "platform/text/format.h"

namespace Nimbrel::Common::InfoSystems::SystemImplementation {

void BaseSystemCore<>::OnAttached() {
    // This only logs; the component is still attached and runs on.
    const platform::TypeInfo& t = GetType();
    for (const auto& m : t.DeclaredCallbacksAmong(PLATFORM_PER_OBJECT_CALLBACKS_NO_LATE))
        platform::Log::Error(platform::Format(
            "[BaseSystem]: Prohibited method declared! BaseSystem = {0}; methodName = {1}",
            t.FullName(), m));
}

void BaseSystemCore<>::OnWake() {
    // The core does not derive from the markers, so a dynamic_cast on the complete object finds
    // those a concrete system added.
    _withUpdate = dynamic_cast<ISystemWithUpdate*>(this) != nullptr;
    _withFixedUpdate = dynamic_cast<ISystemWithFixedUpdate*>(this) != nullptr;
    _withLateUpdate = dynamic_cast<ISystemWithLateUpdate*>(this) != nullptr;
    if (_withUpdate) SubscribeUpdate();
    if (_withFixedUpdate) SubscribeFixedUpdate();
    if (_withLateUpdate) SubscribeLateUpdate();
    OnCreate();
}

void BaseSystemCore<>::OnEnabled() {
    // Cleared before the step starts, because an OnSystemEnable that is already complete lets the
    // step set the flag without waiting.
    _initialized.SetValue(false);
    EnableStep(++_generation).Forget();
}

// For example, enabling gives generation 1, disabling 2 and enabling again 3; the first step,
// finishing late with 1, no longer matches and leaves the flag alone.
platform::Task<> BaseSystemCore<>::EnableStep(std::uint64_t generation) {
    co_await OnSystemEnable();
    // Only the latest enabling, still enabled, may mark the system initialized: an older one
    // finishing late must not deliver registrations to a disabled system.
    if (generation == _generation && IsActiveAndEnabled()) _initialized.SetValue(true);
}

void BaseSystemCore<>::OnDisabled() {
    // Raised first, so a step still awaiting its hook is already stale when the cleanup runs.
    ++_generation;
    OnSystemDisable();
    LifetimeDisposables.Clear();
    _pendingWaits.Clear();
}

void BaseSystemCore<>::OnDestroyed() {
    // Disposed here, not just cleared as on disabling, since no later enabling will reuse it.
    _pendingWaits.Dispose();
    UpdatableBehaviour::OnDestroyed();
}

void BaseSystemCore<>::OnProviderUpdate(float dt) {
    if (IsInitialized()) OnUpdate(dt);
}
void BaseSystemCore<>::OnProviderFixedUpdate() {
    if (IsInitialized()) OnFixedUpdate();
}
void BaseSystemCore<>::OnProviderLateUpdate() {
    if (IsInitialized()) OnLateUpdate();
}

// Each test guards the next: the owner is asked only once the info is known to exist and have one.
bool BaseSystemCore<>::ActiveInHierarchy(InfoPtr info) {
    return info && !info->IsDestroyed() && info->OwnerPtr() && info->Owner().ActiveInHierarchy();
}

void BaseSystemCore<>::WhenInitialized(InfoPtr info, std::function<void()> deliver) {
    if (IsInitialized()) {
        deliver();
        return;
    }
    // The filter drops false values and First ends the subscription after one true, so deliver
    // runs at most once per wait.
    auto wait = _initialized.Where([](bool v) { return v; }).First().Subscribe([deliver](bool) {
        deliver();
    });
    info->LifetimeDisposables.Add(wait);
    _pendingWaits.Add(wait);
}

}  // namespace Nimbrel::Common::InfoSystems::SystemImplementation
