#!/usr/bin/env bash
# Installs the Debian packages that Tessivo builds, runs and tests with.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang clang-format pkg-config
  qt6-base-dev qt6-base-private-dev libgl-dev qtkeychain-qt6-dev libfontconfig-dev
  libcurl4-openssl-dev nlohmann-json3-dev libgraphicsmagick++1-dev
  libjpeg-dev libpng-dev libtiff-dev libjpeg-turbo-progs
  libcpp-httplib-dev libssl-dev openssl libbenchmark-dev mold
  xvfb xauth dbus dbus-x11 gnome-keyring fonts-dejavu-core
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
