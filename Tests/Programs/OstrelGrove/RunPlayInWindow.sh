#!/usr/bin/env bash
# Usage: RunPlayInWindow.sh <Scripts/play> <OstrelGrove> <verbose server> <AccountService> <CloseWindow>
# Local play end to end. Without a display Scripts/play runs the server alone. Then on a private X server (Xvfb), with keys and clicks sent to the windows as a person's keyboard
# and mouse would (xdotool): Scripts/play starts the account service, the dedicated server (the game's, its log at
# verbose level, logging where each player's pawn is) and the client in a window at its main menu. Enter on the menu
# starts the browser sign-in (a stand-in browser writes down the address; the test signs in on the service's page as
# the local account), the client joins, W and the mouse move the pawn and the server sees it move. A second client,
# as a second account, joins and is ended by its window's close button; the first quits from its pause menu. Both
# end with status 0 and the server logs each of them out while it still runs; then Scripts/play stops by itself.
set -u
umask 077
play=$1
game_exe=$2
server_exe=$3
service_exe=$4
close_window=$5
source "$(dirname "${BASH_SOURCE[0]}")/PlayWindowHarness.sh"

# ---- Without a display Scripts/play says so and runs the server alone, until it is stopped ----
env -u DISPLAY -u WAYLAND_DISPLAY "$play" </dev/null >"$run_dir/headless-play.txt" 2>&1 &
play_pid=$!
wait_until 300 has_line "$run_dir/headless-play.txt" "Listening for clients on UDP port $server_port" \
  || { server_log="$run_dir/headless-play.txt"; fail "Waited 30 s for Scripts/play without a display to log 'Listening for clients on UDP port $server_port'."; }
has_line "$run_dir/headless-play.txt" "No display (neither DISPLAY nor WAYLAND_DISPLAY is set)" \
  || { server_log="$run_dir/headless-play.txt"; fail "Scripts/play did not say that there is no display."; }
kill -TERM "$play_pid"
wait "$play_pid"
status=$?
play_pid=""
[ "$status" -eq 143 ] || { server_log="$run_dir/headless-play.txt"; fail "Scripts/play exited with $status on TERM."; }
[ ! -e "$run_dir/Saved/Client" ] || fail "Scripts/play started a client without a display."

# ---- A private display, the player's browser and a second account for the second client ----
start_private_display
create_friend_account

# ---- Scripts/play ----
"$play" -LogPawnLocations </dev/null >"$server_log" 2>&1 &
play_pid=$!
wait_until 300 has_line "$client_log" "The client draws in a window at 1920x1080" || fail "Scripts/play opened no client window."
wait_until 300 has_line "$server_log" "MasterServer: Public IP resolved = 127.0.0.1" || fail "The server did not start."
has_line "$client_log" "game mode /Script/Ostrel_Grove\.OstrelMainMenuMode" || fail "The client is not at its main menu."
eval "$("$services" env)"
first_window="$(xdotool search --name '^Ostrel Grove$' | head -1)"
[ -n "$first_window" ] || fail "No window titled Ostrel Grove."

# The last position the server logged for the pawn of a controller, as "X Y".
server_position() {
  sed -n "s/.*Server sees .* of $1 at X=\([-0-9.]*\) Y=\([-0-9.]*\) .*/\1 \2/p" "$server_log" | tail -1
}
moved_apart() {
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, " "); split(b, q, " "); d = (p[1]-q[1])^2 + (p[2]-q[2])^2; exit !(d > 100*100) }'
}
new_position_of() {
  local now
  now="$(server_position "$1")"
  [ -n "$now" ] && moved_apart "$2" "$now"
}

# ---- The interface over the arriving world (called right after an arrival, while its level card still plays) ----
# The newest "Local input state" line of the client names its overlays ("inventory=1", "pause=0").
input_state_has() { grep "Local input state:" "$client_log" | tail -1 | grep -q -- "$1"; }
# Escape opens the pause menu, and a click on its Resume (at 1204, 236 in a 1920 x 1080 window) closes it through
# the arrival card's full-screen backdrop; with the menu open again, W held for 1.5 s moves the pawn nowhere on the
# server; Escape resumes; a tapped Tab (down and up at once) opens the inventory and a second tap closes it.
interface_during_arrival() {
  local window=$1 controller=$2 before
  focus "$window"
  xdotool key --window "$window" Escape
  wait_until 50 input_state_has "pause=1" || { echo "Escape did not open the pause menu."; return 1; }
  xdotool mousemove --window "$window" 1204 236 click 1
  wait_until 50 input_state_has "pause=0" || { echo "A click on Resume during the arrival card did not close the pause menu."; return 1; }
  xdotool key --window "$window" Escape
  wait_until 50 input_state_has "pause=1" || { echo "Escape did not open the pause menu again."; return 1; }
  sleep 0.5
  before="$(server_position "$controller")"
  xdotool keydown --window "$window" w
  sleep 1.5
  xdotool keyup --window "$window" w
  sleep 0.5
  if new_position_of "$controller" "$before"; then
    echo "W moved the pawn under the pause menu, from $before to $(server_position "$controller")."
    return 1
  fi
  xdotool key --window "$window" Escape
  wait_until 50 input_state_has "pause=0" || { echo "Escape did not resume."; return 1; }
  xdotool key --window "$window" Tab
  wait_until 50 input_state_has "inventory=1" || { echo "A tapped Tab did not open the inventory."; return 1; }
  xdotool key --window "$window" Tab
  wait_until 50 input_state_has "inventory=0" || { echo "A second tapped Tab did not close the inventory."; return 1; }
}

