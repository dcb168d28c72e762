#include "core/event_manager.h"

#include "platform/content/fields.h"
#include "platform/loop/engine.h"
#include "platform/loop/per_run.h"

PLATFORM_FIELDS(EventManager, f) { f.Field("EnableLogging", &EventManager::EnableLogging); }

namespace {
struct EventManagerCache {
    platform::Ref<EventManager> eventManager;
};
}  // namespace

bool EventManager::Cached() { return platform::PerRun<EventManagerCache>().eventManager.IsAlive(); }

EventManager* EventManager::Instance() {
    auto& cache = platform::PerRun<EventManagerCache>();
    if (auto* m = cache.eventManager.Get()) return m;
    EventManager* found = nullptr;
    if (auto* engine = platform::Engine::Current()) {
        auto all = engine->FindObjectsOfType<EventManager>();
        if (!all.empty()) found = all.front();
    }
    if (!found) {
        platform::Log::Error(
            "There needs to be one active EventManger script on an object in your scene.");
        return nullptr;
    }
    cache.eventManager = platform::Ref<EventManager>(found);
    found->Init();
    return found;
}

// The tables are plain members, always present; nothing to create.
void EventManager::Init() {}

void EventManager::StartListening(const std::string& eventName, const Listener& listener) {
    EventManager* m = Instance();
    if (!m) return;
    m->LogLine("Subscribed to " + eventName);
    m->eventDictionary[eventName] += listener;
}

void EventManager::StopListening(const std::string& eventName, const Listener& listener) {
    // Before a hub is cached nothing can have been added, and a destroyed hub took its lists
    // along, so stopping ends here without a search or an error log.
    if (!Cached()) return;
    EventManager* m = Instance();
    m->LogLine("Unsubscribed from " + eventName);
    auto it = m->eventDictionary.find(eventName);
    if (it != m->eventDictionary.end()) it->second -= listener;
}

void EventManager::TriggerEvent(const std::string& eventName) {
    EventManager* m = Instance();
    if (!m) return;
    if (eventName != "ResourceGenerated") m->LogLine("Firing " + eventName);
    auto it = m->eventDictionary.find(eventName);
    if (it != m->eventDictionary.end()) {
        // The copy lets a listener add or remove listeners, or destroy the hub, without disturbing
        // the walk; such changes count from the next firing.
        auto snapshot = it->second;
        snapshot.Invoke();
    }
}

void EventManager::StartListening(const std::string& eventName, const ParamListener& listener) {
    EventManager* m = Instance();
    if (!m) return;
    m->LogLine("[P] Subscribed to " + eventName);
    m->eventParamDictionary[eventName] += listener;
}

void EventManager::StopListening(const std::string& eventName, const ParamListener& listener) {
    if (!Cached()) return;
    EventManager* m = Instance();
    m->LogLine("[P] Unsubscribed from " + eventName);
    auto it = m->eventParamDictionary.find(eventName);
    if (it != m->eventParamDictionary.end()) it->second -= listener;
}

void EventManager::CallParam(const std::string& eventName, const std::any& value) {
    auto it = eventParamDictionary.find(eventName);
    if (it != eventParamDictionary.end()) {
        auto snapshot = it->second;
        snapshot.Invoke(value);
    }
}

// Loosely typed listeners run first, then the no-argument ones of the same name; the typed tables
// are not read.
void EventManager::TriggerEvent(const std::string& eventName, const std::any& eventParam) {
    EventManager* m = Instance();
    if (!m) return;
    m->LogLine("[P] Firing " + eventName);
    m->CallParam(eventName, eventParam);
    // A listener may have destroyed the hub; the no-argument table goes with it.
    if (!Cached()) return;
    auto it = m->eventDictionary.find(eventName);
    if (it != m->eventDictionary.end()) {
        auto snapshot = it->second;
        snapshot.Invoke();
    }
}
