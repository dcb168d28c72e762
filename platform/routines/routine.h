#pragma once
// Stepwise routines: C++20 coroutines that yield waits and are resumed by the engine's timers.
//
//   Routine Blink(Renderer& r) {
//       for (;;) {
//           r.SetVisible(false);
//           co_yield WaitForSeconds{0.5};
//           r.SetVisible(true);
//           co_yield WaitForNextFrame{};
//       }
//   }
//   RoutineHandle h = behaviour.StartRoutine(Blink(renderer));
//
// A routine belongs to a runner: a behaviour's (it ends when the behaviour's object is
// deactivated or the behaviour destroyed, not when the behaviour is merely disabled) or the
// run's own (GlobalRoutines). Starting runs the body synchronously up to its first wait.
// Every wait but the zero-frame one resumes on a later frame than the one that yielded it, so a
// zero-seconds wait still waits a frame.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/object/object.h"

namespace platform {

class Routine;
class RoutineSet;
struct RoutineState;

// An operation that completes once, on the main thread (a web request, a load). Routines wait for
// it with WaitForOperation; the services that run such operations derive from it.
class AwaitableOperation {
public:
    virtual ~AwaitableOperation() = default;
    bool IsDone() const { return done_; }
    // Runs `fn` when the operation completes; at once when it already has.
    void OnDone(std::function<void()> fn);

protected:
    // Marks the operation complete and runs the waiting callbacks. A second call does nothing.
    void Finish();

private:
    bool done_ = false;
    std::vector<std::function<void()>> waiting_;
};

// --- waits a routine may yield
struct WaitForNextFrame {};
// Resumes `count` frames later; 0 or less continues at once, inside the same step.
struct WaitForFrames {
    int count = 1;
};
// Scaled game time: stands still while the time scale is 0.
struct WaitForSeconds {
    double seconds = 0;
};
// Unscaled frame time.
struct WaitForUnscaledSeconds {
    double seconds = 0;
};
// The engine's real-time clock.
struct WaitRealSeconds {
    double seconds = 0;
};
// After this frame has rendered (the next frame's end when this frame's end already passed).
struct WaitForEndOfFrame {};
// After the physics of the next fixed step.
struct WaitForFixedStep {};
// Checked once per frame from the next frame on; resumes at the first check that holds.
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};
// Resumes on the first frame after the operation completed (or the next frame when it already
// has). A missing operation resumes on the next frame.
struct WaitForOperation {
    std::shared_ptr<AwaitableOperation> operation;
};

// A running or ended routine. Empty when no routine was started. Copies refer to the same
// routine; a handle never keeps a routine alive.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsSet() const { return set_; }
    explicit operator bool() const { return set_; }
    // Started and not yet finished or stopped.
    bool IsRunning() const;
    // Ended by reaching its end (not by a stop).
    bool Finished() const;
    // Runs `fn(finished)` once when the routine ends, `finished` false when it was stopped. On an
    // ended routine it runs at once.
    void OnEnd(std::function<void(bool finished)> fn) const;
    // Stops the routine (see RoutineSet::Stop). Harmless on an empty or ended handle.
    void Stop() const;

    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) {
        return a.id_ == b.id_;
    }
    std::uint64_t Id() const { return id_; }

private:
    friend class RoutineSet;
    friend struct RoutineState;
    std::weak_ptr<RoutineState> state_;
    std::shared_ptr<bool> finished_;
    std::uint64_t id_ = 0;
    bool set_ = false;
};

// The coroutine type of a routine body.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What the body asked for at its last suspension.
    using Wait = std::variant<std::monostate, WaitForNextFrame, WaitForFrames, WaitForSeconds,
                              WaitForUnscaledSeconds, WaitRealSeconds, WaitForEndOfFrame,
                              WaitForFixedStep, WaitUntil, WaitWhile, WaitForOperation,
                              std::shared_ptr<Routine>, RoutineHandle>;

    struct promise_type {
        Wait wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Yield {
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        template <class W>
        Yield yield_value(W w) {
            wait = std::move(w);
            return {false};
        }
        Yield yield_value(WaitForFrames w) {
            if (w.count <= 0) return {true};
            wait = w;
            return {false};
        }
        // A nested routine: runs on the same runner; the body goes on when it ends.
        Yield yield_value(Routine&& nested) {
            wait = std::make_shared<Routine>(std::move(nested));
            return {false};
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    bool Valid() const { return static_cast<bool>(h_); }

private:
    friend struct RoutineState;
    friend class RoutineSet;
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// The routines of one owner. A behaviour has one; GlobalRoutines() is the run's.
class RoutineSet : public std::enable_shared_from_this<RoutineSet> {
public:
    // `owner` is the log context of failures (may be null).
    explicit RoutineSet(const Object* owner = nullptr);
    ~RoutineSet();
    RoutineSet(const RoutineSet&) = delete;
    RoutineSet& operator=(const RoutineSet&) = delete;

    // Runs the first step now and answers the handle (also when that step already ended it).
    // `name` is what StopByName matches; empty for routines started by reference.
    RoutineHandle Start(Routine routine, std::string name = {});
    // Harmless on an ended or foreign handle. Called from inside the routine itself, the body
    // runs on to its next wait or its end, and is then dropped.
    void Stop(const RoutineHandle& handle);
    void StopByName(const std::string& name);
    void StopAll();
    std::size_t RunningCount() const;

private:
    friend struct RoutineState;
    void Remove(const RoutineState& s);
    Ref<Object> owner_;
    std::vector<std::shared_ptr<RoutineState>> running_;
};

// The runner for code that is no behaviour: a service of the current engine; its routines end
// when the engine quits.
RoutineSet& GlobalRoutines();

// Routine-returning methods startable by name (Behaviour::StartRoutine(name)), registered per
// class next to its type description:
//   PLATFORM_TYPE_DESCRIBED(Blinker, Behaviour, "Game.Blinker",
//       [](platform::TypeInfo& t) { platform::AddRoutineMethod<Blinker>(t, "Blink",
//       &Blinker::Blink); })
struct RoutineMethods {
    std::vector<std::pair<std::string, std::function<Routine(Object&)>>> methods;
};
template <class T>
void AddRoutineMethod(TypeInfo& type, std::string name, Routine (T::*method)()) {
    type.EnsureExtension<RoutineMethods>().methods.emplace_back(
        std::move(name), [method](Object& o) { return (static_cast<T&>(o).*method)(); });
}
// Walks the base chain; null when no class along it registered the name.
const std::function<Routine(Object&)>* FindRoutineMethod(const TypeInfo& type,
                                                         const std::string& name);

}  // namespace platform