# ---- The first player signs in, joins and walks ----
sign_in "$first_window" Player "$OSTREL_DEV_PASSWORD_FILE" || fail "The first client's browser sign-in failed."
wait_until 300 at_least "$server_log" "fully authenticated and spawned" 1 || fail "The server did not admit the first player."
first_controller="$(sed -n 's/.*FinalizePlayerLogin: \([A-Za-z_0-9]*\) fully authenticated.*/\1/p' "$server_log" | head -1)"
has_position() { [ -n "$(server_position "$1")" ]; }
wait_until 50 has_position "$first_controller" || fail "The server logged no position of the first pawn."
# The arrival completes first (the server confirmed it to the client), then the pawn settles where it was placed.
wait_until 300 has_line "$client_log" "Arrival [0-9]* of .* confirmed in" || fail "The first client's arrival was never confirmed."
interface_result="$(interface_during_arrival "$first_window" "$first_controller")" || fail "$interface_result"
sleep 1
start="$(server_position "$first_controller")"
focus "$first_window"
xdotool mousemove_relative -- 150 0
xdotool keydown --window "$first_window" w
sleep 2
xdotool keyup --window "$first_window" w
wait_until 50 new_position_of "$first_controller" "$start" \
  || fail "The server did not see the first pawn move from $start (now $(server_position "$first_controller"))."

# ---- A second client, as the second account, ends through its window's close button ----
start_second_client
wait_until 300 has_line "$second_log" "The client draws in a window at 1920x1080" || fail "The second client opened no window."
second_window="$(xdotool search --all --pid "$second_pid" --name '^Ostrel Grove$' | head -1)"
[ -n "$second_window" ] || fail "The second client's window was not found."
sign_in "$second_window" Friend "$run_dir/friend-password" || fail "The second client's browser sign-in failed."
wait_until 300 at_least "$server_log" "fully authenticated and spawned" 2 || fail "The server did not admit the second player."
"$close_window" -id "$second_window" || fail "The second client's window could not be closed."
wait_until 150 not_running "$second_pid" || fail "The second client did not end after its window was closed."
wait "$second_pid"
status=$?
second_pid=""
[ "$status" -eq 0 ] || fail "The second client exited with status $status after its window was closed."
has_line "$second_log" "Engine exit requested (reason: window closed)" || fail "The second client did not stop for its window."
wait_until 100 at_least "$server_log" "Player logged out: " 1 || fail "The server did not log the second player out."
! has_line "$server_log" "Player logged out: $first_controller" || fail "The server logged out the first player instead."
not_running "$play_pid" && fail "Scripts/play ended with the second client."

# ---- The first player quits from the pause menu; Scripts/play then stops the server and the service ----
focus "$first_window"
xdotool key --window "$first_window" Escape
sleep 1
# The pause menu's "Quit to desktop", right of "Resume" at the top of the menu.
xdotool mousemove --window "$first_window" 1366 234 click 1
wait_until 200 not_running "$play_pid" || fail "Scripts/play did not end after the first client quit."
wait "$play_pid"
status=$?
play_pid=""
[ "$status" -eq 0 ] || fail "Scripts/play exited with status $status."
has_line "$client_log" "UOstrelPauseMenu::QuitToDesktop" || fail "The first client did not quit from its pause menu."
has_line "$client_log" "Exiting with status 0" || fail "The first client did not exit with status 0."
logout_line="$(grep -n -- "Player logged out: $first_controller" "$server_log" | head -1 | cut -d: -f1)"
stop_line="$(grep -n -- "Engine exit requested (reason: SIGTERM)" "$server_log" | head -1 | cut -d: -f1)"
[ -n "$logout_line" ] && [ -n "$stop_line" ] && [ "$logout_line" -lt "$stop_line" ] \
  || fail "The server did not log the first player out before it was stopped."
"$services" stop >/dev/null 2>&1
echo "Scripts/play: signed in and joined from the window's menu, the server saw the pawn move, and both clients left cleanly."
