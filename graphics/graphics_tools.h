/*
 * Declares components that share no state with one another. Scene objects are held through Ref and
 * tested with Get where they may have gone, while contracts and render textures are held through
 * shared pointers. The quality switch and the shader helper also own their subscriptions, which
 * have to end with the component or with its enabled time.
 */
#pragma once
// Small graphics components: shader warm-up on enabling and on request, a switch of heavy parts
// by the engine's quality level, and two development capture tools.

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "core/contract.h"
#include "graphics/quality_manager.h"
#include "platform/async/task.h"
#include "platform/object/component.h"
#include "platform/object/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "platform/rx/disposable.h"
#include "platform/rx/reactive_command.h"

namespace Vantor::GameGraphics {

// The link between callers and the component below: firing WarmUp makes an enabled helper run its
// warm-up.
class CShadersWarmUpHelper : public Nimbrel::Common::Contract<CShadersWarmUpHelper> {
    PLATFORM_TYPE(CShadersWarmUpHelper, Nimbrel::Common::Contract<CShadersWarmUpHelper>,
                  "Vantor.GameGraphics.CShadersWarmUpHelper")
public:
    // Input.
    platform::ReactiveCommand<platform::Unit> WarmUp;
};

class MShadersWarmUpHelper : public platform::Behaviour {
    PLATFORM_TYPE(MShadersWarmUpHelper, platform::Behaviour,
                  "Vantor.GameGraphics.MShadersWarmUpHelper")
public:
    MShadersWarmUpHelper() = default;

    platform::Ref<platform::ShaderVariantCollection> Shaders;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void RunWarmUp();

    // Holds what was subscribed in OnEnabled and is cleared in OnDisabled, so it covers one
    // enabled period.
    platform::CompositeDisposable _lifetimeDisposables;
    std::shared_ptr<CShadersWarmUpHelper> _contract;
};

}  // namespace Vantor::GameGraphics

// Turns one behaviour and a list of objects on or off together, at the first frame and on each
// change reported by the quality manager.
class QualityDependent : public platform::Behaviour {
    PLATFORM_TYPE(QualityDependent, platform::Behaviour, "QualityDependent")
public:
    QualityDependent() = default;
    ~QualityDependent() override;

    // Lowest quality level, inclusive, at which the heavy parts stay on.
    std::int32_t _minQualityIndex = 2;
    platform::Ref<platform::Behaviour> _heavyScript;
    std::vector<platform::Ref<platform::SceneObject>> _heavyObjects;

    void Setup();

protected:
    void OnEnabled() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    bool IsHighQuality() const;
    void Unsubscribe();

    Vantor::GameGraphics::QualityManagerHandle qualityManager;
    // True only while the manager holds our callback; Unsubscribe relies on it to remove just what
    // was added.
    bool subscribed_ = false;
    // Stays true once set, which keeps later enabling from starting a second wait.
    bool waiting_started_ = false;
    platform::Disposable waiting_;
};

class RenderToTexture : public platform::Behaviour {
    PLATFORM_TYPE(RenderToTexture, platform::Behaviour, "RenderToTexture")
public:
    RenderToTexture() = default;

    platform::Ref<platform::Camera> _targetCamera;
    // In pixels; fractions are cut off when the texture is created.
    glm::vec2 _textureSize{256, 256};
    std::string _filePath;
    std::string _fileName;
    platform::Ref<platform::Transform> _collection;
    bool _nameFilesAccordingToObjectsNames = true;
    std::string _customCollectionShotNameWithIterator;
    bool _overrideExistingFiles = true;

    void CreatePhotoCam();
    platform::Task<> TakeCollectionShots();
    // What a photo writes is not settled; both are placeholders.
    void TakePhoto() {}
    virtual void TakePhoto(const std::string& customFileName) { (void)customFileName; }

    // Null until CreatePhotoCam has run, and again once the cloned camera is destroyed.
    platform::Camera* PhotoCam() const { return _photoCam.Get(); }
    const std::shared_ptr<platform::RenderTexture>& PhotoTexture() const { return _renderTexture; }

private:
    platform::Ref<platform::Camera> _photoCam;
    platform::Ref<platform::SceneObject> _camObject;
    std::shared_ptr<platform::RenderTexture> _renderTexture;
};

class Screenshot : public platform::Behaviour {
    PLATFORM_TYPE(Screenshot, platform::Behaviour, "Screenshot")
public:
    // Number of the next screenshot file, not of those saved so far.
    std::int32_t counter = 1;
    bool paused = false;

protected:
    void OnFrame() override;
};
