#!/bin/bash
# Builds tallyvolt and runs every test: a normal build, a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, the thread tests under
# ThreadSanitizer, and the Windows cross build with MinGW-w64, whose unit
# tests and end-to-end tests run under Wine. Every phase runs even when one before it failed, unless it needs
# what failed; the end is a summary of all phases, and the status is not 0
# when any failed.
set -uo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh || { echo "tools/install-deps.sh failed: nothing was built" >&2; exit 1; }

jobs=$(nproc)
# The tests must never reach a real serial device.
mkdir -p build/no-ports
export TALLYVOLT_PORTS=$PWD/build/no-ports

summary=()
failed=0
declare -A outcome

# phase NAME NEEDED-PHASE|- COMMAND...: runs COMMAND unless the phase it
# needs did not pass.
phase() {
    local name=$1 needs=$2
    shift 2
    echo "== $name"
    if [[ $needs != - && ${outcome[$needs]} != passed ]]; then
        outcome[$name]=skipped
        summary+=("skipped  $name (needs '$needs', which ${outcome[$needs]})")
        echo "skipped: needs '$needs'"
        return
    fi
    local start=$SECONDS
    if "$@"; then
        outcome[$name]=passed
        summary+=("passed   $name ($((SECONDS - start)) s)")
    else
        outcome[$name]=failed
        failed=1
        summary+=("FAILED   $name ($((SECONDS - start)) s)")
    fi
}

build_native() {
    # The Wine end-to-end tests (label wine) are built here, a Linux
    # program, and run once the Windows program is built.
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYVOLT_BENCH=ON \
          -DTALLYVOLT_WINE_EXE="$PWD/build-mingw/src/tallyvolt.exe" >/dev/null &&
        cmake --build build -j"$jobs"
}
build_sanitized() {
    cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DTALLYVOLT_SANITIZE=ON >/dev/null &&
        cmake --build build-san -j"$jobs"
}
build_tsan() {
    # Only what the thread tests need: the loop, the readers, the
    # console's writer, the program and its fault runs.
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DTALLYVOLT_TSAN=ON >/dev/null &&
        cmake --build build-tsan -j"$jobs" --target thread_tests
}
tests_tsan() {
    # A report of any process fails the phase, also one of the program
    # that a fault run starts, whose status nobody may look at: each goes
    # to a file of its own here.
    local reports=$PWD/build-tsan/tsan-reports
    rm -rf "$reports" && mkdir -p "$reports" || return 1
    TSAN_OPTIONS="halt_on_error=1 log_path=$reports/report" \
        ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L threads
    local status=$?
    if compgen -G "$reports/report*" >/dev/null; then
        cat "$reports"/report* >&2
        return 1
    fi
    return $status
}
build_windows() {
    cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
          -DCMAKE_BUILD_TYPE=Release -DTALLYVOLT_TESTS=ON >/dev/null &&
        cmake --build build-mingw -j"$jobs"
}

phase "build" - build_native
phase "tests" build ctest --test-dir build --output-on-failure -j"$jobs" -LE wine
phase "build with sanitizers" - build_sanitized
phase "tests with sanitizers" "build with sanitizers" \
      ctest --test-dir build-san --output-on-failure -j"$jobs"
phase "build with ThreadSanitizer" - build_tsan
phase "thread tests with ThreadSanitizer" "build with ThreadSanitizer" tests_tsan
phase "Windows cross build" - build_windows
phase "Windows unit tests under Wine" "Windows cross build" \
      ctest --test-dir build-mingw --output-on-failure -j"$jobs"
if [[ ${outcome[build]} == passed ]]; then
    phase "Windows program end to end under Wine" "Windows cross build" \
          ctest --test-dir build --output-on-failure -L wine
else
    phase "Windows program end to end under Wine" build true
fi

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
exit $failed
