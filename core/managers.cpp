#include "core/managers.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/loop/engine.h"

namespace Nimbrel::Common::ManagersCore {

void ManagersContainer::Register(const platform::TypeInfo& key, Manager<>* manager) {
    if (!manager || manager->IsDestroyed())
        throw std::invalid_argument("Value cannot be null. (Parameter 'manager')");
    // The first registration keeps the key until it is unregistered; a second one is logged and
    // dropped, not thrown.
    if (_registeredManagers.count(&key)) {
        platform::Log::Error(
            platform::Format("[ManagersContainer]: Couldn't register manager {0} -> {1}! "
                             "Another instance of this manager is already registered.",
                             key.FullName(), manager->ObjectName()));
        return;
    }
    platform::Ref<Manager<>> ref(manager);
    // Stored before it is announced, so a waiter resumed inside OnNext already finds the manager
    // through Resolve.
    _registeredManagers.emplace(&key, ref);
    _newRegisteredManager.OnNext(ref);
}

void ManagersContainer::Unregister(const platform::TypeInfo& key, const Manager<>* manager) {
    if (!manager) throw std::invalid_argument("Value cannot be null. (Parameter 'manager')");
    auto it = _registeredManagers.find(&key);
    // A refused duplicate must not knock out the live manager.
    if (it != _registeredManagers.end() && it->second.InstanceId() == manager->InstanceId())
        _registeredManagers.erase(it);
}

void ManagersContainer::AddManagerToCatalog(const platform::TypeInfo& managerType,
                                            const Manager<>* manager) {
    // Classes are compared by the address of their type info, as in the registry's keys.
    for (auto& e : _catalogedManagersTypes)
        if (e.type == &managerType) {
            platform::Log::Error(
                platform::Format("[ManagersContainer]: Couldn't add {0} manager to catalog "
                                 "Another instance of this manager is already added.",
                                 managerType.FullName()));
            return;
        }
    _catalogedManagersTypes.push_back({&managerType, platform::Ref<Manager<>>(manager)});
}

void ManagersContainer::RemoveManagerFromCatalog(const platform::TypeInfo& managerType,
                                                 const Manager<>* manager) {
    for (auto it = _catalogedManagersTypes.begin(); it != _catalogedManagersTypes.end(); ++it) {
        if (it->type != &managerType) continue;
        // Only two known and different instances block the removal. If the caller passes no
        // manager, or the entry was added without one, the class is removed.
        if (manager && it->by.IsSet() && it->by.InstanceId() != manager->InstanceId()) return;
        _catalogedManagersTypes.erase(it);
        return;
    }
}

const std::vector<const platform::TypeInfo*> ManagersContainer::CatalogedManagersTypes() const {
    std::vector<const platform::TypeInfo*> out;
    for (auto& e : _catalogedManagersTypes) out.push_back(e.type);
    return out;
}

platform::Task<platform::Ref<Manager<>>> ManagersContainer::ResolveAsync(
    const platform::TypeInfo& managerType, float timeOut) {
    using Result = platform::Ref<Manager<>>;
    const std::string stackTrace = platform::Log::CurrentStackTrace();
    auto found = _registeredManagers.find(&managerType);
    if (found != _registeredManagers.end() && found->second.IsAlive())
        return platform::Task<Result>::FromResult(found->second);

    auto wait = std::make_shared<PendingWait>();
    std::erase_if(_pendingWaits, [](const std::weak_ptr<PendingWait>& w) { return w.expired(); });
    _pendingWaits.push_back(wait);
    const platform::TypeInfo* type = &managerType;
    platform::Engine* engine = platform::Engine::Current();

    wait->subscription = _newRegisteredManager.Subscribe([wait, type, engine](const Result& m) {
        if (wait->done || !m.IsAlive() || &m->GetType() != type) return;
        // Disposing the subscription may free this very closure: work on copies from here on.
        auto w = wait;
        auto src = w->source;
        auto* eng = engine;
        w->done = true;
        if (eng && w->timer) eng->Cancel(w->timer);
        auto sub = std::exchange(w->subscription, platform::Disposable());
        sub.Dispose();
        src.TrySetResult(m);
    });
    if (engine) {
        wait->timer =
            engine->ScheduleAfter(platform::TimeKind::Real, timeOut, [wait, type, stackTrace] {
                if (wait->done) return;
                wait->done = true;
                auto sub = std::exchange(wait->subscription, platform::Disposable());
                sub.Dispose();
                platform::Log::Error(platform::Format(
                    "[ManagersContainer]: Awaiting for {0} Manager timed out!", type->FullName()));
                platform::Log::Error("StackTrace: " + stackTrace);
                wait->source.TrySetResult(Result());
            });
    }
    return wait->source.GetTask();
}

platform::Task<> ManagersContainer::AllManagersRegistrationAwaiter() {
    for (std::size_t i = 0; i < _catalogedManagersTypes.size(); ++i) {
        // The pointer is copied out before the await, as the vector may change while this
        // coroutine is suspended. Waits run one after another, so three absent classes can take 90
        // s.
        const platform::TypeInfo* type = _catalogedManagersTypes[i].type;
        co_await ResolveAsync(*type, DEFAULT_TIMEOUT);
    }
}

void ManagersContainer::OnDestroyed() {
    // Nothing can register here any more: the waits still running end now, with none.
    auto waits = std::move(_pendingWaits);
    // Code resumed below may begin new waits; they go into this list and not into the one being
    // walked.
    _pendingWaits.clear();
    platform::Engine* engine = platform::Engine::Current();
    for (auto& weak : waits) {
        auto w = weak.lock();
        if (!w || w->done) continue;
        w->done = true;
        if (engine && w->timer) engine->Cancel(w->timer);
        auto sub = std::exchange(w->subscription, platform::Disposable());
        sub.Dispose();
        auto src = w->source;
        src.TrySetResult(platform::Ref<Manager<>>());
    }
    Zonder::Utilities::Singleton<ManagersContainer>::OnDestroyed();
}

platform::Task<> Managers::AllManagersRegistration() {
    auto* c = ManagersContainer::Instance();
    if (!c) co_return;
    co_await c->AllManagersRegistrationAwaiter();
}

}  // namespace Nimbrel::Common::ManagersCore
