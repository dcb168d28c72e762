#!/usr/bin/env bash
# The one list of Debian packages the project builds and runs on; README set-up and CI both use it.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang-15 clang-format clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  libbullet-dev librecast-dev
  libglm-dev nlohmann-json3-dev libstb-dev
  libcurl4-openssl-dev
  fonts-dejavu-core
  xvfb xauth
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: these packages are missing: ${missing[*]}" >&2
    echo "install-deps: installing them needs root, and sudo is not installed. Either run this" >&2
    echo "  script as root (su -c 'bash scripts/install-deps.sh'), or as root install sudo" >&2
    echo "  (apt-get install sudo) and add yourself to the sudo group, then run it again." >&2
    exit 1
  fi
  SUDO="sudo"
fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
