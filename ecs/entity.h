#pragma once
// Entities are behaviours on scene objects; their data components are the behaviours beside them.
// An entity's set of enabled component types changes only in its late-frame step, so systems
// learn of component changes once per frame at most.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/mb_with_log.h"
#include "core/singleton.h"
#include "ecs/ordered_set.h"
#include "platform/rx/disposable.h"
#include "platform/rx/reactive_command.h"

namespace Zonder::Core {

// EntityComponent<> is the non-generic base of all data components; EntityComponent<T> the base
// that concrete components derive from with T = themselves.
template <class T = void>
class EntityComponent;
class EntitiesContainer;

using ComponentType = const platform::TypeInfo*;
using ComponentTypeSet = PointerSet<ComponentType>;

class Entity final : public platform::Behaviour {
    PLATFORM_TYPE_DESCRIBED(Entity, platform::Behaviour, "Zonder.Core.Entity",
                            [](platform::TypeInfo& t) {
                                t.AddAttribute<platform::DisallowMultipleComponent>();
                            })
public:
    // Reads and writes like a bool. While it is clear the entity stands out of the late-frame
    // pass, so an entity whose components did not change costs a frame nothing; setting it brings
    // the entity back in, at its place.
    class RegistrationFlag {
    public:
        explicit RegistrationFlag(Entity& owner) : owner_(owner) {}
        RegistrationFlag(const RegistrationFlag&) = delete;
        RegistrationFlag& operator=(const RegistrationFlag&) = delete;
        operator bool() const { return value_; }
        RegistrationFlag& operator=(bool value) {
            if (value_ != value) {
                value_ = value;
                owner_.SetLateFrameIdle(!value);
            }
            return *this;
        }

    private:
        Entity& owner_;
        bool value_ = false;
    };

    Entity() { SetLateFrameIdle(true); }

    // The enabled component types as last computed.
    const ComponentTypeSet& EnabledComponents() const { return _enabledComponents; }

    // The component mapped under exactly T (a subclass of T is not found under T).
    template <class T>
    T* EComponent() const {
        // Mapped under its own dynamic type, so the component under T's key is a T.
        return static_cast<T*>(EComponent(&T::StaticType()));
    }
    EntityComponent<>* EComponent(ComponentType type) const;

    template <class T>
    T* AddEComponent() {
        if (T* existing = EComponent<T>()) return existing;
        T* added = Owner().template AddComponent<T>();
        if (added) MapComponent(&T::StaticType(), added);
        return added;
    }
    template <class T>
    void EnableComponent();
    template <class T>
    void DisableComponent();

    RegistrationFlag NeedToUpdateRegistration{*this};

    void OnWake() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateFrame() override;

private:
    void MapComponent(ComponentType type, EntityComponent<>* component);

    platform::Ref<EntitiesContainer> _entitiesContainer;
    // By type, in the order found: an entity has a handful, so a flat list beats a hash table
    // (and its allocations, made for every entity).
    std::vector<std::pair<ComponentType, platform::Ref<EntityComponent<>>>> _allComponents;
    ComponentTypeSet _enabledComponents;
};

// The registry of enabled entities, in registration order.
class EntitiesContainer : public Zonder::Utilities::Singleton<EntitiesContainer> {
    PLATFORM_TYPE(EntitiesContainer, platform::Behaviour, "Zonder.Core.EntitiesContainer")
public:
    EntitiesContainer() = default;

    const OrderedSet<Entity*>& RegisteredEntities() const { return _registeredEntities; }
    void RegisterEntity(Entity& entity);
    void UnregisterEntity(Entity& entity);
    void UpdateEntityRegistration(Entity& entity);
    std::vector<Entity*> GetAllEntitiesWithComponent(ComponentType componentType) const;

    // The component's entity is registered with its enabled types up to date, the component's
    // among them: every system whose filter the entity passes has been handed it.
    bool IsRegistered(const EntityComponent<>& component) const;
    // Emits the component's entity once IsRegistered holds (at once when it already does), then
    // completes; completes empty at subscription when the component is gone, and when this
    // registry goes. The entity may not exist yet: a component makes its entity on its first
    // frame.
    platform::Observable<Entity*> WhenRegistered(EntityComponent<>& component);

    platform::ReactiveCommand<Entity*> EntityRegistered;
    platform::ReactiveCommand<Entity*> EntityRegistrationUpdated;
    platform::ReactiveCommand<Entity*> EntityUnregistered;

private:
    OrderedSet<Entity*> _registeredEntities;
};

template <>
class EntityComponent<void> : public Brindle::Utilities::MBWithLog {
    PLATFORM_TYPE(EntityComponent<void>, Brindle::Utilities::MBWithLog,
                  "Zonder.Core.EntityComponent")
public:
    platform::CompositeDisposable LifetimeDisposables;

    Zonder::Core::Entity* GetEntity() const { return _parentEntity.Get(); }
    void Enable() {
        if (!Enabled()) SetEnabled(true);
    }
    void Disable() {
        if (Enabled()) SetEnabled(false);
    }

protected:
    EntityComponent() = default;
    template <class>
    friend class EntityComponent;

    platform::Ref<Zonder::Core::Entity> _parentEntity;

    // Writes the prohibited-method error for each engine callback the concrete class declares.
    static void CheckForIncorrectMethods(const platform::TypeInfo& concrete);
};

// The base of every data component; T is the concrete component class itself.
template <class T>
class EntityComponent : public EntityComponent<void> {
public:
    static const platform::TypeInfo& StaticType() {
        static const platform::TypeInfo* info = [] {
            // Not named after T: T's own registration is what asks for this one.
            return platform::TypeAccess::Make<EntityComponent<T>, EntityComponent<void>>(
                "Zonder.Core.EntityComponent`1", [](platform::TypeInfo& t) {
                    t.AddAttribute<platform::DisallowMultipleComponent>();
                });
        }();
        return *info;
    }

    static std::vector<Entity*> GetAllEntities() {
        auto* c = EntitiesContainer::Instance();
        return c ? c->GetAllEntitiesWithComponent(&T::StaticType()) : std::vector<Entity*>{};
    }

    void OnWake() final { OnComponentCreation(); }
    void OnEnabled() final {
        OnComponentEnable();
        if (auto* e = _parentEntity.Get()) e->NeedToUpdateRegistration = true;
    }
    void OnFirstFrame() final {
        Entity* e = Owner().template GetComponent<Entity>();
        if (!e) e = Owner().template AddComponent<Entity>();
        _parentEntity = platform::Ref<Entity>(e);
        if (e) e->NeedToUpdateRegistration = true;
    }
    void OnDisabled() final {
        LifetimeDisposables.Clear();
        if (auto* e = _parentEntity.Get()) e->NeedToUpdateRegistration = true;
        OnComponentDisable();
    }

protected:
    EntityComponent() { CheckForIncorrectMethods(T::StaticType()); }

    virtual void OnComponentCreation() {}
    virtual void OnComponentEnable() {}
    virtual void OnComponentDisable() {}
};

template <class T>
void Entity::EnableComponent() {
    if (T* c = AddEComponent<T>()) c->Enable();
}
template <class T>
void Entity::DisableComponent() {
    if (T* c = EComponent<T>()) c->Disable();
}

}  // namespace Zonder::Core
