#!/usr/bin/env bash
# Usage: RunProbeJoinThroughMenu.sh <verbose server> <game> <AccountService> <local-services>
# The loop-back network probe end to end: the local account service on its fixed local-play port, a dedicated server
# of the game (its game log at verbose level) on the probe's port, and the game's own client started with -OstrelNetworkProbe and a private session
# file. The client shows its main menu, which checks the service; the probe signs in from the session file and
# joins through the menu's own join; the server validates the player and releases it into the world. No log or
# saved file holds the session afterwards. The session travels in files only this user can read.
set -u
umask 077
server_exe=$1
game_exe=$2
service_exe=$3
services=$4
run_dir="$(mktemp -d)"
export OSTREL_LOCAL_SERVICES_DIR="$run_dir/services"
export OSTREL_ACCOUNT_SERVICE_EXE="$service_exe"
# Free loop-back ports, so that runs side by side do not meet; the probe is told them, as it accepts only its
# fixed local-play destination otherwise.
export OSTREL_ACCOUNT_SERVICE_PORT=0
export OSTREL_DEV_USERNAME=Probe
pids=()
# timeout passes TERM on to the program it runs; KILL would leave the program running without it.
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

# ---- The account service ----
"$services" start >"$run_dir/services.txt" 2>&1 || fail "The account service did not start."
eval "$("$services" env)"
account_port=$(loopback_service_port "${OSTREL_ACCOUNT_SERVICE_URL:-}")
[ -n "$account_port" ] || fail "The account service is not on a loop-back address: ${OSTREL_ACCOUNT_SERVICE_URL:-none}."

# ---- The dedicated server ----
server_saved="$run_dir/server/Saved"
"$services" server-config "$server_saved" >>"$run_dir/services.txt" 2>&1 || fail "local-services server-config failed."
timeout --kill-after=5 60 "$server_exe" -server -Port=0 -SavedDir="$server_saved" -UserDir="$run_dir/server/User" \
  -HttpCaFile="$OSTREL_ACCOUNT_SERVICE_CA" >"$run_dir/server.txt" 2>&1 &
server_pid=$!
pids+=("$server_pid")
wait_for_line "$run_dir/server.txt" "Listening for clients on UDP port [0-9]" "$server_pid" \
  || fail "Waited 15 s for the server's line 'Listening for clients on UDP port N'."
server_port=$(listening_port "$run_dir/server.txt")
wait_for_line "$run_dir/server.txt" "MasterServer: Public IP resolved = 127.0.0.1" "$server_pid" \
  || fail "Waited 15 s for the server's line 'MasterServer: Public IP resolved = 127.0.0.1' from the account service."

# ---- The probe's private session: a password sign-in of the development account ----
printf '{"username":"%s","password":"%s"}' "$OSTREL_DEV_USERNAME" "$(<"$OSTREL_DEV_PASSWORD_FILE")" >"$run_dir/login-form"
curl --silent --show-error --max-time 10 --cacert "$OSTREL_ACCOUNT_SERVICE_CA" -H 'Content-Type: application/json' \
  --data-binary @"$run_dir/login-form" "$OSTREL_ACCOUNT_SERVICE_URL/login" >"$run_dir/login-reply"
rm -f "$run_dir/login-form"
token="$(sed -n 's/.*"token":"\([A-Za-z0-9_-]*\)".*/\1/p' "$run_dir/login-reply")"
rm -f "$run_dir/login-reply"
[ ${#token} -eq 43 ] || fail "The account service gave no session for the probe."
client_saved="$run_dir/client/Saved"
mkdir -p "$client_saved/NetworkProbe" "$client_saved/Config/Linux"
printf '{"token":"%s"}\n' "$token" >"$client_saved/NetworkProbe/session.json"
printf '[/Script/Ostrel_Grove.OstrelGameInstance]\nLoginApiBaseURL=%s\nMasterServerAddress=127.0.0.1\nMasterServerPort=%s\n' \
  "$OSTREL_ACCOUNT_SERVICE_URL" "$server_port" >"$client_saved/Config/Linux/Game.ini"

# ---- The game's client with its menu ----
timeout --kill-after=5 40 "$game_exe" -OstrelNetworkProbe -NetworkProbeServerPort="$server_port" \
  -NetworkProbeAccountPort="$account_port" -HttpCaFile="$OSTREL_ACCOUNT_SERVICE_CA" -ExitAfterSeconds=8 \
  -SavedDir="$client_saved" -UserDir="$run_dir/client/User" >"$run_dir/client.txt" 2>&1 &
client_pid=$!
pids+=("$client_pid")
wait "$client_pid"
status=$?
[ "$status" -eq 0 ] || fail "The client exited with status $status."
kill -TERM "$server_pid"
wait "$server_pid"

client="$run_dir/client.txt"
server="$run_dir/server.txt"
grep -q "game mode /Script/Ostrel_Grove\.OstrelMainMenuMode" "$client" || fail "The client did not start in its main menu."
grep -q "NetworkProbe: starting normal encrypted menu join" "$client" || fail "The probe did not join through the menu."
grep -q "LoginDB VALIDATED 127.0.0.1" "$server" || fail "The service did not validate the probe's player."
grep -q "FinalizePlayerLogin: .* fully authenticated and spawned" "$server" || fail "The server did not release the probe's player."
! grep -q "Ostrel connection ended" "$server" || fail "The server sent the probe's player away."
places=("$run_dir"/*.txt "$OSTREL_LOCAL_SERVICES_DIR/account-service.log" "$run_dir/server")
[ -d "$run_dir/client/User" ] && places+=("$run_dir/client/User")
if grep -rqF -- "$token" "${places[@]}"; then
  fail "The probe's session appears in a log or saved file."
fi
echo "The probe signed in from its session file and joined the server on port $server_port through the main menu."
