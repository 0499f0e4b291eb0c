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
source "$(dirname "${BASH_SOURCE[0]}")/PlayWindowHarness.sh"

# ---- A private display, the player's browser and a second account ----
start_private_display
create_friend_account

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

start_second_client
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

# ---- Each window shows the other's survivor in its middle ----
# Blue over the stronger of red and green, in hundredths.
blue_share() { awk -v c="$1" 'BEGIN { split(c, p, " "); m = p[1] > p[2] ? p[1] : p[2]; print (m > 0 ? int(100 * p[3] / m) : 0) }'; }
# Whether the window shows Level 0's yellow at its side and the other survivor's grey-blue in its middle; the rooms
# around the new place stream in and the picture fades up first, so the test waits for it.
shows_other() {
  local window=$1
  # The windows share the screen without a window manager: the one read is raised and draws a few frames first.
  xdotool windowraise "$window"
  sleep 0.5
  middle="$("$region_color" "$window" 0.48 0.54 0.52 0.64)" || return 1
  side="$("$region_color" "$window" 0.0 0.4 0.2 0.6)" || return 1
  [ "$(blue_share "$side")" -lt 60 ] && [ "$(blue_share "$middle")" -ge 65 ]
}
for window in "$first_window" "$second_window"; do
  middle="" side=""
  wait_until 40 shows_other "$window" \
    || fail "Waited about 25 s for window $window to show the other survivor in its middle and Level 0's yellow at its side (middle $middle, side $side)."
  echo "Window $window: middle $middle, side $side."
done
echo "Both windows show the other player's survivor where it stands."
