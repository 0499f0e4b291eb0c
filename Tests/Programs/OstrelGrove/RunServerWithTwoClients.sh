#!/usr/bin/env bash
# Usage: RunServerWithTwoClients.sh <case> <server> <signed-in client> <AccountService> <local-services>
# Starts the local account service through local-services (its own state folder, a free port, accounts Alice and
# Bob), points a dedicated server at it with local-services server-config, runs the server on a free loopback UDP
# port and then one case:
#   TwoClientsJoinAndLeave        Alice signs in with her password and Bob through the browser sign-in, each in the
#                                 game's own client; each gets a join credential and joins with it; the server holds
#                                 each without a pawn until the service validated the player and the profile loaded,
#                                 then spawns the player at the start cell; both leave and are logged out
#   RememberedSignInJoinsAgain    Bob's browser sign-in is remembered (sealed, this user's only); his next client
#                                 starts signed in and joins with it
#   NoServerKeySpawnsNobody       the server has no key for the service: an encrypted join is refused and a plain one
#                                 is sent back to the menu with the reason, and nobody is spawned
#   WrongPasswordsLockTheAddress  the server has a password: five wrong ones lock the address out, after which even
#                                 the right one is refused
#   PickupsSurviveKills           OSTREL_KILL_ROUNDS rounds (default 4) of: the server starts on the same saved folder,
#                                 Alice joins and the server logs what her profile gave back, empties it and lays the
#                                 stacks (a fresh loot claim each round); once her client holds them the server is
#                                 killed with SIGKILL 0 to 2.5 s later. What the next round gives back must be what she
#                                 last held, no item lost and none applied twice. Prints the rounds' figures.
#   OneWalksIntoThePoolrooms      each released player's room has an exit to the Poolrooms east of them; Alice walks east
#                                 through it and stands on a floor of the Poolrooms, while Bob stays in Level 0 and
#                                 keeps the rooms he sees there
# The clients' menus are played by the signed-in client's stand-in; their browser is an opener first on PATH that
# writes the address down, and the test approves the sign-in on the service's page as the player would. After the
# cases that sign in, no log, saved file or per-user file holds a password, session token, join credential or key.
# Every process is bounded by a timeout and killed if the script stops early; secrets travel in files only this user
# can read, never on a command line.
set -u
umask 077
case_name=$1
server_exe=$2
client_exe=$3
service_exe=$4
services=$5
run_dir="$(mktemp -d)"
export OSTREL_LOCAL_SERVICES_DIR="$run_dir/services"
export OSTREL_ACCOUNT_SERVICE_EXE="$service_exe"
export OSTREL_ACCOUNT_SERVICE_PORT=0
export OSTREL_DEV_USERNAME=Alice
pids=()
# The pids are the timeouts that bound each process: a TERM reaches the process through its timeout (which escalates
# to KILL after its grace), where a KILL would end the timeout alone and leave the process running.
cleanup() {
  for pid in "${pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  "$services" stop >/dev/null 2>&1
  rm -rf "$run_dir"
}
trap cleanup EXIT

. "$(dirname "${BASH_SOURCE[0]}")/CaseHelpers.sh"

count() {
  grep -c -- "$2" "$1"
}

# Waits up to 15 s until the server's log has at least n lines matching the pattern.
wait_for_server_lines() {
  local n=$1 pattern=$2
  for _ in $(seq 1 150); do
    [ "$(count "$run_dir/server.txt" "$pattern")" -ge "$n" ] && return 0
    sleep 0.1
  done
  return 1
}

# ---- The account service with two accounts ----
mkdir -p "$OSTREL_LOCAL_SERVICES_DIR/accounts"
openssl rand -hex 18 >"$run_dir/bob-password"
OSTREL_ACCOUNT_PASSWORD="$(<"$run_dir/bob-password")" \
  "$service_exe" create-account --data "$OSTREL_LOCAL_SERVICES_DIR/accounts" --username Bob >"$run_dir/accounts.txt" 2>&1 \
  || fail "The account Bob could not be created."
"$services" start >"$run_dir/services.txt" 2>&1 || fail "The account service did not start."
eval "$("$services" env)"
[ -n "${OSTREL_ACCOUNT_SERVICE_URL:-}" ] || fail "local-services env named no service address."

