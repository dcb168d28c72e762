#!/usr/bin/env bash
# Builds the release preset and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target quillet
exec ./build/release/apps/quillet "$@"
