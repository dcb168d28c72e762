/*
 * Drives the lobby: the strip of level toggles, the pulsing tutorial hand, and the buttons that
 * launch a round or open the collection. Init resolves the managers, shows the hand and then binds
 * the buttons and the level, whose changes redraw the strip. The hand's scale tween is kept in
 * _descr, so showing and hiding can each stop the one before.
 */
#include "screens/lobby_screen.h"

#include "core/container.h"
#include "core/extensions.h"
#include "game/m_game.h"
#include "platform/async/task_rx.h"
#include "platform/ui/canvas.h"
#include "screens/collection_screen.h"

using namespace platform;
using Catalog = Nimbrel::Common::ManagersCore::Managers;

namespace Vantor::Quillet::Gui {

void LevelToggle::Init(int lvlNum, int state) {
    // Exactly the view whose index equals the state is active; a state past the end hides them
    // all.
    for (std::size_t i = 0; i < states.size(); ++i)
        if (SceneObject* s = states[i].Get()) s->SetActive(static_cast<int>(i) == state);
    const std::string text = std::to_string(lvlNum);
    for (auto& t : levelNum)
        if (Text* x = t.Get()) x->SetText(text);
}

void LobbyScreen::OnWake() {
    GuiController::OnWake();
    if (SceneObject* hand = _tutorHand.Get()) hand->SetActive(true);
}

void LobbyScreen::UpdateLevelStrip(int level) {
    const int n = static_cast<int>(levelToggles.size());
    if (n == 0) return;
    // Truncating: a negative level keeps its sign, and its whole block reads as ahead.
    const int r = level % n;
    for (int i = 0; i < n; ++i)
        if (LevelToggle* t = levelToggles[static_cast<std::size_t>(i)].Get())
            t->Init(level - r + i + 1, i > r ? 2 : (i == r ? 1 : 0));
}

// Adds the group on first need, so the hand can be faded even if it was authored without one.
platform::CanvasGroup* LobbyScreen::HandGroup() {
    SceneObject* hand = _tutorHand.Get();
    if (!hand) return nullptr;
    platform::CanvasGroup* g = hand->GetComponent<platform::CanvasGroup>();
    return g ? g : hand->AddComponent<platform::CanvasGroup>();
}

void LobbyScreen::ShowHand() {
    SceneObject* hand = _tutorHand.Get();
    if (!hand) return;
    // The old pulse must stop before the scale is reset, or it would go on writing its own scale
    // over it.
    _descr.Kill();
    hand->GetTransform().SetLocalScale(glm::vec3(1.0f));
    hand->SetActive(true);
    if (platform::CanvasGroup* g = HandGroup()) Tweens::Fade(*g, 1.0f, _time);
    // Swings between 1 and _scale until _descr is killed.
    _descr = Tweens::Scale(hand->GetTransform(), glm::vec3(_scale), _time,
                           {.loops = -1, .loopType = LoopType::Yoyo});
}

void LobbyScreen::HideHand() {
    _descr.Kill();
    platform::CanvasGroup* g = HandGroup();
    if (!g) return;
    Ref<SceneObject> hand(_tutorHand.Get());
    // The hand is switched off only after the fade, so the fade stays visible. The Ref covers a
    // hand destroyed in the meantime.
    Tweens::Fade(*g, 0.0f, _time, {.onComplete = [hand] {
        if (SceneObject* h = hand.Get()) h->SetActive(false);
    }});
}

Task<> LobbyScreen::Init() {
    co_await GuiController::Init();
    co_await BindOwner(this);
    _game = co_await Catalog::ResolveAsync<Scripts::Managers::MGame>();
    _data = co_await Catalog::ResolveAsync<AppManagers::MData>();
    _gui = co_await FirstValue(
        Nimbrel::Common::Modules::Modules::All().ResolveAsync<Vantor::Gui::CGUI>());
    // Comes before the manager check, so the hand shows even when the buttons stay unbound.
    ShowHand();
    if (!_game || !_data) co_return;
    // One round per showing of the lobby, however fast the taps come.
    if (SpecialButton* play = playBtn.Get())
        play->OnClickAsObservable()
            .Take(1)
            .Subscribe([this](Unit) {
                if (_game) _game->LaunchRound().Forget();
            })
            .AddTo(ButtonBindings);
    _data->Level.Subscribe([this](int level) { UpdateLevelStrip(level); })
        .AddTo(LifetimeDisposables);
    if (Button* c = collectionBtn.Get())
        c->OnClickAsObservable()
            .Subscribe([this](Unit) {
                if (Vantor::Gui::IGuiManager* m = _gui ? _gui->GuiManager.Value().Get() : nullptr)
                    m->Show<CollectionScreen>(Vantor::Gui::DisplayMode::DialogHideScreen);
                // Done whether or not a GUI manager was there to show the collection.
                HideHand();
            })
            .AddTo(ButtonBindings);
}

}  // namespace Vantor::Quillet::Gui
