/*
 * Runs the loading screen as one asynchronous sequence started from OnEnabled. The object must
 * outlive the scene load it begins, so OnWake marks it first. It learns that the new scene is
 * ready only through AppCore's static flag.
 */
#include "game/app_loader.h"

#include <string>

#include "game/app_core.h"
#include "platform/async/awaitables.h"
#include "platform/async/task_rx.h"
#include "platform/content/fields.h"
#include "platform/content/scenes.h"
#include "platform/routines/routine.h"
#include "platform/tween/tween.h"

using Vantor::Quillet::Scripts::AppCore::AppLoader;

PLATFORM_FIELDS(AppLoader, f) { f.Field("_loadingText", &AppLoader::_loadingText); }

namespace Vantor::Quillet::Scripts::AppCore {

namespace {

platform::Routine LoadingTextAnimation(platform::Ref<platform::Text> label) {
    // i % 3 + 1 gives 1, 2, 3, then 1 dot again; the loop has no end of its own.
    for (int i = 0;; ++i) {
        co_yield platform::WaitForSeconds{0.3};
        if (platform::Text* text = label.Get())
            text->SetText("Loading" + std::string(static_cast<std::size_t>(i % 3 + 1), '.'));
    }
}

}  // namespace

void AppLoader::OnWake() { Owner().MarkSurviveSceneLoads(); }

void AppLoader::OnEnabled() {
    // Unattended, so that a failure is logged as it happens (the screen then stays).
    Run().Forget();
}

platform::Task<> AppLoader::Run() {
    StartRoutine(LoadingTextAnimation(_loadingText));
    _cg = platform::Ref<platform::CanvasGroup>(Owner().GetComponent<platform::CanvasGroup>());
    co_await platform::Frames(1);
    co_await platform::Scenes::LoadAsync(AppConsts::GameProd, true);
    co_await platform::Frames(1);
    // False values are passed over, so if start-up fails this wait does not end.
    co_await platform::FirstValue(AppCore::AppInitialized().Where([](bool v) { return v; }));
    if (platform::CanvasGroup* cg = _cg.Get()) platform::Tweens::Fade(*cg, 0.0f, 0.5);
    // As long as the fade, so the object goes only afterwards.
    co_await platform::Delay(0.5);
    platform::Object::Destroy(&Owner());
}

}  // namespace Vantor::Quillet::Scripts::AppCore
