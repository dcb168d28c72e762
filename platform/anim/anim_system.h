#pragma once
// One per engine (an Engine service): advances the live animators, clip players and particle
// systems once per frame in the Timers phase (hook 200), in that order, each list in the order
// its members went live. Members that leave during the pass are skipped; members that join
// during it start on the next frame.

#include <vector>

#include "platform/loop/engine.h"

namespace platform {

class Animator;
class Animation;
class ParticleSystem;

class AnimSystem {
public:
    static constexpr int kOrder = 200;

    explicit AnimSystem(Engine& engine);
    ~AnimSystem();
    AnimSystem(const AnimSystem&) = delete;
    AnimSystem& operator=(const AnimSystem&) = delete;

    // The current engine's system, made on first use; null without an engine.
    static AnimSystem* Get();

    void Add(Animator& a) { animators_.Add(&a); }
    void Remove(Animator& a) { animators_.Remove(&a); }
    void Add(Animation& a) { animations_.Add(&a); }
    void Remove(Animation& a) { animations_.Remove(&a); }
    void Add(ParticleSystem& p) { particles_.Add(&p); }
    void Remove(ParticleSystem& p) { particles_.Remove(&p); }

    void Update();

private:
    template <class T>
    struct List {
        std::vector<T*> items;
        bool iterating = false;
        bool holes = false;
        void Add(T* p) { items.push_back(p); }
        void Remove(T* p) {
            for (auto& i : items)
                if (i == p) {
                    i = nullptr;
                    holes = true;
                }
            if (!iterating) Compact();
        }
        void Compact() {
            if (!holes) return;
            std::erase(items, nullptr);
            holes = false;
        }
        template <class F>
        void ForEach(F&& f) {
            iterating = true;
            std::size_t n = items.size();
            for (std::size_t k = 0; k < n; ++k)
                if (T* p = items[k]) f(*p);
            iterating = false;
            Compact();
        }
    };

    Engine& engine_;
    HookId hook_ = 0;
    List<Animator> animators_;
    List<Animation> animations_;
    List<ParticleSystem> particles_;
};

}  // namespace platform
