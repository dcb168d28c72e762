/*
 * Opens, stacks, hides and closes GUIs, and keeps one shared backdrop beneath the top dialog.
 * ShowGui takes an object from the factory, starts its open animation and lets Place put it on
 * _guiStack, where the mode's rules decide what is hidden or closed. An animated close takes the
 * entry off the stack first, then plays the animation; OnCloseFinished despawns the object and
 * runs the continuation, which brings back what was hidden. Unfinished closes wait in
 * pendingCloses_. Closing changes the stack, so loops that close GUIs work on a list of their own.
 */
#include "gui/gui_manager.h"

#include <algorithm>
#include <stdexcept>

#include "core/container.h"
#include "core/routine_manager.h"
#include "core/vantor_log.h"
#include "gui/back_button_listener.h"
#include "gui/canvases.h"
#include "gui/gui_factory.h"
#include "gui/modal.h"
#include "gui/screen_message.h"
#include "platform/log/log.h"
#include "platform/object/scene_object.h"
#include "platform/pool/template_pool.h"
#include "platform/routines/routine.h"
#include "platform/ui/rect_transform.h"

using namespace platform;
using Vantor::Utils::VantorLog;

namespace Vantor::Gui {

GuiManager::GuiManager() = default;
// Defined here, where GuiFactory is a complete type, as deleting the factory requires.
GuiManager::~GuiManager() = default;

void GuiManager::OnFirstFrame() {
    using Nimbrel::Common::Extensions::ContractExtension;
    _contract = ContractExtension::Get<CGUI>(this, std::string());
    // May be none; GUI objects are then destroyed on close instead of going back to the pool.
    _guiTemplatePool = Ref<TemplatePool>(TemplatePool::Find("GuiPool"));
    Canvases::StaticCanvas* sc = _staticCanvas.Get();
    // Without a static canvas the GUIs hang under the manager's own transform.
    _root = platform::Ref<platform::Transform>(sc ? &sc->GetTransform() : &GetTransform());
    _factory = std::make_unique<GuiFactory>();

    BackButtonListener* listener = _root->Owner().GetComponentInChildren<BackButtonListener>();
    if (!listener) {
        SceneObject& obj = SceneObject::Create("BackButtonListener");
        obj.SetParent(&_root->Owner(), true);
        listener = obj.AddComponent<BackButtonListener>();
    }
    _backButtonListener = Ref<BackButtonListener>(listener);
    // Kept as a member so that Dispose can remove the same handler that is added here.
    backHandler_ = Delegate<void()>::Bind(this, &GuiManager::OnAndroidBackButtonPressed,
                                          "GuiManager.OnAndroidBackButtonPressed");
    listener->OnBackButton += backHandler_;

    _lifetimeDisposables.Add(
        _contract->DoFadeIn.Subscribe([this](const CGUI::FadeArgs& a) { FadeIn(a); }));
    _lifetimeDisposables.Add(
        _contract->DoFadeOut.Subscribe([this](const CGUI::FadeArgs& a) { FadeOut(a); }));

    // Published last, so that whoever finds the manager through the contract finds its root,
    // factory and fade handlers in place.
    _contract->GuiManager.SetValue(this);
    registration_ = Nimbrel::Common::Modules::Modules::All().Register(_contract);
}

void GuiManager::OnDisabled() {
    // Ends the fade requests; the back key handler stays until Dispose.
    _lifetimeDisposables.Clear();
    Behaviour::OnDisabled();
}

void GuiManager::OnDestroyed() {
    registration_.Dispose();
    Behaviour::OnDestroyed();
}

void GuiManager::Dispose() {
    _lifetimeDisposables.Clear();
    if (BackButtonListener* l = _backButtonListener.Get()) l->OnBackButton -= backHandler_;
}

// --- back key

void GuiManager::AddOnBackButton(Delegate<void()> callback) {
    if (BackButtonListener* l = _backButtonListener.Get()) l->OnBackButton += std::move(callback);
}
void GuiManager::RemoveOnBackButton(const Delegate<void()>& callback) {
    if (BackButtonListener* l = _backButtonListener.Get()) l->OnBackButton -= callback;
}

void GuiManager::OnAndroidBackButtonPressed() {
    // Walks from the top down until a GUI takes the key. The walk uses copied handles because a
    // GUI may close itself in answer, which erases its entry from _guiStack at once.
    std::vector<Ref<GuiControllerBase>> walk;
    for (auto it = _guiStack.rbegin(); it != _guiStack.rend(); ++it) walk.push_back(it->Controller);
    for (auto& ref : walk)
        if (GuiControllerBase* c = ref.Get())
            if (c->OnAndroidBackButton()) return;
    OnAndroidBackButtonPressedAndNobodyCares();
}

void GuiManager::DisableBackButtonProcessing(bool flag, std::int32_t priority) {
    // A request below the last accepted priority is ignored, whether it switches processing off or
    // on. After a disable with priority 5, an enable with 3 does nothing, while one with 5 or more
    // works.
    if (priority < _priorityOfDisableBackButtonProcessing) return;
    _priorityOfDisableBackButtonProcessing = priority;
    if (BackButtonListener* l = _backButtonListener.Get()) l->DisableProcessing = flag;
}
// Sets the flag whatever the stored priority is, and leaves that priority as it was.
void GuiManager::DisableBackButtonProcessing(bool flag) {
    if (BackButtonListener* l = _backButtonListener.Get()) l->DisableProcessing = flag;
}

// --- queries

std::string GuiManager::LastOpenedGui() const {
    return openedGui_ && !openedGui_->empty() ? openedGui_->front() : std::string();
}

std::vector<GuiControllerBase*> GuiManager::GetAllControllers() const {
    std::vector<GuiControllerBase*> out;
    for (auto& e : _guiStack)
        if (GuiControllerBase* c = e.Controller.Get()) out.push_back(c);
    return out;
}

GuiControllerBase* GuiManager::TryGet(const TypeInfo& type) {
    // Goes from the bottom up and accepts derived classes, so of two matching GUIs the lower one
    // is returned.
    for (auto& e : _guiStack)
        if (GuiControllerBase* c = e.Controller.Get())
            if (c->GetType().IsA(type)) return c;
    return nullptr;
}

// A top entry whose controller is gone gives null, not the next one down.
GuiControllerBase* GuiManager::GetStackLast() const {
    return _guiStack.empty() ? nullptr : _guiStack.back().Controller.Get();
}
GuiControllerBase* GuiManager::GetStackLast(DisplayMode mode) const {
    for (auto it = _guiStack.rbegin(); it != _guiStack.rend(); ++it)
        if (it->Mode == mode) return it->Controller.Get();
    return nullptr;
}
std::vector<GuiControllerBase*> GuiManager::GetStack(DisplayMode mode) const {
    std::vector<GuiControllerBase*> out;
    for (auto& e : _guiStack)
        if (e.Mode == mode)
            if (GuiControllerBase* c = e.Controller.Get()) out.push_back(c);
    return out;
}
// Asks the controllers themselves, while ModalWindowOpened goes by the mode kept in the entry and
// so also counts an entry whose controller is gone.
bool GuiManager::HasOpenWindows() const {
    for (auto& e : _guiStack)
        if (GuiControllerBase* c = e.Controller.Get())
            if (c->SortsInOwnCanvas()) return true;
    return false;
}
bool GuiManager::ModalWindowOpened() const {
    return std::any_of(_guiStack.begin(), _guiStack.end(),
                       [](const DisplayVO& e) { return IsDialogMode(e.Mode); });
}
int GuiManager::GetCurrentMaxSortingOrder() const {
    // An empty stack gives 0, from which GuiController::Setup makes 2 for the first window.
    int best = 0;
    for (auto& e : _guiStack)
        if (GuiControllerBase* c = e.Controller.Get()) best = std::max(best, c->SortingOrder());
    return best;
}

// Looks once a frame until a GUI of the type is on the stack, then calls back a single time.
// Without a routine manager the callback is dropped.
void GuiManager::WaitFor(const TypeInfo& type, std::function<void(GuiControllerBase&)> callback) {
    Vantor::Utils::IRoutineManager* runner = Vantor::Utils::RoutineManager::Instance();
    if (!runner) return;
    Ref<GuiManager> self(this);
    // Held by address, so the type info has to live as long as the wait.
    const TypeInfo* t = &type;
    // The lambda captures nothing and gets its state as parameters, which are copied into the
    // coroutine's frame. The lambda object itself is gone at the end of this statement, so
    // captures would dangle when the routine resumes.
    runner->Run([](Ref<GuiManager> self, const TypeInfo* t,
                   std::function<void(GuiControllerBase&)> cb) -> Routine {
        for (;;) {
            if (GuiManager* m = self.Get())
                if (GuiControllerBase* c = m->TryGet(*t)) {
                    cb(*c);
                    co_return;
                }
            co_yield WaitForNextFrame{};
        }
    }(self, t, std::move(callback)));
}

// --- screen messages

Controllers::ScreenMessage* GuiManager::MessageGui() {
    try {
        return TryGetOrCreate<Controllers::ScreenMessage>(DisplayMode::Persistent);
    } catch (const std::exception&) {
        // Logged by the factory; without the message GUI the messages are dropped.
        return nullptr;
    }
}

void GuiManager::ShowAlert(const std::string& text) {
    if (auto* m = MessageGui()) m->ShowAlert(text);
}
void GuiManager::ShowWarning(const std::string& text, float delay) {
    if (auto* m = MessageGui()) m->ShowWarning(text, delay);
}
void GuiManager::ShowMessage(const std::string& text) {
    if (auto* m = MessageGui()) m->ShowMessage(text);
}
void GuiManager::ShowConnection(bool connecting, const std::string& text) {
    if (auto* m = MessageGui()) m->ShowConnection(connecting, text);
}

// --- show

GuiControllerBase* GuiManager::ShowGui(const TypeInfo& type, DisplayMode mode,
                                       const ControllerInit& init) {
    VantorLog::LogFormat("Show GUI: {0} with mode {1}", type.Name(), EnumName(mode));
    // Throws when the GUI can't be made, so the result is used without a null check.
    GuiControllerBase* controller = Show(type, mode);
    // Runs on a GUI that is already on the stack and whose open has begun.
    if (init) init(*controller);
    controller->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    if (RulesOf(mode).closesDialogs) {
        // The other dialogs are closing, so this one goes back to the lowest window order and the
        // backdrop has to follow. For a GuiController with the static canvas at 100, the dialog
        // sorts at 102 and the backdrop at 101.
        controller->ResetSortingOrder();
        UpdateModal();
    }
    if (!openedGui_) openedGui_.emplace();
    // Newest first; an eleventh name pushes out the oldest.
    openedGui_->insert(openedGui_->begin(), type.Name());
    if (openedGui_->size() > 10) openedGui_->pop_back();
    // Raised last, so listeners get a controller that init has already filled.
    onGuiStackChanged_(controller, true);
    return controller;
}

GuiControllerBase* GuiManager::Show(const TypeInfo& type, DisplayMode mode) {
    const DisplayModeRules& rules = RulesOf(mode);
    if (rules.hidesScreens) {
        // CloseContinuation brings back the topmost of these screens once the last dialog has
        // closed.
        for (GuiControllerBase* c : GetStack(DisplayMode::Screen)) c->Hide(true);
    } else if (rules.closesScreens) {
        std::vector<Ref<GuiControllerBase>> screens;
        for (GuiControllerBase* c : GetStack(DisplayMode::Screen)) screens.emplace_back(c);
        for (auto& r : screens)
            if (GuiControllerBase* c = r.Get()) Close(c, true);
    }
    // Covers a Show that comes before OnFirstFrame has made the factory.
    if (!_factory) _factory = std::make_unique<GuiFactory>();
    SceneObject& obj = _factory->CreateGuiObject(type);
    auto* controller = dynamic_cast<GuiControllerBase*>(obj.GetComponent(type));
    if (!controller) {
        VantorLog::LogErrorFormat("GUI object {0} has no {1}", obj.Name(), type.FullName());
        // The object has already been taken out, so it goes back before the throw.
        if (TemplatePool* pool = _guiTemplatePool.Get()) pool->Despawn(obj);
        throw std::runtime_error("GUI object " + obj.Name() + " has no " + type.FullName());
    }
    // Starts before Place, so a GUI without an animation runs its OnOpen before this opening has
    // set it up and put it on the stack.
    controller->AnimateOpen();
    Place(*controller, mode);
    return controller;
}

void GuiManager::SetEnvironment(GuiControllerBase& controller) { controller.SetEnvironment(this); }

void GuiManager::ResetPlacement(SceneObject& obj) {
    // A pooled object still has the parent, position and scale of its last use, so all of them are
    // reset.
    if (Transform* root = _root.Get()) obj.SetParent(&root->Owner(), true);
    Transform& t = obj.GetTransform();
    t.SetLocalPosition(glm::vec3(0.0f));
    t.SetLocalScale(glm::vec3(1.0f));
    if (auto* r = dynamic_cast<RectTransform*>(&t)) {
        r->SetOffsetMin(glm::vec2(0.0f));
        r->SetOffsetMax(glm::vec2(0.0f));
    }
}

void GuiManager::Place(GuiControllerBase& controller, DisplayMode mode) {
    // The order matters: Setup asks the manager for the highest sorting order, so the manager is
    // set first. The new entry joins the stack after Setup, so its own earlier order is not
    // counted.
    SetEnvironment(controller);
    ResetPlacement(controller.Owner());
    controller.Setup(mode);
    DisplayVO vo{Ref<GuiControllerBase>(&controller), mode};
    const DisplayModeRules& rules = RulesOf(mode);

    Entry persistent = _guiStack.end();
    // Finds the lowest persistent entry, the one a belowPersistent GUI has to stay under.
    for (auto it = _guiStack.begin(); it != _guiStack.end(); ++it)
        if (it->Mode == DisplayMode::Persistent) {
            persistent = it;
            break;
        }

    // Done before the new entry is added, so a new dialog does not hide itself.
    if (rules.hidesDialogs)
        for (auto& e : _guiStack)
            if (IsDialogMode(e.Mode))
                if (GuiControllerBase* c = e.Controller.Get()) c->Hide(true);

    // Goes in under the persistent GUIs both in the list and among the siblings: with A and P on
    // the stack, P persistent, a new B gives A, B, P. The top stays the same, so topChanged_ is
    // not raised, and no backdrop is made on this path.
    if (rules.belowPersistent && persistent != _guiStack.end()) {
        SceneObject* persistentObj =
            persistent->Controller ? &persistent->Controller->Owner() : nullptr;
        _guiStack.insert(persistent, vo);
        if (persistentObj) controller.Owner().SetSiblingIndex(persistentObj->SiblingIndex());
        return;
    }
    _guiStack.push_back(vo);
    topChanged_(GetStackLast());
    if (!rules.dialog) return;

    // The dialog has to be on the stack by now, because UpdateModal finds the backdrop's place
    // from the entries there.
    CreateModal();
    UpdateModal();

    // The others close after the new dialog is on the stack. Their continuations then find a
    // dialog still open, so the backdrop stays, and the topmost dialog they look at is the new
    // one, so no older hidden dialog reappears.
    if (rules.closesDialogs) {
        std::vector<Ref<GuiControllerBase>> others;
        for (auto& e : _guiStack)
            if (IsDialogMode(e.Mode) && e.Controller.Get() != &controller)
                others.push_back(e.Controller);
        for (auto& r : others)
            if (GuiControllerBase* c = r.Get()) Close(c, true);
    }
}

// --- backdrop

void GuiManager::CreateModal() {
    // One backdrop serves all dialogs; a new one is taken only after DespawnModal has emptied the
    // handle.
    if (!_modal) {
        if (!_factory) _factory = std::make_unique<GuiFactory>();
        _modal = Ref<SceneObject>(&_factory->CreateModalObject());
    }
    if (SceneObject* m = _modal.Get()) ResetPlacement(*m);
}

void GuiManager::UpdateModal() {
    SceneObject* modal = _modal.Get();
    if (!modal) return;
    // Moved to the end first, so that it does not shift the indices read below. With screen, A, B,
    // backdrop as siblings, the highest dialog index is 2, that of B. Putting the backdrop at 2
    // pushes B up to 3, which leaves the backdrop between A and B.
    modal->SetAsLastSibling();
    int best = 0;
    GuiControllerBase* dialog = nullptr;
    for (auto& e : _guiStack) {
        if (!IsDialogMode(e.Mode)) continue;
        GuiControllerBase* c = e.Controller.Get();
        if (!c) continue;
        const int index = c->Owner().SiblingIndex();
        if (index > best) {
            best = index;
            dialog = c;
        }
    }
    modal->SetSiblingIndex(best);
    InitModal(dialog);

    // Sibling order does not decide between canvases that override sorting, so the backdrop also
    // needs an order of its own, taken from the topmost GUI that sorts in its own canvas.
    GuiControllerBase* top = nullptr;
    for (auto it = _guiStack.rbegin(); it != _guiStack.rend(); ++it)
        if (GuiControllerBase* c = it->Controller.Get())
            if (c->SortsInOwnCanvas()) {
                top = c;
                break;
            }
    if (top && top->OwnCanvas()) {
        Canvas* canvas = modal->GetComponent<Canvas>();
        if (!canvas) {
            canvas = modal->AddComponent<Canvas>();
            if (!modal->GetComponent<GraphicRaycaster>()) modal->AddComponent<GraphicRaycaster>();
        }
        canvas->SetOverrideSorting(true);
        // Windows sorted by GuiController::Setup are 2 apart: with dialogs at 102 and 104 the
        // backdrop gets 103, above the first and below the second.
        canvas->SetSortingOrder(top->OwnCanvas()->SortingOrder() - 1);
    }
}

void GuiManager::InitModal(GuiControllerBase* dialog) {
    SceneObject* modal = _modal.Get();
    if (!modal) return;
    modal->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    if (Modal* m = modal->GetComponent<Modal>()) m->Init(this, dialog);
}

Transform* GuiManager::PoolTransform() const {
    TemplatePool* pool = _guiTemplatePool.Get();
    return pool ? &pool->GetTransform() : nullptr;
}

void GuiManager::DespawnModal() {
    if (SceneObject* m = _modal.Get()) {
        if (TemplatePool* pool = _guiTemplatePool.Get())
            pool->Despawn(*m);
        else
            Destroy(m);
    }
    // A despawned object may live on in the pool, so the handle is emptied by hand; otherwise
    // CreateModal would take the pooled object for a backdrop in use.
    _modal = Ref<SceneObject>();
}

// --- close

void GuiManager::Despawn(GuiControllerBase& controller) {
    // Comes first, so the controller drops its subscriptions before its object is switched off,
    // pooled or destroyed.
    controller.Dispose();
    SceneObject& obj = controller.Owner();
    if (controller.DontDestroyWhenClose()) {
        obj.SetActive(false);
        return;
    }
    if (TemplatePool* pool = _guiTemplatePool.Get())
        pool->Despawn(obj);
    else
        Destroy(&obj);
}

// Built anew on each call; adding, finding and removing the handler rely on two such delegates
// comparing equal.
Delegate<void(GuiControllerBase&)> GuiManager::CloseFinishedHandler() {
    return Delegate<void(GuiControllerBase&)>::Bind(this, &GuiManager::OnCloseFinished,
                                                    "GuiManager.OnCloseFinished");
}

void GuiManager::DespawnAfterAnimation(GuiControllerBase& controller,
                                       std::function<void()> continuation) {
    // What the slot held ends with this close and is not restored.
    controller.OnClose = [] {};
    // A newer close of the same GUI takes the place of an unfinished one.
    std::erase_if(pendingCloses_, [&](const PendingClose& p) {
        // Entries whose controller is gone are cleared out as well. The continuation of a replaced
        // close never runs.
        return !p.controller || p.controller.Get() == &controller;
    });
    pendingCloses_.push_back({Ref<GuiControllerBase>(&controller), std::move(continuation)});
    // Bound to this manager: a controller that finishes after the manager is gone calls nothing.
    const auto handler = CloseFinishedHandler();
    // An unfinished close has left its handler bound; a second one would call OnCloseFinished
    // twice for one finish.
    if (!controller.CloseFinished.Contains(handler)) controller.CloseFinished += handler;
    // Has to be the last step. With no animation to play, the close finishes inside this call,
    // which already needs the pending entry and the handler, and the controller may be despawned
    // on return.
    controller.AnimateClose();
}

void GuiManager::OnCloseFinished(GuiControllerBase& controller) {
    // Bound for one close at a time; DespawnAfterAnimation binds it again for the next.
    controller.CloseFinished -= CloseFinishedHandler();
    auto it =
        std::find_if(pendingCloses_.begin(), pendingCloses_.end(),
                     [&](const PendingClose& p) { return p.controller.Get() == &controller; });
    if (it == pendingCloses_.end()) return;
    // Out of the list first: the continuation may close this GUI again.
    auto continuation = std::move(it->continuation);
    pendingCloses_.erase(it);
    // The object goes before the continuation brings back other GUIs. The continuation holds the
    // controller by handle, which may be empty by then.
    Despawn(controller);
    if (continuation) continuation();
}

void GuiManager::Close(GuiControllerBase* controller, bool animate) {
    if (!controller) return;
    VantorLog::LogFormat("Close GUI: {0}", controller->GetType().Name());
    auto it = std::find_if(_guiStack.begin(), _guiStack.end(),
                           [&](const DisplayVO& e) { return e.Controller.Get() == controller; });
    // A second Close during the close animation ends here, because the entry left the stack with
    // the first.
    if (it == _guiStack.end()) {
        VantorLog::LogWarningFormat("Cannot close screen {0}. It's not in the GUI stack",
                                    controller->GetType().FullName());
        return;
    }
    const DisplayMode mode = it->Mode;
    // Off the stack before the animation starts, so queries and the back key no longer see a GUI
    // that is closing. The mode was read before, as the continuation still needs it.
    _guiStack.erase(it);
    Ref<GuiControllerBase> ref(controller);
    // Capturing this is enough: the continuation runs below or waits in this manager's own
    // pendingCloses_.
    auto continuation = [this, ref, mode] { CloseContinuation(ref.Get(), mode); };
    if (animate) {
        DespawnAfterAnimation(*controller, continuation);
    } else {
        // OnClose does not run on this path; CloseImmediate calls FinishClose for that.
        Despawn(*controller);
        continuation();
    }
}

void GuiManager::CloseContinuation(GuiControllerBase* controller, DisplayMode mode) {
    const bool dialog = IsDialogMode(mode);
    if (dialog) {
        // Looks at the topmost remaining dialog alone. Say dialog A hid screen S and dialog B then
        // hid A: closing B shows A and keeps the backdrop, and closing A removes the backdrop and
        // shows S. AnimateOpen plays the opening again, so OnOpen runs again too.
        for (auto it = _guiStack.rbegin(); it != _guiStack.rend(); ++it)
            if (IsDialogMode(it->Mode)) {
                if (GuiControllerBase* c = it->Controller.Get())
                    if (c->IsHidden()) {
                        c->Hide(false);
                        c->AnimateOpen();
                    }
                break;
            }
    }
    topChanged_(GetStackLast());
    if (dialog) {
        // A hidden screen returns only when no dialog is left, and then only the topmost one.
        if (!ModalWindowOpened()) {
            DespawnModal();
            if (GuiControllerBase* screen = GetStackLast(DisplayMode::Screen))
                if (screen->IsHidden()) {
                    screen->Hide(false);
                    screen->AnimateOpen();
                }
        } else {
            UpdateModal();
        }
    }
    // The controller may be null here if its object was destroyed before the continuation ran.
    onGuiStackChanged_(controller, false);
}

void GuiManager::Close(const TypeInfo& type) {
    // Closes every match on the stack, derived classes included.
    CloseEach(
        [&](const DisplayVO& e) { return e.Controller && e.Controller->GetType().IsA(type); });
}

void GuiManager::CloseAllDialogs() {
    CloseEach([](const DisplayVO& e) { return IsDialogMode(e.Mode); });
}

void GuiManager::CloseEach(const std::function<bool(const DisplayVO&)>& match) {
    // Collected first, because each Close erases from the stack. Handles are kept since closing
    // one GUI may take another with it.
    std::vector<Ref<GuiControllerBase>> matching;
    for (auto& e : _guiStack)
        if (match(e)) matching.push_back(e.Controller);
    for (auto& r : matching)
        if (GuiControllerBase* c = r.Get()) Close(c, true);
}

void GuiManager::CloseAll() {
    DespawnModal();
    // Emptied before the closes start, so a callback that asks for open GUIs finds none of these.
    // The clear is needed because a moved-from container need not be empty.
    auto stack = std::move(_guiStack);
    _guiStack.clear();
    // With an empty continuation nothing hidden is brought back, and neither topChanged_ nor
    // onGuiStackChanged_ is raised.
    for (auto& e : stack)
        if (GuiControllerBase* c = e.Controller.Get()) DespawnAfterAnimation(*c, {});
}

void GuiManager::CloseAll(const std::function<bool(GuiControllerBase*)>& predicate) {
    DespawnModal();
    std::vector<Ref<GuiControllerBase>> matching;
    for (auto it = _guiStack.begin(); it != _guiStack.end();) {
        // The predicate runs in the middle of the walk over the stack, so it must not open or
        // close a GUI itself.
        GuiControllerBase* c = it->Controller.Get();
        if (c && predicate(c)) {
            matching.push_back(it->Controller);
            it = _guiStack.erase(it);
        } else {
            ++it;
        }
    }
    // Closing waits until the walk is over, because an instant close runs callbacks that may
    // change the stack.
    for (auto& r : matching)
        if (GuiControllerBase* c = r.Get()) DespawnAfterAnimation(*c, {});
}

void GuiManager::ImmediatelyCloseAllExcept(const std::vector<const TypeInfo*>* types) {
    // Checked here as well, so that a null list throws before any animation is switched off.
    if (!types) throw std::invalid_argument("Value cannot be null. (Parameter 'types')");
    for (auto& e : _guiStack)
        if (GuiControllerBase* c = e.Controller.Get()) c->DisableAnimation();
    CloseAllExcept(types);
}

void GuiManager::CloseAllExcept(const std::vector<const TypeInfo*>* types) {
    if (!types) throw std::invalid_argument("Value cannot be null. (Parameter 'types')");
    // Compares the address of the type info, so the exact class has to be listed; naming a base
    // class does not keep its derived GUIs.
    auto listed = [&](const TypeInfo& t) {
        return std::find(types->begin(), types->end(), &t) != types->end();
    };
    // The backdrop is not on the stack, so it stays only if its own type is in the list.
    if (!listed(Modal::StaticType())) DespawnModal();
    // Walks a copy, because the loop removes entries from the stack.
    std::vector<DisplayVO> copy(_guiStack.begin(), _guiStack.end());
    for (auto& e : copy) {
        GuiControllerBase* c = e.Controller.Get();
        if (!c || listed(c->GetType())) continue;
        DespawnAfterAnimation(*c, {});
        _guiStack.remove_if([&](const DisplayVO& x) { return x.Controller.Get() == c; });
        // Raised for each GUI as its close starts, possibly before the animation has ended; the
        // change of the top is reported once, after the loop.
        onGuiStackChanged_(c, false);
    }
    topChanged_(GetStackLast());
}

// --- fader

void GuiManager::FadeIn(const CGUI::FadeArgs& args) {
    Canvases::StaticCanvas* sc = _staticCanvas.Get();
    CanvasGroup* group = sc ? sc->FadeCanvasGroup() : nullptr;
    if (!group) {
        Log::Error("No fade canvas group attached");
        return;
    }
    // Drawn after its siblings, so the fade covers them.
    group->Owner().SetAsLastSibling();
    // Input is blocked from the start of the fade, not from its end.
    if (_contract && _contract->IsFadeEffectBlocking.Value()) group->SetBlocksRaycasts(true);
    // Both directions share one tweener; the running fade is ended so that two don't pull at the
    // same alpha.
    _fadeTweener.Kill(false);
    TweenOptions options;
    // Runs on real time, so a fade does not depend on the game's time scale.
    options.time = TimeKind::Real;
    options.ease = Ease::Linear;
    // Copied out, because args is a reference and the tween ends after this call has returned.
    auto done = args.second;
    options.onComplete = [done] {
        if (done) done();
    };
    _fadeTweener = Tweens::Fade(*group, 1.0f, args.first, options);
}

void GuiManager::FadeOut(const CGUI::FadeArgs& args) {
    Canvases::StaticCanvas* sc = _staticCanvas.Get();
    CanvasGroup* group = sc ? sc->FadeCanvasGroup() : nullptr;
    if (!group) {
        Log::Error("No fade canvas group attached");
        return;
    }
    _fadeTweener.Kill(false);
    TweenOptions options;
    options.time = TimeKind::Real;
    options.ease = Ease::Linear;
    // The group may be gone by the time the fade ends, so the callback holds it by handle.
    Ref<CanvasGroup> ref(group);
    auto done = args.second;
    options.onComplete = [ref, done] {
        // Input is released when the fade-out has ended, whether or not the fade-in blocked it;
        // done runs even if the group is gone.
        if (CanvasGroup* g = ref.Get()) g->SetBlocksRaycasts(false);
        if (done) done();
    };
    _fadeTweener = Tweens::Fade(*group, 0.0f, args.first, options);
}

}  // namespace Vantor::Gui
