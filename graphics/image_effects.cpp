/*
 * Draws the main camera into an offscreen texture, which can be smaller than the screen, and
 * copies it to the screen from a second camera on this object. OnEnabled waits for the quality
 * contract, then subscribes and calls Initialize, which runs again on each quality change and
 * rebuilds the texture. OnPreRender publishes the texture to shaders and does the copy, while
 * OnFrame keeps this object aligned with the main camera. Clear undoes the redirection and has to
 * come before the texture is replaced or dropped.
 */
#include "graphics/image_effects.h"

#include <cmath>

#include "core/container.h"
#include "core/vantor_log.h"
#include "platform/content/fields.h"
#include "platform/device/screen.h"
#include "platform/object/transform.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"
#include "platform/render/shader.h"
#include "platform/text/format.h"

PLATFORM_FIELDS(ImageEffects, f) {
    f.Field("mainCameraEnabled", &ImageEffects::mainCameraEnabled);
    f.Field("MainCamera", &ImageEffects::MainCamera);
}

using Vantor::GameGraphics::CQM;
using Vantor::GameGraphics::GeneralDownsample;
using Vantor::GameGraphics::IQualityManager;
using Vantor::GameGraphics::QualityData;

// Ends a wait still in progress, so the container keeps no callback for a destroyed component.
ImageEffects::~ImageEffects() { waiting_.Dispose(); }

IQualityManager* ImageEffects::QualityManagerPtr() const { return qualityManager.Get(); }

// Scales the colour so that its channels average 1, which keeps the hue and removes the
// brightness: (0.2, 0.4, 0.6) has mean 0.4 and becomes (0.5, 1, 1.5). Alpha is always 1.
glm::vec4 ImageEffects::NormalizeColor(glm::vec4 c) {
    float mean = (c.r + c.g + c.b) / 3.0f;
    // The engine's approximate equality: within a few float epsilons of the larger magnitude.
    float tol = std::max(1e-6f * std::fabs(mean), 8 * std::numeric_limits<float>::epsilon());
    // Near black there is no hue to keep and the division would blow up, so white, the neutral
    // factor, is returned. The relative part of the tolerance stays below the mean itself, so the
    // fixed part, about 9.5e-7, decides.
    if (std::fabs(mean) < tol) return {1, 1, 1, 1};
    return {c.r / mean, c.g / mean, c.b / mean, 1};
}

void ImageEffects::OnEnabled() {
    // Drops the wait from an earlier enabling, so that only one callback can be pending.
    waiting_.Dispose();
    platform::Ref<ImageEffects> self(this);
    waiting_ = Nimbrel::Common::Modules::Modules::All().ResolveAsync<CQM>().First().Subscribe(
        [self](const std::shared_ptr<CQM>& contract) {
            ImageEffects* me = self.Get();
            if (!me || !contract) return;
            if (contract->QualityManager.HasValue())
                me->SetQualityManager(contract->QualityManager.Value());
            // Comes after the manager is set, because SetSubscribed needs it. With no manager,
            // nothing is subscribed and Initialize runs at full size.
            me->SetSubscribed(true);
            me->Initialize();
        });
}

void ImageEffects::OnDisabled() {
    Clear();
    SetSubscribed(false);
}

// Adds or removes the callback only when the state changes, so it is never registered twice.
// Without a manager the state falls back to false, which lets a later call try again.
void ImageEffects::SetSubscribed(bool on) {
    if (_subscribed == on) return;
    auto* qm = QualityManagerPtr();
    if (!qm) {
        _subscribed = false;
        return;
    }
    // The cast picks the overload of Initialize without arguments. Adding and removing use the
    // same binding, so the manager can match them.
    auto callback = IQualityManager::Callback::Bind(
        this, static_cast<void (ImageEffects::*)()>(&ImageEffects::Initialize), "Initialize");
    if (on)
        qm->AddOnQualityChanged(callback);
    else
        qm->RemoveOnQualityChanged(callback);
    _subscribed = on;
}

// Detaches the texture from the render system and the camera before destroying it, so neither is
// left drawing into a dead target. The main camera then draws to the screen again.
void ImageEffects::Clear() {
    platform::RenderTexture::SetActive(nullptr);
    if (auto* cam = MainCamera.Get()) cam->SetTargetTexture(nullptr);
    if (_mainCameraRT) {
        platform::Object::DestroyImmediate(_mainCameraRT.get());
        _mainCameraRT.reset();
    }
}

void ImageEffects::ReleaseTargetTexture() {
    if (auto* cam = MainCamera.Get()) cam->SetTargetTexture(nullptr);
}

