/*
 * Drives one engine run: each step advances time, then takes hooks, behaviours, posts and timers
 * through a fixed order of phases and ends by destroying what was queued. Behaviours enter list 0
 * when they go live and the per-frame lists once started; hooks of negative order run before a
 * phase's own work, the others after it. Callbacks may add or remove behaviours, hooks and timers
 * while a pass runs, so removal mostly marks an entry and the erasing waits until no loop depends
 * on the positions. Scenes own the objects, and unloading or quitting destroys them while the
 * engine is still current.
 */
#include "platform/loop/engine.h"

#include <algorithm>
#include <climits>

#include "platform/log/log.h"

namespace platform {

namespace {
// One pointer per thread: a thread that made no engine reads null, even while an engine runs on
// another.
thread_local Engine* g_current = nullptr;
}

Engine* Engine::Current() { return g_current; }

// Engines nest: the new one remembers the engine it displaced and the destructor puts that one
// back, so nested engines must be destroyed in reverse order of creation.
Engine::Engine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
    static std::atomic<std::uint64_t> next_run{1};
    run_id_ = next_run.fetch_add(1);
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    if (!shut_down_) Quit();
    // Free everything while this engine is still current, so destructors can reach it.
    scenes_.clear();
    // Services go after the scenes, so destructors of scene objects can still use them.
    DestroyServices();
    g_current = previous_;
}

// The counter is shared by the whole process, so a key means the same slot in every engine's
// services_.
std::size_t Engine::NextServiceKey() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1);
}

// The key is the index into services_, which grows with empty slots as needed: key 5 in an empty
// vector makes six. service_order_ keeps the order of creation, which the keys don't tell.
void Engine::AddService(std::size_t key, std::shared_ptr<void> service) {
    if (key >= services_.size()) services_.resize(key + 1);
    services_[key] = std::move(service);
    service_order_.push_back(key);
}

void Engine::DestroyServices() {
    // Newest first. A service out of its slot before it dies: a destructor that asks for it
    // again makes a new one, which this loop then destroys in turn.
    while (!service_order_.empty()) {
        const std::size_t key = service_order_.back();
        service_order_.pop_back();
        std::shared_ptr<void> dying = std::move(services_[key]);
        services_[key].reset();
        dying.reset();
    }
}

// An exception ends only the callback that threw it: it is logged with the context object and the
// caller goes on with its next one.
void Engine::Guard(const Object* context, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(e, context);
    } catch (...) {
        Log::Write(LogType::Exception, "unknown exception", context);
    }
}

// ---------------------------------------------------------------------------------------------
// Live behaviours

void Engine::RegisterLive(Behaviour& b) {
    // List 0 holds every live behaviour (app quit and pause reach them all).
    if (b.loop_slots_[0] < 0) {
        // The behaviour remembers its index, so UnregisterLive finds it without a search.
        b.loop_slots_[0] = static_cast<std::int64_t>(live_[0].items.size());
        live_[0].items.push_back(&b);
        live_[0].idle.push_back(0);
    }
    // A behaviour enabled again after its start rejoins the frame lists at once. One not yet
    // started waits for the Start pass, and its pending flag keeps it from being queued twice when
    // it is switched off and on before then.
    if (b.started_)
        JoinFrameLists(b);
    else if (!b.pending_start_) {
        b.pending_start_ = true;
        pending_start_.emplace_back(&b);
    }
}

void Engine::JoinFrameLists(Behaviour& b) {
    // Only started behaviours sit in the per-frame lists, so the frame passes need not look at
    // the behaviour itself before calling it (one cache line less per call).
    const TypeInfo& t = b.GetType();
    // A class without its own registration answers its base's type; then call everything.
    std::uint32_t mask = t.CppType() == std::type_index(typeid(b)) ? t.CallbackOverrides() : ~0u;
    // Index k is the list number: 1 fixed step, 2 frame, 3 late frame. List 0 is filled by
    // RegisterLive, so the loop starts at 1.
    const std::uint32_t bits[4] = {~0u, kFixedStepBit, kFrameBit, kLateFrameBit};
    for (int k = 1; k < 4; ++k) {
        // Passed over when the class doesn't override the callback, or when the behaviour already
        // has a slot, which would otherwise get it called twice a frame.
        if (!(mask & bits[k]) || b.loop_slots_[k] >= 0) continue;
        b.loop_slots_[k] = static_cast<std::int64_t>(live_[k].items.size());
        live_[k].items.push_back(&b);
        live_[k].idle.push_back(k == 3 && b.late_frame_idle_ ? 1 : 0);
    }
}

