#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the root .clang-format (fix: clang-format -i FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror
echo "check-format: every C++ file is formatted"
