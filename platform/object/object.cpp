#include "platform/object/object.h"

#include <atomic>

#include "platform/loop/engine.h"

namespace platform {

namespace {
std::uint64_t NextId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

const TypeInfo& Object::StaticType() {
    static const TypeInfo* info = [] {
        auto* t = new TypeInfo("Platform.Object", nullptr, std::type_index(typeid(Object)), true);
        TypeRegistry::Add(*t);
        return t;
    }();
    return *info;
}

Object::Object() : id_(NextId()), life_(std::make_shared<ObjectLife>()) { life_->ptr = this; }
Object::Object(std::string name) : Object() { name_ = std::move(name); }
Object::Object(const Object& other) : Object() { name_ = other.name_; }

Object::~Object() { life_->ptr = nullptr; }

std::string Object::ToString() const { return name_ + " (" + GetType().FullName() + ")"; }

void Object::DestroyNow() { MarkDead(); }

void Object::Destroy(Object* obj) {
    if (!obj || obj->IsDestroyed()) return;
    if (auto* e = Engine::Current()) e->QueueDestroy(*obj);
    else obj->DestroyNow();
}

void Object::DestroyImmediate(Object* obj) {
    if (!obj || obj->IsDestroyed()) return;
    obj->DestroyNow();
}

}  // namespace platform