// Changes only the list's copy of the flag, and does nothing while the behaviour is not in the
// late list. A later join takes its value from b.late_frame_idle_ instead.
void Engine::SetLateFrameIdle(Behaviour& b, bool idle) {
    auto slot = b.loop_slots_[3];
    auto& l = live_[3];
    if (slot >= 0 && static_cast<std::size_t>(slot) < l.items.size() &&
        l.items[static_cast<std::size_t>(slot)] == &b)
        l.idle[static_cast<std::size_t>(slot)] = idle ? 1 : 0;
}

// Leaves a null hole instead of erasing, so that a ForEachStarted pass under way keeps its
// indices. The slot is reset to -1 so the behaviour can register again.
void Engine::UnregisterLive(Behaviour& b) {
    for (int k = 0; k < 4; ++k) {
        auto slot = b.loop_slots_[k];
        auto& items = live_[k].items;
        if (slot >= 0 && static_cast<std::size_t>(slot) < items.size() &&
            items[static_cast<std::size_t>(slot)] == &b) {
            items[static_cast<std::size_t>(slot)] = nullptr;
            ++live_[k].holes;
        }
        b.loop_slots_[k] = -1;
    }
}

// Closes the holes, keeping the order, once they make up at least a quarter of a list: of 10
// entries, 2 holes stay (8 < 10) and 3 are closed (12 >= 10). Entries move, so this must not
// happen during a pass, and each moved behaviour gets its new slot.
void Engine::CompactLive() {
    if (live_iterating_) return;
    for (int k = 0; k < 4; ++k) {
        auto& l = live_[k];
        if (l.holes == 0 || l.holes * 4 < l.items.size()) continue;
        std::size_t w = 0;
        for (std::size_t r = 0; r < l.items.size(); ++r) {
            if (!l.items[r]) continue;
            l.items[w] = l.items[r];
            l.idle[w] = l.idle[r];
            l.items[w]->loop_slots_[k] = static_cast<std::int64_t>(w);
            ++w;
        }
        l.items.resize(w);
        l.idle.resize(w);
        l.holes = 0;
    }
}

std::size_t Engine::LiveBehaviourCount() const { return live_[0].items.size() - live_[0].holes; }

std::size_t Engine::PendingTimerCount() const {
    std::size_t n = 0;
    for (auto& t : timers_)
        if (!t.cancelled) ++n;
    // Other threads may be posting, so posts_ is read under its lock; timers_ has none and belongs
    // to the engine's thread.
    std::lock_guard<std::mutex> lock(posts_mutex_);
    return n + posts_.size();
}

std::size_t Engine::HookCount() const {
    std::size_t n = 0;
    for (auto& h : hooks_)
        if (!h->removed) ++n;
    return n;
}

template <class F>
void Engine::ForEachStarted(LiveList& list, F&& call) {
    // A counter and not a flag, because a callback can start another pass; CompactLive stays off
    // until the outermost one ends.
    ++live_iterating_;
    // The length is taken once: behaviours that join during the pass wait for the next one. Items
    // are read by index each time, as a join may reallocate the vector.
    const std::size_t n = list.items.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Idle ones are passed over without a look at the behaviour itself.
        if (list.idle[i]) continue;
        Behaviour* b = list.items[i];
        // The per-frame lists hold started behaviours only; list 0 holds every live one.
        if (!b || (&list == &live_[0] && !b->started_)) continue;
        try {
            call(*b);
        } catch (const std::exception& e) {
            Log::Exception(e, b);
        } catch (...) {
            Log::Write(LogType::Exception, "unknown exception", b);
        }
    }
    --live_iterating_;
}

// ---------------------------------------------------------------------------------------------
// Hooks

