#include <cmath>

#include "ecs/examples/example_systems.h"
#include "platform/async/async.h"
#include "platform/rx/observables.h"

namespace Zonder::Examples::Components {

void CRotatingThing::OnComponentCreation() {
    // Taken once, from where the thing stands. Place moves that same transform, so reading the
    // centre again at each step would make it wander along with the thing.
    glm::vec3 p = GetTransform().Position();
    CenterPosition = {p.x, p.y};
}

// Puts the thing on its circle in the XY plane, with z set to 0. With centre (1, 1), radius 2 and
// angle 0 it lands on (3, 1, 0).
void CRotatingThing::Place() {
    GetTransform().SetPosition({CenterPosition.x + Radius * std::cos(CurrentAngle),
                                CenterPosition.y + Radius * std::sin(CurrentAngle), 0.0f});
}

}  // namespace Zonder::Examples::Components

namespace Zonder::Examples::Systems {

namespace {
// Starts a thing at angle 0 and turns it at every fixed step, for as long as `entity` is joined.
void StartRotating(Zonder::Core::OnEntitySystem& system, Zonder::Core::Entity* entity,
                   CRotatingThing* thing) {
    thing->CurrentAngle = 0.0f;
    thing->Place();
    platform::Ref<CRotatingThing> ref(thing);
    auto sub = platform::Observables::EveryFixedStep().Subscribe([ref] {
        if (CRotatingThing* t = ref.Get()) {
            t->CurrentAngle += t->RotationSpeed * static_cast<float>(platform::Time::DeltaTime());
            t->Place();
        }
    });
    Zonder::Core::SystemsEntityDisposableExtension::AddToEntityDisposable(sub, &system, entity);
}
}  // namespace

void CSRotatingThing::OnComponentRegistered(CRotatingThing* component) {
    StartRotating(*this, component->GetEntity(), component);
}

void ESRotatingThing::OnEntityRegistered(Zonder::Core::Entity* entity) {
    StartRotating(*this, entity, entity->EComponent<CRotatingThing>());
}

void ESRotatingThing::OnSystemUpdate() {
    for (auto* e : AffectedEntities()) (void)e;
}

void CSExampleOnComponentSystem::OnComponentRegistered(CExampleComponent1* component) {
    platform::Ref<CExampleComponent1> ref(component);
    auto timer = platform::Observables::Timer(5.0).Subscribe([ref](auto&&...) {
        if (auto* c = ref.Get())
            platform::Log::Info("[CSExampleOnComponentSystem]: " + c->ObjectName() +
                                " was registered 5 second ago");
    });
    component->LifetimeDisposables.Add(timer);
    LifetimeDisposables().Add(timer);
}

void CSExampleOnComponentSystem::OnSystemUpdate() {
    for (auto* c : AffectedComponents())
        if (LogUpdateMessages)
            platform::Log::Info("[CSExampleOnComponentSystem]: " + c->ObjectName() + " update");
}

namespace {
// Ties each execution of the entity's ExampleRC to a change of its ExampleIntProperty.
void BindCounter(Zonder::Core::OnEntitySystem& system, Zonder::Core::Entity* entity, int step) {
    auto* c1 = entity->EComponent<CExampleComponent1>();
    platform::Ref<CExampleComponent2> c2(entity->EComponent<CExampleComponent2>());
    auto sub = c1->ExampleRC.Subscribe([c2, step] {
        if (auto* c = c2.Get()) c->ExampleIntProperty += step;
    });
    Zonder::Core::SystemsEntityDisposableExtension::AddToEntityDisposable(sub, &system, entity);
}
}  // namespace

platform::Task<> ESExampleOnEntitySystem1::OnSystemEnable() {
    platform::Log::Info("[ESExampleOnEntitySystem1]: system initialization finished");
    // Nothing is awaited here, so the function is no coroutine and returns a task that is already
    // complete.
    return platform::Task<>::CompletedTask();
}

void ESExampleOnEntitySystem1::OnEntityRegistered(Zonder::Core::Entity* entity) {
    platform::Log::Info("[ESExampleOnEntitySystem1]: " + entity->ObjectName() + " was registered");
    BindCounter(*this, entity, +1);
}

// Only logs: BindCounter already handed the subscription over to be disposed with the entity's
// membership.
void ESExampleOnEntitySystem1::OnEntityUnregistered(Zonder::Core::Entity* entity) {
    platform::Log::Info("[ESExampleOnEntitySystem1]: " + entity->ObjectName() +
                        " was unregistered");
}

platform::Task<> ESExampleOnEntitySystem2::OnSystemEnable() {
    platform::Log::Info("[ESExampleOnEntitySystem2]: system initialization started");
    // Suspends without blocking the caller; the returned task stays pending until the two seconds
    // are over and the last line is logged.
    co_await platform::TimeSpan::FromSeconds(2);
    platform::Log::Info("[ESExampleOnEntitySystem2]: system initialization finished");
}

void ESExampleOnEntitySystem2::OnEntityRegistered(Zonder::Core::Entity* entity) {
    platform::Log::Info("[ESExampleOnEntitySystem2]: " + entity->ObjectName() + " was registered");
    BindCounter(*this, entity, -1);
}

void ESExampleOnEntitySystem2::OnEntityUnregistered(Zonder::Core::Entity* entity) {
    platform::Log::Info("[ESExampleOnEntitySystem2]: " + entity->ObjectName() +
                        " was unregistered");
}

}  // namespace Zonder::Examples::Systems
