#include "ecs/systems_container.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text/format.h"

namespace Zonder::Core {

void SystemsContainer::AddSystemToCatalog(BaseSystem* system,
                                          const platform::TypeInfo& systemType) {
    if (!system) throw std::invalid_argument("Value cannot be null. (Parameter 'system')");
    // The first instance of a type wins: a second one is logged and left out, and the call returns
    // normally, so the caller is not told.
    if (CheckIfSystemCataloged(systemType)) {
        platform::Log::Error(
            "[SystemsContainer]: Couldn't add system to catalog " +
            platform::Format("{0} -> {1}! ", systemType.FullName(), system->ObjectName()) +
            "Another instance of this system is already added.");
        return;
    }
    _systemsCatalog.emplace_back(&systemType, platform::Ref<BaseSystem>(system));
}

// Removes at most one entry, which is enough because AddSystemToCatalog refuses a second of the
// same type. When nothing matches, the catalog stays as it is.
void SystemsContainer::RemoveSystemFromCatalog(const platform::TypeInfo& systemType,
                                               const BaseSystem* system) {
    // A duplicate that was never cataloged must not take the cataloged one's entry with it.
    auto it = std::find_if(_systemsCatalog.begin(), _systemsCatalog.end(), [&](auto& e) {
        return e.first == &systemType && (!system || e.second.InstanceId() == system->InstanceId());
    });
    if (it != _systemsCatalog.end()) _systemsCatalog.erase(it);
}

BaseSystem* SystemsContainer::Find(const platform::TypeInfo& systemType) const {
    for (auto& [t, ref] : _systemsCatalog)
        if (t == &systemType) return ref.Get();
    return nullptr;
}

// Looks at the entry alone, not at its ref, so a destroyed system still blocks its type until the
// entry is removed.
bool SystemsContainer::CheckIfSystemCataloged(const platform::TypeInfo& systemType) const {
    return std::any_of(_systemsCatalog.begin(), _systemsCatalog.end(),
                       [&](auto& e) { return e.first == &systemType; });
}

bool SystemsContainer::CheckIfSystemEnabled(const platform::TypeInfo& systemType) const {
    BaseSystem* s = Find(systemType);
    return s && s->Enabled();
}

// Returns a copy in the order of adding. It can contain refs to destroyed systems, so callers test
// each get().
std::vector<platform::Ref<BaseSystem>> SystemsContainer::CatalogedSystems() const {
    std::vector<platform::Ref<BaseSystem>> out;
    for (auto& [t, ref] : _systemsCatalog) out.push_back(ref);
    return out;
}

void SystemsContainer::SwitchSystems(const std::string* tag, bool enabled) {
    std::vector<platform::Ref<BaseSystem>> targets;
    for (auto& ref : CatalogedSystems()) {
        BaseSystem* s = ref.Get();
        if (!s) continue;
        if (tag && std::find(s->Tags().begin(), s->Tags().end(), *tag) == s->Tags().end()) continue;
        targets.push_back(ref);
    }
    for (auto& ref : targets)
        if (BaseSystem* s = ref.Get()) s->SetEnabled(enabled);
}

void SystemsContainer::DisableSystemsWithTag(const std::string& tag) { SwitchSystems(&tag, false); }
void SystemsContainer::EnableSystemsWithTag(const std::string& tag) { SwitchSystems(&tag, true); }
void SystemsContainer::DisableAllRegisteredSystems() { SwitchSystems(nullptr, false); }
void SystemsContainer::EnableAllRegisteredSystems() { SwitchSystems(nullptr, true); }

namespace {
// Waits until the system reads initialized. A system destroyed before that counts as settled
// (nothing can initialize it any more) and is reported.
platform::Task<> WaitInitialized(platform::Ref<BaseSystem> ref) {
    BaseSystem* s = ref.Get();
    if (s && s->IsInitialized()) co_return;
    const std::string name = s ? s->GetType().FullName() : std::string("(destroyed)");
    bool initialized = false;
    if (s) {
        // Settles on the first true value, or when the system goes away (its destroy listener).
        platform::TaskCompletionSource<bool> done;
        auto sub = s->Initialized().Where([](bool v) { return v; }).Subscribe([done](bool) {
            done.TrySetResult(true);
        });
        auto listener = s->AddDestroyListener([done] { done.TrySetResult(false); });
        initialized = co_await done.GetTask();
        sub.Dispose();
        if (BaseSystem* alive = ref.Get()) alive->RemoveDestroyListener(listener);
    }
    if (!initialized)
        platform::Log::Error(
            platform::Format("System {0} was destroyed before its initialization finished.", name));
}

// Gives systems created around the same moment a chance to enter the catalog before an awaiter
// looks again.
platform::Task<> OneTick() { co_await platform::TimeSpan::FromTicks(1); }

std::vector<platform::Ref<BaseSystem>> Snapshot(const std::string* tag) {
    std::vector<platform::Ref<BaseSystem>> out;
    auto* c = SystemsContainer::Instance();
    if (!c) return out;
    for (auto& ref : c->CatalogedSystems()) {
        BaseSystem* s = ref.Get();
        if (!s) continue;
        if (tag && std::find(s->Tags().begin(), s->Tags().end(), *tag) == s->Tags().end()) continue;
        out.push_back(ref);
    }
    return out;
}
}  // namespace

platform::Task<> SystemsContainer::SystemInitializationAwaiter(
    const platform::TypeInfo& systemType) {
    // Starts from Instance() at each call, because the container may appear, or the system be
    // cataloged, during the pause.
    auto cataloged = [&] {
        auto* c = Instance();
        return c ? c->Find(systemType) : nullptr;
    };
    if (!cataloged()) co_await OneTick();
    if (BaseSystem* s = cataloged()) {
        co_await WaitInitialized(platform::Ref<BaseSystem>(s));
    } else {
        // A type still missing after one pause is logged and the task completes normally, so
        // completion alone does not prove that the system exists.
        platform::Log::Error(
            platform::Format("System {0} is not cataloged.", systemType.FullName()));
    }
}

platform::Task<> SystemsContainer::SystemsWithTagInitializationAwaiter(std::string tag) {
    if (Snapshot(&tag).empty()) co_await OneTick();
    // The list is taken once, so systems cataloged during the waits are not awaited. Waiting in
    // turn costs no more than the slowest system, as the others go on initializing meanwhile. An
    // empty list completes without a message.
    for (auto& ref : Snapshot(&tag)) co_await WaitInitialized(ref);
}

platform::Task<> SystemsContainer::AllSystemsInitializationAwaiter() {
    if (Snapshot(nullptr).empty()) co_await OneTick();
    for (auto& ref : Snapshot(nullptr)) co_await WaitInitialized(ref);
}

// Does nothing when there is no container, as do the other three switches below.
void Systems::DisableSystemsWithTag(const std::string& tag) {
    if (auto* c = SystemsContainer::Instance()) c->DisableSystemsWithTag(tag);
}
void Systems::EnableSystemsWithTag(const std::string& tag) {
    if (auto* c = SystemsContainer::Instance()) c->EnableSystemsWithTag(tag);
}
void Systems::DisableAllRegisteredSystems() {
    if (auto* c = SystemsContainer::Instance()) c->DisableAllRegisteredSystems();
}
void Systems::EnableAllRegisteredSystems() {
    if (auto* c = SystemsContainer::Instance()) c->EnableAllRegisteredSystems();
}

}  // namespace Zonder::Core
