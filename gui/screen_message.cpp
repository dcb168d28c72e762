#include "gui/screen_message.h"

#include <algorithm>
#include <cmath>

#include "core/scene_object_extensions.h"
#include "platform/anim/animator.h"
#include "platform/loop/time.h"
#include "platform/render/quality.h"
#include "platform/ui/rect_transform.h"

using namespace platform;

namespace Vantor::Gui::Controllers {

namespace Elements {

void MessageElement::Init(const std::string& text, float time, std::optional<glm::vec4> colour) {
    if (Text* t = _messageText.Get()) {
        t->SetText(text);
        if (colour) t->SetColor(*colour);
    }
    Ref<Behaviour> self(this);
    if (QualitySettings::GetQualityLevel() > 0) {
        if (Animator* a = _animator.Get()) a->SetTrigger("show");
        Ref<MessageElement> me(this);
        BehaviourExtensions::StartBehaviourTimer(self, time, false, true, [me] {
            if (MessageElement* m = me.Get())
                if (Animator* a = m->_animator.Get()) a->SetTrigger("hide");
        });
    } else {
        Ref<SceneObject> obj(&Owner());
        BehaviourExtensions::StartBehaviourTimer(self, time, false, true, [obj] {
            if (SceneObject* o = obj.Get()) Destroy(o);
        });
    }
}

void MessageElement::Hide() {
    if (_isHiding) return;
    _isHiding = true;
    if (QualitySettings::GetQualityLevel() > 0) {
        if (Animator* a = _animator.Get()) a->SetTrigger("quick_hide");
    } else {
        Destroy(&Owner());
    }
}

void ConnectingIcon::Show(bool show) {
    if (show) {
        if (Owner().ActiveInHierarchy()) return;
        Owner().SetActive(true);
        _startTime = Time::TimeSinceStart();
        if (CanvasGroup* r = _radioIcon.Get()) r->SetAlpha(0.0f);
        for (auto& w : _waveIcons)
            if (CanvasGroup* g = w.Get()) g->SetAlpha(0.0f);
    } else if (Owner().ActiveInHierarchy()) {
        Owner().SetActive(false);
        _startTime.reset();
    }
}

void ConnectingIcon::OnFrame() {
    if (!_startTime) return;
    const float t = static_cast<float>(Time::TimeSinceStart() - *_startTime);
    const float R = _radioDelay, F = _radioFadeInTime;
    if (t < R + F) {
        if (t >= R)
            if (CanvasGroup* r = _radioIcon.Get()) r->SetAlpha((t - R) / F);
        return;
    }
    if (CanvasGroup* r = _radioIcon.Get()) r->SetAlpha(1.0f);
    const float f = _waveFadeTime, s = _waveStayTime, period = _waveFullPeriod;
    const std::size_t n = std::min(_waveIcons.size(), _waveDelays.size());
    for (std::size_t i = 0; i < n; ++i) {
        CanvasGroup* g = _waveIcons[i].Get();
        if (!g) continue;
        float a = t - (R + F) - _waveDelays[i];
        if (a <= 0.0f) continue;
        // A period of 0 would divide by zero: the phase then stays where it is.
        if (period > 0.0f) a -= period * std::floor(a / period);
        float alpha;
        if (a < f)
            alpha = a / f;
        else if (a < f + s)
            alpha = 1.0f;
        else if (a < 2 * f + s)
            alpha = (2 * f + s - a) / f;
        else
            alpha = 0.0f;
        g->SetAlpha(alpha);
    }
}

void ConnectionElement::Show(bool show, const std::string& text) {
    if (Text* l = _label.Get()) l->SetText(text);
    const bool active = Owner().ActiveInHierarchy();
    if ((active && !show) || (!active && show)) {
        if (ConnectingIcon* icon = _connectingIcon.Get()) icon->Show(show);
        Owner().SetActive(show);
    }
}

}  // namespace Elements

void ScreenMessage::ShowAlert(const std::string& text) { Show(text, std::nullopt); }
void ScreenMessage::ShowMessage(const std::string& text) { Show(text, glm::vec4(1.0f)); }

void ScreenMessage::ShowWarning(const std::string& text, float delay) {
    if (delay > 0.0f) {
        StartRoutine(DelayedWarning(text, delay));
        return;
    }
    Show(text, kWarningColour);
}

// The text is taken by value because the routine outlives the caller's string.
Routine ScreenMessage::DelayedWarning(std::string text, float delay) {
    co_yield WaitForSeconds{delay};
    // The negative delay takes the immediate branch; passing the original one would start another
    // wait.
    ShowWarning(text, -1.0f);
}

void ScreenMessage::Show(const std::string& text, std::optional<glm::vec4> colour) {
    SceneObject* tmpl = _messageTemplate.Get();
    RectTransform* root = _layoutRoot.Get();
    if (!tmpl || !root) return;
    auto* element =
        SceneObjectExtensions::InstantiateInParent<Elements::MessageElement>(*tmpl, root, false);
    if (element) element->Init(text, _showInfoDuration, colour);
    SceneObject& column = root->Owner();
    for (int i = 0; i < column.ChildCount() - _maxMessages; ++i)
        if (auto* m = column.Child(i).GetComponent<Elements::MessageElement>()) m->Hide();
    if (QualitySettings::GetQualityLevel() == 0) return;
    auto* tr = RectOf(*tmpl);
    const float h = tr ? tr->SizeDelta().y : 0.0f;
    if (slide_.IsSet()) StopRoutine(slide_);
    const glm::vec2 at = root->AnchoredPosition();
    slide_ = StartRoutine(Slide({at.x, at.y - h}, _defaultMessagesPosition, _slideUpDuration));
}

Routine ScreenMessage::Slide(glm::vec2 from, glm::vec2 to, float duration) {
    float elapsed = 0.0f;
    for (;;) {
        // A slide of no duration lands at once.
        const float p = duration > 0.0f ? elapsed / duration : 2.0f;
        if (RectTransform* root = _layoutRoot.Get())
            root->SetAnchoredPosition(from + std::clamp(p, 0.0f, 1.0f) * (to - from));
        co_yield WaitForNextFrame{};
        elapsed += static_cast<float>(Time::UnscaledDeltaTime());
        if (p > 1.0f) {
            slide_ = RoutineHandle();
            co_return;
        }
    }
}

void ScreenMessage::ShowConnection(bool connecting, const std::string& text) {
    if (connecting) {
        ++_retainCount;
        AnimateOpen();
        if (auto* c = _connectionElement.Get()) c->Show(_retainCount > 0, text);
        return;
    }
    --_retainCount;
    Ref<ScreenMessage> self(this);
    OnClose = [self, text] {
        ScreenMessage* m = self.Get();
        if (!m) return;
        if (auto* c = m->_connectionElement.Get()) c->Show(m->_retainCount > 0, text);
        m->SetAlpha(1.0f);
    };
    AnimateClose();
}

void ScreenMessage::Dispose() {
    StopAllRoutines();
    // A stopped slide never reaches the line that clears its handle, so it is cleared here.
    // Delayed warnings still waiting are dropped too.
    slide_ = RoutineHandle();
    GuiController::Dispose();
}

}  // namespace Vantor::Gui::Controllers
