/*
 * Gives both canvases a common base that looks up its scaler, transform and canvas in OnWake and
 * hands them out as plain pointers, null when absent. An override of OnWake therefore has to call
 * the base before it uses any of them. Each derived canvas is found through its static Instance.
 */
#pragma once
// The two canvases at the top of the GUI: the static canvas (the GUI manager's root, with the
// full-screen fade group) and the dynamic canvas with its two containers.

#include "platform/object/component.h"
#include "platform/object/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace platform {
class Animator;
}

namespace Vantor::Gui::Canvases {

class CanvasBase : public platform::Behaviour {
    PLATFORM_TYPE(CanvasBase, platform::Behaviour, "Vantor.Gui.Canvases.CanvasBase")
public:
    CanvasBase() = default;

    platform::RectTransform* CanvasTransform() const { return _canvasTransform.Get(); }
    // An empty rectangle stands in until OnWake has found a transform.
    platform::UiRectF CanvasRect() const {
        return _canvasTransform ? _canvasTransform->Rect() : platform::UiRectF{};
    }
    platform::Canvas* CanvasObject() const { return canvasObject_.Get(); }

    // OnFirstFrame reads the mode from the scaler itself, so overriding this doesn't change the
    // scaling.
    virtual platform::CanvasScaler::ScaleMode GetUiScaleMode() const {
        return platform::CanvasScaler::ScaleMode::ConstantPixelSize;
    }

    void OnWake() override;
    void OnFirstFrame() override;

protected:
    platform::CanvasScaler* Scaler() const { return scaler_.Get(); }

private:
    platform::Ref<platform::CanvasScaler> scaler_;
    platform::Ref<platform::RectTransform> _canvasTransform;
    platform::Ref<platform::Canvas> canvasObject_;
};

class StaticCanvas : public CanvasBase {
    PLATFORM_TYPE(StaticCanvas, CanvasBase, "Vantor.Gui.Canvases.StaticCanvas")
public:
    StaticCanvas();

    // Authored.
    platform::Ref<platform::CanvasGroup> fadeCanvasGroup;

    // The live static canvas (it keeps pointing at a destroyed one: check with IsAlive()).
    static platform::Ref<StaticCanvas>& Instance();
    platform::CanvasGroup* FadeCanvasGroup() const { return fadeCanvasGroup.Get(); }
    // Takes effect at the next OnFrame that updates the group. Passing false doesn't force input
    // on, since a running open or close animation still blocks it.
    void SetInputBlock(bool blocked) { _inputBlocked = blocked; }
    glm::vec2 ReferenceResolution() const;

    void OnWake() override;
    void OnFrame() override;

private:
    bool _inputBlocked = false;
    // Index 0 holds the hash of "Open", index 1 that of "Close"; the constructor fills both.
    int trackedStates[2];
    std::vector<platform::Ref<platform::Animator>> currentAnimators;
    // Starts at 0, so the first frame with children collects the animators.
    int childCount = 0;
    // The group on this canvas's own object, looked up on first need; fadeCanvasGroup is authored
    // separately.
    platform::Ref<platform::CanvasGroup> canvasGroup;
};

class DynamicCanvas : public CanvasBase {
    PLATFORM_TYPE(DynamicCanvas, CanvasBase, "Vantor.Gui.Canvases.DynamicCanvas")
public:
    DynamicCanvas() = default;

    // Authored.
    platform::Ref<platform::RectTransform> _persistentContainer;
    platform::Ref<platform::RectTransform> _temporaryContainer;

    // Empty until a dynamic canvas wakes, and emptied again when one is destroyed.
    static platform::Ref<DynamicCanvas>& Instance();
    platform::RectTransform* PersistentContainer() const { return _persistentContainer.Get(); }
    platform::RectTransform* TemporaryContainer() const { return _temporaryContainer.Get(); }
    glm::vec2 Resolution() const;
    void SetCanvasesEnabled(bool enabled);

    void OnWake() override;
    void OnDestroyed() override;
};

}  // namespace Vantor::Gui::Canvases
