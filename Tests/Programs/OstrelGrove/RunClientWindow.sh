#!/usr/bin/env bash
# Usage: RunClientWindow.sh <OstrelGrove> <CloseWindow>
# On a private X server (Xvfb): the client opens its window, keeps running through keys and clicks sent to it
# (xdotool), and its close button ends it in order with exit status 0. Without a display the same client draws
# headless. (RenderTests checks that the window's events arrive as engine key and axis events.)
set -u
executable="$1"
close_window="$2"
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "Xvfb and xdotool are needed (Scripts/setup installs them)."
  exit 1
fi
run_dir="$(mktemp -d)"
xvfb_pid=""
client_pid=""
cleanup() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$run_dir"
}
trap cleanup EXIT

# Headless first: no display, no window.
env -u DISPLAY -u WAYLAND_DISPLAY "$executable" -SavedDir="$run_dir/Headless" -UserDir="$run_dir/User" -ExitAfterSeconds=1 \
  >"$run_dir/headless.txt" 2>&1
if ! grep -q "The client draws headless at 1920x1080" "$run_dir/headless.txt"; then
  cat "$run_dir/headless.txt"
  echo "Without a display the client did not draw headless."
  exit 1
fi

Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp >"$run_dir/display" 2>"$run_dir/xvfb.txt" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$run_dir/display" ] && break
  sleep 0.05
done
export DISPLAY=":$(head -1 "$run_dir/display")"
unset WAYLAND_DISPLAY

"$executable" -SavedDir="$run_dir/Saved" -UserDir="$run_dir/User" -ExitAfterSeconds=60 >"$run_dir/output.txt" 2>&1 &
client_pid=$!
for _ in $(seq 200); do
  grep -q "The client draws in a window at 1920x1080" "$run_dir/output.txt" && break
  sleep 0.05
done
window="$(xdotool search --name '^Ostrel Grove$' | head -1)"
if [ -z "$window" ]; then
  cat "$run_dir/output.txt"
  echo "The client opened no window."
  exit 1
fi
xdotool mousemove --window "$window" 400 300 key --window "$window" w Escape click 1
sleep 0.5
"$close_window" "Ostrel Grove" || exit 1
for _ in $(seq 200); do
  kill -0 "$client_pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$client_pid" 2>/dev/null; then
  echo "The client did not end after its window was closed."
  exit 1
fi
wait "$client_pid"
status=$?
client_pid=""
cat "$run_dir/output.txt"
if [ "$status" -ne 0 ]; then
  echo "The client exited with status $status after its window was closed."
  exit 1
fi
if ! grep -q "Engine exit requested (reason: window closed)" "$run_dir/output.txt" ||
   ! grep -q "Client stopped after" "$run_dir/output.txt"; then
  echo "The client did not report an orderly stop after its window was closed."
  exit 1
fi