HookId Engine::AddHook(Phase phase, int order, std::function<void()> fn) {
    // Ids come from the counter that AddAppEventHook also uses, so no id is given to both kinds of
    // hook.
    Hook h{next_hook_++, phase, order, std::move(fn), false};
    auto shared = std::make_shared<Hook>(std::move(h));
    // Sorted by phase, then order. The upper bound places a new hook behind its equals, so hooks
    // of the same order run in the order they were added.
    auto pos =
        std::upper_bound(hooks_.begin(), hooks_.end(), shared, [](const auto& a, const auto& b) {
            if (a->phase != b->phase) return a->phase < b->phase;
            return a->order < b->order;
        });
    return (*hooks_.insert(pos, std::move(shared)))->id;
}

// During a step the hook is only marked, which is enough for RunHooksRange to skip it; Step drops
// it at the end. Outside a step it goes at once.
void Engine::RemoveHook(HookId id) {
    for (auto& h : hooks_)
        if (h->id == id) h->removed = true;
    if (!in_step_) DropRemovedHooks();
}

void Engine::DropRemovedHooks() {
    hooks_.erase(
        std::remove_if(hooks_.begin(), hooks_.end(), [](const auto& h) { return h->removed; }),
        hooks_.end());
}

void Engine::RunHooksRange(Phase phase, int minOrder, int maxOrder) {
    // A snapshot of shared handles: hooks may add or remove hooks while these run, and one
    // removed meanwhile is skipped. Most phases have no hooks, so nothing is allocated then.
    std::vector<std::shared_ptr<Hook>> run;
    for (auto& h : hooks_)
        if (h->phase == phase && h->order >= minOrder && h->order <= maxOrder && !h->removed)
            run.push_back(h);
    for (auto& h : run)
        if (!h->removed) Guard(nullptr, h->fn);
}

// Zero is the dividing line: order -1 runs before the phase's behaviours or timers, order 0 after
// them.
void Engine::RunHooks(Phase phase, bool beforeBehaviours) {
    if (beforeBehaviours)
        RunHooksRange(phase, INT_MIN, -1);
    else
        RunHooksRange(phase, 0, INT_MAX);
}

// ---------------------------------------------------------------------------------------------
// Waits

TimerId Engine::Add(Timer t) {
    // The two stamps hold a timer back from the pass that created it: RunTimers wants a later
    // frame, RunFixedStepTimers a later fixed step.
    t.id = next_timer_++;
    t.scheduledFrame = time_.frameCount;
    t.scheduledFixedStep = fixed_step_count_;
    timers_.push_back(std::move(t));
    return timers_.back().id;
}

double Engine::ClockNow(TimeKind k) const {
    switch (k) {
        case TimeKind::Scaled:
            return time_.time;
        case TimeKind::Unscaled:
            return time_.unscaledTime;
        case TimeKind::Real:
            return time_.realtimeSinceStartup;
    }
    return time_.time;
}

// A negative wait counts as zero, and even zero fires no earlier than the next frame's Timers
// phase because of the frame stamp. Scaled waits stand still while timeScale is 0.
TimerId Engine::ScheduleAfter(TimeKind kind, double seconds, std::function<void()> fn) {
    Timer t{};
    t.kind = Timer::After;
    t.timeKind = kind;
    t.due = ClockNow(kind) + std::max(0.0, seconds);
    t.fn = std::move(fn);
    return Add(std::move(t));
}

TimerId Engine::ScheduleFrames(int frames, std::function<void()> fn) {
    Timer t{};
    t.kind = Timer::Frames;
    // At least one frame: asked for 3 in frame 10 it is due in frame 13, asked for 0 in frame 11.
    t.dueFrame = time_.frameCount + std::max(1, frames);
    t.fn = std::move(fn);
    return Add(std::move(t));
}

// Fires in the current frame when scheduled before its end-of-frame pass; scheduled from within
// that pass, it waits for the next frame's.
TimerId Engine::ScheduleEndOfFrame(std::function<void()> fn) {
    Timer t{};
    t.kind = Timer::EndOfFrame;
    t.fn = std::move(fn);
    return Add(std::move(t));
}

TimerId Engine::ScheduleNextFixedStep(std::function<void()> fn) {
    Timer t{};
    t.kind = Timer::FixedStep;
    t.fn = std::move(fn);
    return Add(std::move(t));
}

