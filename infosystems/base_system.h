#pragma once
// Info systems: told about each live info of their one to five types as it registers or is
// removed, and fed per-frame hooks with the registry's live lists through the update provider,
// gated by `Initialized` alone.

#include <cstdint>
#include <exception>
#include <tuple>
#include <utility>

#include "core/update_provider.h"
#include "infosystems/infos.h"

namespace Nimbrel::Common::InfoSystems {

// Markers a system carries to receive the provider's callbacks.
struct ISystemWithUpdate {
    virtual ~ISystemWithUpdate() = default;
};
struct ISystemWithFixedUpdate {
    virtual ~ISystemWithFixedUpdate() = default;
};
struct ISystemWithLateUpdate {
    virtual ~ISystemWithLateUpdate() = default;
};

}  // namespace Nimbrel::Common::InfoSystems

namespace Nimbrel::Common::InfoSystems::SystemImplementation {

template <class... Ts>
class BaseSystemCore;

// The type-less core: initialization, the provider subscriptions, the registration waits.
template <>
class BaseSystemCore<> : public Nimbrel::Common::UpdatableBehaviour {
    PLATFORM_TYPE(BaseSystemCore<>, Nimbrel::Common::UpdatableBehaviour,
                  "Nimbrel.Common.InfoSystems.SystemImplementation.BaseSystemCore")
public:
    bool IsInitialized() const { return _initialized.Value(); }

    void OnProviderUpdate(float dt) override;
    void OnProviderFixedUpdate() override;
    void OnProviderLateUpdate() override;

protected:
    BaseSystemCore() = default;

    platform::ReadOnlyReactiveProperty<bool> Initialized() const {
        return _initialized.AsReadOnly();
    }

    void OnAttached() override;
    void OnWake() override;
    void OnEnabled() override;
    void OnDestroyed() override;

    virtual platform::Task<> OnSystemEnable() { return platform::Task<>::CompletedTask(); }
    virtual void OnCreate() {}
    virtual void OnSystemDisable() {}
    virtual void OnUpdate(float) {}
    virtual void OnFixedUpdate() {}
    virtual void OnLateUpdate() {}

    // Runs `deliver` now when initialized, else at the first moment `Initialized` turns true.
    // The wait sits in the info's own composite (disabling the info drops it) and in this
    // system's, which disabling or destroying the system drops.
    void WhenInitialized(InfoPtr info, std::function<void()> deliver);
    static bool ActiveInHierarchy(InfoPtr info);

    platform::CompositeDisposable LifetimeDisposables;

private:
    void OnDisabled() final;
    platform::Task<> EnableStep(std::uint64_t generation);

    platform::ReactiveProperty<bool> _initialized{false};
    platform::CompositeDisposable _pendingWaits;
    std::uint64_t _generation = 0;
    bool _withUpdate = false, _withFixedUpdate = false, _withLateUpdate = false;
};

// One hook pair per info type.
template <class T>
class InfoHooks {
public:
    virtual ~InfoHooks() = default;

protected:
    virtual void OnInfoRegistered(T*) {}
    virtual void OnInfoRemoved(T*) {}
    template <class...>
    friend class BaseSystemCore;
};

template <class... Ts>
class BaseSystemCore : public BaseSystemCore<>, public InfoHooks<Ts>... {
    static_assert(sizeof...(Ts) >= 1 && sizeof...(Ts) <= 5,
                  "an info system has one to five info types");

public:
    static const platform::TypeInfo& StaticType() {
        static const platform::TypeInfo* info =
            platform::TypeAccess::Make<BaseSystemCore<Ts...>, BaseSystemCore<>>(
                "Nimbrel.Common.InfoSystems.SystemImplementation.BaseSystemCore`n", nullptr);
        return *info;
    }

    void OnProviderUpdate(float dt) override {
        if (IsInitialized()) OnUpdate(dt, TypedInfoList<Ts>(List<Ts>())...);
    }
    void OnProviderFixedUpdate() override {
        if (IsInitialized()) OnFixedUpdate(TypedInfoList<Ts>(List<Ts>())...);
    }

protected:
    BaseSystemCore() = default;

    Infos* InfosContainer() const { return _infosContainer.Get(); }
    // The live list of `T`, looked up on every read so it is never stale.
    template <class T>
    TypedInfoList<T> InfosOf() const {
        return TypedInfoList<T>(List<T>());
    }
    template <std::size_t K>
    using Nth = std::tuple_element_t<K, std::tuple<Ts...>>;
    // Each type's live list and run-time type, by position; a layer has the getters of its own
    // types only.
    auto Info0List() const { return InfosOf<Nth<0>>(); }
    auto Info1List() const requires(sizeof...(Ts) >= 2) { return InfosOf<Nth<1>>(); }
    auto Info2List() const requires(sizeof...(Ts) >= 3) { return InfosOf<Nth<2>>(); }
    auto Info3List() const requires(sizeof...(Ts) >= 4) { return InfosOf<Nth<3>>(); }
    auto Info4List() const requires(sizeof...(Ts) >= 5) { return InfosOf<Nth<4>>(); }
    const platform::TypeInfo& T0Type() const { return TType<0>(); }
    const platform::TypeInfo& T1Type() const requires(sizeof...(Ts) >= 2) { return TType<1>(); }
    const platform::TypeInfo& T2Type() const requires(sizeof...(Ts) >= 3) { return TType<2>(); }
    const platform::TypeInfo& T3Type() const requires(sizeof...(Ts) >= 4) { return TType<3>(); }
    const platform::TypeInfo& T4Type() const requires(sizeof...(Ts) >= 5) { return TType<4>(); }
    template <std::size_t K>
    const platform::TypeInfo& TType() const {
        return Nth<K>::StaticType();
    }