# ---- The dedicated server ----
server_saved="$run_dir/server/Saved"
server_config="$server_saved/Config/Linux/Game.ini"
"$services" server-config "$server_saved" >>"$run_dir/services.txt" 2>&1 || fail "local-services server-config failed."
[ "$(stat -c %a "$server_config")" = 600 ] || fail "The server's saved Game.ini is readable by others."
grep -qxF -f <(printf 'LoginDatabaseServerKey=%s\n' "$(<"$OSTREL_SERVER_KEY_FILE")") "$server_config" \
  || fail "The server's saved Game.ini lacks the key."
case $case_name in
  NoServerKeySpawnsNobody) sed -i 's/^LoginDatabaseServerKey=.*/LoginDatabaseServerKey=/' "$server_config" ;;
  WrongPasswordsLockTheAddress) echo "ServerPassword=right-password" >>"$server_config" ;;
esac

# Starts the server on the saved folder, logging to the file, with any further switches; waits until it listens and
# knows its own address (until then it refuses everyone).
start_server() {
  local log=$1
  shift
  timeout --kill-after=5 90 "$server_exe" -server -Port=0 -SavedDir="$server_saved" -UserDir="$run_dir/server/User" \
    -HttpCaFile="$OSTREL_ACCOUNT_SERVICE_CA" "$@" >"$log" 2>&1 &
  server_pid=$!
  pids+=("$server_pid")
  wait_for_line "$log" "Listening for clients on UDP port" "$server_pid" || fail "The server did not report a port to listen on."
  port="$(sed -n 's/.*Listening for clients on UDP port \([0-9]*\)\..*/\1/p' "$log" | head -n 1)"
  wait_for_line "$log" "MasterServer: Public IP resolved = 127.0.0.1" "$server_pid" \
    || fail "The server did not learn its address from the account service."
}
server_switches=()
[ "$case_name" = PickedUpItemsSurviveARestart ] && server_switches=(-LayTestSupplies)
[ "$case_name" = OneWalksIntoThePoolrooms ] && server_switches=(-PlaceTestExit)
# The kill rounds start their own servers.
[ "$case_name" = PickupsSurviveKills ] || start_server "$run_dir/server.txt" "${server_switches[@]}"

# The game's client configuration for the service and this server, in each client's own saved folder.
write_client_config() {
  local name=$1
  mkdir -p "$run_dir/$name/Saved/Config/Linux"
  printf '[/Script/Ostrel_Grove.OstrelGameInstance]\nLoginApiBaseURL=%s\nMasterServerAddress=127.0.0.1\nMasterServerPort=%s\n' \
    "$OSTREL_ACCOUNT_SERVICE_URL" "$port" >"$run_dir/$name/Saved/Config/Linux/Game.ini"
}

# The player's browser: writes down the address the game asks it to open.
mkdir -p "$run_dir/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >"%s/browser-url.part" && mv "%s/browser-url.part" "%s/browser-url"\n' \
  "$run_dir" "$run_dir" "$run_dir" >"$run_dir/bin/xdg-open"
chmod 700 "$run_dir/bin/xdg-open"

# Approves the browser sign-in the game opened, on the service's page, as user with the password in password_file,
# once the game's poll has been told at least once that the approval is still pending (its client logs to log_file).
approve_in_browser() {
  local user=$1 password_file=$2 log_file=$3
  for _ in $(seq 1 150); do
    [ -s "$run_dir/browser-url" ] && grep -q "Browser sign-in: still waiting for approval" "$log_file" && break
    sleep 0.1
  done
  [ -s "$run_dir/browser-url" ] || return 1
  local url code
  url="$(<"$run_dir/browser-url")"
  rm -f "$run_dir/browser-url"
  case $url in "$OSTREL_ACCOUNT_SERVICE_URL/approve?"*) ;; *) return 1 ;; esac
  code="$(printf '%s' "$url" | sed -n 's/.*[?&]code=\([A-Za-z0-9_-]*\).*/\1/p')"
  [ -n "$code" ] || return 1
  printf 'code=%s&username=%s&password=%s' "$code" "$user" "$(<"$password_file")" >"$run_dir/approval-form"
  curl --silent --show-error --max-time 10 --cacert "$OSTREL_ACCOUNT_SERVICE_CA" --data-binary @"$run_dir/approval-form" \
    "$OSTREL_ACCOUNT_SERVICE_URL/approve" | grep -q "Signed in as"
  local status=$?
  rm -f "$run_dir/approval-form"
  return $status
}

