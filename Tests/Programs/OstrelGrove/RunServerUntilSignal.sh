#!/usr/bin/env bash
# Usage: RunServerUntilSignal.sh <OstrelGrove> <TERM|INT>
# Runs a dedicated server with temporary folders, sends it the signal after two seconds, and expects an orderly stop
# with exit status 0 (it is killed if it has not stopped 10 seconds later).
set -u
executable="$1"
signal="$2"
run_dir="$(mktemp -d)"
trap 'rm -rf "$run_dir"' EXIT

timeout --preserve-status --kill-after=10 --signal="$signal" 2 \
  "$executable" -server -Port=0 -SavedDir="$run_dir/Saved" -UserDir="$run_dir/User" >"$run_dir/output.txt" 2>&1
status=$?
cat "$run_dir/output.txt"

if [ "$status" -ne 0 ]; then
  echo "The server exited with status $status after SIG$signal."
  exit 1
fi
if ! grep -q "Engine exit requested (reason: SIG$signal)" "$run_dir/output.txt" ||
   ! grep -q "Dedicated server stopped after" "$run_dir/output.txt"; then
  echo "The server did not report an orderly stop after SIG$signal."
  exit 1
fi
