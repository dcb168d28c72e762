#!/usr/bin/env bash
# in-profile.sh DIR COMMAND...: runs COMMAND with its user profile in DIR (made when missing):
# home, XDG data, config, cache and state folders and the GL driver's shader caches. A new empty
# DIR is a user who never ran anything (the first start's rating, stored tier and caches); the
# same DIR again is that user's next run.
set -euo pipefail
dir=$1
shift
mkdir -p "$dir"/{home,data,config,cache,state,shader-cache}
dir=$(cd "$dir" && pwd)
export HOME="$dir/home" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" \
  XDG_CACHE_HOME="$dir/cache" XDG_STATE_HOME="$dir/state" \
  MESA_SHADER_CACHE_DIR="$dir/shader-cache" MESA_GLSL_CACHE_DIR="$dir/shader-cache"
exec "$@"
