// Publishing to reactive-property subscribers against plain std::function calls, and eager tasks
// that never suspend.

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "platform/async/task.h"
#include "platform/rx/reactive_property.h"

using namespace platform;

namespace {

// The floor for BM_PropertyPublish: the same lambda and the same changing value, called straight
// from a vector.
void BM_StdFunctionCalls(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    long sink = 0;
    std::vector<std::function<void(int)>> fns;
    for (int i = 0; i < n; ++i) fns.emplace_back([&sink](int v) { sink += v; });
    int v = 0;
    for (auto _ : state) {
        ++v;
        for (auto& f : fns) f(v);
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_StdFunctionCalls)->Arg(1)->Arg(10)->Arg(100);

void BM_PropertyPublish(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    long sink = 0;
    ReactiveProperty<int> p(0);
    // Holds the subscription handles through the measured loop. Being declared after p, they are
    // destroyed before it.
    std::vector<Disposable> subs;
    for (int i = 0; i < n; ++i) subs.push_back(p.Subscribe([&sink](int v) { sink += v; }));
    int v = 0;
    // The property starts at 0 and the first value set is 1, so this holds from the first
    // iteration on.
    for (auto _ : state) p.SetValue(++v);  // every value differs, so every set publishes
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_PropertyPublish)->Arg(1)->Arg(10)->Arg(100);

// Has no co_await in its body, so once started it runs straight to its result.
Task<int> NeverSuspends(int v) { co_return v + 1; }

Task<int> Outer(int v) {
    int a = co_await NeverSuspends(v);
    co_return a;
}

void BM_EagerTasks100k(benchmark::State& state) {
    long sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            // Result() is read right after the call with no loop to drive the task, which relies
            // on it having finished inside the call. One iteration adds 1 + 2 + ... + 100,000 =
            // 5,000,050,000, more than 32 bits hold.
            Task<int> t = NeverSuspends(i);
            sum += t.Result();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_EagerTasks100k)->Unit(benchmark::kMillisecond);

// The same with one awaited inner task each: nested eager completion.
void BM_EagerNestedTasks100k(benchmark::State& state) {
    long sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) sum += Outer(i).Result();
    }
    benchmark::DoNotOptimize(sum);
    // Counts outer tasks; each item covers two coroutines, Outer and the NeverSuspends it awaits.
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_EagerNestedTasks100k)->Unit(benchmark::kMillisecond);

}  // namespace
