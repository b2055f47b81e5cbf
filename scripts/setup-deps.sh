#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libsystemd-dev libfmt-dev
  clang libclang-rt-dev
  locales
  libpng-dev libdconf-dev dconf-cli libsqlite3-dev libpugixml-dev libxcb1-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev fonts-dejavu-core
  xvfb xauth rsyslog libcurl4-openssl-dev
  dconf-service dbus-daemon
  libdeflate-dev libspdlog-dev
  libisal-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup-deps: installing ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "setup-deps: all packages present"
fi

# One locale besides C, so the tests see real locale data reach the text.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  echo "setup-deps: generating the de_DE.UTF-8 locale"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# The United States locale, for the texts the demo's examples show.
if ! locale -a 2>/dev/null | grep -qix 'en_US.utf-\?8'; then
  echo "setup-deps: generating the en_US.UTF-8 locale"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO localedef -i en_US -f UTF-8 en_US.UTF-8
fi
