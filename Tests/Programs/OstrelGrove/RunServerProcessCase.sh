#!/usr/bin/env bash
# Usage: RunServerProcessCase.sh <OstrelGrove> <case>
# Runs a dedicated server with temporary folders in one of the situations an operator meets:
#   ClosedOutputPipe       standard output is a pipe whose reader exits at once (as with "| head -c 1"): the server
#                          keeps running to its time limit and stops in order instead of dying of SIGPIPE
#   SecondServerSameSaved  a second server on the saved folder of a running one refuses to start with a clear
#                          message, and the first one runs on undisturbed
# Every process is bounded by a timeout.
set -u
executable="$1"
case_name="$2"
run_dir="$(mktemp -d)"
trap 'rm -rf "$run_dir"' EXIT
server_args=(-server -Port=0 -SavedDir="$run_dir/Saved" -UserDir="$run_dir/User")

fail() {
  for log in "$run_dir"/*.txt "$run_dir/Saved/Logs/OstrelGrove.log"; do
    [ -f "$log" ] && { echo "--- $log"; cat "$log"; }
  done
  echo "$1"
  exit 1
}

case "$case_name" in
ClosedOutputPipe)
  timeout --kill-after=10 20 "$executable" "${server_args[@]}" -ExitAfterSeconds=2 2>"$run_dir/stderr.txt" | head -c 1 >/dev/null
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || fail "The server exited with status $status when its output pipe closed."
  grep -q "Dedicated server stopped after" "$run_dir/Saved/Logs/OstrelGrove.log" ||
    fail "The server did not stop in order after its output pipe closed."
  ;;
SecondServerSameSaved)
  timeout --kill-after=10 20 "$executable" "${server_args[@]}" -ExitAfterSeconds=6 >"$run_dir/first.txt" 2>&1 &
  first=$!
  for _ in $(seq 1 100); do
    grep -q "Loaded map" "$run_dir/first.txt" 2>/dev/null && break
    sleep 0.1
  done
  grep -q "Loaded map" "$run_dir/first.txt" || fail "The first server did not start."
  timeout --kill-after=10 10 "$executable" "${server_args[@]}" -ExitAfterSeconds=3 >"$run_dir/second.txt" 2>&1
  second_status=$?
  wait "$first"
  first_status=$?
  [ "$second_status" -ne 0 ] || fail "The second server on the same saved folder started."
  [ "$second_status" -ne 124 ] || fail "The second server on the same saved folder ran until its timeout."
  grep -q "Another server is already using the saved folder" "$run_dir/second.txt" ||
    fail "The second server did not say why it refused to start."
  [ "$first_status" -eq 0 ] || fail "The first server exited with status $first_status."
  grep -q "Dedicated server stopped after" "$run_dir/first.txt" || fail "The first server did not stop in order."
  ;;
*)
  fail "Unknown case $case_name"
  ;;
esac
echo "$case_name passed"
