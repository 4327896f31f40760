#!/bin/bash
# serialshield.sh COMMAND [ARG...]
#
# Runs COMMAND where no serial device of the machine can be reached: in a
# private mount namespace in which every /dev/ttyS*, /dev/ttyUSB* and
# /dev/ttyACM* is covered by an empty file. Wine links COM1, COM2, ... to
# these devices when its server starts, and falls back to /dev/ttyS<n-1>
# for a port without a link, so a Windows program that searches every port
# would otherwise open the machine's own console.
#
# When the namespace cannot be set up (no permission for unshare or mount)
# it says why on standard error and exits with 125 without running COMMAND.
# The process keeps its pid through to COMMAND (exec all the way).
set -euo pipefail

if [ "${1-}" != --inside ]; then
    if ! reason=$(unshare -m --propagation private true 2>&1); then
        echo "serialshield: no private mount namespace: ${reason:-unshare failed}" >&2
        exit 125
    fi
    exec unshare -m --propagation private "$0" --inside "$@"
fi
shift

cover=$(mktemp /tmp/serialshield-XXXXXX)
for dev in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM*; do
    [ -e "$dev" ] || continue
    if ! reason=$(mount --bind "$cover" "$dev" 2>&1); then
        rm -f "$cover"
        echo "serialshield: cannot cover $dev: $reason" >&2
        exit 125
    fi
done
rm -f "$cover"
exec "$@"
