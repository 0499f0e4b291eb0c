#!/usr/bin/env bash
# Usage: RunServerWithTwoClients.sh <OstrelGrove>
# Runs a dedicated server on a free loopback UDP port and two clients that join it by address and leave after a few
# seconds. Expects the server to log both players in and out, and all three processes to exit with status 0. Every
# process is bounded by a timeout and killed if the script stops early.
set -u
executable="$1"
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
  for name in server client1 client2; do
    if [ -f "$run_dir/$name.txt" ]; then
      echo "---- $name ----"
      cat "$run_dir/$name.txt"
    fi
  done
  echo "$1"
  exit 1
}

timeout --kill-after=5 30 "$executable" -server -Port=0 -ExitAfterSeconds=8 \
  -SavedDir="$run_dir/server/Saved" -UserDir="$run_dir/server/User" >"$run_dir/server.txt" 2>&1 &
server_pid=$!
pids+=("$server_pid")

# The server picks a free port and logs it.
port=""
for _ in $(seq 1 100); do
  port="$(sed -n 's/.*Listening for clients on UDP port \([0-9]*\)\..*/\1/p' "$run_dir/server.txt" | head -n 1)"
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$port" ] || fail "The server did not report a port to listen on."

client_pids=()
for name in client1 client2; do
  timeout --kill-after=5 20 "$executable" "127.0.0.1:$port?UniqueId=$name" -ExitAfterSeconds=3 \
    -SavedDir="$run_dir/$name/Saved" -UserDir="$run_dir/$name/User" >"$run_dir/$name.txt" 2>&1 &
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

logins="$(grep -c "PostLogin: " "$run_dir/server.txt")"
logouts="$(grep -c "Logout: " "$run_dir/server.txt")"
[ "$logins" -eq 2 ] || fail "The server logged $logins logins, not 2."
[ "$logouts" -eq 2 ] || fail "The server logged $logouts logouts, not 2."
# Both clients left on their own, well before the server stopped.
[ "$(grep -c " left: The player left the game\." "$run_dir/server.txt")" -eq 2 ] || fail "The server did not see both clients leave."
for name in client1 client2; do
  grep -q "Connecting to 127.0.0.1:$port" "$run_dir/$name.txt" || fail "$name did not connect to the server."
done
echo "Server on port $port: 2 logins, 2 logouts; all three processes exited with status 0."