// Called once a frame, from the next frame on, until the function answers false.
TimerId Engine::ScheduleEveryFrame(std::function<bool()> fn) {
    Timer t{};
    t.kind = Timer::EveryFrame;
    t.everyFn = std::move(fn);
    return Add(std::move(t));
}

// Marks the timer and leaves it in the vector, since RunTimers or FireOnce may be looping over it.
// Clearing the functions releases what they captured right away.
void Engine::Cancel(TimerId id) {
    for (auto& t : timers_)
        if (t.id == id) {
            t.cancelled = true;
            t.fn = nullptr;
            t.everyFn = nullptr;
        }
}

// May be called from other threads: the queue is locked, and the frame number comes from the
// atomic copy, as time_ is changed without a lock. The stamp makes the function run in a later
// frame's Timers phase.
void Engine::Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(posts_mutex_);
    posts_.emplace_back(frame_atomic_.load(), std::move(fn));
}

void Engine::DrainPosts() {
    // The functions are collected under the lock and run after it is released. Run under it, a
    // function that calls Post would lock the same mutex twice.
    std::vector<std::function<void()>> run;
    {
        std::lock_guard<std::mutex> lock(posts_mutex_);
        std::vector<std::pair<std::int64_t, std::function<void()>>> keep;
        for (auto& p : posts_) {
            if (p.first < time_.frameCount)
                run.push_back(std::move(p.second));
            else
                keep.push_back(std::move(p));
        }
        posts_ = std::move(keep);
    }
    for (auto& f : run) Guard(nullptr, f);
}

void Engine::RunTimers() {
    // Index loop: timers may be added while we fire; those carry this frame's stamp and wait.
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        // This reference is good only until a callback runs: a timer added there can move the
        // vector. What is needed afterwards is therefore copied or moved out first.
        Timer& t = timers_[i];
        if (t.cancelled || t.scheduledFrame >= time_.frameCount) continue;
        bool fire = false;
        // The tolerance absorbs rounding: ten deltas of 0.1 add up to 0.9999999999999999, which
        // would miss a due time of 1.0 by a whole frame.
        if (t.kind == Timer::After)
            fire = ClockNow(t.timeKind) >= t.due - 1e-9;
        else if (t.kind == Timer::Frames)
            fire = time_.frameCount >= t.dueFrame;
        else if (t.kind == Timer::EveryFrame) {
            // A copy, so that the function survives cancelling its own timer, which clears
            // everyFn.
            auto fn = t.everyFn;
            bool again = false;
            TimerId id = t.id;
            // An exception leaves `again` false, so a function that throws is not called again.
            Guard(nullptr, [&] { again = fn(); });
            if (!again) Cancel(id);
            continue;
        }
        if (!fire) continue;
        auto fn = std::move(t.fn);
        // Marked before the call, so the timer no longer counts as pending while its function
        // runs.
        t.cancelled = true;
        if (fn) Guard(nullptr, fn);
    }
    // Erased only after the loop, as erasing inside it would shift the entries the index has yet
    // to reach.
    timers_.erase(
        std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.cancelled; }),
        timers_.end());
}

void Engine::FireOnce(const std::function<bool(const Timer&)>& due) {
    // Ids first: firing may add timers and move the vector; those wait for the next pass.
    std::vector<TimerId> ids;
    for (auto& t : timers_)
        if (!t.cancelled && due(t)) ids.push_back(t.id);
    // Each id is looked up afresh, so a timer cancelled by one that fired before it in this pass
    // does not fire.
    for (TimerId id : ids) {
        for (std::size_t i = 0; i < timers_.size(); ++i) {
            if (timers_[i].id != id || timers_[i].cancelled) continue;
            auto fn = std::move(timers_[i].fn);
            timers_[i].cancelled = true;
            if (fn) Guard(nullptr, fn);
            break;
        }
    }
}

void Engine::RunEndOfFrameTimers() {
    FireOnce([](const Timer& t) { return t.kind == Timer::EndOfFrame; });
}

void Engine::RunFixedStepTimers() {
    // Scheduled during step 7, a timer carries stamp 7 and fires in step 8, which may still be in
    // the same frame.
    FireOnce([this](const Timer& t) {
        return t.kind == Timer::FixedStep && t.scheduledFixedStep < fixed_step_count_;
    });
}

