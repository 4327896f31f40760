#!/bin/bash
# winerun.sh PROGRAM.exe [ARG...]
#
# Runs a Windows program under Wine in the prefix that WINEPREFIX names,
# made by tools/wineprefix.sh: CTest's emulator for the Windows build.
# Wine's own diagnostics and the .NET and HTML engines it would offer to
# install stay off.
set -euo pipefail
if [ -z "${WINEPREFIX-}" ]; then
    echo "winerun: WINEPREFIX names no prefix (make one with tools/wineprefix.sh)" >&2
    exit 2
fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
