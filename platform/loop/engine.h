#pragma once
// The frame loop. One main thread; each Step() runs these phases in this order:
//   1 Input          platform events become this frame's touches, keys and pointer
//   2 FixedStep      0..n times: OnFixedStep, then hooks (streams 100, physics 200, triggers 300),
//                    then waits for the next fixed step
//   3 Start          OnFirstFrame of every behaviour enabled and not started, including those
//                    enabled during this pass
//   4 Frame          OnFrame, then hooks (every-frame streams 100, UI events 200)
//   5 Timers         due timers, delays, posted continuations, routine resumptions; then hooks
//                    (navigation 100, animation and particles 200, tweens 300, audio 400)
//   6 Late           OnLateFrame, then hooks (every-late-frame streams 100)
//   7 Canvas         hooks (layout, then graphics)
//   8 Render         hooks (cameras by depth)
//   9 EndOfFrame     end-of-frame waits, hooks (captures 100, preference flush 200), then
//                    deferred destruction
// Behaviours get OnFixedStep/OnFrame/OnLateFrame only once started. A wait scheduled during a
// frame never fires in that same frame (end-of-frame waits excepted: they mean this frame).

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/loop/scene.h"
#include "platform/loop/time.h"
#include "platform/object/scene_object.h"

namespace platform {

enum class Phase { Input, FixedStep, Start, Frame, Timers, Late, Canvas, Render, EndOfFrame };

enum class BootStage { BeforeFirstSceneLoad, AfterFirstSceneLoad };

enum class AppEvent { Pause, Resume, Quit };

using TimerId = std::uint64_t;
using HookId = std::uint64_t;

class Engine {
public:
    explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<VirtualClock>());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this thread's run; null when none runs.
    static Engine* Current();
    // Never reused in the process: tells one run (one engine's life) from the next.
    std::uint64_t RunId() const { return run_id_; }

    // Runs one frame.
    void Step();
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    std::int64_t FrameCount() const { return time_.frameCount; }
    Phase CurrentPhase() const { return phase_; }
    bool InFrame() const { return in_step_; }

    TimeState& TimeValues() { return time_; }
    Clock& GetClock() { return *clock_; }

    // --- hooks: subsystems plug into phases. Lower order runs first; behaviours' callbacks of
    // a phase run at order 0.
    HookId AddHook(Phase phase, int order, std::function<void()> fn);
    void RemoveHook(HookId id);

    // --- waits
    // Fires in the Timers phase of a later frame, once the clock reached now + seconds.
    TimerId ScheduleAfter(TimeKind kind, double seconds, std::function<void()> fn);
    // Fires in the Timers phase `frames` frames from now (at least 1).
    TimerId ScheduleFrames(int frames, std::function<void()> fn);
    // Fires at the end of this frame (of the next one when this frame's end-of-frame waits ran).
    TimerId ScheduleEndOfFrame(std::function<void()> fn);
    // Fires after the physics of the next fixed step that begins after this call.
    TimerId ScheduleNextFixedStep(std::function<void()> fn);
    // Every frame in the Timers phase, from the next frame, until it answers false.
    TimerId ScheduleEveryFrame(std::function<bool()> fn);
    void Cancel(TimerId id);
    // Runs `fn` on the main thread in the Timers phase of a later frame. Safe from any thread.
    void Post(std::function<void()> fn);

    // --- scenes
    Scene& CreateScene(const std::string& name);
    // Marks the scene loaded: its objects wake and enable, in order. The first scene loaded runs
    // the boot hooks around it.
    void ActivateScene(Scene& scene);
    // Builds and loads a scene. Single mode first unloads every other scene except the
    // survivors. The scene becomes the active one.
    Scene& LoadScene(const std::string& name, const std::function<void(Scene&)>& build,
                     bool single = true);
    void UnloadScene(Scene& scene);
    Scene* ActiveScene() const { return active_scene_; }
    void SetActiveScene(Scene& s) { active_scene_ = &s; }
    Scene& SurvivorScene();
    std::vector<Scene*> LoadedScenes() const;
    bool FirstSceneLoaded() const { return first_scene_loaded_; }

    // Process-wide hooks around the first scene load (like start-up registrations). A stage's
    // hooks run newest first: a library registers its own after those of the libraries it uses,
    // so its start-up work comes before theirs.
    static void RegisterBootHook(BootStage stage, std::function<void()> fn);

    // --- finding
    Component* FindFirstObjectOfType(const TypeInfo& type) const;
    template <class T>
    T* FindFirstObjectOfType() const {
        return dynamic_cast<T*>(FindFirstObjectOfType(T::StaticType()));
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (auto* s : LoadedScenes())
            for (auto& r : s->Roots())
                for (auto* t : r->GetComponentsInChildren<T>(false)) out.push_back(t);
        return out;
    }

    // --- destruction and quitting
    void QueueDestroy(Object& obj);
    // Runs OnAppQuit everywhere, raises the quit flag, then tears every scene down.
    void Quit();
    bool IsQuitting() const { return quitting_; }
    bool QuitRequested() const { return quit_requested_; }
    void RequestQuit() { quit_requested_ = true; }
    void Pause(bool paused);
    // Services that are no behaviours (the preference store) hear pausing and quitting here,
    // after the behaviours' OnAppPause/OnAppQuit.
    HookId AddAppEventHook(std::function<void(AppEvent)> fn);
    void RemoveAppEventHook(HookId id);