void ImageEffects::Initialize() {
    Clear();
    const QualityData* data = nullptr;
    if (auto* qm = QualityManagerPtr()) data = qm->CurrentQualityData();
    // With post-processing off, Clear has already sent the main camera back to the screen, so this
    // component and its own camera are simply switched off.
    if (data && !data->PostProcessEnabled) {
        SetEnabled(false);
        if (auto* cam = Owner().GetComponent<platform::Camera>()) cam->SetEnabled(false);
        return;
    }
    if (!MainCamera.Get()) MainCamera = platform::Camera::Main();
    platform::Camera* main = MainCamera.Get();
    if (!main) return;

    // Taken once and kept. Each run scales from this size and not from the last result, so
    // repeated quality changes do not shrink the picture step by step.
    if (_screenSizeOrigin == glm::vec2(0, 0))
        _screenSizeOrigin = {static_cast<float>(platform::Screen::Width()),
                             static_cast<float>(platform::Screen::Height())};
    _screenSize = _screenSizeOrigin;
    // Anti-aliasing that is off reads as 0, but a texture needs at least one sample per pixel.
    int samples = std::max(1, platform::QualitySettings::AntiAliasing());
    if (data) {
        switch (data->GeneralDownsample) {
            case GeneralDownsample::Downsample4x4:
                // The factor applies to each side: 1920 by 1080 becomes 480 by 270 here, and 960
                // by 540 in the next case.
                _screenSize = _screenSizeOrigin * 0.25f;
                break;
            case GeneralDownsample::Downsample2x2:
                _screenSize = _screenSizeOrigin * 0.5f;
                break;
            default:
                _screenSize = _screenSizeOrigin;
                break;
        }
    }
    if (!_mainCameraRT) {
        // A target needs at least one pixel each way; a zero-sized screen still yields one.
        int w = std::max(1, static_cast<int>(_screenSize.x));
        int h = std::max(1, static_cast<int>(_screenSize.y));
        _mainCameraRT = platform::RenderTexture::Create(w, h, 24, samples);
        _mainCameraRT->SetName("Main Camera RT");
        _mainCameraRT->SetFilter(platform::FilterMode::Bilinear);
        _mainCameraRT->CreateTarget();
        main->SetTargetTexture(_mainCameraRT);
    }
    if (auto* cam = Owner().GetComponent<platform::Camera>()) {
        _imageEffectsCamera = cam;
        // This camera draws no scene objects and clears nothing, so it leaves the copied picture
        // intact; it serves to give OnPreRender its turn.
        cam->SetCullingMask(0);
        cam->SetClearFlags(platform::CameraClearFlags::Nothing);
        cam->SetUseOcclusionCulling(false);
        cam->SetAllowHDR(false);
    } else {
        _imageEffectsCamera.Reset();
    }
    if (!Owner().ActiveSelf()) Owner().SetActive(true);
    Vantor::Utils::VantorLog::Log("ImageEffects initialized.");
}

void ImageEffects::OnPreRender() {
    // When MainCamera has been swapped, the texture moves to the new camera. The old one is
    // released only if it still holds our texture, so a target set by others is left alone.
    if (MainCamera != _prevMainCamera) {
        if (auto* prev = _prevMainCamera.Get())
            if (prev->TargetTexture() == _mainCameraRT) prev->SetTargetTexture(nullptr);
        if (auto* cam = MainCamera.Get()) cam->SetTargetTexture(_mainCameraRT);
        _prevMainCamera = MainCamera;
    }
    platform::Camera* main = MainCamera.Get();
    platform::Camera* fx = _imageEffectsCamera.Get();
    if (!main || !fx) return;
    // A higher depth makes this camera render after the main one, when the texture holds the
    // current picture.
    fx->SetDepth(main->Depth() + 1);
    fx->SetFieldOfView(main->FieldOfView());
    SetInputSampler(_mainCameraRT, 0);
    // A null destination means the screen.
    if (_mainCameraRT) platform::Graphics::Blit(_mainCameraRT, nullptr);
    for (auto& rt : _tempRT) platform::RenderTexture::ReleaseTemporary(rt);
    _tempRT.clear();
    main->SetEnabled(mainCameraEnabled);
}

void ImageEffects::OnFrame() {
    if (auto* main = MainCamera.Get()) {
        auto& from = main->GetTransform();
        auto& to = GetTransform();
        to.SetPosition(from.Position());
        to.SetRotation(from.Rotation());
    }
}

void ImageEffects::SetInputSampler(const std::shared_ptr<platform::RenderTexture>& texture,
                                   int index) {
    // Builds the missing names up to the index, which must not be negative, so they are formatted
    // only once. Asking for index 2 first creates entries 0, 1 and 2.
    while (static_cast<int>(_inputSamplerCache.size()) <= index) {
        int i = static_cast<int>(_inputSamplerCache.size());
        _inputSamplerCache.emplace_back(platform::Format("_InputSampler{0}", i),
                                        platform::Format("_InputSampler{0}Size", i));
    }
    // Taken after the loop, since growing the vector could invalidate a reference into it.
    auto& names = _inputSamplerCache[static_cast<std::size_t>(index)];
    platform::Shader::SetGlobalTexture(names.first, texture);
    if (texture) {
        float w = static_cast<float>(texture->Width());
        float h = static_cast<float>(texture->Height());
        // Size and texel size together: 960 by 540 gives (960, 540, 1/960, 1/540), which saves
        // shaders the division. For a null texture the previous size stays set.
        platform::Shader::SetGlobalVector(names.second, {w, h, 1.0f / w, 1.0f / h});
    }
}
