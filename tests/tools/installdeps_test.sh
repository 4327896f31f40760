#!/bin/bash
# tools/install-deps.sh against a package manager whose lock another
# program holds: it waits and goes on once the lock is free, and gives up
# with apt's message once its time is up. apt-get, dpkg-query and sudo
# are stand-ins; nothing is installed.
set -uo pipefail
script=$1
fake=$(mktemp -d /tmp/tallyvolt-apt-XXXXXX)
trap 'rm -rf "$fake"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cat >"$fake/dpkg-query" <<'SH'
#!/bin/sh
# Every package is missing but make.
[ "$3" = make ] && printf 'install ok installed' || printf 'unknown ok not-installed'
SH
cat >"$fake/sudo" <<'SH'
#!/bin/sh
exec "$@"
SH
# Holds the lock for the first $LOCKED calls, then does as told.
cat >"$fake/apt-get" <<'SH'
#!/bin/sh
n=$(($(cat "$FAKE/calls" 2>/dev/null || echo 0) + 1))
echo $n >"$FAKE/calls"
echo "$*" >>"$FAKE/log"
if [ "$n" -le "$LOCKED" ]; then
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
    exit 100
fi
exit 0
SH
chmod +x "$fake"/*

run() {
    rm -f "$fake/calls" "$fake/log"
    FAKE=$fake PATH="$fake:$PATH" "$script" >"$fake/out" 2>"$fake/err"
}

# The lock is free after two tries: update, then install of what is missing.
export LOCKED=2 TALLYVOLT_LOCK_WAIT=60
run || fail "gave up while the lock came free: $(cat "$fake/err")"
[ "$(cat "$fake/calls")" = 4 ] || fail "expected 4 calls of apt-get, got $(cat "$fake/calls")"
grep -q "waiting for the package manager's lock" "$fake/out" || fail "did not say it waits"
[ "$(grep -c "waiting" "$fake/out")" = 1 ] || fail "said it more than once"
grep -q "^install -y -qq .*cmake" "$fake/log" || fail "installed nothing: $(cat "$fake/log")"
grep -q " make" "$fake/log" && fail "installed what was there"

# The lock stays held: bounded, with apt's own words and status.
export LOCKED=1000 TALLYVOLT_LOCK_WAIT=3
start=$SECONDS
run && fail "went on without the lock"
[ $((SECONDS - start)) -le 10 ] || fail "waited $((SECONDS - start)) s for a 3 s bound"
grep -q "Could not get lock" "$fake/err" || fail "did not pass on apt's message"
grep -q "^install" "$fake/log" && fail "installed without an update"

# Another failure is not waited for.
cat >"$fake/apt-get" <<'SH'
#!/bin/sh
echo x >>"$FAKE/log"
echo "E: Unable to locate package nonesuch" >&2
exit 100
SH
export TALLYVOLT_LOCK_WAIT=60
run && fail "went on after a failure"
[ "$(wc -l <"$fake/log")" = 1 ] || fail "retried a failure that is no lock"

[ "$failures" -eq 0 ] && echo "all cases passed"
exit "$failures"
