#!/usr/bin/env bash
# Runs clang-tidy (the root .clang-tidy) on the project's own sources, from the compile database
# of a configured build: bash scripts/tidy.sh [build dir, default build/clang] [jobs].
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/clang}"
jobs="${2:-$(nproc)}"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: no $build/compile_commands.json; configure first (cmake --preset clang)" >&2
  exit 2
fi
# Sources of the project's folders only: generated files and the build tree stay out.
folders="$(git ls-files '*.cpp' | cut -d/ -f1 | sort -u | paste -sd'|')"
log="$build/clang-tidy.log"
if run-clang-tidy -p "$build" -j "$jobs" -quiet "^$PWD/($folders)/" >"$log" 2>&1; then
  echo "tidy: no findings"
else
  grep -E '(warning|error):' "$log" | sort -u >&2 || true
  echo "tidy: findings above (whole log in $log)" >&2
  exit 1
fi
