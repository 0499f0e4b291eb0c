#!/usr/bin/env bash
# Usage: RunReplicationProcesses.sh <ReplicationProcess>
# Runs a replication server on a free loopback UDP port and two clients that join it, check an owner-only property,
# exchange reliable Server and Client calls and leave. Expects every check line, the server's two logouts and status 0
# from all three processes. Every process is bounded by a timeout and killed if the script stops early.
set -u
program="$1"
run_dir="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill -KILL "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$run_dir"
}
trap cleanup EXIT

fail() {
  for name in server alice bob; do
    if [ -f "$run_dir/$name.txt" ]; then
      echo "---- $name ----"
      cat "$run_dir/$name.txt"
    fi
  done
  echo "$1"
  exit 1
}

timeout --kill-after=5 30 "$program" server "$run_dir/port" 25 >"$run_dir/server.txt" 2>&1 &
server_pid=$!
pids+=("$server_pid")

port=""
for _ in $(seq 1 100); do
  [ -f "$run_dir/port" ] && port="$(head -n 1 "$run_dir/port")"
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$port" ] || fail "The server did not report a port to listen on."

client_pids=()
for name in alice bob; do
  timeout --kill-after=5 25 "$program" client "$port" "$name" 20 >"$run_dir/$name.txt" 2>&1 &
  client_pids+=($!)
  pids+=($!)
done

for index in 0 1; do
  wait "${client_pids[$index]}"
  status=$?
  [ "$status" -eq 0 ] || fail "Client $((index + 1)) exited with status $status."
done
wait "$server_pid"
status=$?
[ "$status" -eq 0 ] || fail "The server exited with status $status."

for name in alice bob; do
  grep -q "^client $name: owner-only property: own 'secret of $name', other player's empty$" "$run_dir/$name.txt" ||
    fail "Client $name did not see the owner-only property as only its owner should."
  grep -q "^client $name: client calls in order$" "$run_dir/$name.txt" || fail "Client $name did not get its Client calls in order."
  grep -q "^server: logout $name, server calls in order$" "$run_dir/server.txt" ||
    fail "The server did not log $name out after its Server calls in order."
done
grep -q "^server: PASS$" "$run_dir/server.txt" || fail "The server did not pass."
echo "Server and two clients: owner-only property, reliable calls in order and logouts all held."
