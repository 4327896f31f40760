#!/bin/bash
# Installs what a fresh Debian 12 machine lacks for building and testing
# tallyvolt. Does nothing when everything is there already.
set -euo pipefail

packages=(cmake make g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev googletest
          libbenchmark-dev g++-mingw-w64-x86-64-posix wine wine64 tzdata locales
          util-linux mount)
# rsvg-convert renders tallyvolt-plot's charts in its tests.
packages+=(librsvg2-bin)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
