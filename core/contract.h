#pragma once
// Service contracts: bundles of reactive properties and commands through which a service is
// used. Each contract class keeps a list of its live instances, keyed by a target object (by
// identity) and an identifier.

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/loop/per_run.h"
#include "platform/object/component.h"
#include "platform/object/scene_object.h"
#include "platform/rx/disposable.h"
#include "platform/types/type_info.h"

namespace Nimbrel::Common {

template <class T0 = void>
class Contract;

// The root of all contracts, `Contract<>`; concrete contracts derive from Contract<T0>.
template <>
class Contract<void> {
public:
    static const platform::TypeInfo& StaticType();
    virtual const platform::TypeInfo& GetType() const { return StaticType(); }

    virtual ~Contract() = default;
    Contract(const Contract&) = delete;
    Contract& operator=(const Contract&) = delete;

    // The object the contract belongs to (compared by identity, also once destroyed).
    const platform::Ref<platform::Object>& Target() const { return target_; }
    // Tells several contracts of one class on one target apart; the system uses "".
    const std::optional<std::string>& Identifier() const { return identifier_; }

    virtual void Dispose() {}

    // Markers documenting the direction of a contract member; they change no behaviour.
    struct DescriptionAttribute : platform::Attribute {
        std::string Description;

    protected:
        DescriptionAttribute() = default;
        explicit DescriptionAttribute(std::string d) : Description(std::move(d)) {}
    };
    struct InputAttribute : DescriptionAttribute {
        InputAttribute() = default;
        explicit InputAttribute(std::string d) : DescriptionAttribute(std::move(d)) {}
    };
    struct OutputAttribute : DescriptionAttribute {
        OutputAttribute() = default;
        explicit OutputAttribute(std::string d) : DescriptionAttribute(std::move(d)) {}
    };
    struct InternalAttribute : DescriptionAttribute {
        InternalAttribute() = default;
        explicit InternalAttribute(std::string d) : DescriptionAttribute(std::move(d)) {}
    };

protected:
    Contract() = default;
    // Runs once when a contract is created through Get.
    virtual void Initialize() {}
    void SetTarget(platform::Ref<platform::Object> target) { target_ = std::move(target); }
    void SetIdentifier(std::optional<std::string> id) { identifier_ = std::move(id); }

private:
    platform::Ref<platform::Object> target_;
    std::optional<std::string> identifier_;
};

namespace detail {
inline platform::Ref<platform::Object> CheckedComponentTarget(
    const platform::Component* component) {
    if (!component || component->IsDestroyed() || !component->OwnerPtr())
        throw std::invalid_argument("Value cannot be null. (Parameter 'component')");
    return platform::Ref<platform::Object>(component->OwnerPtr());
}
inline platform::Ref<platform::Object> CheckedSceneObjectTarget(
    const platform::SceneObject* sceneObject) {
    if (!sceneObject || sceneObject->IsDestroyed())
        throw std::invalid_argument("Value cannot be null. (Parameter 'sceneObject')");
    return platform::Ref<platform::Object>(sceneObject);
}
inline platform::Ref<platform::Object> CheckedObjectTarget(const platform::Object* obj) {
    if (!obj) throw std::invalid_argument("Value cannot be null. (Parameter 'obj')");
    return platform::Ref<platform::Object>(obj);
}
}  // namespace detail

// The base of every concrete contract `T0` (which derives from Contract<T0> and has a public
// constructor without arguments).
template <class T0>
class Contract : public Contract<> {
public:
    using List = std::vector<std::shared_ptr<T0>>;

    // The live contracts of T0 in creation order (one list per run).
    static List& Contracts() { return platform::PerRun<Holder>().list; }

    // The live contract of T0 for this very object and identifier, created (and initialised)
    // when there is none. A missing object is std::invalid_argument.
    static std::shared_ptr<T0> Get(const platform::Object* obj,
                                   const std::optional<std::string>& identifier) {
        return GetFor(detail::CheckedObjectTarget(obj), identifier);
    }
    static std::shared_ptr<T0> Get(const platform::Component* component,
                                   const std::optional<std::string>& identifier) {
        return GetFor(detail::CheckedComponentTarget(component), identifier);
    }
    static std::shared_ptr<T0> Get(const platform::SceneObject* sceneObject,
                                   const std::optional<std::string>& identifier) {
        return GetFor(detail::CheckedSceneObjectTarget(sceneObject), identifier);
    }
    static std::shared_ptr<T0> TryGet(const platform::Object* obj,
                                      const std::optional<std::string>& identifier) {
        return Find(detail::CheckedObjectTarget(obj), identifier);
    }
    static std::shared_ptr<T0> TryGet(const platform::Component* component,
                                      const std::optional<std::string>& identifier) {
        return Find(detail::CheckedComponentTarget(component), identifier);
    }
    static std::shared_ptr<T0> TryGet(const platform::SceneObject* sceneObject,
                                      const std::optional<std::string>& identifier) {
        return Find(detail::CheckedSceneObjectTarget(sceneObject), identifier);
    }

