/*
 * Maps each entity's components by type and keeps the registry that announces entities entering,
 * leaving or changing their enabled set. Components only raise a flag on their entity; its
 * late-frame step rebuilds the set and has the registry announce it. An entity enabled for the
 * first time is therefore announced with an empty set, and the update that follows carries its
 * types.
 */
#include "ecs/entity.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text/format.h"

namespace Zonder::Core {

// The type is passed in because this runs from the component's constructor, where the object's
// dynamic type is not yet the concrete class.
void EntityComponent<void>::CheckForIncorrectMethods(const platform::TypeInfo& concrete) {
    for (const auto& name : concrete.DeclaredCallbacksAmong(PLATFORM_PER_OBJECT_CALLBACKS))
        platform::Log::Error(
            platform::Format("[EntityComponent]: Prohibited method declared! EntityComponent = "
                             "{0}; methodName = {1}",
                             concrete.FullName(), name));
}

EntityComponent<>* Entity::EComponent(ComponentType type) const {
    for (auto& [t, ref] : _allComponents)
        if (t == type) return ref.Get();
    return nullptr;
}

void Entity::MapComponent(ComponentType type, EntityComponent<>* component) {
    for (auto& [t, ref] : _allComponents)
        if (t == type) {
            // Replacing keeps one entry per type. It happens when the mapped component is gone:
            // the lookup then gives null, and AddEComponent adds a new one under the old key.
            ref = platform::Ref<EntityComponent<>>(component);
            return;
        }
    _allComponents.emplace_back(type, platform::Ref<EntityComponent<>>(component));
}

void Entity::OnWake() {
    // Counts all components of the object, so it is an upper bound for the entries made below.
    _allComponents.reserve(Owner().Components().size());
    Owner().ForEachComponent<EntityComponent<>>([&](EntityComponent<>& c) {
        ComponentType key = &c.GetType();
        for (auto& entry : _allComponents)
            if (entry.first == key)
                throw std::invalid_argument(
                    "An item with the same key has already been added. Key: " + key->FullName());
        _allComponents.emplace_back(key, platform::Ref<EntityComponent<>>(&c));
    });
    // Set only here; if there is no registry at waking, this entity never registers.
    _entitiesContainer = platform::Ref<EntitiesContainer>(EntitiesContainer::Instance());
}

void Entity::OnEnabled() {
    if (auto* c = _entitiesContainer.Get()) c->RegisterEntity(*this);
}

void Entity::OnDisabled() {
    // The enabled set is left as last computed, and systems filter the leave announcement by it.
    if (auto* c = _entitiesContainer.Get()) c->UnregisterEntity(*this);
}

void Entity::OnLateFrame() {
    if (!NeedToUpdateRegistration) return;
    // Cleared before the announcement for two reasons: IsRegistered is false while the flag is
    // set, so WhenRegistered would miss the update, and a change made by a listener can raise the
    // flag again for a later pass.
    NeedToUpdateRegistration = false;
    _enabledComponents.Clear();
    // Rebuilt from scratch: with A and B mapped and B disabled, the set becomes just A. Components
    // that are gone drop out the same way.
    for (auto& [type, ref] : _allComponents)
        if (auto* c = ref.Get(); c && c->Enabled()) _enabledComponents.Insert(type);
    if (auto* c = _entitiesContainer.Get()) c->UpdateEntityRegistration(*this);
}

void EntitiesContainer::RegisterEntity(Entity& entity) {
    // A second registration is not announced. The entity is in the set before listeners run, and
    // on leaving it is out before they run.
    if (!_registeredEntities.Insert(&entity)) return;
    EntityRegistered.Execute(&entity);
}

void EntitiesContainer::UnregisterEntity(Entity& entity) {
    if (!_registeredEntities.Erase(&entity)) return;
    EntityUnregistered.Execute(&entity);
}

void EntitiesContainer::UpdateEntityRegistration(Entity& entity) {
    if (!_registeredEntities.Contains(&entity)) return;
    EntityRegistrationUpdated.Execute(&entity);
}

bool EntitiesContainer::IsRegistered(const EntityComponent<>& component) const {
    Entity* e = component.GetEntity();
    // A raised flag means the set may be out of date, so the answer is no until the late-frame
    // step has run.
    return e && !e->NeedToUpdateRegistration && _registeredEntities.Contains(e) &&
           e->EnabledComponents().Contains(&component.GetType());
}

platform::Observable<Entity*> EntitiesContainer::WhenRegistered(EntityComponent<>& component) {
    platform::Ref<EntitiesContainer> self(this);
    platform::Ref<EntityComponent<>> ref(&component);
    return platform::Observable<Entity*>([self, ref](platform::Observer<Entity*> o) {
        EntitiesContainer* c = self.Get();
        EntityComponent<>* k = ref.Get();
        if (!c || !k) {
            o.Completed();
            return platform::Disposable::Empty();
        }
        // Tested at subscription, not when WhenRegistered was called, so an entity registered in
        // between is still emitted at once.
        if (c->IsRegistered(*k)) {
            o.Next(k->GetEntity());
            o.Completed();
            return platform::Disposable::Empty();
        }
        // Entities announce their recomputed sets here, one entity at a time.
        return c->EntityRegistrationUpdated
            .Where([self, ref](Entity* e) {
                // Looked up again for each announcement, since the registry or the component may
                // have gone since the subscription.
                const EntitiesContainer* now = self.Get();
                const EntityComponent<>* comp = ref.Get();
                return now && comp && comp->GetEntity() == e && now->IsRegistered(*comp);
            })
            .First()
            .Subscribe(std::move(o));
    });
}

std::vector<Entity*> EntitiesContainer::GetAllEntitiesWithComponent(
    ComponentType componentType) const {
    // A copy, so the caller may enable or disable entities while walking it. A component enabled
    // this frame counts only after its entity's late-frame step.
    std::vector<Entity*> out;
    for (auto* e : _registeredEntities)
        if (e->EnabledComponents().Contains(componentType)) out.push_back(e);
    return out;
}

}  // namespace Zonder::Core
