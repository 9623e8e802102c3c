#!/bin/bash
# The multi-process test: a dedicated server and three players' programs on 127.0.0.1. Ann hosts,
# Bob and Cid join, with one computer player; all play in lock-step and compare world digests.
# Bob's connection breaks at tick 1500 and he reconnects; Cid leaves through the game menu at 3000
# and the others go on at once; Ann leaves at 3300 and Bob takes over hosting and plays on.
# Usage: mp_test.sh SERVER PEER WORKDIR
set -u
server=$1 peer=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
pids=()
cleanup() {
    touch "$work/stop"
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
}
trap cleanup EXIT

# Polls for a condition, at most $1 seconds.
wait_for() {
    local limit=$1; shift
    local end=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.05
    done
}
has_line() { [ -f "$1" ] && grep -q "$2" "$1"; }

"$server" "$work/port" "$work/stop" 20 250 >"$work/server.log" 2>&1 &
server_pid=$!
pids+=($server_pid)
wait_for 60 test -f "$work/port" || { echo "the server did not start"; exit 1; }
port=$(cat "$work/port")

start_peer() { # nick, then the peer's own options
    local nick=$1; shift
    mkdir -p "$work/$nick"
    "$peer" --dir "$work/$nick" --port "$port" --nick "$nick" --report "$work/$nick.report" "$@" \
        >"$work/$nick.out" 2>&1 &
    pids+=($!)
    eval "pid_$nick=$!"
}
start_peer Ann --digests 1000,3000,3300 --leave-at 3300
# Ann is first in the room, so she hosts.
wait_for 120 has_line "$work/Ann.report" "^lobby" || { echo "Ann did not reach the lobby"; cat "$work/Ann.out"; exit 1; }
start_peer Bob --digests 1000,3000,3300 --cut-at 1500 --until 3600
start_peer Cid --digests 1000,3000 --leave-at 3000

status=0
for nick in Ann Bob Cid; do
    pidvar=pid_$nick
    wait "${!pidvar}"
    rc=$?
    if [ $rc -ne 0 ]; then
        echo "$nick ended with $rc"; cat "$work/$nick.report" "$work/$nick.out" 2>/dev/null | tail -20
        status=1
    fi
done
for nick in Ann Bob Cid; do echo "== $nick"; cat "$work/$nick.report"; done

digest() { grep "^digest $2 " "$work/$1.report" | cut -d' ' -f3; }
same() { # tick, players
    local tick=$1; shift
    local first
    first=$(digest "$1" "$tick")
    [ -n "$first" ] || { echo "no digest of $1 at $tick"; return 1; }
    for p in "$@"; do
        [ "$(digest "$p" "$tick")" = "$first" ] || { echo "$p differs at tick $tick"; return 1; }
    done
}
same 1000 Ann Bob Cid || status=1
same 3000 Ann Bob Cid || status=1
same 3300 Ann Bob || status=1
grep -q "^cut 1500" "$work/Bob.report" || { echo "Bob's connection was not cut"; status=1; }
grep -q "^leave 3000 joiner" "$work/Cid.report" || { echo "Cid did not leave"; status=1; }
grep -q "^leave 3300 host" "$work/Ann.report" || { echo "Ann did not leave as host"; status=1; }
grep -q "^until 3600 host reconnected 1" "$work/Bob.report" || { echo "Bob did not take over hosting"; status=1; }
exit $status
