/*
 * Gives each object a process-wide id and a shared life record that handles consult, and runs the
 * destroy listeners when it dies. Death comes through MarkDead or the destructor; both clear the
 * life pointer first and then drain the listeners. Destroy requests go to the engine's queue while
 * an engine runs, otherwise straight to the virtual DestroyNow.
 */
#include "platform/object/object.h"

#include <atomic>

#include "platform/loop/engine.h"

namespace platform {

namespace {
std::uint64_t NextId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
std::atomic<std::int64_t>& Live() {
    static std::atomic<std::int64_t> live{0};
    return live;
}
}  // namespace

std::int64_t Object::LiveCount() { return Live().load(std::memory_order_relaxed); }

const TypeInfo& Object::StaticType() {
    // Built on first use and kept until the process ends, since type records are compared by
    // address.
    static const TypeInfo* info = [] {
        auto* t = new TypeInfo("Platform.Object", nullptr, std::type_index(typeid(Object)), true);
        TypeRegistry::Add(*t);
        return t;
    }();
    return *info;
}

Object::Object() : id_(NextId()), life_(std::make_shared<ObjectLife>()) {
    life_->ptr = this;
    Live().fetch_add(1, std::memory_order_relaxed);
}
Object::Object(std::string name) : Object() { name_ = std::move(name); }

Object::~Object() {
    Live().fetch_sub(1, std::memory_order_relaxed);
    // Handles must already read as none when the listeners run. After an earlier MarkDead the list
    // is empty by now.
    life_->ptr = nullptr;
    RunDestroyListeners();
}

Object::DestroyListenerId Object::AddDestroyListener(std::function<void()> fn) const {
    if (!fn) return 0;
    if (IsDestroyed()) {
        fn();
        return 0;
    }
    // Ids start at 1 because 0 is the answer for a listener that was not stored.
    static DestroyListenerId next = 1;
    if (!destroy_listeners_) destroy_listeners_ = std::make_unique<DestroyListeners>();
    destroy_listeners_->emplace_back(next, std::move(fn));
    return next++;
}

void Object::RemoveDestroyListener(DestroyListenerId id) const {
    if (!destroy_listeners_) return;
    auto& v = *destroy_listeners_;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->first == id) {
            v.erase(it);
            return;
        }
}

void Object::RunDestroyListeners() const {
    // One at a time: a listener may remove others, or add some (which then run at once, the
    // object being dead already).
    while (destroy_listeners_ && !destroy_listeners_->empty()) {
        auto fn = std::move(destroy_listeners_->front().second);
        // Erased before the call, so the list may change during it and no listener runs twice.
        destroy_listeners_->erase(destroy_listeners_->begin());
        Engine::Guard(this, fn);
    }
}

std::string Object::ToString() const { return name_ + " (" + GetType().FullName() + ")"; }

void Object::DestroyNow() { MarkDead(); }

void Object::Destroy(Object* obj) {
    if (!obj || obj->IsDestroyed()) return;
    if (auto* e = Engine::Current())
        e->QueueDestroy(*obj);
    else
        obj->DestroyNow();
}

void Object::DestroyImmediate(Object* obj) {
    if (!obj || obj->IsDestroyed()) return;
    obj->DestroyNow();
}

}  // namespace platform
