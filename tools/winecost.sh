#!/bin/bash
# winecost.sh [SECONDS [RATE]]
#
# What the Windows program costs under Wine reading one meter at RATE
# frames a second (default 3) for SECONDS (default 60): its CPU time and
# wake-ups (context switches of all its threads), beside `cat` reading a
# twin meter of the same simulator in the same time. Wine's own server is
# not counted. Needs the builds of tools/test-all.sh (build/ and
# build-mingw/).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-60}
rate=${2:-3}
tmp=$(mktemp -d /tmp/winecost-XXXXXX)
export WINEPREFIX=$tmp/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    "$here/wineprefix.sh" stop "$WINEPREFIX" >/dev/null 2>&1 || true
    rm -rf "$tmp"
}
trap cleanup EXIT

"$here/wineprefix.sh" start "$WINEPREFIX" >/dev/null 2>&1
"$root/build/tools/dt9062sim" --link "$WINEPREFIX/dosdevices" --rate "$rate" \
    --meter 5=count,V --meter 6=count,V >"$tmp/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -qx ready "$tmp/sim.out" && break; sleep 0.1; done
twin=$(readlink "$WINEPREFIX/dosdevices/com6")
stty -F "$twin" raw -echo
cat "$twin" >/dev/null &
pids+=($!)
catpid=$!
(cd "$tmp" && exec setsid wine "$root/build-mingw/src/tallyvolt.exe" -i 0 -f log.txt COM5 \
    </dev/null >out.txt 2>&1) &
pids+=($!)

# The Windows process: the one whose command line names the program.
tvpid=
for _ in $(seq 100); do
    tvpid=$(pgrep -f 'tallyvolt\.exe -i 0' | head -1 || true)
    [ -n "$tvpid" ] && grep -q '^1\b' "$tmp/log.txt" 2>/dev/null && break
    sleep 0.2
done
[ -n "$tvpid" ] || { echo "winecost: tallyvolt.exe did not start" >&2; exit 1; }

# CPU nanoseconds and context switches of every thread of a process.
account() {
    local pid=$1 ns=0 switches=0 t
    for t in /proc/"$pid"/task/*; do
        read -r run _ <"$t/schedstat" || continue
        ns=$((ns + run))
        switches=$((switches + $(awk '/ctxt_switches/ {s += $2} END {print s}' "$t/status")))
    done
    echo "$ns $switches"
}
lines() { grep -c '' "$tmp/log.txt"; }

read -r tv0 tvw0 < <(account "$tvpid")
read -r cat0 catw0 < <(account "$catpid")
n0=$(lines)
sleep "$seconds"
read -r tv1 tvw1 < <(account "$tvpid")
read -r cat1 catw1 < <(account "$catpid")
n1=$(lines)

frames=$((n1 - n0))
awk -v s="$seconds" -v f="$frames" -v hz=1000000000 \
    -v tv=$((tv1 - tv0)) -v tvw=$((tvw1 - tvw0)) -v c=$((cat1 - cat0)) -v cw=$((catw1 - catw0)) \
    'BEGIN {
        printf "%d s, %d frames logged\n", s, f
        printf "tallyvolt.exe: %.2f CPU-s a minute, %.2f wake-ups per frame\n", 60 * tv / hz / s, tvw / f
        printf "cat:           %.2f CPU-s a minute, %.2f wake-ups per frame\n", 60 * c / hz / s, cw / f
        if (c > 0) printf "tallyvolt.exe / cat: %.1f\n", tv / c
    }'
