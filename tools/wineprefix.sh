#!/bin/bash
# wineprefix.sh start DIR | stop DIR
#
# start: makes a fresh Wine prefix in DIR (emptied first), keeps its server
# up until stop and warms it with one run, so that the runs of the tests
# neither pay for the start of Wine's services nor race with them. Wine's
# services link COM1, COM2, ... to the machine's serial devices when they
# start; they start here behind serialshield.sh, so that they touch none,
# and the links are removed afterwards. Where that shield is not available
# the start goes on without it, saying so: the tests name only ports 5 and
# above, and the one that searches every port needs the shield itself.
# stop: ends the server and removes DIR.
#
# Wine's services inherit the standard output and error of the run that
# starts them and keep them open as long as the server lives: a caller
# reading a pipe to its end would hang. They go to /dev/null here.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
dir=$2
export WINEPREFIX=$dir WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
here=$(cd "$(dirname "$0")" && pwd)

case $1 in
start)
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$dir"
    mkdir -p "$dir"
    shield=("$here/serialshield.sh")
    if ! reason=$("$here/serialshield.sh" true 2>&1); then
        echo "wineprefix: starting Wine without covering the serial devices: $reason" >&2
        shield=()
    fi
    # The server that made the prefix is left to end first: kept up, it
    # would fail to start the RPC service for a console program, which then
    # needs some 10 s to end after reading a key.
    "${shield[@]}" bash -c 'wineboot --init && wineserver -w && wineserver -p && wine cmd /c exit' \
        </dev/null >/dev/null 2>&1
    # The services have linked ports to the machine's serial devices; no
    # test may reach one, so the links go.
    for link in "$dir"/dosdevices/com* "$dir"/dosdevices/lpt*; do
        case $(readlink "$link" || true) in
        /dev/*) [[ $(readlink "$link") == /dev/pts/* ]] || rm -f "$link" ;;
        esac
    done
    ;;
stop)
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
*)
    usage
    ;;
esac
