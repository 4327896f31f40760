#!/bin/bash
# tallyvolt at the line's limit publishing to a local mosquitto, measured
# by build/tools/meterload: every line must reach the broker, in order and
# none twice, also when the broker goes away for a while in the middle.
#
#   bench/mqttload.sh [--meters N] [--seconds S] [--outage AFTER:FOR] [--plain]
#
# --outage stops the broker AFTER seconds after tallyvolt's start and
# starts it again FOR seconds later; --plain runs the same load without
# --mqtt, for tallyvolt's CPU beside it. The broker listens on a free port
# of 127.0.0.1 only and ends with the script. Needs mosquitto,
# mosquitto-clients and jq (tools/install-deps.sh installs them) and a
# build in build/ (or $BUILD).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
meters=254
seconds=60
outage=""
plain=""
while (($#)); do
    case $1 in
        --meters) meters=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --outage) outage=$2; shift 2 ;;
        --plain) plain=yes; shift ;;
        *) echo "usage: $0 [--meters N] [--seconds S] [--outage AFTER:FOR] [--plain]" >&2; exit 2 ;;
    esac
done

if [ -n "$plain" ]; then
    exec "$build/tools/meterload" --meters "$meters" --seconds "$seconds" -- -i 0
fi

work=$(mktemp -d /tmp/tallyvolt-mqttload-XXXXXX)
broker_pid="" sub_pid="" outage_pid=""
cleanup() {
    for pid in $outage_pid $sub_pid $broker_pid $(cat "$work/broker.pid" 2>/dev/null); do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# A subscriber that is away, or a broker that restarts, loses nothing:
# sessions are kept on disk, and the queue of a subscriber has no limit.
cat >"$work/mosquitto.conf" <<EOF
listener $port 127.0.0.1
allow_anonymous true
user $(id -un)
persistence true
persistence_location $work/
max_queued_messages 0
# Its log tells a line tallyvolt sent twice from one the broker sent the
# subscriber twice (both with the flag d1).
log_type all
EOF
start_broker() {
    mosquitto -c "$work/mosquitto.conf" >>"$work/broker.log" 2>&1 &
    broker_pid=$!
    echo "$broker_pid" >"$work/broker.pid"
    for _ in $(seq 100); do
        mosquitto_pub -h 127.0.0.1 -p "$port" -t bench/ready -m x 2>/dev/null && return 0
        sleep 0.05
    done
    echo "mosquitto did not start" >&2
    exit 1
}
start_broker

mosquitto_sub -h 127.0.0.1 -p "$port" -q 1 -c -i mqttload -t bench/line -t bench/ready \
    -F '%t %p' >"$work/received" &
sub_pid=$!
until grep -q '^bench/ready' "$work/received" 2>/dev/null; do
    mosquitto_pub -h 127.0.0.1 -p "$port" -q 1 -t bench/ready -m x
    sleep 0.1
done

if [ -n "$outage" ]; then
    (
        sleep "${outage%%:*}"
        kill "$broker_pid"
        wait "$broker_pid" 2>/dev/null || true
        echo "broker stopped at $(date +%T)" >&2
        sleep "${outage##*:}"
        start_broker
        echo "broker started at $(date +%T)" >&2
        wait "$broker_pid"
    ) &
    outage_pid=$!
fi

"$build/tools/meterload" --meters "$meters" --seconds "$seconds" -- \
    -i 0 --mqtt "mqtt://127.0.0.1:$port/bench" | tee "$work/report"

# The subscriber is done once nothing has come for two seconds.
size=-1
while [ "$(stat -c %s "$work/received")" != "$size" ]; do
    size=$(stat -c %s "$work/received")
    sleep 2
done
lines=$(awk '/^data lines [0-9]+$/ {print $3}' "$work/report")
grep '^bench/line ' "$work/received" | cut -d' ' -f2- | jq -r .n >"$work/numbers"
# A line sent again right after a reconnection (QoS 1: its acknowledgement
# was lost with the connection) comes twice, next to its first copy; any
# other step but +1 is a line missing or out of order.
read -r received again missing <<<"$(awk '
    NR == 1 { expect = 1 }
    $1 == last { again++; next }
    $1 != expect { wrong++ }
    { last = $1; expect = $1 + 1; distinct++ }
    END { print distinct + 0, again + 0, wrong + 0 }' "$work/numbers")"
resent=$(grep -c "Received PUBLISH from auto-.*(d1, q1, r0, m[0-9]*, 'bench/line'" \
    "$work/broker.log" || true)
redelivered=$(grep -c "Sending PUBLISH to mqttload (d1, q1, r0, m[0-9]*, 'bench/line'" \
    "$work/broker.log" || true)
bytes=$(awk '/^bench\/line / {print length($0) - 11; exit}' "$work/received")
echo "broker: $received lines of the $lines tallyvolt wrote, $missing missing or out of place;" \
     "$again came twice to the subscriber: $resent sent again by tallyvolt after a" \
     "reconnection, $redelivered sent again by the broker to the subscriber; a line is" \
     "$bytes bytes"
[ "$received" = "$lines" ] && [ "$missing" = 0 ]
