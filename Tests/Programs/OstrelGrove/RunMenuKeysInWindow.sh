#!/usr/bin/env bash
# Usage: RunMenuKeysInWindow.sh <OstrelGrove>
# On a private X server (Xvfb), the client's window at its main menu, with keys sent as a person's keyboard would
# (xdotool, each key tapped: pressed and released at once): the arrow keys move the menu's focus down its buttons
# to "Quit to desktop", and Enter there quits the client with status 0. Had the arrows moved nothing, Enter would
# have pressed the first action (the browser sign-in, which opens a browser).
set -u
executable=$1
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (Scripts/setup installs it)."; exit 1; }
done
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
fail() {
  [ -f "$run_dir/output.txt" ] && cat "$run_dir/output.txt"
  echo "$1"
  exit 1
}
wait_for() {
  for _ in $(seq 1 "$1"); do
    grep -q -- "$2" "$run_dir/output.txt" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp >"$run_dir/display" 2>"$run_dir/xvfb.txt" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$run_dir/display" ] && break
  sleep 0.05
done
[ -s "$run_dir/display" ] || fail "Xvfb did not start."
export DISPLAY=":$(head -1 "$run_dir/display")"
unset WAYLAND_DISPLAY
# A browser that only writes down what it was asked to open.
mkdir -p "$run_dir/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >"%s/browser-url"\n' "$run_dir" >"$run_dir/bin/xdg-open"
chmod 700 "$run_dir/bin/xdg-open"
export PATH="$run_dir/bin:$PATH"

"$executable" -SavedDir="$run_dir/Saved" -UserDir="$run_dir/User" -nosound -ExitAfterSeconds=90 >"$run_dir/output.txt" 2>&1 &
client_pid=$!
wait_for 300 "The client draws in a window at 1920x1080" || fail "The client opened no window."
wait_for 300 "game mode /Script/Ostrel_Grove\.OstrelMainMenuMode" || fail "The client is not at its main menu."
window="$(xdotool search --name '^Ostrel Grove$' | head -1)"
[ -n "$window" ] || fail "No window titled Ostrel Grove."
xdotool windowfocus "$window" mousemove --window "$window" 1900 1060
sleep 1
for _ in 1 2 3; do
  xdotool key --window "$window" Down
  sleep 0.3
done
xdotool key --window "$window" Return
for _ in $(seq 150); do
  kill -0 "$client_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$client_pid" 2>/dev/null && fail "The arrow keys and Enter did not quit the client from its main menu."
wait "$client_pid"
status=$?
client_pid=""
[ "$status" -eq 0 ] || fail "The client exited with status $status."
grep -q "UOstrelMainMenu::QuitGame" "$run_dir/output.txt" || fail "The client did not quit through the menu's Quit to desktop."
[ ! -e "$run_dir/browser-url" ] || fail "Enter pressed the first action: the arrow keys moved no focus."
echo "The arrow keys moved the main menu's focus to Quit to desktop, and Enter there quit the client."
