/*
 * Keeps one subject per object in a static map keyed by instance id. Subscribing creates the
 * entry; publishing and querying only look it up, so an object nobody listens to gets none.
 */
#include "platform/rx/trigger_streams.h"

#include <memory>
#include <unordered_map>

#include "platform/rx/subject.h"

namespace platform {

namespace {
using EnterSubject = Subject<Collider*>;
std::unordered_map<std::uint64_t, std::shared_ptr<EnterSubject>>& EnterStreams() {
    static std::unordered_map<std::uint64_t, std::shared_ptr<EnterSubject>> map;
    return map;
}

std::shared_ptr<EnterSubject> EnterFor(const Object& object, bool create) {
    auto& map = EnterStreams();
    auto it = map.find(object.InstanceId());
    if (it != map.end()) return it->second;
    if (!create || object.IsDestroyed()) return nullptr;
    auto s = std::make_shared<EnterSubject>();
    map.emplace(object.InstanceId(), s);
    const std::uint64_t id = object.InstanceId();
    // Captures the id, not the object. A publish under way holds its own shared_ptr, so the
    // subject outlives the erase.
    object.AddDestroyListener([id] { EnterStreams().erase(id); });
    return s;
}
}  // namespace

Observable<Collider*> TriggerStreams::OnTriggerEnter(const Object& object) {
    Ref<Object> ref(&object);
    // The lookup waits for the subscription: a stream kept past its object's end then yields an
    // empty Disposable.
    return Observable<Collider*>([ref](Observer<Collider*> o) {
        Object* obj = ref.get();
        if (!obj) return Disposable::Empty();
        return EnterFor(*obj, true)->Subscribe(std::move(o));
    });
}

void TriggerStreams::PublishEnter(const Object& object, Collider& other) {
    if (auto s = EnterFor(object, false)) s->OnNext(&other);
}

bool TriggerStreams::HasObservers(const Object& object) {
    auto s = EnterFor(object, false);
    return s && s->HasObservers();
}

}  // namespace platform
