#pragma once
// The main camera draws into an off-screen target sized by the quality tier; the camera on this
// component's object copies that target to the screen each frame and publishes it to shaders as
// input sampler 0.

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/quality_manager.h"
#include "platform/object/component.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/rx/disposable.h"

class ImageEffects : public platform::Behaviour {
    PLATFORM_TYPE(ImageEffects, platform::Behaviour, "ImageEffects")
public:
    ImageEffects() = default;
    ~ImageEffects() override;

    bool mainCameraEnabled = true;
    platform::Ref<platform::Camera> MainCamera;
    // Set from the quality contract; null once that manager's object is gone.
    Vantor::GameGraphics::IQualityManager* QualityManagerPtr() const;
    void SetQualityManager(Vantor::GameGraphics::QualityManagerHandle manager) {
        qualityManager = std::move(manager);
    }

    void Initialize();
    void Initialize(const platform::Object*) { Initialize(); }
    void ReleaseTargetTexture();
    void ReleaseTargetTexture(const platform::Object*) { ReleaseTargetTexture(); }

    static glm::vec4 NormalizeColor(glm::vec4 c);

    // For inspection.
    const std::shared_ptr<platform::RenderTexture>& MainCameraRT() const { return _mainCameraRT; }
    glm::vec2 ScreenSize() const { return _screenSize; }
    glm::vec2 ScreenSizeOrigin() const { return _screenSizeOrigin; }
    bool Subscribed() const { return _subscribed; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnPreRender() override;
    void OnFrame() override;

private:
    void Clear();
    void SetSubscribed(bool on);
    void SetInputSampler(const std::shared_ptr<platform::RenderTexture>& texture, int index);

    std::shared_ptr<platform::RenderTexture> _mainCameraRT;
    platform::Ref<platform::Camera> _imageEffectsCamera;
    platform::Ref<platform::Camera> _prevMainCamera;
    glm::vec2 _screenSize{0, 0};
    std::vector<std::shared_ptr<platform::RenderTexture>> _tempRT;
    std::vector<std::pair<std::string, std::string>> _inputSamplerCache;
    glm::vec2 _screenSizeOrigin{0, 0};
    Vantor::GameGraphics::QualityManagerHandle qualityManager;
    bool _subscribed = false;
    // The pending wait for the quality contract.
    platform::Disposable waiting_;
};
