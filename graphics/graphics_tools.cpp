/*
 * Implements four independent components. The shader helper and the quality switch both work
 * through the module container: the first registers a contract that others can call, the second
 * waits for one that supplies the quality manager. RenderToTexture clones a camera onto its own
 * texture and walks through a collection one item at a time in a coroutine. Screenshot polls two
 * keys each frame. Callbacks and coroutines hold a Ref to their component and test it on resuming,
 * because the component may have been destroyed in the meantime.
 */
#include "graphics/graphics_tools.h"

#include <chrono>

#include "core/container.h"
#include "core/misc_utils.h"
#include "core/stream_extensions.h"
#include "core/vantor_log.h"
#include "platform/content/fields.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/loop/time.h"
#include "platform/object/transform.h"
#include "platform/render/capture.h"
#include "platform/render/quality.h"
#include "platform/text/format.h"

PLATFORM_FIELDS(QualityDependent, f) {
    f.Field("_minQualityIndex", &QualityDependent::_minQualityIndex);
    f.Field("_heavyScript", &QualityDependent::_heavyScript);
    f.Field("_heavyObjects", &QualityDependent::_heavyObjects);
}
PLATFORM_FIELDS(RenderToTexture, f) {
    f.Field("_targetCamera", &RenderToTexture::_targetCamera);
    f.Field("_textureSize", &RenderToTexture::_textureSize);
    f.Field("_filePath", &RenderToTexture::_filePath);
    f.Field("_fileName", &RenderToTexture::_fileName);
    f.Field("_collection", &RenderToTexture::_collection);
    f.Field("_nameFilesAccordingToObjectsNames",
            &RenderToTexture::_nameFilesAccordingToObjectsNames);
    f.Field("_customCollectionShotNameWithIterator",
            &RenderToTexture::_customCollectionShotNameWithIterator);
    f.Field("_overrideExistingFiles", &RenderToTexture::_overrideExistingFiles);
}
PLATFORM_FIELDS(Vantor::GameGraphics::MShadersWarmUpHelper, f) {
    f.Field("Shaders", &Vantor::GameGraphics::MShadersWarmUpHelper::Shaders);
}

using Vantor::Utils::VantorLog;

namespace Vantor::GameGraphics {

// The contract is registered last, so whoever resolves it finds a command that already has its
// handler. The first warm-up does not wait for a request.
void MShadersWarmUpHelper::OnEnabled() {
    _contract = Nimbrel::Common::Extensions::ContractExtension::Get<CShadersWarmUpHelper>(this, "");
    platform::Ref<MShadersWarmUpHelper> self(this);
    _lifetimeDisposables.Add(_contract->WarmUp.Subscribe([self](const platform::Unit&) {
        if (auto* me = self.Get()) me->RunWarmUp();
    }));
    RunWarmUp();
    Nimbrel::Common::Modules::Modules::All().Register(_contract);
}

// Drops the command subscription, so that enabling again does not leave two handlers on it.
void MShadersWarmUpHelper::OnDisabled() { _lifetimeDisposables.Clear(); }

void MShadersWarmUpHelper::RunWarmUp() {
    // Repeated requests are cheap: a missing or already warmed collection ends here, without a log
    // line.
    if (!Shaders || Shaders->IsWarmedUp()) return;
    auto start = std::chrono::steady_clock::now();
    Shaders->WarmUp();
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    VantorLog::LogFormat("Shaders {0} with variants {1} were warmed. ({2} ms)",
                         Shaders->ShaderCount(), Shaders->VariantCount(), ms);
}

}  // namespace Vantor::GameGraphics

// --- QualityDependent

QualityDependent::~QualityDependent() { waiting_.Dispose(); }

// Starts the wait for the quality manager at most once in the component's life, since
// waiting_started_ is never reset. Disabling does not unsubscribe, so a disabled component still
// follows quality changes until it is destroyed.
void QualityDependent::OnEnabled() {
    if (subscribed_ || waiting_started_) return;
    waiting_started_ = true;
    platform::Ref<QualityDependent> self(this);
    waiting_ = Nimbrel::Common::Modules::Modules::All()
                   .ResolveAsync<Vantor::GameGraphics::CQM>()
                   .First()
                   .Subscribe([self](const std::shared_ptr<Vantor::GameGraphics::CQM>& c) {
                       QualityDependent* me = self.Get();
                       // The contract may arrive long after the request, when the component is
                       // gone or on its way out; subscribing then would leave the manager with a
                       // dead target.
                       if (!me || me->IsBeingDestroyed() || !c || !c->QualityManager.HasValue())
                           return;
                       if (me->subscribed_) return;
                       me->qualityManager = c->QualityManager.Value();
                       if (auto* qm = me->qualityManager.Get()) {
                           qm->AddOnQualityChanged(platform::Delegate<void()>::Bind(
                               me, &QualityDependent::Setup, "Setup"));
                           me->subscribed_ = true;
                       }
                   });
}

// Applies the current level once, as the subscription reports only later changes.
void QualityDependent::OnFirstFrame() { Setup(); }

void QualityDependent::OnDestroyed() { Unsubscribe(); }

void QualityDependent::Unsubscribe() {
    // The wait ends first, so a contract that arrives late cannot subscribe again after the
    // removal below.
    waiting_.Dispose();
    if (!subscribed_) return;
    // The delegate is built from the same object, method and name as in OnEnabled, so that the
    // manager can match it to the one it holds.
    if (auto* qm = qualityManager.Get())
        qm->RemoveOnQualityChanged(
            platform::Delegate<void()>::Bind(this, &QualityDependent::Setup, "Setup"));
    subscribed_ = false;
}