# Starts a client as log name that leaves after the given seconds: with a sign-in (password:<file>, browser or
# remembered) the game's client with its menu played by the stand-in (and the switches in client_switches),
# otherwise the plain game client joining the server with the options.
client_switches=()
start_client() {
  local name=$1 options=$2 signin=$3 seconds=$4
  write_client_config "$name"
  case $signin in
    password:*)
      cp "${signin#password:}" "$run_dir/$name.password"
      local user=Alice
      [ "$name" = bob ] && user=Bob
      set -- -SignIn=password -SignInUser="$user" -SignInPasswordFile="$run_dir/$name.password" ;;
    browser | remembered) set -- -SignIn="$signin" ;;
    *) set -- ;;
  esac
  if [ $# -gt 0 ]; then
    PATH="$run_dir/bin:$PATH" timeout --kill-after=5 40 "$client_exe" "$@" "${client_switches[@]}" -SignInSecretsOut="$run_dir/$name.secrets" \
      -HttpCaFile="$OSTREL_ACCOUNT_SERVICE_CA" -ExitAfterSeconds="$seconds" \
      -SavedDir="$run_dir/$name/Saved" -UserDir="$run_dir/$name/User" >>"$run_dir/$name.txt" 2>&1 &
  else
    timeout --kill-after=5 40 "$server_exe" "127.0.0.1:$port$options" -ExitAfterSeconds="$seconds" \
      -SavedDir="$run_dir/$name/Saved" -UserDir="$run_dir/$name/User" >>"$run_dir/$name.txt" 2>&1 &
  fi
  client_pid=$!
  pids+=("$client_pid")
}

