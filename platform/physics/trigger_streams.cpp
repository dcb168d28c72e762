#include "platform/physics/trigger_streams.h"

#include <memory>

#include "platform/physics/physics.h"

namespace platform {

Observable<Collider*> TriggerStreams::OnTriggerEnter(const SceneObject& object) {
    Ref<SceneObject> ref(&object);
    return Observable<Collider*>([ref](Observer<Collider*> o) {
        SceneObject* obj = ref.Get();
        if (!obj) {
            o.Completed();
            return Disposable::Empty();
        }
        auto down = std::make_shared<Observer<Collider*>>(std::move(o));
        auto sub = std::make_shared<TriggerSubscription>(
            Physics::SubscribeTriggerEnter(*obj, [down](Collider& other) { down->Next(&other); }));
        // The physics side holds only its own callback state; ending the subscription with the
        // object keeps a destroyed object's stream from lingering there.
        Disposable d = Disposable::Create([sub] { sub->Dispose(); });
        d.AddTo(*obj);
        return d;
    });
}

}  // namespace platform
