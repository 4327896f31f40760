#!/bin/bash
# Builds tallyvolt and runs every test: a normal build, a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows cross
# build with MinGW-w64, whose unit tests and end-to-end tests run under
# Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

jobs=$(nproc)
# The tests must never reach a real serial device.
mkdir -p build/no-ports
export TALLYVOLT_PORTS=$PWD/build/no-ports

echo "== build and test"
# The Wine end-to-end tests (label wine) are built here, a Linux program,
# and run once the Windows program is built.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYVOLT_BENCH=ON \
      -DTALLYVOLT_WINE_EXE="$PWD/build-mingw/src/tallyvolt.exe" >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" -LE wine

echo "== build and test with sanitizers"
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DTALLYVOLT_SANITIZE=ON >/dev/null
cmake --build build-san -j"$jobs"
ctest --test-dir build-san --output-on-failure -j"$jobs"

echo "== Windows cross build, unit tests under Wine"
cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DTALLYVOLT_TESTS=ON >/dev/null
cmake --build build-mingw -j"$jobs"
ctest --test-dir build-mingw --output-on-failure -j"$jobs"

echo "== Windows program end to end under Wine"
ctest --test-dir build --output-on-failure -L wine
