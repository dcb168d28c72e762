/*
 * Keeps one provider per run and passes the engine's callbacks on to three subscriber lists.
 * Instance finds or creates the provider, and the subscribe calls swap in a changed copy of a
 * list, which the matching engine callback then walks. UpdatableBehaviour binds its virtual hooks
 * to those lists and takes them out again when destroyed. The alive flag tells such late
 * unsubscribers whether a provider is still in service.
 */
#include "core/update_provider.h"

#include <algorithm>

#include "core/vantor_log.h"
#include "platform/loop/engine.h"
#include "platform/loop/per_run.h"
#include "platform/loop/time.h"
#include "platform/object/scene_object.h"

namespace Nimbrel::Common {

namespace {
struct ProviderState {
    platform::Ref<UpdateProvider> _curMgr;
};

// An equal entry already present makes this a no-op, so subscribing twice still gives one call per
// pass. New entries go last, and dispatch follows that order.
template <class D>
void AddUnique(std::shared_ptr<const std::vector<D>>& list, const D& d) {
    if (std::find(list->begin(), list->end(), d) != list->end()) return;
    auto next = std::make_shared<std::vector<D>>(*list);
    next->push_back(d);
    list = std::move(next);
}

template <class D>
void RemoveOne(std::shared_ptr<const std::vector<D>>& list, const D& d) {
    // The most recently added equal entry goes, as a multicast removal does.
    auto it = std::find(list->rbegin(), list->rend(), d);
    if (it == list->rend()) return;
    auto next = std::make_shared<std::vector<D>>(*list);
    // Turns the reverse position into a forward index. In [A, B, C], B lies two steps from rend,
    // and 2 - 1 gives index 1.
    next->erase(next->begin() + (std::distance(it, list->rend()) - 1));
    list = std::move(next);
}
}  // namespace

UpdateProvider& UpdateProvider::Instance() {
    auto& s = platform::PerRun<ProviderState>();
    if (UpdateProvider* cur = s._curMgr.Get()) return *cur;
    UpdateProvider* provider = nullptr;
    if (auto* engine = platform::Engine::Current()) {
        auto found = engine->FindObjectsOfType<UpdateProvider>();
        if (!found.empty()) provider = found.front();
    }
    // A provider already in the scene is adopted after the logged error, and from here on is set
    // up like a created one.
    if (provider) {
        Vantor::Utils::VantorLog::LogError("Dont create UpdateProvider manually");
    } else {
        auto& obj = platform::SceneObject::Create(StaticType().Name());
        provider = obj.AddComponent<UpdateProvider>();
    }
    s._curMgr = platform::Ref<UpdateProvider>(provider);
    provider->Owner().MarkSurviveSceneLoads();
    provider->_alive = true;
    return *provider;
}

// Never creates a provider, unlike Instance. The flag is needed beside the reference because it
// already drops at application quit, when the object may still exist.
bool UpdateProvider::IsAlive() {
    auto* cur = platform::PerRun<ProviderState>()._curMgr.Get();
    return cur && cur->_alive;
}

void UpdateProvider::SubscribeUpdate(const UpdateCallback& update) { AddUnique(OnUpdate, update); }
void UpdateProvider::SubscribeFixedUpdate(const StepCallback& fixedUpdate) {
    AddUnique(OnFixedUpdate, fixedUpdate);
}
void UpdateProvider::SubscribeLateUpdate(const StepCallback& lateUpdate) {
    AddUnique(OnLateUpdate, lateUpdate);
}
void UpdateProvider::UnSubscribeUpdate(const UpdateCallback& update) {
    RemoveOne(OnUpdate, update);
}
void UpdateProvider::UnSubscribeFixedUpdate(const StepCallback& fixedUpdate) {
    RemoveOne(OnFixedUpdate, fixedUpdate);
}
void UpdateProvider::UnSubscribeLateUpdate(const StepCallback& lateUpdate) {
    RemoveOne(OnLateUpdate, lateUpdate);
}

void UpdateProvider::OnFrame() {
    // Holding the list keeps it valid if a callback subscribes or unsubscribes. An entry added
    // during the pass is first called in the next one, and one removed during it still gets this
    // call.
    auto list = OnUpdate;
    if (list->empty()) return;
    const float dt = static_cast<float>(platform::Time::DeltaTime());
    for (auto& d : *list) d(dt);
}

void UpdateProvider::OnFixedStep() {
    auto list = OnFixedUpdate;
    for (auto& d : *list) d();
}

void UpdateProvider::OnLateFrame() {
    auto list = OnLateUpdate;
    for (auto& d : *list) d();
}

void UpdateProvider::OnDestroyed() { _alive = false; }
void UpdateProvider::OnAppQuit() { _alive = false; }

// -----------------------------------------------------------------------------------------------

void UpdatableBehaviour::SubscribeUpdate() {
    // The unsubscribe must bind the same object and method, since the entry is found by equality.
    // Binding the base's virtual method reaches the subclass's override.
    UpdateProvider::Instance().SubscribeUpdate(
        UpdateProvider::UpdateCallback::Bind(this, &UpdatableBehaviour::OnProviderUpdate));
}
void UpdatableBehaviour::SubscribeFixedUpdate() {
    UpdateProvider::Instance().SubscribeFixedUpdate(
        UpdateProvider::StepCallback::Bind(this, &UpdatableBehaviour::OnProviderFixedUpdate));
}
void UpdatableBehaviour::SubscribeLateUpdate() {
    UpdateProvider::Instance().SubscribeLateUpdate(
        UpdateProvider::StepCallback::Bind(this, &UpdatableBehaviour::OnProviderLateUpdate));
}
void UpdatableBehaviour::UnsubscribeUpdate() {
    // Without this check, Instance could create a new provider during shutdown just to remove an
    // entry from it.
    if (!UpdateProvider::IsAlive()) return;
    UpdateProvider::Instance().UnSubscribeUpdate(
        UpdateProvider::UpdateCallback::Bind(this, &UpdatableBehaviour::OnProviderUpdate));
}
void UpdatableBehaviour::UnsubscribeFixedUpdate() {
    if (!UpdateProvider::IsAlive()) return;
    UpdateProvider::Instance().UnSubscribeFixedUpdate(
        UpdateProvider::StepCallback::Bind(this, &UpdatableBehaviour::OnProviderFixedUpdate));
}
void UpdatableBehaviour::UnsubscribeLateUpdate() {
    if (!UpdateProvider::IsAlive()) return;
    UpdateProvider::Instance().UnSubscribeLateUpdate(
        UpdateProvider::StepCallback::Bind(this, &UpdatableBehaviour::OnProviderLateUpdate));
}

// Safe to run for hooks that were never subscribed: RemoveOne returns when it finds no equal
// entry.
void UpdatableBehaviour::OnDestroyed() {
    UnsubscribeUpdate();
    UnsubscribeFixedUpdate();
    UnsubscribeLateUpdate();
}

}  // namespace Nimbrel::Common
