#!/usr/bin/env bash
# Usage: RunTwoWindowsSeeEachOther.sh <Scripts/play> <OstrelGrove> <supplied server> <AccountService> <WindowRegionColor>
# Two players see each other in their windows. On a private X server (Xvfb), Scripts/play runs the account service,
# the test server that brings two released players face to face 3 m apart (-MeetTestPlayers) and the first client's
# window; a second client runs in a window of its own. Both sign in through the browser sign-in (a stand-in browser
# writes the address down and the test signs in on the service's page), join and are released; once the server has
# brought them together and each client has taken its new place, the middle of each window, where the other player
# stands, shows the grey-blue of the other survivor's clothes, which the yellow of Level 0 around it has nowhere.
set -u
umask 077
play=$1
game_exe=$2
server_exe=$3
service_exe=$4
region_color=$5
services="$(dirname "$play")/local-services"
for tool in Xvfb xdotool curl openssl; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (Scripts/setup installs it)."; exit 1; }
done
run_dir="$(mktemp -d)"
export OSTREL_LOCAL_SERVICES_DIR="$run_dir/services"
export OSTREL_PLAY_BIN_DIR="$(dirname "$game_exe")"
export OSTREL_PLAY_SAVED_DIR="$run_dir/Saved"
export OSTREL_PLAY_USER_DIR="$run_dir/User"
export OSTREL_PLAY_SERVER_EXE="$server_exe"
export OSTREL_ACCOUNT_SERVICE_EXE="$service_exe"
# Free ports, so that runs side by side do not meet: the account service takes one itself, the server one the test
# found free.
export OSTREL_PLAY_ACCOUNT_PORT=0
server_port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export OSTREL_PLAY_SERVER_PORT="$server_port"
unset OSTREL_DEV_USERNAME
play_pid=""
second_pid=""
xvfb_pid=""
cleanup() {
  [ -n "$second_pid" ] && kill -TERM "$second_pid" 2>/dev/null
  [ -n "$play_pid" ] && kill -TERM "$play_pid" 2>/dev/null
  wait "$second_pid" "$play_pid" 2>/dev/null
  "$services" stop >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$run_dir"
}
trap cleanup EXIT

client_log="$run_dir/Saved/Client/client-output.txt"
second_log="$run_dir/second-client.txt"
server_log="$run_dir/play.txt"
fail() {
  for log in "$server_log" "$client_log" "$second_log"; do
    if [ -f "$log" ]; then
      echo "---- $(basename "$log") ----"
      grep -v "Transition door spawned" "$log" | tail -80
    fi
  done
  echo "$1"
  exit 1
}
wait_until() {
  local tenths=$1
  shift
  for _ in $(seq 1 "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
has_line() { grep -q -- "$2" "$1" 2>/dev/null; }
at_least() { [ "$(grep -c -- "$2" "$1" 2>/dev/null)" -ge "$3" ]; }
focus() {
  xdotool windowfocus "$1" mousemove --window "$1" 960 540
  sleep 0.3
}

# ---- A private display, the player's browser and a second account ----
Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp >"$run_dir/display" 2>"$run_dir/xvfb.txt" &
xvfb_pid=$!
wait_until 100 test -s "$run_dir/display" || fail "Xvfb did not start."
export DISPLAY=":$(head -1 "$run_dir/display")"
unset WAYLAND_DISPLAY
mkdir -p "$run_dir/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >"%s/browser-url.part" && mv "%s/browser-url.part" "%s/browser-url"\n' \
  "$run_dir" "$run_dir" "$run_dir" >"$run_dir/bin/xdg-open"
chmod 700 "$run_dir/bin/xdg-open"
export PATH="$run_dir/bin:$PATH"
mkdir -p "$OSTREL_LOCAL_SERVICES_DIR/accounts"
openssl rand -hex 18 >"$run_dir/friend-password"
OSTREL_ACCOUNT_PASSWORD="$(<"$run_dir/friend-password")" \
  "$service_exe" create-account --data "$OSTREL_LOCAL_SERVICES_DIR/accounts" --username Friend >"$run_dir/accounts.txt" 2>&1 \
  || fail "The account Friend could not be created."

# Presses Enter on the window's main menu until the sign-in opens the browser, then signs in on the service's page.
sign_in() {
  local window=$1 user=$2 password_file=$3
  focus "$window"
  for _ in $(seq 1 20); do
    xdotool key --window "$window" Return
    wait_until 10 test -s "$run_dir/browser-url" && break
  done
  [ -s "$run_dir/browser-url" ] || return 1
  local url code
  url="$(<"$run_dir/browser-url")"
  rm -f "$run_dir/browser-url"
  case $url in "$OSTREL_ACCOUNT_SERVICE_URL/approve?"*) ;; *) return 1 ;; esac
  code="$(printf '%s' "$url" | sed -n 's/.*[?&]code=\([A-Za-z0-9_-]*\).*/\1/p')"
  printf 'code=%s&username=%s&password=%s' "$code" "$user" "$(<"$password_file")" >"$run_dir/approval-form"
  curl --silent --show-error --max-time 10 --cacert "$OSTREL_ACCOUNT_SERVICE_CA" --data-binary @"$run_dir/approval-form" \
    "$OSTREL_ACCOUNT_SERVICE_URL/approve" | grep -q "Signed in as"
  local status=$?
  rm -f "$run_dir/approval-form"
  return $status
}

