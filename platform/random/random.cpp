/*
 * Sends every draw made through Random to one shared, replaceable source. Range, Value and
 * InsideUnitCircle turn its two primitive draws, an integer below n and a unit double, into their
 * own ranges. ScriptedRandomScope swaps in a queue of prepared values, and its destructor installs
 * a default generator.
 */
#include "platform/random/random.h"

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

namespace platform {

namespace {
class DefaultSource : public RandomSource {
public:
    DefaultSource() : gen_(std::random_device{}()) {}
    explicit DefaultSource(std::uint32_t seed) : gen_(seed) {}
    std::uint32_t NextBelow(std::uint32_t n) override {
        // The distribution includes both ends, hence n - 1. n must not be 0, as the subtraction
        // would wrap to the largest value.
        return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(gen_);
    }
    double NextUnit() override {
        // 2^24 + 1 equally likely steps so that 1.0 itself can come out.
        constexpr std::uint32_t kSteps = 1u << 24;
        return static_cast<double>(std::uniform_int_distribution<std::uint32_t>(0, kSteps)(gen_)) /
               kSteps;
    }

private:
    std::mt19937 gen_;
};

std::shared_ptr<RandomSource>& Current() {
    static std::shared_ptr<RandomSource> s = std::make_shared<DefaultSource>();
    return s;
}
}  // namespace

RandomSource& Random::Source() { return *Current(); }

void Random::SetSource(std::shared_ptr<RandomSource> source) {
    // Null installs a newly seeded generator, not the one used earlier.
    Current() = source ? std::move(source) : std::make_shared<DefaultSource>();
}

void Random::InitState(std::uint32_t seed) { Current() = std::make_shared<DefaultSource>(seed); }

int Random::Range(int a, int b) {
    // Equal bounds give a span of 0, which NextBelow cannot take. No draw is used up.
    if (a == b) return a;
    if (b > a) {
        // Subtracted in 64 bits because the span can exceed int: from -2000000000 to 2000000000 it
        // is 4000000000, which still fits the unsigned type.
        auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
        return static_cast<int>(a + static_cast<std::int64_t>(Source().NextBelow(span)));
    }
    // Counts down from a: Range(5, 2) has span 3 and gives 5, 4 or 3.
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(a) - b);
    return static_cast<int>(a - static_cast<std::int64_t>(Source().NextBelow(span)));
}

float Random::Range(float a, float b) {
    double u = Source().NextUnit();
    return static_cast<float>(a + (static_cast<double>(b) - a) * u);
}

float Random::Value() { return static_cast<float>(Source().NextUnit()); }

glm::vec2 Random::InsideUnitCircle() {
    // Square root of the radius draw keeps the density even over the area.
    double r = std::sqrt(Source().NextUnit());
    double angle = Source().NextUnit() * 2.0 * 3.14159265358979323846;
    return {static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle))};
}

std::uint32_t ScriptedRandom::NextBelow(std::uint32_t n) {
    // Counted before the checks, so a draw that throws is counted too.
    ++intDraws;
    if (ints.empty())
        throw std::logic_error("ScriptedRandom: unexpected integer draw below " +
                               std::to_string(n));
    std::uint32_t v = ints.front();
    ints.pop_front();
    if (v >= n)
        throw std::logic_error("ScriptedRandom: scripted " + std::to_string(v) + " is not below " +
                               std::to_string(n));
    return v;
}

double ScriptedRandom::NextUnit() {
    ++unitDraws;
    if (units.empty()) throw std::logic_error("ScriptedRandom: unexpected float draw");
    double v = units.front();
    units.pop_front();
    return v;
}

ScriptedRandomScope::ScriptedRandomScope() : source_(std::make_shared<ScriptedRandom>()) {
    Random::SetSource(source_);
}
ScriptedRandomScope::~ScriptedRandomScope() { Random::SetSource(nullptr); }

}  // namespace platform
