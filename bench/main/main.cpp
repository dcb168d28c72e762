// Every benchmark's main: the game's classes are registered before the benchmarks run.
#include <benchmark/benchmark.h>

#include "screens/register_types.h"
#include "widgets/register_types.h"

int main(int argc, char** argv) {
    Vantor::Quillet::Gui::RegisterScreenTypes();
    Vantor::Gui::RegisterWidgetTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
