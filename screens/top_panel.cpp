/*
 * Keeps the panel above the screens in step with the player data and the GUI stack. Init
 * subscribes to the level, the money, the round's two end signals and the stack's changes. When
 * one of the four main screens opens, OnStackChanged picks the visible parts and arms or locks the
 * restart. The restart works once per arming, and the stack listener is removed in Dispose because
 * it is not held by the disposables that own the other subscriptions.
 */
#include "screens/top_panel.h"

#include "core/container.h"
#include "game/m_game.h"
#include "game/m_world.h"
#include "platform/async/task_rx.h"
#include "platform/text/format.h"
#include "platform/ui/canvas_update.h"
#include "screens/lobby_screen.h"
#include "screens/round_screens.h"

using namespace platform;
using Catalog = Nimbrel::Common::ManagersCore::Managers;

namespace Vantor::Quillet {

Task<> TopPanel::Init() {
    co_await GuiController::Init();
    co_await BindOwner(this);
    _gui = co_await FirstValue(
        Nimbrel::Common::Modules::Modules::All().ResolveAsync<Vantor::Gui::CGUI>());
    _data = co_await Catalog::ResolveAsync<AppManagers::MData>();
    _game = co_await Catalog::ResolveAsync<Scripts::Managers::MGame>();
    _config = co_await Catalog::ResolveAsync<AppManagers::MConfig>();
    _world = co_await Catalog::ResolveAsync<Scripts::Managers::MWorld>();
    // Neither _gui nor _world is required: without _gui the texts still update, but the panel does
    // not follow the stack.
    if (!_data || !_game || !_config) co_return;

    _data->Level
        .Subscribe([this](int level) {
            // The stored level counts from 0, so level 0 reads "LEVEL 1".
            const std::string text = Format("LEVEL {0}", level + 1);
            if (Text* t = _levelNumText.Get()) t->SetText(text);
            if (Text* t = _levelProgressText.Get()) t->SetText(text);
        })
        .AddTo(LifetimeDisposables);
    _data->Money
        .Subscribe([this](int money) {
            Text* t = _moneyText.Get();
            if (!t) return;
            t->SetText(std::to_string(money));
            // The coin beside the amount moves with its width in this very frame.
            if (RectTransform* r = RectOf(*t)) {
                RectTransform* parent = r->ParentRectTransform();
                LayoutRebuilder::ForceRebuildLayoutImmediate(parent ? *parent : *r);
            }
        })
        .AddTo(LifetimeDisposables);
    if (Gui::SpecialButton* b = _restartButton.Get())
        b->OnClickAsObservable().Subscribe([this](Unit) { OnRestart(); }).AddTo(ButtonBindings);
    // The round's end locks the restart: a restart then would race the win or fail screen.
    _game->WinConditionReached.Subscribe([this](Unit) { ArmRestart(false); })
        .AddTo(LifetimeDisposables);
    _game->LoseConditionReached.Subscribe([this](Unit) { ArmRestart(false); })
        .AddTo(LifetimeDisposables);

    // Removes the listener of an earlier Init, so a repeated one does not handle each change
    // twice.
    StopListening();
    if (Vantor::Gui::IGuiManager* m = _gui ? _gui->GuiManager.Value().Get() : nullptr) {
        _stackListener = Delegate<void(Vantor::Gui::GuiControllerBase*, bool)>::From(
            [this](Vantor::Gui::GuiControllerBase* gui, bool opened) {
                OnStackChanged(gui, opened);
            });
        m->OnGuiStackChanged() += _stackListener;
        // Remembers the manager that was subscribed to, so the removal reaches that one even if
        // _gui holds another by then.
        _listened = _gui->GuiManager.Value();
    }
}

void TopPanel::StopListening() {
    if (Vantor::Gui::IGuiManager* m = _listened.Get()) m->OnGuiStackChanged() -= _stackListener;
    _listened = nullptr;
}

void TopPanel::Dispose() {
    StopListening();
    GuiController::Dispose();
}

// Switches the part's whole object. The cast gives null for an empty reference, so parts missing
// from the template are skipped.
void TopPanel::SetShown(Object* part, bool shown) {
    if (auto* c = dynamic_cast<Component*>(part)) c->Owner().SetActive(shown);
}

// Flag and lock change together. The lock is held in this panel's name, so arming does not lift a
// lock held by another owner.
void TopPanel::ArmRestart(bool armed) {
    _restartArmed = armed;
    if (Gui::SpecialButton* b = _restartButton.Get()) b->Lock(!armed, *this);
}

void TopPanel::OnRestart() {
    if (!_restartArmed || !_game) return;
    // Disarmed before the lobby opens, so a second tap during the change stops at the check above.
    ArmRestart(false);
    _game->OpenLobby(true, false).Forget();
}

void TopPanel::OnStackChanged(Vantor::Gui::GuiControllerBase* gui, bool opened) {
    // Closings are ignored: the layout stays until another main screen opens.
    if (!opened || !gui) return;
    // The exact class: a screen derived from one of these is "any other GUI".
    const TypeInfo& type = gui->GetType();
    const bool lobby = &type == &Gui::LobbyScreen::StaticType();
    const bool game = &type == &Gui::GameScreen::StaticType();
    const bool win = &type == &Gui::WinScreen::StaticType();
    const bool fail = &type == &Gui::FailScreen::StaticType();
    // Other GUIs, such as the rate dialog, leave the panel as it is.
    if (!lobby && !game && !win && !fail) return;
    SetShown(_settings.Get(), lobby);
    SetShown(_levelNumText.Get(), true);
    SetShown(_levelProgressBar.Get(), false);
    const bool restart =
        game && _config && _config->Core() && _config->Core()->ShowRestartOnGameScreen();
    SetShown(_restartButton.Get(), restart);
    // Opening the game screen arms the restart for the new round; the other three screens lock it.
    ArmRestart(game);
}

}  // namespace Vantor::Quillet
