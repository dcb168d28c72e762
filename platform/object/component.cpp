/*
 * Drives a component's life: waking, going live, leaving and destruction. SetEnabled and the owner
 * notifications all lead to Wake, GoLive and LeaveLive, which keep the flags and the engine's
 * lists in step and run the callbacks through Engine::Guard. A behaviour wakes once, before it
 * first goes live, and is live only while enabled on an active object.
 */
#include "platform/object/component.h"

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/object/scene_object.h"

namespace platform {

Component::~Component() = default;

namespace {
Component::FieldCopier& Copier() {
    static Component::FieldCopier c = nullptr;
    return c;
}
}  // namespace

void Component::SetFieldCopier(FieldCopier c) { Copier() = c; }
Component::FieldCopier Component::GetFieldCopier() { return Copier(); }

Transform& Component::GetTransform() const { return owner_->GetTransform(); }
const std::string& Component::ObjectName() const {
    // Static because the name is returned by reference and must outlive the call.
    static const std::string empty;
    return owner_ ? owner_->Name() : empty;
}
std::string Component::ToString() const { return ObjectName() + " (" + GetType().FullName() + ")"; }

void Component::DestroyNow() {
    if (destroying_) return;
    // Must come before the transform test, which reads through owner_.
    if (!owner_) {
        MarkDead();
        return;
    }
    if (owner_->transform_ == this) {
        Log::Error("Destroying the transform component is not allowed; destroy its object instead",
                   owner_);
        return;
    }
    owner_->DestroyComponent(*this);
}

Behaviour::~Behaviour() {
    // Still in the live list: drop the entry before the memory goes. OnDisabled is not called, as
    // the derived part is already gone.
    if (loop_slots_[0] >= 0)
        if (auto* e = Engine::Current()) e->UnregisterLive(*this);
}

void Behaviour::Wake() {
    // Set before the callback, so that SetEnabled called from OnWake cannot wake it again.
    woken_ = true;
    Engine::Guard(this, [this] { OnWake(); });
}

void Behaviour::GoLive() {
    live_ = true;
    if (auto* e = Engine::Current()) e->RegisterLive(*this);
    Engine::Guard(this, [this] { OnEnabled(); });
}

void Behaviour::LeaveLive() {
    // Cleared first, so OnDisabled already sees IsActiveAndEnabled as false and a nested
    // SetEnabled(false) does not leave twice.
    live_ = false;
    if (auto* e = Engine::Current()) e->UnregisterLive(*this);
    Engine::Guard(this, [this] { OnDisabled(); });
}

void Behaviour::SetLateFrameIdle(bool idle) {
    if (late_frame_idle_ == idle) return;
    late_frame_idle_ = idle;
    // Out of the lists (not yet started, or not live) the flag is taken along when it joins.
    if (loop_slots_[3] < 0) return;
    if (auto* e = Engine::Current()) e->SetLateFrameIdle(*this, idle);
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    SceneObject* o = OwnerPtr();
    if (!o || !o->ActiveInHierarchy() || IsBeingDestroyed()) return;
    if (value) {
        if (!woken_) Wake();
        // OnWake may have changed everything tested above. If it calls SetEnabled(false) and then
        // SetEnabled(true), the inner call has already gone live, and live_ stops a second GoLive.
        if (enabled_ && !live_ && !IsBeingDestroyed() && o->ActiveInHierarchy()) GoLive();
    } else if (live_) {
        LeaveLive();
    }
}

void Behaviour::OnOwnerActivated() {
    // OnWake may destroy this behaviour, so self is asked before any member is read again.
    Ref<Behaviour> self(this);
    if (!woken_) Wake();
    if (!self.IsAlive() || IsBeingDestroyed()) return;
    if (enabled_ && !live_ && OwnerPtr()->ActiveInHierarchy()) GoLive();
}

void Behaviour::OnOwnerDeactivated() {
    if (live_) LeaveLive();
    // The local copy keeps the hook alive for the whole call, even if routines_ is reset
    // meanwhile.
    if (auto keep = routines_) keep->OnOwnerDeactivated();
}

void Behaviour::OnComponentDestroying() {
    if (live_) LeaveLive();
    if (auto keep = routines_) keep->OnDestroying();
    // OnDestroyed comes last, after OnDisabled and the end of the routines. A behaviour that never
    // woke does not get it.
    if (woken_ && !destroyed_callback_done_) {
        destroyed_callback_done_ = true;
        Engine::Guard(this, [this] { OnDestroyed(); });
    }
}

}  // namespace platform
