#!/bin/bash
# Builds the libraries the Windows program links statically: the MQTT
# client library libmosquitto, and OpenSSL, with which it speaks TLS.
# Both come from Debian's source packages (apt-get source; a deb-src entry
# is added when the machine has none) and are built with MinGW-w64 into
# DIR/include and DIR/lib, a folder outside the source tree:
#
#   tools/mingw-deps.sh [DIR]
#
# DIR defaults to $TALLYVOLT_MINGW_DEPS, else ~/.cache/tallyvolt-mingw.
# A DIR that holds a build of this recipe is used as it is, so the CMake
# configuration of the MinGW build calls this script each time; remove DIR
# to build anew (after a security update of either package, say).
#
# Only what the client needs is built: OpenSSL's two libraries without its
# programs, tests, engines and the ciphers TLS 1.2 and 1.3 do not use, and
# libmosquitto's client sources without the broker, the programs and the
# C++ wrapper.
set -euo pipefail

# Raise it when the build below changes: a cached build of another recipe
# is made anew.
RECIPE=2
dir=${1:-${TALLYVOLT_MINGW_DEPS:-$HOME/.cache/tallyvolt-mingw}}
cc=x86_64-w64-mingw32-gcc-posix
jobs=$(nproc)

built() { [ -f "$dir/recipe" ] && [ "$(head -n1 "$dir/recipe")" = "recipe $RECIPE" ]; }
built && exit 0

mkdir -p "$dir"
# Two builds configured at once make it once.
exec 9>"$dir/.lock"
flock 9
built && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
say() { echo "mingw-deps: $*" >&2; }
start=$SECONDS

for tool in "$cc" x86_64-w64-mingw32-ar dpkg-source perl make; do
    command -v "$tool" >/dev/null || { say "$tool is missing (tools/install-deps.sh installs it)"; exit 1; }
done

# apt-get source needs the source indexes; a machine set up for binary
# packages only gets a deb-src entry for each of its deb entries.
if ! apt-get source --print-uris -qq mosquitto >/dev/null 2>&1; then
    say "adding deb-src entries and reading the source indexes"
    {
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] && [ "${f##*/}" != tallyvolt-deb-src.sources ] || continue
            sed -E 's/^Types:.*$/Types: deb-src/' "$f"
            echo
        done
    } | $sudo tee /etc/apt/sources.list.d/tallyvolt-deb-src.sources >/dev/null
    if [ -f /etc/apt/sources.list ]; then
        sed -nE 's/^deb[[:space:]]+(.*)$/deb-src \1/p' /etc/apt/sources.list |
            $sudo tee /etc/apt/sources.list.d/tallyvolt-deb-src.list >/dev/null
    fi
    # Another program may hold the package manager's lock for a while, as
    # tools/install-deps.sh also waits for it.
    deadline=$((SECONDS + ${TALLYVOLT_LOCK_WAIT:-600}))
    until output=$($sudo env LC_ALL=C apt-get update -qq 2>&1); do
        if ! grep -qE "Could not get lock|Unable to acquire|Unable to lock" <<<"$output" \
                || [ "$SECONDS" -ge "$deadline" ]; then
            printf '%s\n' "$output" >&2
            exit 1
        fi
        sleep 2
    done
fi

work=$(mktemp -d /tmp/tallyvolt-mingw-XXXXXX)
trap 'rm -rf "$work"' EXIT

# fetch PACKAGE: unpacks the source package, Debian's patches applied, into
# $work/PACKAGE and prints its version. A mirror may lack the newest
# version's files for a while: older versions it lists are tried after it.
fetch() {
    local package=$1 version
    mkdir -p "$work/get-$package"
    for version in $(apt-cache showsrc "$package" | awk '/^Version:/ {print $2}' | sort -Vr); do
        if (cd "$work/get-$package" &&
                apt-get source -qq --download-only "$package=$version" >/dev/null 2>&1); then
            dpkg-source -x -q "$work/get-$package"/*.dsc "$work/$package" >/dev/null 2>&1
            echo "$version"
            return 0
        fi
        rm -f "$work/get-$package"/*
    done
    say "no source package of $package could be fetched"
    return 1
}

openssl_version=$(fetch openssl)
mosquitto_version=$(fetch mosquitto)
say "building OpenSSL $openssl_version and libmosquitto $mosquitto_version into $dir"
rm -rf "$dir/include" "$dir/lib"

# (Within "( ... ) || ..." bash ignores set -e: each step is chained.)
(
    cd "$work/openssl" &&
    ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- CC=gcc-posix \
        --prefix="$dir" --libdir=lib \
        no-shared no-module no-tests no-legacy no-engine no-comp no-dso no-dtls no-srp \
        no-ssl3 no-idea no-md4 no-mdc2 no-rc2 no-rc4 no-rc5 no-seed no-whirlpool \
        no-camellia no-aria no-sm2 no-sm3 no-sm4 no-cast no-bf no-cms no-ts no-ct no-srtp \
        no-siphash no-async no-gost no-scrypt no-ocb no-blake2 no-poly1305 \
        no-chacha no-dsa no-dh no-ec2m no-cmac no-des no-sctp no-nextprotoneg no-psk \
        >"$work/openssl.log" 2>&1 &&
        make -j"$jobs" build_libs >>"$work/openssl.log" 2>&1 &&
        make install_dev >>"$work/openssl.log" 2>&1
) || { tail -n 30 "$work/openssl.log" >&2; say "OpenSSL failed"; exit 1; }

(
    cd "$work/mosquitto" &&
    # The library's own list of sources, from its build file.
    sources=$(sed -n '/^set(C_SRC/,/)/p' lib/CMakeLists.txt | grep -oE '[A-Za-z0-9_]+\.c' | sort -u) &&
    upstream=${mosquitto_version%%-*} &&
    mkdir -p obj &&
    printf '%s\n' $sources | xargs -P "$jobs" -I{} sh -c '
        "$0" -O2 -DWITH_TLS -DWITH_THREADING -DLIBMOSQUITTO_STATIC -DVERSION="\"$1\"" \
             -I. -Ilib -Iinclude -Ideps -I"$2/include" -c "lib/{}" -o "obj/{}.o"' \
        "$cc" "$upstream" "$dir" >"$work/mosquitto.log" 2>&1 &&
    x86_64-w64-mingw32-ar rcs "$dir/lib/libmosquitto.a" obj/*.o &&
    cp include/mosquitto.h include/mqtt_protocol.h "$dir/include/"
) || { tail -n 30 "$work/mosquitto.log" >&2; say "libmosquitto failed"; exit 1; }

rm -rf "$dir/bin" "$dir/share" "$dir/ssl"
printf 'recipe %s\nopenssl %s\nmosquitto %s\n' "$RECIPE" "$openssl_version" \
    "$mosquitto_version" >"$dir/recipe"
say "done in $((SECONDS - start)) s"
