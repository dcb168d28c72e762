#!/usr/bin/env bash
# The developer's full check: formatting, then every test in the debug preset (AddressSanitizer +
# UndefinedBehaviorSanitizer, use-after-return and leak checks on) and again in the release
# preset (no sanitizers), which also builds the game and the benchmarks. Warnings are errors.
# CI runs this plus a clang 15 build with its tests and clang-tidy (see .ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/check-format.sh
cmake --preset debug
cmake --build --preset debug -j "$(nproc)"
ctest --preset debug
cmake --preset release
cmake --build --preset release -j "$(nproc)"
ctest --preset release
