#!/bin/bash
# Shows tallyvolt at work without a meter: two simulated DT9062 on COM3 (a
# voltage ramp) and COM7 (a resistance that cycles through three readings),
# logged to build/demo-log.txt. Ends on a key press, or after about 15
# seconds without one (also when there is no terminal to press it on).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

# The first run builds for a while: its progress shows.
if [ ! -f build/CMakeCache.txt ]; then
    echo "configuring build/ ..."
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# The chart program too, before the run: nothing builds unseen after it.
echo "building tallyvolt, dt9062sim and tallyvolt-plot in build/ ..."
cmake --build build -j"$(nproc)" --target tallyvolt dt9062sim tallyvolt-plot

tmp=$(mktemp -d /tmp/tallyvolt-demo-XXXXXX)
log=$PWD/build/demo-log.txt
sim=""
cleanup() {
    if [ -n "$sim" ]; then
        kill -TERM "$sim" 2>/dev/null || true
        wait "$sim" 2>/dev/null || true
    fi
    rm -rf "$tmp"
    [ -f "$log" ] && echo "log file: $log"
}
trap cleanup EXIT

# The simulator links its meters into a folder that stands in for the
# machine's serial ports: tallyvolt opens nothing else.
mkdir "$tmp/ports"
build/tools/dt9062sim --link "$tmp/ports" \
    --meter '3=ramp:1.00:0.25,V,DC' \
    --meter '7=0.998,kOhm,Auto@2;1.502,kOhm,Auto@2;2.205,kOhm,Auto,hold@2' \
    >"$tmp/sim.out" &
sim=$!
for _ in $(seq 50); do
    grep -qx ready "$tmp/sim.out" && break
    sleep 0.1
done
grep -qx ready "$tmp/sim.out" || { echo "dt9062sim did not start" >&2; exit 1; }

echo "Two simulated meters on COM3 and COM7. Press any key to end (or wait 15 s)."
# --foreground keeps tallyvolt in the terminal's foreground, where it sees
# the key; after 15 s it gets SIGINT, which ends the run like a key.
status=0
TALLYVOLT_PORTS=$tmp/ports timeout --foreground -s INT 15 \
    build/src/tallyvolt -f "$log" COM3 COM7 || status=$?
# 124: the 15 seconds ran out, and SIGINT ended the run
[ "$status" -eq 0 ] || [ "$status" -eq 124 ] || exit "$status"

# The run as a chart, which any browser shows.
build/src/plot/tallyvolt-plot "$log"
