#!/usr/bin/env bash
# The developer's full check: formatting, then every test in the debug preset (AddressSanitizer +
# UndefinedBehaviorSanitizer, use-after-return and leak checks on) and again in the release
# preset (no sanitizers), which also builds the game and the benchmarks. Warnings are errors.
# CI runs this plus a clang 15 build with its tests and clang-tidy (see .ci/run).
# The tests run as a user who never ran anything (an empty home, XDG folders and shader cache, see
# scripts/in-profile.sh), the release ones on what the debug ones left, so neither this machine's
# user data nor its caches decide the outcome.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/check-format.sh
profile=$(mktemp -d "${TMPDIR:-/tmp}/quillet-profile-XXXXXX")
trap 'rm -rf "$profile"' EXIT
cmake --preset debug
cmake --build --preset debug -j "$(nproc)"
bash scripts/in-profile.sh "$profile" ctest --preset debug
cmake --preset release
cmake --build --preset release -j "$(nproc)"
bash scripts/in-profile.sh "$profile" ctest --preset release
