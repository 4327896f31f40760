#!/bin/bash
# Builds tallyvolt and runs every test: a normal build, a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows cross
# build with MinGW-w64.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

jobs=$(nproc)
# The tests must never reach a real serial device.
mkdir -p build/no-ports
export TALLYVOLT_PORTS=$PWD/build/no-ports

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYVOLT_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== build and test with sanitizers"
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DTALLYVOLT_SANITIZE=ON >/dev/null
cmake --build build-san -j"$jobs"
ctest --test-dir build-san --output-on-failure -j"$jobs"

echo "== Windows cross build"
cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DTALLYVOLT_TESTS=OFF >/dev/null
cmake --build build-mingw -j"$jobs"
echo "built build-mingw/src/tallyvolt.exe"
