#!/bin/bash
# winecost.sh [SECONDS [RATE [METERS]]]
#
# What the Windows program costs under Wine reading METERS meters (default
# 1, on COM5 and up) at RATE frames a second each (default 3; max: the
# line's limit) for SECONDS (default 60): its CPU time and wake-ups
# (context switches of all its threads), beside the Linux program reading
# twin meters of the same simulator in the same time, and `cat` reading
# one more twin of each. Wine's own server is not counted. Needs the builds
# of tools/test-all.sh (build/ and build-mingw/); WINECOST_EXE names another
# tallyvolt.exe (an older build, to compare).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-60}
rate=${2:-3}
meters=${3:-1}
exe=${WINECOST_EXE:-$root/build-mingw/src/tallyvolt.exe}
if ((meters < 1 || meters > 80)); then
    echo "winecost: 1 to 80 meters" >&2
    exit 2
fi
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

# Ports: the Windows program's from 5, the Linux program's twins after
# them, then the twins for cat.
first=5
linux=$((first + meters))
cats=$((linux + meters))
last=$((cats + meters - 1))
"$here/wineprefix.sh" start "$WINEPREFIX" >/dev/null 2>&1
"$root/build/tools/dt9062sim" --link "$WINEPREFIX/dosdevices" --rate "$rate" --spread \
    --meter "$first-$last=count,V" >"$tmp/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -qx ready "$tmp/sim.out" && break; sleep 0.1; done
mkdir "$tmp/ports"
catpids=()
for ((i = 0; i < meters; i++)); do
    ln -s "$(readlink "$WINEPREFIX/dosdevices/com$((linux + i))")" "$tmp/ports/com$((linux + i))"
    twin=$(readlink "$WINEPREFIX/dosdevices/com$((cats + i))")
    stty -F "$twin" raw -echo
    cat "$twin" >/dev/null 2>&1 &
    pids+=($!)
    catpids+=($!)
done
winports=() linuxports=()
for ((i = 0; i < meters; i++)); do
    winports+=("COM$((first + i))")
    linuxports+=("COM$((linux + i))")
done
(cd "$tmp" && exec setsid wine "$exe" -i 0 -f win.txt \
    "${winports[@]}" </dev/null >winout.txt 2>&1) &
pids+=($!)
(cd "$tmp" && TALLYVOLT_PORTS=$tmp/ports exec setsid "$root/build/src/tallyvolt" -i 0 -f linux.txt \
    "${linuxports[@]}" </dev/null >linuxout.txt 2>&1) &
pids+=($!)
linuxpid=$!

# The Windows process: the one whose command line names the program.
tvpid=
for _ in $(seq 150); do
    tvpid=$(pgrep -f 'tallyvolt\.exe -i 0 -f win' | head -1 || true)
    [ -n "$tvpid" ] && grep -q '^1\b' "$tmp/win.txt" 2>/dev/null &&
        grep -q '^1\b' "$tmp/linux.txt" 2>/dev/null && break
    sleep 0.2
done
[ -n "$tvpid" ] || { echo "winecost: tallyvolt.exe did not start" >&2; exit 1; }
# Wine does not mark the terminals it opens exclusive, as the Linux
# program does, and the simulator throws away what waits on a terminal
# nobody marked when it begins a frame (see the README's Wine notes):
# they are marked here for the Windows program, which holds them now.
for ((i = 0; i < meters; i++)); do
    perl -e 'require "sys/ioctl.ph"; open(my $f, "<", $ARGV[0]) or die "$ARGV[0]: $!";
             ioctl($f, &TIOCEXCL, 0) or die "$ARGV[0]: $!"' \
        "$(readlink "$WINEPREFIX/dosdevices/com$((first + i))")"
done
# Past the start, so that the probe's cost is not counted.
sleep 1

# CPU nanoseconds and context switches of every thread of the processes.
account() {
    local ns=0 switches=0 t pid
    for pid in "$@"; do
        for t in /proc/"$pid"/task/*; do
            read -r run _ <"$t/schedstat" || continue
            ns=$((ns + run))
            switches=$((switches + $(awk '/ctxt_switches/ {s += $2} END {print s}' "$t/status")))
        done
    done
    echo "$ns $switches"
}
lines() { grep -c '^[0-9]' "$1" || true; }

read -r tv0 tvw0 < <(account "$tvpid")
read -r lx0 lxw0 < <(account "$linuxpid")
read -r cat0 catw0 < <(account "${catpids[@]}")
n0=$(lines "$tmp/win.txt")
m0=$(lines "$tmp/linux.txt")
sleep "$seconds"
read -r tv1 tvw1 < <(account "$tvpid")
read -r lx1 lxw1 < <(account "$linuxpid")
read -r cat1 catw1 < <(account "${catpids[@]}")
n1=$(lines "$tmp/win.txt")
m1=$(lines "$tmp/linux.txt")

awk -v s="$seconds" -v m="$meters" -v r="$rate" -v hz=1000000000 \
    -v f=$((n1 - n0)) -v g=$((m1 - m0)) \
    -v tv=$((tv1 - tv0)) -v tvw=$((tvw1 - tvw0)) -v lx=$((lx1 - lx0)) -v lxw=$((lxw1 - lxw0)) \
    -v c=$((cat1 - cat0)) -v cw=$((catw1 - catw0)) \
    'BEGIN {
        printf "%d s, %d meters at %s frames a second; lines logged: %d (Windows), %d (Linux)\n", s, m, r, f, g
        # With -i 0 a line shows one frame of each meter.
        printf "tallyvolt.exe:     %6.2f CPU-s a minute, %6.2f wake-ups per frame\n", 60 * tv / hz / s, tvw / f / m
        printf "tallyvolt (Linux): %6.2f CPU-s a minute, %6.2f wake-ups per frame\n", 60 * lx / hz / s, lxw / g / m
        printf "cat (one a meter): %6.2f CPU-s a minute, %6.2f wake-ups per frame\n", 60 * c / hz / s, cw / g / m
        if (c > 0) printf "tallyvolt.exe / cat: %.1f   tallyvolt / cat: %.1f\n", tv / c, lx / c
    }'
