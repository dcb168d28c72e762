/*
 * Takes a system from waking, through an awaited enable step, to per-frame hooks gated on the
 * initialized flag. Waking collects tags and enters the catalog; each enabling starts a
 * cancellable initialization that raises the flag and then checks the required systems. Disabling
 * cancels that run and drops the lifetime subscriptions.
 */
#include "ecs/base_system.h"

#include <algorithm>

#include "ecs/systems_container.h"
#include "platform/loop/engine.h"
#include "platform/text/format.h"

namespace Zonder::Core {

void BaseSystem::OnAttached() {
    // The declared-method check of the concrete class; the engine has fully built it by now.
    const platform::TypeInfo& t = GetType();
    for (const auto& name : t.DeclaredCallbacksAmong(PLATFORM_PER_OBJECT_CALLBACKS))
        LogError(platform::Format("Prohibited method declared! System = {0}; methodName = {1}",
                                  t.FullName(), name));
}

void BaseSystem::OnWake() {
    _initialized.SetValue(false);
    for (const SystemTags* tags : GetType().GetAttributes<SystemTags>())
        for (const auto& tag : tags->Tags)
            if (std::find(_tags.begin(), _tags.end(), tag) == _tags.end()) _tags.push_back(tag);
    if (auto* catalog = SystemsContainer::Instance()) catalog->AddSystemToCatalog(this, GetType());
}

void BaseSystem::OnFirstFrame() { DependencyCheck(); }

void BaseSystem::OnEnabled() {
    // Each enabling gets its own source, so a run left over from an earlier enabling still sees
    // its own cancelled token.
    _initializationCT.emplace();
    EnableStep(_initializationCT->Token()).Forget();
}

platform::Task<> BaseSystem::EnableStep(platform::CancellationToken token) {
    co_await Initialization(token);
    // Reached only when the initialization ran through: a cancelled one throws out of the await
    // above.
    DependencyCheck();
}

platform::Task<> BaseSystem::Initialization(platform::CancellationToken cancellationToken) {
    _initialized.SetValue(false);
    co_await OnSystemEnable();
    // The enable hook gets no token and runs to its end even after a disabling, so the
    // cancellation is noticed here, before the flag can rise.
    if (cancellationToken.IsCancellationRequested()) StopAbandonedInitialization();
    _initialized.SetValue(true);
}

void BaseSystem::StopAbandonedInitialization() {
    // When the system has been enabled again, the newer run shares this list, and clearing it
    // would drop that run's subscriptions too.
    if (!IsActiveAndEnabled()) _lifetimeDisposables.Clear();
    throw platform::CancellationError();
}

void BaseSystem::OnDisabled() {
    if (_initializationCT) {
        _initializationCT->Cancel();
        _initializationCT.reset();
    }
    _lifetimeDisposables.Clear();
    OnSystemDisable();
}

void BaseSystem::OnDestroyed() {
    if (auto* catalog = SystemsContainer::Instance())
        catalog->RemoveSystemFromCatalog(GetType(), this);
}

void BaseSystem::OnFrame() {
    if (_initialized.Value()) OnSystemUpdate();
}
void BaseSystem::OnFixedStep() {
    if (_initialized.Value()) OnSystemFixedUpdate();
}
void BaseSystem::OnLateFrame() {
    if (_initialized.Value()) OnSystemLateUpdate();
}

void BaseSystem::DependencyCheck() {
    std::vector<const platform::TypeInfo*> required;
    // Null and repeated types are dropped, so a type named by both a class and its base is
    // reported once.
    for (const RequireAnotherSystems* r : GetType().GetAttributes<RequireAnotherSystems>())
        for (const auto* t : r->RequiredSystems)
            if (t && std::find(required.begin(), required.end(), t) == required.end())
                required.push_back(t);
    if (required.empty()) return;
    auto* catalog = SystemsContainer::Instance();
    for (const auto* t : required)
        if (!catalog || !catalog->CheckIfSystemEnabled(*t))
            LogError(platform::Format(
                "Missing required system! EntitySystem = {0}; requiredSystem = {1}",
                GetType().FullName(), t->FullName()));
}

void BaseSystem::CreateAutomaticSystems() {
    auto* catalog = SystemsContainer::Instance();
    if (!catalog) return;
    for (const platform::TypeInfo* t : platform::TypeRegistry::All()) {
        // Attributes are inherited, so a concrete class below a marked base is created as well.
        if (t->IsAbstract() || !t->IsSubclassOf(BaseSystem::StaticType()) ||
            !t->HasAttribute<RegisterAutomatically>())
            continue;
        if (catalog->CheckIfSystemCataloged(*t)) {
            platform::Log::Info(
                platform::Format("System {0} is already registered.", t->FullName()));
            continue;
        }
        catalog->Owner().AddComponent(*t);
    }
}

}  // namespace Zonder::Core
