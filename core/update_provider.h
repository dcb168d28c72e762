#pragma once
// One persistent object that fans the engine's frame, fixed-step and late-frame callbacks out to
// subscribers, and the base of behaviours that subscribe their own hooks through it.

#include <memory>
#include <vector>

#include "platform/object/component.h"
#include "platform/object/delegate.h"

namespace Nimbrel::Common {

class UpdateProvider : public platform::Behaviour {
    PLATFORM_TYPE(UpdateProvider, platform::Behaviour, "Nimbrel.Common.UpdateProvider")
public:
    using UpdateCallback = platform::Delegate<void(float)>;
    using StepCallback = platform::Delegate<void()>;

    UpdateProvider() = default;

    static UpdateProvider& Instance();
    static bool IsAlive();

    void SubscribeUpdate(const UpdateCallback& update);
    void SubscribeFixedUpdate(const StepCallback& fixedUpdate);
    void SubscribeLateUpdate(const StepCallback& lateUpdate);
    void UnSubscribeUpdate(const UpdateCallback& update);
    void UnSubscribeFixedUpdate(const StepCallback& fixedUpdate);
    void UnSubscribeLateUpdate(const StepCallback& lateUpdate);

    std::size_t UpdateCount() const { return OnUpdate->size(); }
    std::size_t FixedUpdateCount() const { return OnFixedUpdate->size(); }
    std::size_t LateUpdateCount() const { return OnLateUpdate->size(); }

    void OnFrame() override;
    void OnFixedStep() override;
    void OnLateFrame() override;
    void OnDestroyed() override;
    void OnAppQuit() override;

private:
    template <class D>
    using List = std::shared_ptr<const std::vector<D>>;
    // Each list is replaced whole on every change; a dispatch walks the list it started with.
    List<UpdateCallback> OnUpdate = std::make_shared<const std::vector<UpdateCallback>>();
    List<StepCallback> OnFixedUpdate = std::make_shared<const std::vector<StepCallback>>();
    List<StepCallback> OnLateUpdate = std::make_shared<const std::vector<StepCallback>>();
    bool _alive = false;
};

class UpdatableBehaviour : public platform::Behaviour {
    PLATFORM_TYPE(UpdatableBehaviour, platform::Behaviour, "Nimbrel.Common.UpdatableBehaviour")
public:
    virtual void OnProviderUpdate(float dt) = 0;
    virtual void OnProviderFixedUpdate() = 0;
    virtual void OnProviderLateUpdate() = 0;

    // Unsubscribes the three hooks. Subclasses that override it call this version.
    void OnDestroyed() override;

protected:
    UpdatableBehaviour() = default;

    void SubscribeUpdate();
    void SubscribeFixedUpdate();
    void SubscribeLateUpdate();
    void UnsubscribeUpdate();
    void UnsubscribeFixedUpdate();
    void UnsubscribeLateUpdate();
};

}  // namespace Nimbrel::Common
