#pragma once
// Entity systems keep the entities whose enabled component types pass their filter, and hear of
// them only through the entity registry's commands once initialized. Component systems are keyed
// on one data component type.

#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ecs/base_system.h"
#include "ecs/entity.h"

namespace Zonder::Core {

class OnEntitySystem : public BaseSystem {
    PLATFORM_TYPE(OnEntitySystem, BaseSystem, "Zonder.Core.OnEntitySystem")
public:
    // Adds the disposable to the entity's composite when the entity has joined; otherwise the
    // disposable is disposed at once, so no subscription outlives an entity it never belonged to.
    void AddToEntityDisposable(Entity* entity, const platform::Disposable& disposable);

protected:
    OnEntitySystem() = default;

    const OrderedSet<Entity*>& AffectedEntities() const { return _affectedEntities; }

    void OnWake() override;
    void OnEnabled() override;
    platform::Task<> Initialization(platform::CancellationToken cancellationToken) override;
    void OnDisabled() override;

    virtual void OnEntityRegistered(Entity*) {}
    virtual void OnEntityUnregistered(Entity*) {}
    virtual std::vector<const platform::TypeInfo*> AdditionalRequiredComponents() const {
        return {};
    }
    virtual std::vector<const platform::TypeInfo*> AdditionalExcludedComponents() const {
        return {};
    }

    bool Suits(const Entity& entity) const;

private:
    void Join(Entity* entity);
    void Leave(Entity* entity);

    OrderedSet<Entity*> _affectedEntities;
    PointerSet<Entity*> _pendingBatch;
    // Entities inside their join hook, not yet in the set.
    OrderedSet<Entity*> _joining;
    std::vector<const platform::TypeInfo*> _requiredComponents;
    std::vector<const platform::TypeInfo*> _excludedComponents;
    platform::Ref<EntitiesContainer> _entitiesContainer;
    // Only entities a system kept something for.
    std::unordered_map<Entity*, std::unique_ptr<platform::CompositeDisposable>>
        _entitiesDisposables;
};

template <class T>
class OnComponentSystem : public OnEntitySystem {
public:
    static const platform::TypeInfo& StaticType() {
        static const platform::TypeInfo* info =
            platform::TypeAccess::Make<OnComponentSystem<T>, OnEntitySystem>(
                "Zonder.Core.OnComponentSystem`1", nullptr);
        return *info;
    }

protected:
    OnComponentSystem() = default;

    const OrderedSet<T*>& AffectedComponents() const { return _affectedComponents; }

    virtual void OnComponentRegistered(T*) {}
    virtual void OnComponentUnregistered(T*) {}

    void OnEnabled() override {
        _affectedComponents.Clear();
        OnEntitySystem::OnEnabled();
    }
    void OnDisabled() override {
        _affectedComponents.Clear();
        OnEntitySystem::OnDisabled();
    }
    void OnEntityRegistered(Entity* entity) override {
        T* c = entity->template EComponent<T>();
        OnComponentRegistered(c);
        if (c) _affectedComponents.Insert(c);
    }
    void OnEntityUnregistered(Entity* entity) override {
        T* c = entity->template EComponent<T>();
        if (c) _affectedComponents.Erase(c);
        OnComponentUnregistered(c);
    }
    std::vector<const platform::TypeInfo*> AdditionalRequiredComponents() const override {
        return {&T::StaticType()};
    }

private:
    OrderedSet<T*> _affectedComponents;
};

struct SystemsEntityDisposableExtension {
    static const platform::Disposable& AddToEntityDisposable(const platform::Disposable& disposable,
                                                             OnEntitySystem* system,
                                                             Entity* entity) {
        if (!disposable.IsSet())
            throw std::invalid_argument("Value cannot be null. (Parameter 'disposable')");
        if (!system) throw std::invalid_argument("Value cannot be null. (Parameter 'system')");
        if (!entity) throw std::invalid_argument("Value cannot be null. (Parameter 'entity')");
        system->AddToEntityDisposable(entity, disposable);
        return disposable;
    }
};

}  // namespace Zonder::Core
