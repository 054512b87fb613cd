#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: it only
# touches apt when something is missing. This is the one place dependencies are named.
set -euo pipefail

PACKAGES=(
  cmake g++ make ninja-build ccache pkg-config lld
  clang libclang-rt-14-dev llvm-14
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev libfmt-dev
  libsqlite3-dev libfreetype-dev fonts-dejavu-core
  qt6-base-dev qt6-serialport-dev qt6-svg-dev libgl-dev
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-data-exchange-dev libtbb-dev
  libpolyclipping-dev libdxflib-dev
  socat poppler-utils zbar-tools desktop-file-utils
  linuxcnc-uspace
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
