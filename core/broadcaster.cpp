/*
 * Delivers coded events through two separate sets of tables: one for listeners of a code in
 * general, one per scene object under its instance id. Sending to an object does not reach the
 * general listeners, nor the other way round. The component overload only finds the owner and
 * hands over to the scene object one. Entries and object tables are erased with their last
 * listener, so the lookups can take a missing entry to mean that nobody listens.
 */
#include "core/broadcaster.h"

#include <stdexcept>

#include "core/vantor_log.h"
#include "platform/loop/per_run.h"
#include "platform/text/format.h"

namespace Vantor::Utils {

const EventParams EventParams::Empty{};

// Stricter than ElementAt, which logs a bad index and answers a default value: here the caller
// asks for no type, so there is no default to give.
const std::any& EventParams::operator[](int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_Args->size())
        throw std::out_of_range("Index was outside the bounds of the array.");
    return (*m_Args)[static_cast<std::size_t>(index)];
}

void EventParams::LogIndexError(std::uint32_t index) const {
    VantorLog::LogError(
        platform::Format("Index is {0} but args count is {1}", index, m_Args->size()));
}

namespace {
struct BroadcasterHolder {
    Broadcaster instance;
};
}  // namespace

Broadcaster& Broadcaster::Instance() { return platform::PerRun<BroadcasterHolder>().instance; }

void Broadcaster::InternalEventCollection::Add(int code, const EventListener& l) {
    m_Events[code].m_Event += l;
}

void Broadcaster::InternalEventCollection::Remove(int code, const EventListener& l) {
    auto it = m_Events.find(code);
    if (it == m_Events.end()) return;
    it->second.m_Event -= l;
    // An emptied event must not stay behind: Call would find it and answer true, and a sender that
    // requires a receiver would get no error.
    if (it->second.IsEmpty()) m_Events.erase(it);
}

bool Broadcaster::InternalEventCollection::Call(int code, const EventParams& args) const {
    auto it = m_Events.find(code);
    if (it == m_Events.end()) return false;
    // The list is copied before the call, so listeners that change the table affect later calls.
    auto ev = it->second.m_Event;
    // Each listener takes the pack by value, so its cursor starts where the sender's stood. If the
    // sender has read one of three values, each listener's first Next gives the second value,
    // whatever earlier listeners consumed.
    for (auto& l : ev.Entries()) l(args);
    return true;
}

void Broadcaster::SetListener(bool isSubscribe, int eventCode, const EventListener& listener) {
    if (isSubscribe)
        AddListener(eventCode, listener);
    else
        RemoveListener(eventCode, listener);
}

void Broadcaster::AddListener(int eventCode, const EventListener& listener) {
    m_DefaultEventCollection.Add(eventCode, listener);
}

void Broadcaster::AddListener(const platform::SceneObject* sceneObject, int eventCode,
                              const EventListener& listener) {
    if (!sceneObject || sceneObject->IsDestroyed()) {
        VantorLog::LogError("Trying to add listener, but target game object in null");
        return;
    }
    // The first listener of an object creates its table.
    m_GameObjectEventCollection[sceneObject->InstanceId()].Add(eventCode, listener);
}

void Broadcaster::RemoveListener(int eventCode, const EventListener& listener) {
    m_DefaultEventCollection.Remove(eventCode, listener);
}

void Broadcaster::RemoveListener(const platform::SceneObject* sceneObject, int eventCode,
                                 const EventListener& listener) {
    // Listeners have to be removed while the object is still alive; afterwards this logs an error
    // and leaves the table as it is.
    if (!sceneObject || sceneObject->IsDestroyed()) {
        VantorLog::LogError("Trying to remove listener, but target game object in null");
        return;
    }
    auto it = m_GameObjectEventCollection.find(sceneObject->InstanceId());
    if (it == m_GameObjectEventCollection.end()) return;
    it->second.Remove(eventCode, listener);
    // Dropping the empty table keeps HasTableFor truthful and lets Invoke report the object as not
    // registered.
    if (it->second.m_Events.empty()) m_GameObjectEventCollection.erase(it);
}

void Broadcaster::Invoke(int eventCode, const EventParams& args) {
    m_DefaultEventCollection.Call(eventCode, args);
}

void Broadcaster::Invoke(const platform::SceneObject* sceneObject, int eventCode,
                         bool requireReceiver, const EventParams& args) {
    if (!sceneObject || sceneObject->IsDestroyed()) {
        VantorLog::LogError("Target game object is null");
        return;
    }
    auto it = m_GameObjectEventCollection.find(sceneObject->InstanceId());
    if (it != m_GameObjectEventCollection.end()) {
        // A copy: a listener may drop this very table.
        InternalEventCollection table = it->second;
        // Call must stay on the left of the test: with requireReceiver first, a false value would
        // skip the delivery itself. The object's name is read only when Call found no event, so no
        // listener has run that could have destroyed the object.
        if (!table.Call(eventCode, args) && requireReceiver)
            VantorLog::LogError(platform::Format(
                "Unable to find any event with code {0} that is registered for game object {1}",
                eventCode, sceneObject->Name()));
    } else if (requireReceiver) {
        // No table at all, as opposed to the message above for a table that lacks this code.
        VantorLog::LogError(
            platform::Format("Target game object {0} doesn't registered", sceneObject->Name()));
    }
}

void Broadcaster::Invoke(const platform::Component* component, int eventCode, bool requireReceiver,
                         const EventParams& args) {
    // A component without an owner is refused like a null one, since the owner's id is the key of
    // the lookup.
    if (!component || component->IsDestroyed() || !component->OwnerPtr()) {
        VantorLog::LogError("Target component is null");
        return;
    }
    Invoke(component->OwnerPtr(), eventCode, requireReceiver, args);
}

// A delivery under way still reaches its remaining listeners, because it works on copies of the
// tables.
void Broadcaster::ClearAndRemoveAllListeners() {
    m_DefaultEventCollection.m_Events.clear();
    for (auto& [id, table] : m_GameObjectEventCollection) table.m_Events.clear();
    m_GameObjectEventCollection.clear();
}

// Looks at the general table only; listeners tied to a scene object are not listed.
void Broadcaster::PrintListenersFor(int eventCode) {
    auto it = m_DefaultEventCollection.m_Events.find(eventCode);
    if (it == m_DefaultEventCollection.m_Events.end()) {
        VantorLog::LogError(platform::Format("No listeners for event with code {0}", eventCode));
        return;
    }
    for (auto& l : it->second.m_Event.Entries())
        VantorLog::LogError(platform::Format("{0}.{1}", l.ClassName(), l.MethodName()));
}

}  // namespace Vantor::Utils
