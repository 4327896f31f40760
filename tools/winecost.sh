#!/bin/bash
# winecost.sh [SECONDS [RATE [METERS [SIM-OPTION...]]]]
#
# What the Windows program costs under Wine reading METERS meters (default
# 1) at RATE frames a second (default 3; max: the line's limit) for SECONDS
# (default 60), beside the Linux program on twin meters of the same
# simulator and `cat` on a twin of each: CPU time and wake-ups (context
# switches of all threads) of each, and the frames missing in each
# program's log (-i 0 -f log.txt: every line a new frame of every meter;
# a value repeated or one left out is a frame missed). Wine's own server
# is not counted. SIM-OPTIONs go to dt9062sim: --chunk, --burst, --jitter.
# Needs the builds of tools/test-all.sh (build/ and build-mingw/).
#
# The Windows program gets COM5 and up; no port below COM5 is named.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-60}
rate=${2:-3}
meters=${3:-1}
shift $(($# < 3 ? $# : 3))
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

# COM5 up for Windows, then the Linux program's twins, then cat's.
first=5
win=() lin=()
for ((i = 0; i < meters; i++)); do
    win+=("COM$((first + i))")
    lin+=("COM$((first + meters + i))")
done
last=$((first + 3 * meters - 1))

"$here/wineprefix.sh" start "$WINEPREFIX" >/dev/null 2>&1
"$root/build/tools/dt9062sim" --link "$WINEPREFIX/dosdevices" --rate "$rate" --spread "$@" \
    --meter "$first-$last=count,V" >"$tmp/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -qx ready "$tmp/sim.out" && break; sleep 0.1; done
catpids=()
for ((i = first + 2 * meters; i <= last; i++)); do
    twin=$(readlink "$WINEPREFIX/dosdevices/com$i")
    stty -F "$twin" raw -echo
    cat "$twin" >/dev/null &
    pids+=($!)
    catpids+=($!)
done
mkdir -p "$tmp/win" "$tmp/lin"
(cd "$tmp/win" && exec setsid wine "$root/build-mingw/src/tallyvolt.exe" -i 0 -f log.txt "${win[@]}" \
    </dev/null >out.txt 2>&1) &
pids+=($!)
(cd "$tmp/lin" && TALLYVOLT_PORTS=$WINEPREFIX/dosdevices exec setsid "$root/build/src/tallyvolt" \
    -i 0 -f log.txt "${lin[@]}" </dev/null >out.txt 2>&1) &
linpid=$!
pids+=($linpid)

# The Windows process: the one whose command line names the program.
tvpid=
for _ in $(seq 150); do
    tvpid=$(pgrep -f "tallyvolt\.exe -i 0 -f log.txt ${win[0]}" | head -1 || true)
    [ -n "$tvpid" ] && grep -q '^2\b' "$tmp/win/log.txt" 2>/dev/null &&
        grep -q '^2\b' "$tmp/lin/log.txt" 2>/dev/null && break
    sleep 0.2
done
[ -n "$tvpid" ] || { echo "winecost: tallyvolt.exe did not start" >&2; exit 1; }

# CPU nanoseconds and context switches of every thread of the processes.
account() {
    local ns=0 switches=0 pid t run
    for pid in "$@"; do
        for t in /proc/"$pid"/task/*; do
            read -r run _ <"$t/schedstat" || continue
            ns=$((ns + run))
            switches=$((switches + $(awk '/ctxt_switches/ {s += $2} END {print s}' "$t/status")))
        done
    done
    echo "$ns $switches"
}
lines() { grep -c '' "$1"; }

read -r tv0 tvw0 < <(account "$tvpid")
read -r lx0 lxw0 < <(account "$linpid")
read -r cat0 catw0 < <(account "${catpids[@]}")
w0=$(lines "$tmp/win/log.txt")
l0=$(lines "$tmp/lin/log.txt")
sleep "$seconds"
read -r tv1 tvw1 < <(account "$tvpid")
read -r lx1 lxw1 < <(account "$linpid")
read -r cat1 catw1 < <(account "${catpids[@]}")
w1=$(lines "$tmp/win/log.txt")
l1=$(lines "$tmp/lin/log.txt")

# Frames missed in the measured lines of a log: in each meter's column a
# value that does not follow the one before (count shows the frame's
# number: a value repeated, then one left out, or a gap).
missed() {
    sed -n "$(($2 + 1)),$3p" "$1" | awk -F'\t' -v n="$meters" '
        { for (m = 0; m < n; m++) {
              v = $(3 + 2 * m) + 0
              if (NR > 1 && v - prev[m] > 1) gap += v - prev[m] - 1
              if (NR > 1 && v == prev[m]) same++
              prev[m] = v; frames++ } }
        END { printf "%d %d %d\n", gap, same, frames }'
}
read -r wgap wsame wframes < <(missed "$tmp/win/log.txt" "$w0" "$w1")
read -r lgap lsame lframes < <(missed "$tmp/lin/log.txt" "$l0" "$l1")

awk -v s="$seconds" -v m="$meters" -v hz=1000000000 \
    -v tv=$((tv1 - tv0)) -v tvw=$((tvw1 - tvw0)) -v lx=$((lx1 - lx0)) -v lxw=$((lxw1 - lxw0)) \
    -v c=$((cat1 - cat0)) -v cw=$((catw1 - catw0)) \
    -v wf="$wframes" -v wg="$wgap" -v ws="$wsame" -v lf="$lframes" -v lg="$lgap" -v ls="$lsame" \
    'BEGIN {
        printf "%d s, %d meter(s)\n", s, m
        printf "tallyvolt.exe: %.3f CPU-s a minute, %.2f wake-ups per frame, %d frames logged, %d left out, %d repeated\n", 60 * tv / hz / s, tvw / (wf ? wf : 1), wf, wg, ws
        printf "tallyvolt:     %.3f CPU-s a minute, %.2f wake-ups per frame, %d frames logged, %d left out, %d repeated\n", 60 * lx / hz / s, lxw / (lf ? lf : 1), lf, lg, ls
        printf "cat:           %.3f CPU-s a minute, %.2f wake-ups per frame\n", 60 * c / hz / s, cw / (lf ? lf : 1)
        if (c > 0) printf "tallyvolt.exe / cat: %.1f, tallyvolt / cat: %.1f\n", tv / c, lx / c
    }'