// ---------------------------------------------------------------------------------------------
// The frame

void Engine::RunFixedSteps() {
    // Time not used up by whole steps carries over: with a step of 0.02, a frame of 0.05 runs two
    // steps and keeps 0.01, so the next such frame has 0.06 and runs three.
    time_.fixedAccumulator += time_.deltaTime;
    // Read once, so a change made by a callback counts from the next frame. It must be above zero,
    // or the loop below would not end.
    const double fd = time_.fixedDeltaTime;
    while (time_.fixedAccumulator + 1e-9 >= fd) {
        time_.fixedAccumulator -= fd;
        time_.fixedTime += fd;
        ++fixed_step_count_;
        time_.inFixedStep = true;
        RunHooks(Phase::FixedStep, true);
        ForEachStarted(live_[1], [](Behaviour& b) { b.OnFixedStep(); });
        RunHooks(Phase::FixedStep, false);
        RunFixedStepTimers();
        time_.inFixedStep = false;
    }
}

void Engine::RunStartPass() {
    // Behaviours enabled during this pass start in it too.
    for (std::size_t i = 0; i < pending_start_.size(); ++i) {
        Behaviour* b = pending_start_[i].Get();
        if (!b) continue;
        // Cleared before the checks: a behaviour switched off before its start is dropped here and
        // must be able to queue again when it is next enabled.
        b->pending_start_ = false;
        if (!b->live_ || b->started_) continue;
        // Started and listed before the callback runs, so it gets OnFrame in this same frame, and
        // a throwing OnFirstFrame is not tried again. Fixed steps came earlier in the frame, so
        // its first one comes in a later frame.
        b->started_ = true;
        JoinFrameLists(*b);
        Guard(b, [b] { b->OnFirstFrame(); });
    }
    pending_start_.clear();
}

void Engine::RunDeferredDestruction() {
    while (!destroy_queue_.empty()) {
        // The queue is emptied into a batch because destroying an object may queue more; the outer
        // loop repeats until nothing is left.
        auto batch = std::move(destroy_queue_);
        destroy_queue_.clear();
        for (auto& r : batch)
            if (Object* o = r.Get()) Guard(nullptr, [o] { o->DestroyNow(); });
    }
}

void Engine::Step() {
    if (shut_down_) return;
    in_step_ = true;
    end_of_frame_ran_ = false;

    double unscaled = clock_->NextDelta();
    ++time_.frameCount;
    // The copy that Post reads from other threads.
    frame_atomic_.store(time_.frameCount);
    time_.unscaledDeltaTime = unscaled;
    time_.unscaledTime += unscaled;
    time_.realtimeSinceStartup += unscaled;
    // The cap applies before the scale: a delta of 0.5 with a maximum of 0.1 and scale 2 gives
    // 0.2. The unscaled clocks above take the full 0.5.
    time_.deltaTime = std::min(unscaled, time_.maximumDeltaTime) * time_.timeScale;
    time_.time += time_.deltaTime;
    // Moves a fifth of the way to the new delta each frame: from 0.02, a delta of 0.03 gives
    // 0.022. The first frame has nothing to smooth from and takes its delta as it is.
    time_.smoothDeltaTime =
        time_.frameCount == 1
            ? time_.deltaTime
            : time_.smoothDeltaTime + (time_.deltaTime - time_.smoothDeltaTime) * 0.2;

    phase_ = Phase::Input;
    RunHooks(Phase::Input, true);
    RunHooks(Phase::Input, false);

    phase_ = Phase::FixedStep;
    RunFixedSteps();

    phase_ = Phase::Start;
    RunHooks(Phase::Start, true);
    RunStartPass();
    RunHooks(Phase::Start, false);

    phase_ = Phase::Frame;
    RunHooks(Phase::Frame, true);
    ForEachStarted(live_[2], [](Behaviour& b) { b.OnFrame(); });
    RunHooks(Phase::Frame, false);

    phase_ = Phase::Timers;
    RunHooks(Phase::Timers, true);
    // Posts run before timers; a timer that a post schedules carries this frame's stamp and so
    // waits for the next.
    DrainPosts();
    RunTimers();
    RunHooks(Phase::Timers, false);

    phase_ = Phase::Late;
    RunHooks(Phase::Late, true);
    ForEachStarted(live_[3], [](Behaviour& b) { b.OnLateFrame(); });
    RunHooks(Phase::Late, false);

    phase_ = Phase::Canvas;
    RunHooks(Phase::Canvas, true);
    RunHooks(Phase::Canvas, false);

    phase_ = Phase::Render;
    RunHooks(Phase::Render, true);
    RunHooks(Phase::Render, false);

    phase_ = Phase::EndOfFrame;
    RunHooks(Phase::EndOfFrame, true);
    RunEndOfFrameTimers();
    end_of_frame_ran_ = true;
    RunHooks(Phase::EndOfFrame, false);
    // Comes after all the phases, so an object queued for destruction during the frame is not
    // destroyed by this queue until its last hooks have run.
    RunDeferredDestruction();

    // Sweeps the end-of-frame timers that just fired and those cancelled since RunTimers did its
    // own sweep.
    timers_.erase(
        std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.cancelled; }),
        timers_.end());
    DropRemovedHooks();
    CompactLive();
    phase_ = Phase::Input;
    in_step_ = false;
}

