#pragma once
// The manager catalog. Every manager is a scene singleton deriving from Manager<T>: it enters the
// catalog when it is created, runs its asynchronous ManagerInitialization each time it is
// enabled and registers when that finishes (unless it aborted), unregisters when disabled and
// leaves the catalog when destroyed. Code reaches managers by class through `Managers`: at once,
// or by waiting for the registration for at most 30 s of real time.
//
// Timing: waiters resume synchronously inside RegisterManager, in the order their waits began; an
// initialization that never suspends registers inside the enabling step; a time-out is measured
// on the engine's real-time clock and delivered in the frame loop's timer phase.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/mb_with_log.h"
#include "core/singleton.h"
#include "platform/async/task.h"
#include "platform/async/task_rx.h"
#include "platform/log/log.h"
#include "platform/rx/rx.h"
#include "platform/text/format.h"

namespace Nimbrel::Common::ManagersCore {

template <class T = void>
class Manager;

// The root of every manager, `Manager<>`.
template <>
class Manager<void> : public Brindle::Utilities::MBWithLog {
    PLATFORM_TYPE(Manager, Brindle::Utilities::MBWithLog, "Nimbrel.Common.ManagersCore.Manager")
protected:
    Manager() = default;
};

class ManagersContainer : public Zonder::Utilities::Singleton<ManagersContainer> {
    PLATFORM_TYPE(ManagersContainer, Zonder::Utilities::Singleton<ManagersContainer>,
                  "Nimbrel.Common.ManagersCore.ManagersContainer")
public:
    static constexpr float DEFAULT_TIMEOUT = 30.0f;

    ManagersContainer() = default;
    ManagersContainer(const ManagersContainer&) = delete;

    template <class T>
    void RegisterManager(T* manager) {
        Register(T::StaticType(), manager);
    }
    // Removes the registration under T when `manager` is the one registered there.
    template <class T>
    void UnregisterManager(T* manager) {
        Unregister(T::StaticType(), manager);
    }
    template <class T>
    T* Resolve() const {
        auto it = _registeredManagers.find(&T::StaticType());
        return it == _registeredManagers.end() ? nullptr : dynamic_cast<T*>(it->second.Get());
    }
    // A wait the catalog's destruction cuts short answers none, like a time-out.
    template <class T>
    platform::Task<platform::Ref<T>> ResolveAsync(float timeOut) {
        return As<T>(ResolveAsync(T::StaticType(), timeOut));
    }
    bool IsRegistered(const platform::TypeInfo& managerType) const {
        return _registeredManagers.count(&managerType) > 0;
    }

    // Appends the class; a class already cataloged is refused with an error.
    void AddManagerToCatalog(const platform::TypeInfo& managerType,
                             const Manager<>* manager = nullptr);
    // Removes the class when `manager` (if given) is the instance that cataloged it.
    void RemoveManagerFromCatalog(const platform::TypeInfo& managerType,
                                  const Manager<>* manager = nullptr);
    const std::vector<const platform::TypeInfo*> CatalogedManagersTypes() const;

    // Waits for every cataloged class in turn, each for at most 30 s. The catalog is read by
    // index, so classes cataloged during the walk are waited for too.
    platform::Task<> AllManagersRegistrationAwaiter();

    void OnDestroyed() override;

private:
    friend class Managers;
    struct CatalogEntry {
        const platform::TypeInfo* type;
        platform::Ref<Manager<>> by;
    };
    struct PendingWait {
        platform::TaskCompletionSource<platform::Ref<Manager<>>> source;
        platform::Disposable subscription;
        platform::TimerId timer = 0;
        bool done = false;
    };
    // Static, so that the wait is no coroutine of the catalog (which would go with it).
    template <class T>
    static platform::Task<platform::Ref<T>> As(platform::Task<platform::Ref<Manager<>>> wait) {
        platform::Ref<Manager<>> m = co_await wait;
        co_return m.template As<T>();
    }
    void Register(const platform::TypeInfo& key, Manager<>* manager);
    void Unregister(const platform::TypeInfo& key, const Manager<>* manager);
    platform::Task<platform::Ref<Manager<>>> ResolveAsync(const platform::TypeInfo& managerType,
                                                          float timeOut);

