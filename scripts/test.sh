#!/usr/bin/env bash
# Builds the debug preset (AddressSanitizer + UndefinedBehaviorSanitizer, warnings as errors) and
# runs every test, then builds the release preset so the game and the benchmarks stay buildable.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset debug
cmake --build --preset debug -j "$(nproc)"
ctest --preset debug
cmake --preset release
cmake --build --preset release -j "$(nproc)"
