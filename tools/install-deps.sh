#!/bin/bash
# Installs what a fresh Debian 12 machine lacks for building and testing
# tallyvolt. Does nothing when everything is there already.
#
# While another program holds the package manager's lock (an automatic
# update, apt in another shell) it waits, at most TALLYVOLT_LOCK_WAIT
# seconds (default 600), then gives up with apt's own message.
set -euo pipefail

packages=(cmake make g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev googletest
          libbenchmark-dev g++-mingw-w64-x86-64-posix wine wine64 tzdata locales
          util-linux mount man-db groff-base binutils
          librsvg2-bin  # rsvg-convert renders tallyvolt-plot's charts in its tests
          jq  # reads the JSON lines back in their tests
          libmosquitto-dev  # the MQTT client library of --mqtt
          mosquitto mosquitto-clients openssl  # the broker, its clients and certificates of the tests
          dpkg-dev perl)  # unpack and configure the libraries tools/mingw-deps.sh builds for Windows
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
lock_wait=${TALLYVOLT_LOCK_WAIT:-600}

# apt-get with its arguments; retried every 2 seconds while the lock is
# held by someone else, until lock_wait seconds have passed.
apt_get() {
    local deadline=$((SECONDS + lock_wait)) output status told=""
    while :; do
        status=0
        output=$($sudo env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>&1) \
            || status=$?
        if [ "$status" -eq 0 ]; then
            return 0
        fi
        if ! grep -qE "Could not get lock|Unable to acquire|Unable to lock" <<<"$output" \
                || [ "$SECONDS" -ge "$deadline" ]; then
            printf '%s\n' "$output" >&2
            return "$status"
        fi
        if [ -z "$told" ]; then
            echo "waiting for the package manager's lock (held by another program)..."
            told=yes
        fi
        sleep 2
    done
}

echo "installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq "${missing[@]}"