# No log, saved file or per-user file of any process holds a password or a secret a client held.
check_no_secrets_leaked() {
  local secrets=() line file
  secrets+=("$(<"$OSTREL_DEV_PASSWORD_FILE")" "$(<"$run_dir/bob-password")")
  for file in "$run_dir"/*.secrets; do
    [ -f "$file" ] || continue
    while IFS= read -r line; do
      [ -n "$line" ] && secrets+=("$line")
    done <"$file"
  done
  [ "${#secrets[@]}" -gt 2 ] || fail "The clients held no session to look for."
  local places=("$run_dir"/*.txt "$OSTREL_LOCAL_SERVICES_DIR/account-service.log")
  for file in "$run_dir"/*/Saved "$run_dir"/*/User; do
    [ -d "$file" ] && places+=("$file")
  done
  local secret
  for secret in "${secrets[@]}"; do
    if grep -rqF -- "$secret" "${places[@]}"; then
      fail "A secret appears in $(grep -rlF -- "$secret" "${places[@]}" | head -n 1)."
    fi
  done
}

wait_client() {
  local name=$1 pid=$2 status
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "$name exited with status $status."
}

stop_server() {
  kill -TERM "$server_pid"
  wait "$server_pid"
  local status=$?
  [ "$status" -eq 0 ] || fail "The server exited with status $status."
}

# The n-th line number (1-based) of a fixed text in the server's log, or nothing.
line_of() {
  grep -n -F -- "$1" "$run_dir/server.txt" | sed -n "${2:-1}p" | cut -d: -f1
}

two_clients_join_and_leave() {
  start_client alice "" "password:$OSTREL_DEV_PASSWORD_FILE" 8
  local alice_pid=$client_pid
  start_client bob "" browser 8
  local bob_pid=$client_pid
  approve_in_browser Bob "$run_dir/bob-password" "$run_dir/bob.txt" || fail "Bob's browser sign-in could not be approved."
  wait_client Alice "$alice_pid"
  wait_client Bob "$bob_pid"
  grep -q "Menu stand-in: account service online (Online), joining open\." "$run_dir/alice.txt" \
    || fail "Alice's client did not find the account service online."
  grep -q "Menu stand-in: signed in as Alice" "$run_dir/alice.txt" || fail "Alice's password sign-in did not succeed."
  grep -q "Menu stand-in: signed in as Bob" "$run_dir/bob.txt" || fail "Bob's browser sign-in did not succeed."
  grep -q "Browser sign-in: still waiting for approval" "$run_dir/bob.txt" || fail "Bob's client never polled a pending sign-in."
  [ ! -e "$run_dir/alice.password" ] || fail "A client left the password on disk."
  # Both left on their own, before the server stops.
  wait_for_server_lines 2 " left: The player left the game\." || fail "The server did not see both clients leave."
  stop_server

  local server="$run_dir/server.txt"
  [ "$(count "$server" "LoginDB VALIDATED 127.0.0.1")" -eq 2 ] || fail "The service did not validate both players."
  [ "$(count "$server" "Ostrel connection ended")" -eq 0 ] || fail "The server sent a player away."
  # Each controller: logged in and held, validated, its profile applied and only then spawned and placed.
  local controller
  for controller in $(sed -n 's/.*LogTemp: PostLogin: \(.*\)$/\1/p' "$server"); do
    local login validated finalized
    login="$(line_of "PostLogin: $controller")"
    finalized="$(line_of "FinalizePlayerLogin: $controller fully authenticated and spawned")"
    [ -n "$finalized" ] || fail "$controller was never released into the world."
    [ "$(sed -n "${login},${finalized}p" "$server" | grep -c "LoginDB VALIDATED")" -ge 1 ] \
      || fail "$controller was released before its validation."
    [ "$(sed -n "${login},${finalized}p" "$server" | grep -c "OstrelGameMode: Placed ")" -ge 1 ] \
      || fail "$controller was not placed at the start when it was released (it had a pawn before)."
  done
  [ "$(count "$server" "LogTemp: PostLogin: ")" -eq 2 ] || fail "The server did not log two logins."
  [ "$(count "$server" "FinalizePlayerLogin: ")" -eq 2 ] || fail "The server did not release both players."
  # Both at the start cell's centre (no linear hallway: nobody is placed behind another).
  local spawns
  spawns="$(sed -n 's/.*OstrelGameMode: Placed .* at spawn (X=\([-0-9.]*\) Y=\([-0-9.]*\) Z=[-0-9.]*)$/\1 \2/p' "$server" | sort -u)"
  [ "$(echo "$spawns" | wc -l)" -eq 1 ] || fail "The players were not placed at the same start cell: $spawns"
  # Then each travelled to a fresh arrival of its own: the clients control pawns well apart, not stacked.
  [ "$(count "$server" "NoclipToLevel: DA_Lobby -> DA_Lobby (Layer 0)")" -eq 2 ] || fail "The players did not both arrive fresh."
  local name positions=""
  for name in alice bob; do
    local at
    at="$(sed -n 's/.*Signed-in client controls .* at X=\([-0-9.]*\) Y=\([-0-9.]*\) Z=.*/\1 \2/p' "$run_dir/$name.txt")"
    [ -n "$at" ] || fail "$name never controlled a pawn."
    positions="$positions $at"
  done
  awk -v a="$positions" 'BEGIN { split(a, p); d = (p[1] - p[3]) ^ 2 + (p[2] - p[4]) ^ 2; exit !(d >= 600 ^ 2) }' \
    || fail "The players' pawns stand less than a room apart:$positions."
  [ "$(count "$server" "LogTemp: Logout: ")" -eq 2 ] || fail "The server did not log both players out."
  [ "$(count "$server" " left: The player left the game\.")" -eq 2 ] || fail "The server did not see both clients leave."
  check_no_secrets_leaked
  echo "Server on port $port: 2 players validated, held, spawned at X Y = $spawns, arrived apart at$positions and logged out."
}

no_server_key_spawns_nobody() {
  start_client alice "" "password:$OSTREL_DEV_PASSWORD_FILE" 4
  local alice_pid=$client_pid
  wait_client Alice "$alice_pid"
  start_client plain "" "" 3
  local plain_pid=$client_pid
  wait_client "The plain client" "$plain_pid"
  stop_server

  local server="$run_dir/server.txt"
  grep -q "Encrypted account service unavailable\." "$run_dir/alice.txt" || fail "The encrypted join was not refused."
  local reason="Online play requires the configured official account server."
  grep -q "Ostrel connection ended: $reason" "$server" || fail "The server did not end the plain join."
  grep -q "returns to the main menu: $reason" "$run_dir/plain.txt" || fail "The plain client was not sent back with the reason."
  [ "$(count "$server" "OstrelGameMode: Placed \|FinalizePlayerLogin: ")" -eq 0 ] || fail "A player was spawned without the key."
  ! grep -q "Signed-in client controls " "$run_dir/alice.txt" || fail "Alice got a pawn."
  echo "Server on port $port without a key: the encrypted join was refused, the plain one sent back, nobody spawned."
}

