#!/usr/bin/env bash
# Usage: RunServerWithTwoClients.sh <case> <server> <signed-in client> <AccountService> <local-services>
# Starts the local account service through local-services (its own state folder, a free port, accounts Alice and
# Bob), points a dedicated server at it with local-services server-config, runs the server on a free loopback UDP
# port and then one case:
#   TwoClientsJoinAndLeave        Alice and Bob sign in, get a join credential each and join with it; the server holds
#                                 each without a pawn until the service validated the player and the profile loaded,
#                                 then spawns the player at the start cell; both leave and are logged out
#   NoServerKeySpawnsNobody       the server has no key for the service: an encrypted join is refused and a plain one
#                                 is sent back to the menu with the reason, and nobody is spawned
#   WrongPasswordsLockTheAddress  the server has a password: five wrong ones lock the address out, after which even
#                                 the right one is refused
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
cleanup() {
  for pid in "${pids[@]}"; do
    kill -KILL "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  "$services" stop >/dev/null 2>&1
  rm -rf "$run_dir"
}
trap cleanup EXIT

fail() {
  for log in "$run_dir"/*.txt "$OSTREL_LOCAL_SERVICES_DIR/account-service.log"; do
    if [ -f "$log" ]; then
      echo "---- $(basename "$log") ----"
      cat "$log"
    fi
  done
  echo "$1"
  exit 1
}

# Waits up to 15 s until the file has a line matching the pattern; false when the process pid ends first.
wait_for_line() {
  local file=$1 pattern=$2 pid=$3
  for _ in $(seq 1 150); do
    grep -q -- "$pattern" "$file" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || { grep -q -- "$pattern" "$file" 2>/dev/null; return; }
    sleep 0.1
  done
  return 1
}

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

timeout --kill-after=5 90 "$server_exe" -server -Port=0 -SavedDir="$server_saved" -UserDir="$run_dir/server/User" \
  -HttpCaFile="$OSTREL_ACCOUNT_SERVICE_CA" >"$run_dir/server.txt" 2>&1 &
server_pid=$!
pids+=("$server_pid")
wait_for_line "$run_dir/server.txt" "Listening for clients on UDP port" "$server_pid" || fail "The server did not report a port to listen on."
port="$(sed -n 's/.*Listening for clients on UDP port \([0-9]*\)\..*/\1/p' "$run_dir/server.txt" | head -n 1)"
release="$(sed -n 's/.*starting: project version \([^,]*\),.*/\1/p' "$run_dir/server.txt" | head -n 1)"
# Until the server knows its own address it refuses everyone.
wait_for_line "$run_dir/server.txt" "MasterServer: Public IP resolved = 127.0.0.1" "$server_pid" \
  || fail "The server did not learn its address from the account service."

# Signs in as name with the password in password_file and asks for a join; the reply (credential and key) goes to
# ticket_file. The sign-in token stays in a header file.
request_join() {
  local name=$1 password_file=$2 ticket_file=$3
  printf '{"username":"%s","password":"%s"}' "$name" "$(<"$password_file")" >"$run_dir/$name-login.json"
  curl --silent --show-error --fail --max-time 30 --cacert "$OSTREL_ACCOUNT_SERVICE_CA" -H "Content-Type: application/json" \
    --data-binary @"$run_dir/$name-login.json" "$OSTREL_ACCOUNT_SERVICE_URL/login" >"$run_dir/$name-signin.json" || return 1
  local token
  token="$(sed -n 's/.*"token" *: *"\([^"]*\)".*/\1/p' "$run_dir/$name-signin.json")"
  [ -n "$token" ] || return 1
  printf 'Authorization: Bearer %s\nX-Ostrel-Release: %s\n' "$token" "$release" >"$run_dir/$name-headers"
  curl --silent --show-error --fail --max-time 10 --cacert "$OSTREL_ACCOUNT_SERVICE_CA" -H @"$run_dir/$name-headers" \
    --data-binary "" "$OSTREL_ACCOUNT_SERVICE_URL/join" >"$ticket_file"
}

# Starts a client as log name that joins with the options and ticket (the plain game client without a ticket) and
# leaves after the given seconds.
start_client() {
  local name=$1 options=$2 ticket=$3 seconds=$4
  if [ -n "$ticket" ]; then
    timeout --kill-after=5 40 "$client_exe" "127.0.0.1:$port$options" -JoinTicket="$ticket" -ExitAfterSeconds="$seconds" \
      -SavedDir="$run_dir/$name/Saved" -UserDir="$run_dir/$name/User" >"$run_dir/$name.txt" 2>&1 &
  else
    timeout --kill-after=5 40 "$server_exe" "127.0.0.1:$port$options" -ExitAfterSeconds="$seconds" \
      -SavedDir="$run_dir/$name/Saved" -UserDir="$run_dir/$name/User" >"$run_dir/$name.txt" 2>&1 &
  fi
  client_pid=$!
  pids+=("$client_pid")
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
  request_join Alice "$OSTREL_DEV_PASSWORD_FILE" "$run_dir/alice.ticket" || fail "Alice could not get a join credential."
  request_join Bob "$run_dir/bob-password" "$run_dir/bob.ticket" || fail "Bob could not get a join credential."
  start_client alice "" "$run_dir/alice.ticket" 5
  local alice_pid=$client_pid
  start_client bob "" "$run_dir/bob.ticket" 5
  local bob_pid=$client_pid
  wait_client Alice "$alice_pid"
  wait_client Bob "$bob_pid"
  [ ! -e "$run_dir/alice.ticket" ] && [ ! -e "$run_dir/bob.ticket" ] || fail "A client left its join key on disk."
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
  local name
  # Each client controls a pawn where the server placed it.
  for name in alice bob; do
    local at
    at="$(sed -n 's/.*Signed-in client controls .* at X=\([-0-9.]*\) Y=\([-0-9.]*\) Z=.*/\1 \2/p' "$run_dir/$name.txt")"
    [ -n "$at" ] || fail "$name never controlled a pawn."
    awk -v a="$at" -v b="$spawns" 'BEGIN { split(a, p); split(b, q); d = (p[1] - q[1]) ^ 2 + (p[2] - q[2]) ^ 2; exit !(d < 1) }' \
      || fail "$name's pawn is at $at, not at the start cell's $spawns."
  done
  [ "$(count "$server" "LogTemp: Logout: ")" -eq 2 ] || fail "The server did not log both players out."
  [ "$(count "$server" " left: The player left the game\.")" -eq 2 ] || fail "The server did not see both clients leave."
  echo "Server on port $port: 2 players validated, held, spawned at X Y = $spawns and logged out."
}

no_server_key_spawns_nobody() {
  request_join Alice "$OSTREL_DEV_PASSWORD_FILE" "$run_dir/alice.ticket" || fail "Alice could not get a join credential."
  start_client alice "" "$run_dir/alice.ticket" 3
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

case $case_name in
  TwoClientsJoinAndLeave) two_clients_join_and_leave ;;
  NoServerKeySpawnsNobody) no_server_key_spawns_nobody ;;
  WrongPasswordsLockTheAddress) wrong_passwords_lock_the_address ;;
  *) fail "No such case: $case_name" ;;
esac
