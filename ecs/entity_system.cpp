#include "ecs/entity_system.h"

#include <algorithm>

namespace Zonder::Core {

void OnEntitySystem::AddToEntityDisposable(Entity* entity, const platform::Disposable& disposable) {
    // Joined: in the set and handed to the join hook, or inside that hook right now.
    const bool joined = (_affectedEntities.Contains(entity) && !_pendingBatch.Contains(entity)) ||
                        _joining.Contains(entity);
    if (!joined) {
        disposable.Dispose();
        return;
    }
    // Made on first use: most systems keep nothing per entity.
    auto& composite = _entitiesDisposables[entity];
    if (!composite) composite = std::make_unique<platform::CompositeDisposable>();
    composite->Add(disposable);
}

bool OnEntitySystem::Suits(const Entity& entity) const {
    const auto& enabled = entity.EnabledComponents();
    for (auto* t : _requiredComponents)
        if (!enabled.Contains(t)) return false;
    for (auto* t : _excludedComponents)
        if (enabled.Contains(t)) return false;
    return true;
}

void OnEntitySystem::OnWake() {
    BaseSystem::OnWake();
    auto addOnce = [](std::vector<const platform::TypeInfo*>& list, const platform::TypeInfo* t) {
        if (t && std::find(list.begin(), list.end(), t) == list.end()) list.push_back(t);
    };
    for (auto* a : GetType().GetAttributes<OnEntitiesWithComponents>())
        for (auto* t : a->RequiredComponents) addOnce(_requiredComponents, t);
    for (auto* t : AdditionalRequiredComponents()) addOnce(_requiredComponents, t);
    for (auto* a : GetType().GetAttributes<OnEntitiesWithoutComponents>())
        for (auto* t : a->ExcludedComponents) addOnce(_excludedComponents, t);
    for (auto* t : AdditionalExcludedComponents()) addOnce(_excludedComponents, t);
    _entitiesContainer = platform::Ref<EntitiesContainer>(EntitiesContainer::Instance());
}

void OnEntitySystem::OnEnabled() {
    _affectedEntities.Clear();
    BaseSystem::OnEnabled();
}

platform::Task<> OnEntitySystem::Initialization(platform::CancellationToken cancellationToken) {
    _initialized.SetValue(false);
    co_await OnSystemEnable();
    if (cancellationToken.IsCancellationRequested()) StopAbandonedInitialization();
    EntitiesContainer* container = _entitiesContainer.Get();
    if (container) {
        // Subscribed before the initial batch: a join hook may make other entities (or its own)
        // leave, or new ones register, and the set must hear of it while the batch runs.
        container->EntityRegistered.Where([this](Entity* e) { return Suits(*e); })
            .Subscribe([this](Entity* e) { Join(e); })
            .AddTo(LifetimeDisposables());
        container->EntityUnregistered.Where([this](Entity* e) { return Suits(*e); })
            .Subscribe([this](Entity* e) { Leave(e); })
            .AddTo(LifetimeDisposables());
        container->EntityRegistrationUpdated
            .Subscribe([this](Entity* e) {
                if (Suits(*e))
                    Join(e);
                else if (_affectedEntities.Contains(e))
                    Leave(e);
            })
            .AddTo(LifetimeDisposables());
        // The initial batch: every suiting entity is in the set before the first hook runs.
        std::vector<Entity*> batch;
        for (Entity* e : container->RegisteredEntities())
            if (Suits(*e)) batch.push_back(e);
        for (Entity* e : batch) {
            _affectedEntities.Insert(e);
            _pendingBatch.Insert(e);
        }
        for (Entity* e : batch) {
            if (!_pendingBatch.Erase(e)) continue;  // left during an earlier hook
            OnEntityRegistered(e);
        }
    }
    _initialized.SetValue(true);
}

void OnEntitySystem::Join(Entity* entity) {
    if (_affectedEntities.Contains(entity) || _joining.Contains(entity)) return;
    // A hook that throws leaves the entity here, and it never joins again until the system is
    // disabled.
    _joining.Insert(entity);
    OnEntityRegistered(entity);
    // Left inside its own join hook: the leave steps ran then, while the entity still existed.
    if (!_joining.Erase(entity)) return;
    _affectedEntities.Insert(entity);
}

void OnEntitySystem::Leave(Entity* entity) {
    if (!_joining.Erase(entity)) {
        if (!_affectedEntities.Erase(entity)) return;
        // Not yet handed to the join hook in the initial batch: it simply never joins.
        if (_pendingBatch.Erase(entity)) return;
    }
    auto it = _entitiesDisposables.find(entity);
    if (it != _entitiesDisposables.end()) {
        auto composite = std::move(it->second);
        _entitiesDisposables.erase(it);
        if (composite) composite->Dispose();
    }
    OnEntityUnregistered(entity);
}

void OnEntitySystem::OnDisabled() {
    BaseSystem::OnDisabled();
    auto disposables = std::move(_entitiesDisposables);
    _entitiesDisposables.clear();
    // In join order, so that what the disposals run repeats from run to run; entities inside (or
    // stuck in) their join hook are not in the set yet and go after, in the order they began.
    std::vector<std::unique_ptr<platform::CompositeDisposable>> ordered;
    auto take = [&](Entity* e) {
        if (auto it = disposables.find(e); it != disposables.end()) {
            ordered.push_back(std::move(it->second));
            disposables.erase(it);
        }
    };
    for (Entity* e : _affectedEntities.Snapshot()) take(e);
    for (Entity* e : _joining.Snapshot()) take(e);
    for (auto& c : ordered)
        if (c) c->Dispose();
    _affectedEntities.Clear();
    _pendingBatch.Clear();
    _joining.Clear();
}

}  // namespace Zonder::Core