// The minimum is inclusive: with the default of 2, levels 0 and 1 switch the heavy parts off, and
// 2 and above switch them on.
bool QualityDependent::IsHighQuality() const {
    return platform::QualitySettings::GetQualityLevel() >= _minQualityIndex;
}

// Safe to repeat, as it sets states rather than toggling them. Empty or destroyed references are
// skipped.
void QualityDependent::Setup() {
    bool on = IsHighQuality();
    if (auto* b = _heavyScript.Get()) b->SetEnabled(on);
    for (auto& o : _heavyObjects)
        if (auto* obj = o.Get()) obj->SetActive(on);
}

// --- RenderToTexture

void RenderToTexture::CreatePhotoCam() {
    // The previous clone and texture are let go first, so repeated calls do not pile up cameras
    // under this object. This happens before the target is checked, so a throw leaves no photo
    // camera.
    if (auto* old = _camObject.Get()) platform::Object::DestroyImmediate(old);
    _camObject.Reset();
    _photoCam.Reset();
    if (_renderTexture) _renderTexture->Release();
    platform::Camera* target = _targetCamera.Get();
    if (!target)
        throw std::invalid_argument("RenderToTexture \"" + ObjectName() +
                                    "\": field _targetCamera is not set");
    // Clones the camera's whole object, not just the camera, as a child of this one; the original
    // keeps its own target and background.
    auto& copy = platform::SceneObject::Instantiate(target->Owner(), &GetTransform());
    _camObject = &copy;
    _photoCam = copy.GetComponent<platform::Camera>();
    _renderTexture = platform::RenderTexture::Create(static_cast<int>(_textureSize.x),
                                                     static_cast<int>(_textureSize.y), 16);
    if (auto* cam = _photoCam.Get()) {
        cam->SetTargetTexture(_renderTexture);
        // Zero alpha leaves the empty parts of the picture transparent where the camera clears to
        // its background colour.
        cam->SetBackgroundColor({0, 0, 0, 0});
    }
}

// Hides all children, then shows, shoots and hides them one by one, so each picture holds a single
// item. The children are left inactive at the end, whatever their state was before.
platform::Task<> RenderToTexture::TakeCollectionShots() {
    platform::Ref<RenderToTexture> self(this);
    platform::Ref<platform::Transform> collection = _collection;
    if (!collection.Get()) {
        platform::Log::Info("Collection object not set.");
        co_return;
    }
    for (int i = 0; i < collection->ChildCount(); ++i)
        collection->GetChild(i).Owner().SetActive(false);
    int counter = 0;
    platform::Log::Info("[RenderToTexture]: Starting to take shots of collection items.");
    // The collection and its child count are read anew on each pass, because both can change while
    // the coroutine is suspended.
    for (int i = 0; collection.Get() && i < collection->ChildCount(); ++i) {
        ++counter;
        platform::Ref<platform::SceneObject> target = &collection->GetChild(i).Owner();
        target->SetActive(true);
        // Suspends between showing the item and taking the photo. Component and item may both
        // vanish here, so each is fetched again afterwards.
        co_await Nimbrel::Common::Extensions::TimeSpanExtension::GetAwaiter(
            platform::TimeSpan::FromTicks(10));
        RenderToTexture* me = self.Get();
        if (!me) co_return;
        if (target.Get()) {
            // With object names off, a prefix of Shot gives Shot(1), Shot(2) and so on; the
            // counter starts at 1 and also advances for an item that vanished.
            std::string name = me->_nameFilesAccordingToObjectsNames
                                   ? target->Name()
                                   : me->_customCollectionShotNameWithIterator +
                                         platform::Format("({0})", counter);
            me->TakePhoto(name);
        }
        if (auto* t = target.Get()) t->SetActive(false);
        co_await Nimbrel::Common::Extensions::TimeSpanExtension::GetAwaiter(
            platform::TimeSpan::FromTicks(10));
        if (!self.Get()) co_return;
    }
    platform::Log::Info("[RenderToTexture]: All collection items were shot.");
}

// --- Screenshot

void Screenshot::OnFrame() {
    // Resuming sets the time scale to 1, whatever it was before the pause.
    if (platform::Input::GetKeyDown(platform::KeyCode::Space)) {
        paused = !paused;
        platform::Time::SetTimeScale(paused ? 0 : 1);
    }
    if (platform::Input::GetKeyDown(platform::KeyCode::Return)) {
        // The first shot on a 1920 by 1080 screen starts with Screen1_1920x1080_, followed by the
        // current seconds. The counter restarts with each new component, so the seconds help keep
        // names from different runs apart.
        std::string name = "Screen" + platform::ToText(counter) + "_" +
                           platform::ToText(platform::Screen::Width()) + "x" +
                           platform::ToText(platform::Screen::Height()) + "_" +
                           platform::ToText(Nimbrel::Common::Misc::Utils::Time::SecondsNow()) +
                           ".png";
        // Advances before the capture is tried, so a refused name still uses up its number.
        ++counter;
        // A refused name has been reported by the capture; it must not read as saved.
        if (platform::ScreenCapture::CaptureScreenshot(name))
            platform::Log::Info("Screenshot " + name + " saved.");
    }
}
