#pragma once
// The shared random generator. Integer draws between a and b land in [a, b) (a itself when a = b,
// (b, a] when b < a); float draws land in [a, b] with both ends included. Tests swap the source
// for a scripted one.

#include <cstdint>
#include <deque>
#include <glm/glm.hpp>
#include <memory>

namespace platform {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [0, n) for n > 0.
    virtual std::uint32_t NextBelow(std::uint32_t n) = 0;
    // Uniform in [0, 1], both ends included.
    virtual double NextUnit() = 0;
};

class Random {
public:
    static int Range(int a, int b);
    static float Range(float a, float b);
    // Uniform in [0, 1].
    static float Value();
    // Uniform point inside the unit circle.
    static glm::vec2 InsideUnitCircle();

    static void InitState(std::uint32_t seed);
    // Replaces the source; null restores the default generator.
    static void SetSource(std::shared_ptr<RandomSource> source);
    static RandomSource& Source();
};

// A source that answers queued values, for tests: integer draws pop `ints` (each must lie in the
// asked range, else std::logic_error), float draws pop `units`. An empty queue is an error, so a
// test sees every draw it did not expect.
class ScriptedRandom : public RandomSource {
public:
    std::deque<std::uint32_t> ints;
    std::deque<double> units;
    int intDraws = 0;
    int unitDraws = 0;
    std::uint32_t NextBelow(std::uint32_t n) override;
    double NextUnit() override;
};

// Installs a scripted source for its lifetime.
class ScriptedRandomScope {
public:
    ScriptedRandomScope();
    ~ScriptedRandomScope();
    ScriptedRandomScope(const ScriptedRandomScope&) = delete;
    ScriptedRandomScope& operator=(const ScriptedRandomScope&) = delete;
    ScriptedRandom& operator*() { return *source_; }
    ScriptedRandom* operator->() { return source_.get(); }

private:
    std::shared_ptr<ScriptedRandom> source_;
};

}  // namespace platform