// ---------------------------------------------------------------------------------------------
// Scenes

Scene& Engine::CreateScene(const std::string& name) {
    // Scenes are held by pointer, so the reference handed out stays good when the vector grows; it
    // ends with UnloadScene.
    scenes_.push_back(std::make_unique<Scene>(name, next_scene_handle_++));
    return *scenes_.back();
}

// Made on first use and marked loaded at once. LoadScene leaves it alone when it replaces the
// other scenes, and Quit unloads it last.
Scene& Engine::SurvivorScene() {
    if (!survivor_scene_) {
        Scene& s = CreateScene("DontDestroyOnLoad");
        s.loaded_ = true;
        survivor_scene_ = &s;
    }
    return *survivor_scene_;
}

std::vector<std::pair<BootStage, std::function<void()>>>& Engine::BootHooks() {
    // A local static is built at the first call, so hooks can be registered from static
    // initialisers in any order. The list serves every engine in the process.
    static std::vector<std::pair<BootStage, std::function<void()>>> hooks;
    return hooks;
}

void Engine::RegisterBootHook(BootStage stage, std::function<void()> fn) {
    // Inserted at the front: within a stage, the hook registered last runs first.
    BootHooks().emplace(BootHooks().begin(), stage, std::move(fn));
}

void Engine::ActivateScene(Scene& scene) {
    if (scene.loaded_) return;
    // Set before the roots are visited, so a nested call for the same scene returns at once.
    scene.loaded_ = true;
    // A copy of references, since activating one root may add, move or destroy others.
    std::vector<Ref<SceneObject>> roots;
    for (auto& r : scene.roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (auto* o = r.Get()) o->UpdateActiveState();
}

Scene& Engine::LoadScene(const std::string& name, const std::function<void(Scene&)>& build,
                         bool single) {
    bool first = !first_scene_loaded_;
    if (first)
        for (auto& [stage, fn] : BootHooks())
            if (stage == BootStage::BeforeFirstSceneLoad) Guard(nullptr, fn);
    if (single) {
        // Collected first, because UnloadScene erases from scenes_ and would upset a loop over it.
        std::vector<Scene*> old;
        for (auto& s : scenes_)
            if (s.get() != survivor_scene_) old.push_back(s.get());
        for (auto* s : old) UnloadScene(*s);
    }
    Scene& s = CreateScene(name);
    // The scene is filled while still unloaded and not yet active; its objects are activated
    // together by ActivateScene, once the build is complete.
    if (build) build(s);
    active_scene_ = &s;
    ActivateScene(s);
    if (first) {
        // Set before the hooks run, so one that loads a scene itself does not start the boot
        // stages again.
        first_scene_loaded_ = true;
        for (auto& [stage, fn] : BootHooks())
            if (stage == BootStage::AfterFirstSceneLoad) Guard(nullptr, fn);
    }
    return s;
}

// Destroys the roots at once, not through the queue, then frees the scene. The caller's reference
// is dead afterwards, so pointers to the scene are cleared before the erase.
void Engine::UnloadScene(Scene& scene) {
    std::vector<Ref<SceneObject>> roots;
    for (auto& r : scene.roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (auto* o = r.Get()) Guard(nullptr, [o] { Object::DestroyImmediate(o); });
    scene.loaded_ = false;
    if (active_scene_ == &scene) active_scene_ = nullptr;
    if (survivor_scene_ == &scene) survivor_scene_ = nullptr;
    scenes_.erase(
        std::remove_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == &scene; }),
        scenes_.end());
}