    // Runs a callback the way the loop does: an escaping exception is logged, not thrown.
    static void Guard(const Object* context, const std::function<void()>& fn);

    std::size_t LiveBehaviourCount() const;
    // Waits not yet fired or cancelled (timers, delays, routine and task resumptions, posts) and
    // phase hooks: figures for leak checks.
    std::size_t PendingTimerCount() const;
    std::size_t HookCount() const;

    // --- per-engine services (the physics world, navigation, the per-run state of the engine
    // layer...): made on first use, with this engine as argument when the type takes one,
    // destroyed with the engine after its scenes, newest first, while it is still current.
    template <class T>
    T& GetService() {
        if (T* s = FindService<T>()) return *s;
        std::shared_ptr<T> owned;
        if constexpr (std::is_constructible_v<T, Engine&>)
            owned = std::make_shared<T>(*this);
        else
            owned = std::make_shared<T>();
        T& ref = *owned;
        AddService(ServiceKey<T>(), std::move(owned));
        return ref;
    }
    template <class T>
    T* FindService() const {
        const std::size_t k = ServiceKey<T>();
        return k < services_.size() ? static_cast<T*>(services_[k].get()) : nullptr;
    }

private:
    friend class Behaviour;
    friend class SceneObject;

    struct Timer {
        TimerId id;
        enum Kind { After, Frames, EndOfFrame, FixedStep, EveryFrame } kind;
        TimeKind timeKind = TimeKind::Scaled;
        double due = 0;
        std::int64_t dueFrame = 0;
        std::int64_t scheduledFrame = 0;
        std::int64_t scheduledFixedStep = 0;
        std::function<void()> fn;
        std::function<bool()> everyFn;
        bool cancelled = false;
    };
    struct Hook {
        HookId id;
        Phase phase;
        int order;
        std::function<void()> fn;
        bool removed = false;
    };

    void RegisterLive(Behaviour& b);
    void JoinFrameLists(Behaviour& b);
    void UnregisterLive(Behaviour& b);
    void RunHooks(Phase phase, bool beforeBehaviours);
    void RunHooksRange(Phase phase, int minOrder, int maxOrder);
    void DropRemovedHooks();
    void SetLateFrameIdle(Behaviour& b, bool idle);
    struct LiveList {
        std::vector<Behaviour*> items;
        // Parallel to items: 1 for a behaviour the pass skips (late-frame idle ones).
        std::vector<std::uint8_t> idle;
        std::size_t holes = 0;
    };
    template <class F>
    void ForEachStarted(LiveList& list, F&& call);
    void RunFixedSteps();
    void RunStartPass();
    void RunTimers();
    void FireOnce(const std::function<bool(const Timer&)>& due);
    void RunEndOfFrameTimers();
    void RunFixedStepTimers();
    void DrainPosts();
    void RunDeferredDestruction();
    void RunAppEventHooks(AppEvent ev);
    void CompactLive();
    double ClockNow(TimeKind k) const;
    TimerId Add(Timer t);

    static std::vector<std::pair<BootStage, std::function<void()>>>& BootHooks();

    // A small number per service type, so that finding a service is one index: services sit on
    // hot paths (the tween manager, the UI state).
    static std::size_t NextServiceKey();
    template <class T>
    static std::size_t ServiceKey() {
        static const std::size_t key = NextServiceKey();
        return key;
    }
    void AddService(std::size_t key, std::shared_ptr<void> service);
    void DestroyServices();

    std::unique_ptr<Clock> clock_;
    TimeState time_;
    Phase phase_ = Phase::Input;
    bool in_step_ = false;
    int live_iterating_ = 0;
    // 0: every live behaviour; 1..3: those overriding OnFixedStep, OnFrame, OnLateFrame.
    LiveList live_[4];
    std::vector<Ref<Behaviour>> pending_start_;
    std::vector<std::shared_ptr<Hook>> hooks_;
    std::vector<std::pair<HookId, std::function<void(AppEvent)>>> app_hooks_;
    HookId next_hook_ = 1;
    std::vector<Timer> timers_;
    TimerId next_timer_ = 1;
    std::int64_t fixed_step_count_ = 0;
    bool end_of_frame_ran_ = false;
    mutable std::mutex posts_mutex_;
    std::vector<std::pair<std::int64_t, std::function<void()>>> posts_;
    std::atomic<std::int64_t> frame_atomic_{0};
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_scene_ = nullptr;
    Scene* survivor_scene_ = nullptr;
    int next_scene_handle_ = 1;
    bool first_scene_loaded_ = false;
    std::vector<Ref<Object>> destroy_queue_;
    bool quitting_ = false;
    bool quit_requested_ = false;
    bool shut_down_ = false;
    Engine* previous_ = nullptr;
    // By service key; `service_order_` holds the keys in the order the services were made.
    std::vector<std::shared_ptr<void>> services_;
    std::vector<std::size_t> service_order_;
    std::uint64_t run_id_ = 0;
};

}  // namespace platform