    std::map<const platform::TypeInfo*, platform::Ref<Manager<>>> _registeredManagers;
    // Every registration, as it happens. Waits begun after a registration never see it: they
    // find the manager in the registry instead, and only while it is registered.
    platform::Subject<platform::Ref<Manager<>>> _newRegisteredManager;
    std::vector<CatalogEntry> _catalogedManagersTypes;
    std::vector<std::weak_ptr<PendingWait>> _pendingWaits;
};

class Managers {
public:
    template <class T>
    static T* Resolve() {
        auto* c = ManagersContainer::Instance();
        return c ? c->Resolve<T>() : nullptr;
    }
    template <class T>
    static platform::Task<platform::Ref<T>> ResolveAsync() {
        auto* c = ManagersContainer::Instance();
        if (!c) co_return platform::Ref<T>();
        co_return co_await c->ResolveAsync<T>(ManagersContainer::DEFAULT_TIMEOUT);
    }
    // The same wait by registered class, for code below the library that defines the manager.
    static platform::Task<platform::Ref<Manager<>>> ResolveAsync(
        const platform::TypeInfo& managerType) {
        auto* c = ManagersContainer::Instance();
        if (!c) co_return platform::Ref<Manager<>>();
        co_return co_await c->ResolveAsync(managerType, ManagersContainer::DEFAULT_TIMEOUT);
    }
    static platform::Task<> AllManagersRegistration();
};

template <class T>
class Manager : public Manager<> {
public:
    // Sealed: managers use ManagerInitialization and OnManagerDisable.
    void OnWake() final {
        if (auto* c = ManagersContainer::Instance()) c->AddManagerToCatalog(GetType(), this);
    }
    void OnFirstFrame() final {}
    void OnEnabled() final {
        _skipRegistrationOnEnable = false;
        platform::Task<> init = ManagerInitialization();
        platform::ToObservable(init)
            .Subscribe([this](platform::Unit) {
                if (_skipRegistrationOnEnable) return;
                if (auto* c = ManagersContainer::Instance())
                    c->RegisterManager<T>(static_cast<T*>(this));
            })
            .AddTo(LifetimeDisposables);
    }
    void OnDisabled() final {
        if (auto* c = ManagersContainer::Instance()) c->UnregisterManager<T>(static_cast<T*>(this));
        // Also drops a pending initialization's completion: that run never registers.
        LifetimeDisposables.Clear();
        OnManagerDisable();
    }
    void OnDestroyed() final {
        if (auto* c = ManagersContainer::Instance()) c->RemoveManagerFromCatalog(GetType(), this);
    }

    // What the authoring tool's reset does: names the object after the class.
    void ResetName() {
        if (OwnerPtr() && Owner().Name() != T::StaticType().Name())
            Owner().SetName(T::StaticType().Name());
    }

protected:
    Manager() { CheckDeclaredMethods(); }

    virtual platform::Task<> ManagerInitialization() { co_return; }
    virtual void OnManagerDisable() {}

    // Gives up this enabling's registration; the class stays cataloged, so waits for it end by
    // their time-out.
    void AbortRegistration() {
        _skipRegistrationOnEnable = true;
        LifetimeDisposables.Clear();
        if (auto* c = ManagersContainer::Instance()) c->UnregisterManager<T>(static_cast<T*>(this));
    }
    // For a manager's initialization: when an awaited dependency did not come, logs
    // "<name> unavailable", gives up the registration and answers false.
    template <class Dependency>
    bool Available(const Dependency& dependency, std::string_view name) {
        if (dependency) return true;
        LogError(std::string(name) + " unavailable");
        AbortRegistration();
        return false;
    }
    void ForceRegistration() {
        _skipRegistrationOnEnable = true;
        auto* c = ManagersContainer::Instance();
        if (!c) return;
        if (c->IsRegistered(T::StaticType())) {
            platform::Log::Info(platform::Format("[Manager]: Manager {0} is already registered.",
                                                 T::StaticType().FullName()));
            return;
        }
        c->RegisterManager<T>(static_cast<T*>(this));
    }

    platform::CompositeDisposable LifetimeDisposables;

private:
    void CheckDeclaredMethods() {
        static const char* kSealed[] = {"OnWake", "OnFirstFrame", "OnEnabled", "OnDisabled",
                                        "OnDestroyed"};
        for (auto& name : T::StaticType().DeclaredCallbacks())
            for (const char* s : kSealed)
                if (name == s)
                    platform::Log::Error(platform::Format(
                        "[Manager]: Prohibited method declared! Manager = {0}; methodName = {1}",
                        T::StaticType().FullName(), name));
    }

    bool _skipRegistrationOnEnable = false;
};

}  // namespace Nimbrel::Common::ManagersCore
