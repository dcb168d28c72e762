#pragma once
// Infos: data behaviours registered, while enabled, under their info type T in one process-wide
// registry that info systems read and listen to.

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "infosystems/info_list.h"
#include "infosystems/singleton.h"
#include "platform/async/async.h"
#include "platform/rx/rx.h"

namespace Nimbrel::Common::InfoSystems::SystemImplementation {

// (info type, info) as the registry's commands carry it.
struct InfoData {
    const platform::TypeInfo* type = nullptr;
    InfoPtr info = nullptr;
};

class Infos : public Singleton<Infos> {
    PLATFORM_TYPE(Infos, platform::Behaviour,
                  "Nimbrel.Common.InfoSystems.SystemImplementation.Infos")
public:
    Infos() = default;

    platform::ReactiveCommand<InfoData> NewInfoAdded;
    platform::ReactiveCommand<InfoData> InfoRemoved;

    template <class T>
    void AddInfo(T* newInfo, InfoNodeHandle& listNode) {
        AddInfo(T::InfoKey(), newInfo, listNode);
    }
    template <class T>
    void RemoveInfo(T* info, InfoNodeHandle& listNode) {
        RemoveInfo(T::InfoKey(), info, listNode);
    }
    void AddInfo(const platform::TypeInfo& key, InfoPtr newInfo, InfoNodeHandle& listNode);
    void RemoveInfo(const platform::TypeInfo& key, InfoPtr info, InfoNodeHandle& listNode);
    // The live list of `infoType`, created empty (and kept) when there is none yet.
    InfoList& GetInfosOfType(const platform::TypeInfo& infoType);

    void SetLogDebug(bool v) { _logDebug = v; }

private:
    bool _logDebug = false;
    std::unordered_map<const platform::TypeInfo*, std::unique_ptr<InfoList>> _infos;
};

}  // namespace Nimbrel::Common::InfoSystems::SystemImplementation

namespace Nimbrel::Common::InfoSystems::InfoImplementation {

// BaseInfoCore<> is the non-generic info base; BaseInfoCore<T> registers under T.
template <class T = void>
class BaseInfoCore;

template <>
class BaseInfoCore<void> : public platform::Behaviour {
    PLATFORM_TYPE(BaseInfoCore<void>, platform::Behaviour,
                  "Nimbrel.Common.InfoSystems.InfoImplementation.BaseInfoCore")
public:
    platform::CompositeDisposable LifetimeDisposables;

protected:
    BaseInfoCore() = default;
    // Writes the prohibited-method error for each of the seven engine callbacks `t` declares.
    static void CheckForIncorrectMethods(const platform::TypeInfo& t);
};

template <class T>
class BaseInfoCore : public BaseInfoCore<void> {
public:
    static const platform::TypeInfo& InfoKey() { return T::StaticType(); }

    // The live list of T, not a copy.
    static SystemImplementation::TypedInfoList<T> GetAllInfos() {
        auto* infos = SystemImplementation::Infos::Instance();
        static SystemImplementation::InfoList empty;
        return SystemImplementation::TypedInfoList<T>(infos ? infos->GetInfosOfType(T::StaticType())
                                                            : empty);
    }
    bool IsRegistered() const { return _nodeInContainer != nullptr; }

protected:
    BaseInfoCore() { CheckForIncorrectMethods(T::StaticType()); }

    virtual platform::Task<> OnInfoEnable() { return platform::Task<>::CompletedTask(); }
    virtual void OnCreate() {}

    void OnWake() override {
        infos = platform::Ref<SystemImplementation::Infos>(SystemImplementation::Infos::Instance());
        OnCreate();
    }
    void OnFirstFrame() override {}
    void OnEnabled() override {
        platform::ToObservable(OnInfoEnable())
            .Subscribe([this](auto&&...) {
                if (auto* r = infos.Get()) r->AddInfo(T::StaticType(), this, _nodeInContainer);
            })
            .AddTo(LifetimeDisposables);
    }
    void OnDisabled() override {
        LifetimeDisposables.Clear();
        if (auto* r = infos.Get(); r && _nodeInContainer)
            r->RemoveInfo(T::StaticType(), this, _nodeInContainer);
        _nodeInContainer.reset();
    }
    void OnDestroyed() override {}

private:
    platform::Ref<SystemImplementation::Infos> infos;
    SystemImplementation::InfoNodeHandle _nodeInContainer;
};

}  // namespace Nimbrel::Common::InfoSystems::InfoImplementation

namespace Nimbrel::Common::InfoSystems {

// BaseInfo<> adds nothing and never registers; BaseInfo<T> is what concrete infos derive from.
template <class T = void>
class BaseInfo;

template <>
class BaseInfo<void> : public InfoImplementation::BaseInfoCore<void> {
    PLATFORM_TYPE(BaseInfo<void>, InfoImplementation::BaseInfoCore<void>,
                  "Nimbrel.Common.InfoSystems.BaseInfo")
protected:
    BaseInfo() = default;
};

template <class T>
class BaseInfo : public InfoImplementation::BaseInfoCore<T> {
public:
    static const platform::TypeInfo& StaticType() {
        static const platform::TypeInfo* info =
            platform::TypeAccess::Make<BaseInfo<T>, InfoImplementation::BaseInfoCore<void>>(
                "Nimbrel.Common.InfoSystems.BaseInfo`1", nullptr);
        return *info;
    }

protected:
    BaseInfo() = default;

    // The engine callbacks pass through to the core and are closed to concrete infos.
    void OnWake() final { InfoImplementation::BaseInfoCore<T>::OnWake(); }
    void OnFirstFrame() final { InfoImplementation::BaseInfoCore<T>::OnFirstFrame(); }
    void OnEnabled() final { InfoImplementation::BaseInfoCore<T>::OnEnabled(); }
    void OnDisabled() final { InfoImplementation::BaseInfoCore<T>::OnDisabled(); }
    void OnDestroyed() final { InfoImplementation::BaseInfoCore<T>::OnDestroyed(); }
};

}  // namespace Nimbrel::Common::InfoSystems