    // A contract bound to `target` without an identifier, initialised and listed (the
    // constructor-with-target form: a C++ constructor could not run the concrete Initialize).
    static std::shared_ptr<T0> CreateFor(const platform::Object* target) {
        std::shared_ptr<T0> c(new T0());
        auto& base = static_cast<Contract&>(*c);
        base.SetTarget(platform::Ref<platform::Object>(target));
        base.SetIdentifier(std::nullopt);
        base.Initialize();
        Contracts().push_back(c);
        return c;
    }

    // Leaves the list, then runs the base Dispose.
    void Dispose() override {
        auto& list = Contracts();
        auto it = std::find_if(list.begin(), list.end(), [this](const std::shared_ptr<T0>& p) {
            return static_cast<const Contract<>*>(p.get()) == static_cast<const Contract<>*>(this);
        });
        std::shared_ptr<T0> self;  // keeps us alive until the base step has run
        if (it != list.end()) {
            self = *it;
            list.erase(it);
        }
        Contract<>::Dispose();
    }

protected:
    Contract() = default;

    // The contract of another class bound to the same target.
    template <class T1>
    std::shared_ptr<T1> GetSub(const std::optional<std::string>& identifier) const {
        if (!Target().IsSet())
            throw std::invalid_argument("Value cannot be null. (Parameter 'obj')");
        return Contract<T1>::GetFor(Target(), identifier);
    }

private:
    template <class>
    friend class Contract;
    struct Holder {
        List list;
    };

    static std::shared_ptr<T0> Find(const platform::Ref<platform::Object>& target,
                                    const std::optional<std::string>& identifier) {
        for (auto& c : Contracts())
            if (c->Target() == target && c->Identifier() == identifier) return c;
        return nullptr;
    }
    static std::shared_ptr<T0> GetFor(const platform::Ref<platform::Object>& target,
                                      const std::optional<std::string>& identifier) {
        if (auto found = Find(target, identifier)) return found;
        std::shared_ptr<T0> c(new T0());
        auto& base = static_cast<Contract&>(*c);
        base.SetTarget(target);
        base.SetIdentifier(identifier);
        base.Initialize();
        Contracts().push_back(c);
        return c;
    }
};

}  // namespace Nimbrel::Common

namespace Nimbrel::Common::Extensions {

struct ContractExtension {
    template <class T>
    static std::shared_ptr<T> Get(const platform::Component* component,
                                  const std::optional<std::string>& identifier) {
        return T::Get(component, identifier);
    }
    template <class T>
    static std::shared_ptr<T> Get(const platform::SceneObject* sceneObject,
                                  const std::optional<std::string>& identifier) {
        return T::Get(sceneObject, identifier);
    }
    template <class T>
    static std::shared_ptr<T> TryGet(const platform::Component* component,
                                     const std::optional<std::string>& identifier) {
        return T::TryGet(component, identifier);
    }
    template <class T>
    static std::shared_ptr<T> TryGet(const platform::SceneObject* sceneObject,
                                     const std::optional<std::string>& identifier) {
        return T::TryGet(sceneObject, identifier);
    }
};

struct IDisposableExtension {
    // Tied to the contract's scene object (disposed when it is destroyed); disposed at once when
    // there is no contract or its target is no scene object.
    static const platform::Disposable& AddTo(const platform::Disposable& disposable,
                                             const std::shared_ptr<Contract<>>& contract) {
        if (contract && contract->Target().IsSet()) {
            const platform::Object* target = contract->Target().Get();
            if (!target) {
                // A destroyed scene object still is one: the tie disposes at once.
                disposable.Dispose();
                return disposable;
            }
            if (auto* so = dynamic_cast<const platform::SceneObject*>(target))
                return disposable.AddTo(so);
        }
        disposable.Dispose();
        return disposable;
    }
};

}  // namespace Nimbrel::Common::Extensions