    // The own-arity hooks; the type-less ones are closed.
    virtual void OnUpdate(float, TypedInfoList<Ts>...) {}
    virtual void OnFixedUpdate(TypedInfoList<Ts>...) {}
    void OnUpdate(float) final {}
    void OnFixedUpdate() final {}

    void OnWake() override {
        BaseSystemCore<>::OnWake();
        _infosContainer = platform::Ref<Infos>(Infos::Instance());
    }
    void OnEnabled() override {
        BaseSystemCore<>::OnEnabled();
        ReplayAndSubscribe<Ts...>();
    }

    // Type dispatch of a registration, lowest type first. The first type's hook runs detached:
    // its error is logged and the others are still told.
    virtual void OnNewInfoAdded(const InfoData& d) {
        std::size_t k = 0;
        (Dispatch<Ts>(d, k++), ...);
    }
    virtual void OnInfoRemoved(const InfoData& d) { (RemoveDispatch<Ts>(d), ...); }

private:
    // The first type's list, then the registry's events, then the further types' lists: an info
    // that registers while a later list is replayed is heard through the subscription.
    template <class First, class... Rest>
    void ReplayAndSubscribe() {
        Replay<First>();
        Subscribe();
        (Replay<Rest>(), ...);
    }
    void Subscribe() {
        if (Infos* infos = _infosContainer.Get()) {
            infos->NewInfoAdded
                .Subscribe([this](const InfoData& d) {
                    WhenInitialized(d.info, [this, d] { OnNewInfoAdded(d); });
                })
                .AddTo(LifetimeDisposables);
            infos->InfoRemoved
                .Subscribe([this](const InfoData& d) {
                    if (IsInitialized()) OnInfoRemoved(d);
                })
                .AddTo(LifetimeDisposables);
        }
    }
    template <class T>
    const SystemImplementation::InfoList& List() const {
        static SystemImplementation::InfoList empty;
        Infos* infos = _infosContainer.Get();
        return infos ? infos->GetInfosOfType(T::StaticType()) : empty;
    }
    template <class T>
    void Replay() {
        Infos* infos = _infosContainer.Get();
        if (!infos) return;
        // A snapshot: hooks must not change the list they are told about, but if they do, the
        // replay still visits exactly the infos it started with.
        std::vector<platform::Ref<platform::Object>> snapshot;
        for (InfoPtr p : infos->GetInfosOfType(T::StaticType())) snapshot.emplace_back(p);
        for (auto& ref : snapshot) {
            auto* info = static_cast<T*>(static_cast<InfoPtr>(ref.Get()));
            if (!info || !ActiveInHierarchy(info)) continue;
            platform::Ref<platform::Object> keep = ref;
            WhenInitialized(info, [this, keep] {
                if (auto* o = keep.Get(); o && ActiveInHierarchy(static_cast<InfoPtr>(o)))
                    static_cast<InfoHooks<T>&>(*this).OnInfoRegistered(
                        static_cast<T*>(static_cast<InfoPtr>(o)));
            });
        }
    }
    template <class T>
    void Dispatch(const InfoData& d, std::size_t k) {
        if (d.type != &T::StaticType() || !ActiveInHierarchy(d.info)) return;
        auto* info = static_cast<T*>(d.info);
        if (k == 0) {
            try {
                static_cast<InfoHooks<T>&>(*this).OnInfoRegistered(info);
            } catch (...) {
                platform::Log::Exception(std::current_exception(), this);
            }
        } else {
            static_cast<InfoHooks<T>&>(*this).OnInfoRegistered(info);
        }
    }
    template <class T>
    void RemoveDispatch(const InfoData& d) {
        if (d.type == &T::StaticType())
            static_cast<InfoHooks<T>&>(*this).OnInfoRemoved(static_cast<T*>(d.info));
    }

    platform::Ref<Infos> _infosContainer;
};

}  // namespace Nimbrel::Common::InfoSystems::SystemImplementation

namespace Nimbrel::Common::InfoSystems {

// What concrete systems derive from: BaseSystem<> has no info types, BaseSystem<T0..T4> up to five.
template <class... Ts>
class BaseSystem : public SystemImplementation::BaseSystemCore<Ts...> {
public:
    static const platform::TypeInfo& StaticType() {
        static const platform::TypeInfo* info =
            platform::TypeAccess::Make<BaseSystem<Ts...>,
                                       SystemImplementation::BaseSystemCore<Ts...>>(
                "Nimbrel.Common.InfoSystems.BaseSystem", nullptr);
        return *info;
    }

protected:
    BaseSystem() = default;

    void OnWake() final { SystemImplementation::BaseSystemCore<Ts...>::OnWake(); }
    void OnEnabled() final { SystemImplementation::BaseSystemCore<Ts...>::OnEnabled(); }
    // Sealed: a concrete system is told through its per-type hooks only. Declared virtual here
    // because BaseSystem<> has no base hook to override.
    // NOLINTNEXTLINE(modernize-use-override)
    virtual void OnNewInfoAdded(const SystemImplementation::InfoData& d) final {
        if constexpr (sizeof...(Ts) > 0)
            SystemImplementation::BaseSystemCore<Ts...>::OnNewInfoAdded(d);
    }
    // NOLINTNEXTLINE(modernize-use-override)
    virtual void OnInfoRemoved(const SystemImplementation::InfoData& d) final {
        if constexpr (sizeof...(Ts) > 0)
            SystemImplementation::BaseSystemCore<Ts...>::OnInfoRemoved(d);
    }
};

}  // namespace Nimbrel::Common::InfoSystems