# ---- Both players sign in and join ----
"$play" -MeetTestPlayers </dev/null >"$server_log" 2>&1 &
play_pid=$!
wait_until 300 has_line "$client_log" "The client draws in a window at 1920x1080" || fail "Scripts/play opened no client window."
wait_until 300 has_line "$server_log" "MasterServer: Public IP resolved = 127.0.0.1" || fail "The server did not start."
eval "$("$services" env)"
first_window="$(xdotool search --name '^Ostrel Grove$' | head -1)"
[ -n "$first_window" ] || fail "No window titled Ostrel Grove."
sign_in "$first_window" Player "$OSTREL_DEV_PASSWORD_FILE" || fail "The first client's browser sign-in failed."
wait_until 300 at_least "$server_log" "fully authenticated and spawned" 1 || fail "The server did not admit the first player."

# Pointed at this run's ports, as Scripts/play points its own client.
mkdir -p "$run_dir/Saved/Client2/Config/Linux"
cp "$run_dir/Saved/Client/Config/Linux/Game.ini" "$run_dir/Saved/Client2/Config/Linux/Game.ini" \
  || fail "Scripts/play did not point its client at this run's ports."
"$game_exe" -SavedDir="$run_dir/Saved/Client2" -UserDir="$run_dir/User2" -HttpCaFile="$OSTREL_ACCOUNT_SERVICE_CA" \
  </dev/null >"$second_log" 2>&1 &
second_pid=$!
wait_until 300 has_line "$second_log" "The client draws in a window at 1920x1080" || fail "The second client opened no window."
second_window="$(xdotool search --all --pid "$second_pid" --name '^Ostrel Grove$' | head -1)"
[ -n "$second_window" ] || fail "The second client's window was not found."
sign_in "$second_window" Friend "$run_dir/friend-password" || fail "The second client's browser sign-in failed."
wait_until 300 at_least "$server_log" "fully authenticated and spawned" 2 || fail "The server did not admit the second player."

# ---- The server brings them face to face; each client takes its new place ----
wait_until 300 has_line "$server_log" "Test meeting: .* both arrive facing each other" || fail "The server did not bring the players together."
for log in "$client_log" "$second_log"; do
  wait_until 300 at_least "$log" "Arrival [0-9]* of .* confirmed in" 2 || fail "A client did not take its place beside the other ($log)."
done
# The rooms around the new place stream in and fade up.
sleep 6

# ---- Each window shows the other's survivor in its middle ----
# Blue over the stronger of red and green, in hundredths.
blue_share() { awk -v c="$1" 'BEGIN { split(c, p, " "); m = p[1] > p[2] ? p[1] : p[2]; print (m > 0 ? int(100 * p[3] / m) : 0) }'; }
for window in "$first_window" "$second_window"; do
  # The windows share the screen without a window manager: the one read is raised and draws a few frames first.
  xdotool windowraise "$window"
  sleep 1
  middle="$("$region_color" "$window" 0.48 0.54 0.52 0.64)" || fail "The picture of window $window could not be read."
  side="$("$region_color" "$window" 0.0 0.4 0.2 0.6)" || fail "The picture of window $window could not be read."
  echo "Window $window: middle $middle, side $side."
  [ "$(blue_share "$side")" -lt 60 ] || fail "Window $window does not show Level 0's yellow around the other player (side $side)."
  [ "$(blue_share "$middle")" -ge 65 ] || fail "Window $window does not show the other survivor where it stands (middle $middle, side $side)."
done
echo "Both windows show the other player's survivor where it stands."