std::vector<Scene*> Engine::LoadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_)
        if (s->loaded_) out.push_back(s.get());
    return out;
}

// Looks through the loaded scenes in order of creation, the survivor scene among them, and answers
// the first match on an active object, or null.
Component* Engine::FindFirstObjectOfType(const TypeInfo& type) const {
    for (auto* s : LoadedScenes())
        for (auto& r : s->Roots()) {
            Component* found = nullptr;
            r->Walk([&](const SceneObject& o) {
                if (found || !o.ActiveInHierarchy()) return false;
                found = o.GetComponent(type);
                return !found;
            });
            if (found) return found;
        }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Destruction and quitting

void Engine::QueueDestroy(Object& obj) { destroy_queue_.emplace_back(&obj); }

void Engine::Pause(bool paused) {
    // Only started behaviours hear of a pause, and they do so before the hooks: what they change
    // in OnAppPause is there for a hook to save.
    ForEachStarted(live_[0], [paused](Behaviour& b) { b.OnAppPause(paused); });
    RunAppEventHooks(paused ? AppEvent::Pause : AppEvent::Resume);
}

HookId Engine::AddAppEventHook(std::function<void(AppEvent)> fn) {
    HookId id = next_hook_++;
    app_hooks_.emplace_back(id, std::move(fn));
    return id;
}

void Engine::RemoveAppEventHook(HookId id) {
    // Only the function is cleared; the entry itself goes at the end of the next RunAppEventHooks.
    for (auto& h : app_hooks_)
        if (h.first == id) h.second = nullptr;
}

void Engine::RunAppEventHooks(AppEvent ev) {
    auto run = app_hooks_;  // a hook may add or remove hooks
    // Named members rather than a structured binding: clang 15 cannot capture a binding.
    for (auto& entry : run) {
        const HookId id = entry.first;
        auto& fn = entry.second;
        // Starts true so that an entry no longer in app_hooks_ counts as removed: a nested event
        // run may have erased it already.
        bool removed = true;
        for (auto& h : app_hooks_)
            if (h.first == id) removed = !h.second;
        if (!removed && fn) Guard(nullptr, [&] { fn(ev); });
    }
    app_hooks_.erase(
        std::remove_if(app_hooks_.begin(), app_hooks_.end(), [](auto& h) { return !h.second; }),
        app_hooks_.end());
}

void Engine::Quit() {
    if (shut_down_) return;
    // References and not pointers, since one behaviour's OnAppQuit may destroy another. Unlike
    // Pause, this reaches live behaviours that have not started yet.
    std::vector<Ref<Behaviour>> all;
    for (auto* b : live_[0].items)
        if (b) all.emplace_back(b);
    for (auto& r : all)
        if (auto* b = r.Get()) Guard(b, [b] { b->OnAppQuit(); });
    // Hooks run after the behaviours' OnAppQuit and before anything is unloaded, so they see the
    // last changes and a world that still stands.
    RunAppEventHooks(AppEvent::Quit);
    quitting_ = true;
    quit_requested_ = true;
    RunDeferredDestruction();
    // The order is fixed beforehand, as UnloadScene alters scenes_. The survivor scene goes last,
    // so the others can still reach its objects while they are torn down.
    std::vector<Scene*> order;
    for (auto& s : scenes_)
        if (s.get() != survivor_scene_) order.push_back(s.get());
    if (survivor_scene_) order.push_back(survivor_scene_);
    for (auto* s : order) UnloadScene(*s);
    // A second pass for whatever the unloading itself queued.
    RunDeferredDestruction();
    shut_down_ = true;
}

}  // namespace platform