wrong_passwords_lock_the_address() {
  local attempt pid
  for attempt in 1 2 3 4 5; do
    start_client "wrong$attempt" "?password=wrong-password" "" 2
    pid=$client_pid
    wait_client "Wrong-password client $attempt" "$pid"
    grep -q "Invalid server password\." "$run_dir/wrong$attempt.txt" || fail "Attempt $attempt was not refused for its password."
  done
  start_client right "?password=right-password" "" 2
  pid=$client_pid
  wait_client "The right-password client" "$pid"
  stop_server

  local server="$run_dir/server.txt"
  grep -q "Too many failed attempts\. Try again later\." "$run_dir/right.txt" || fail "The right password got past the lockout."
  grep -q "PreLogin: IP 127.0.0.1 locked out after 5 failed password attempts" "$server" || fail "The server did not log the lockout."
  [ "$(count "$server" "wrong password (attempt ")" -eq 5 ] || fail "The server did not count five wrong passwords."
  [ "$(count "$server" "LogTemp: PostLogin: ")" -eq 0 ] || fail "A refused client was logged in."
  echo "Server on port $port: five wrong passwords locked 127.0.0.1 out, and the right one was then refused."
}

remembered_sign_in_joins_again() {
  start_client bob "" browser 6
  local pid=$client_pid
  approve_in_browser Bob "$run_dir/bob-password" "$run_dir/bob.txt" || fail "Bob's browser sign-in could not be approved."
  wait_client Bob "$pid"
  local remembered="$run_dir/bob/User/Pellow/Ostrel/Auth/remembered-session.bin"
  [ -s "$remembered" ] || fail "The browser sign-in was not remembered."
  [ "$(stat -c %a "$remembered")" = 600 ] && [ "$(stat -c %a "$(dirname "$remembered")")" = 700 ] \
    || fail "The remembered sign-in is readable by others."
  grep -q "Menu stand-in: signed out at start" "$run_dir/bob.txt" || fail "Bob's first client did not start signed out."

  start_client bob "" remembered 6
  pid=$client_pid
  wait_client "Bob's second client" "$pid"
  wait_for_server_lines 2 " left: The player left the game\." || fail "The server did not see both of Bob's clients leave."
  stop_server

  [ "$(grep -c "Menu stand-in: a remembered sign-in was restored at start" "$run_dir/bob.txt")" -eq 1 ] \
    || fail "Bob's second client did not start with the remembered sign-in."
  [ "$(grep -c "Signed-in client controls " "$run_dir/bob.txt")" -eq 2 ] || fail "Bob did not play both times."
  [ "$(count "$run_dir/server.txt" "FinalizePlayerLogin: ")" -eq 2 ] || fail "The server did not release Bob twice."
  check_no_secrets_leaked
  echo "Server on port $port: Bob's browser sign-in was remembered and his next client joined with it."
}

# The last inventory a client's log reports its player holding.
last_held() {
  sed -n 's/.*Signed-in client holds: \(.*\)\.$/\1/p' "$1" | tail -n 1
}

picked_up_items_survive_a_restart() {
  local server="$run_dir/server.txt" restarted="$run_dir/server-restarted.txt" pid
  # Alice is released at the start cell, the stacks are laid at her feet and she takes them, then leaves.
  start_client alice "" "password:$OSTREL_DEV_PASSWORD_FILE" 8
  pid=$client_pid
  wait_client Alice "$pid"
  wait_for_server_lines 1 " left: The player left the game\." || fail "The server did not see Alice leave."
  grep -q "Test supplies: laid 8 almond water with a loot claim at " "$server" && grep -q "Test supplies: laid 5 almond water at " "$server" \
    || fail "The server did not lay the test supplies."
  local almond="/Game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater" held
  held="$(last_held "$run_dir/alice.txt")"
  printf '%s\n' "$held" | grep -qE "^$almond x10 durability [-0-9.]+ id [0-9A-F]{32}, $almond x3 durability [-0-9.]+ id [0-9A-F]{32}$" \
    || fail "Alice does not hold the 13 almond water in stacks of 10 and 3: $held"
  [ -n "$(ls -A "$server_saved/ServerState/LootClaims" 2>/dev/null)" ] || fail "Taking the claimed supply left no loot claim."
  stop_server

  # The server starts again on the same saved folder, laying nothing and keeping the rooms bare; Alice joins again.
  start_server "$restarted" -WithoutRoomSupplies
  start_client alice-rejoin "" "password:$OSTREL_DEV_PASSWORD_FILE" 6
  pid=$client_pid
  wait_client "Alice's second client" "$pid"
  stop_server
  ! grep -q "Test supplies: " "$restarted" || fail "The restarted server laid supplies."
  grep -q "FinalizePlayerLogin: .* fully authenticated and spawned" "$restarted" || fail "The restarted server did not release Alice."
  local held_again
  held_again="$(last_held "$run_dir/alice-rejoin.txt")"
  [ "$held_again" = "$held" ] || fail "After the restart Alice holds '$held_again', not '$held'."
  check_no_secrets_leaked
  echo "Alice picked up $held; after the server's restart on port $port she holds the same."
}

# The total count of the stacks in a held inventory's description.
held_count() {
  printf '%s\n' "$1" | grep -oE ' x[0-9]+ ' | tr -d ' x' | awk '{ n += $1 } END { print n + 0 }'
}

# Waits up to 20 s for a line of the file that matches the extended pattern and differs from the text; prints it.
wait_for_new_match() {
  local file=$1 pattern=$2 other=$3 line
  for _ in $(seq 1 200); do
    line="$(sed -n 's/.*Signed-in client holds: \(.*\)\.$/\1/p' "$file" | grep -E -- "$pattern" | grep -vxF -- "$other" | tail -n 1)"
    [ -n "$line" ] && { printf '%s\n' "$line"; return 0; }
    sleep 0.1
  done
  return 1
}

pickups_survive_kills() {
  local rounds=${OSTREL_KILL_ROUNDS:-4} round attempt seen="nothing" restored held lost=0 doubled=0 short=0 over=0
  local almond="/Game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater" delays=0 started=$SECONDS
  local taken="^$almond x10 durability [-0-9.]+ id [0-9A-F]{32}, $almond x3 durability [-0-9.]+ id [0-9A-F]{32}$"
  mkdir -p "$run_dir/kept"
  # One round more than kills: the last only looks at what the last kill left.
  for round in $(seq 0 "$rounds"); do
    local log="$run_dir/server.txt"
    # Gone before the next server starts, so nothing waits on the killed one's lines.
    rm -f "$log"
    start_server "$log" -LayTestSupplies -TestSupplyRound="$round"
    # The restarted server is still posting what the killed one left, so a join may be sent back; the client tries again.
    restored=""
    for attempt in 1 2 3 4 5; do
      rm -f "$run_dir/alice.txt"
      start_client alice "" "password:$OSTREL_DEV_PASSWORD_FILE" 30
      if wait_for_line "$log" "Test supplies: the released player holds: " "$client_pid"; then
        restored="$(sed -n 's/.*Test supplies: the released player holds: \(.*\)\.$/\1/p' "$log" | head -n 1)"
        break
      fi
      kill -TERM "$client_pid" 2>/dev/null
      wait "$client_pid" 2>/dev/null
    done
    [ -n "$restored" ] || fail "Round $round: Alice was not released onto the restarted server."
    if [ "$round" -gt 0 ] && [ "$restored" != "$seen" ]; then
      local before after
      before="$(held_count "$seen")"
      after="$(held_count "$restored")"
      echo "Round $round: held '$seen' before the kill, given back '$restored'."
      cp "$log" "$run_dir/kept/server-$round.log"
      if [ "$after" -lt "$before" ]; then
        short=$((short + 1))
        lost=$((lost + before - after))
      else
        over=$((over + 1))
        doubled=$((doubled + after - before))
      fi
    fi
    [ "$round" -gt 0 ] && [ $((round % 50)) -eq 0 ] && echo "After $round kills: $short short by $lost items, $over over by $doubled items."
    if [ "$round" -eq "$rounds" ]; then
      kill -TERM "$client_pid" 2>/dev/null
      wait "$client_pid" 2>/dev/null
      stop_server
      break
    fi
    held="$(wait_for_new_match "$run_dir/alice.txt" "$taken" "$restored")" || fail "Round $round: Alice never held the laid stacks."
    local delay=$((RANDOM % 2500))
    delays=$((delays + delay))
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    # The server itself, not the timeout that bounds it.
    kill -KILL "$(pgrep -P "$server_pid")"
    wait "$server_pid" 2>/dev/null
    kill -TERM "$client_pid" 2>/dev/null
    wait "$client_pid" 2>/dev/null
    seen="$(last_held "$run_dir/alice.txt")"
  done
  local figures="$rounds kills (mean delay $((delays / rounds)) ms after the pickups, $((SECONDS - started)) s):"
  figures="$figures $short rounds short by $lost items, $over rounds over by $doubled items"
  echo "$figures."
  if [ $((short + over)) -gt 0 ]; then
    [ -n "${OSTREL_KILL_KEEP:-}" ] && cp -r "$run_dir/kept" "$OSTREL_KILL_KEEP"
    fail "Items were lost or applied twice across kills: $figures."
  fi
}

# The last place a client's log reports its pawn at.
last_place() {
  sed -n 's/.*Signed-in client stands \(.*\)\.$/\1/p' "$1" | tail -n 1
}

one_walks_into_the_poolrooms() {
  local server="$run_dir/server.txt"
  client_switches=(-WalkEast)
  start_client alice "" "password:$OSTREL_DEV_PASSWORD_FILE" 16
  local alice_pid=$client_pid
  client_switches=()
  start_client bob "" browser 16
  local bob_pid=$client_pid
  approve_in_browser Bob "$run_dir/bob-password" "$run_dir/bob.txt" || fail "Bob's browser sign-in could not be approved."
  wait_client Alice "$alice_pid"
  wait_client Bob "$bob_pid"
  wait_for_server_lines 2 " left: The player left the game\." || fail "The server did not see both clients leave."
  stop_server

  grep -q "Test exit: placed at .* toward The Poolrooms\." "$server" || fail "The server did not place the test exit."
  [ "$(count "$server" "Transition door at .* -> The Poolrooms")" -eq 1 ] || fail "The exit did not take exactly one player."
  [ "$(count "$server" "NoclipToLevel: .* -> DA_Poolrooms ")" -eq 1 ] || fail "The server did not move exactly one player to the Poolrooms."
  # Alice ends on a floor of the Poolrooms: walking, on its layer, about a standing capsule above its floor.
  local alice bob
  alice="$(last_place "$run_dir/alice.txt")"
  printf '%s\n' "$alice" | grep -qE "^at X=[-0-9.]+ Y=[-0-9.]+ Z=[-0-9.]+ walking on layer [1-9][0-9]* of DA_Poolrooms, [1-9][0-9]* rooms" \
    || fail "Alice does not stand on a floor of the Poolrooms: $alice"
  local z
  z="$(printf '%s\n' "$alice" | sed -n 's/.* Z=\([-0-9.]*\) .*/\1/p')"
  awk -v z="$z" 'BEGIN { exit !(z > -40000 && z < -39700) }' || fail "Alice stands at Z=$z, not on the Poolrooms floor."
  # Bob never left Level 0 once he arrived there and still has its rooms once Alice has gone. (Before his arrival the
  # client has no level of its own yet: it reports the level the server last generated, with no rooms built.)
  grep -q "Arrival 1 of .* confirmed in Level0 layer 0" "$run_dir/bob.txt" || fail "Bob's client did not arrive in Level 0."
  sed -n '/Arrival 1 of .* confirmed/,$p' "$run_dir/bob.txt" | grep "Signed-in client stands " | grep -qv " on layer 0 of DA_Lobby, " \
    && fail "Bob's client left Level 0."
  bob="$(last_place "$run_dir/bob.txt")"
  printf '%s\n' "$bob" | grep -qE "walking on layer 0 of DA_Lobby, [1-9][0-9]* rooms" || fail "Bob does not keep his Level 0 rooms: $bob"
  echo "Alice walked through the exit and stands $alice; Bob stands $bob."
}

case $case_name in
  TwoClientsJoinAndLeave) two_clients_join_and_leave ;;
  OneWalksIntoThePoolrooms) one_walks_into_the_poolrooms ;;
  PickedUpItemsSurviveARestart) picked_up_items_survive_a_restart ;;
  PickupsSurviveKills) pickups_survive_kills ;;
  RememberedSignInJoinsAgain) remembered_sign_in_joins_again ;;
  NoServerKeySpawnsNobody) no_server_key_spawns_nobody ;;
  WrongPasswordsLockTheAddress) wrong_passwords_lock_the_address ;;
  *) fail "No such case: $case_name" ;;
esac
