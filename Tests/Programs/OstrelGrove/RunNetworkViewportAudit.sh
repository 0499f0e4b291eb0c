#!/usr/bin/env bash
# Usage: RunNetworkViewportAudit.sh <game> <AccountService> <local-services>
#   [--chat | --inventory | --reconnect | --door | --door-repeat | --route | --audio | --route-audio | --exposure-sweep |
#    --water-capture]
# The network viewport audit end to end: the loop-back account service with the accounts NetworkProbe1 and
# NetworkProbe2, a dedicated server running the server check, and two clients running the client check as roles 1
# and 2, each signed in from its own private session file; all three share a fresh coordination directory outside
# the project. Both probes join through the menu, the server moves the second to the Poolrooms, the first leaves and
# the second records the end. With --chat the server first stands the second survivor beside the first and both
# probes type a Local and a Global line into the chat box, each waiting until both lines came back. --inventory adds
# to the chat phase a pickup of three that the server lays at the first probe's feet; that probe opens its inventory
# with Tab, uses one through the row's Use button and drops one with Delete, and the server finds one left. --reconnect
# ends the inventory phase with that probe leaving for the menu and joining again: the fresh connection brings back the
# last one (its identity, stack, durability and item) where the server held the survivor, and the probe uses it. --door
# sends the second survivor to the Poolrooms through an actual generated door, stepping onto its trigger from outside;
# --door-repeat through five doors (LevelFun, Level0, Poolrooms, Level0, Poolrooms), and the server leaves its door
# evidence. --route makes the third of the five doors lead into Level ! (LevelBang), where both probes record their
# route phases and a screenshot, and the fourth its corridor's finish line. --audio adds to the door run the level
# audio: clients with sound hear their level's ambience and record their mix in Level0, and the second, stood by the
# server on a shallow-water lane after its door, stands quiet in the Poolrooms, walks through the water splashing and
# records that too; --route-audio plays both, and the second probe records Level ! as well. --exposure-sweep adds to the
# route the second probe's exposure review in Level !: four requested exposure ranges, each settled, written down from
# the player's fresh view and photographed. --water-capture plays none of that: only the server and the second probe
# run; the server sends the second survivor into the Poolrooms and places it once at this world's water viewpoint
# through an ordinary arrival, receipts the placement once the probe acknowledged it, and the probe captures the water
# from there. The run passes when every process passed its check and every receipt is on disk.
# Secrets travel in files only this user can read, never on a command line.
set -u
umask 077
game_exe=$1
service_exe=$2
services=$3
chat_phase=0
inventory_phase=0
reconnect_phase=0
door_arrivals=0
route_phase=0
audio_phase=0
exposure_phase=0
water_capture=0
case "${4:-}" in
  --chat) chat_phase=1 ;;
  --inventory) chat_phase=1; inventory_phase=1 ;;
  --reconnect) chat_phase=1; inventory_phase=1; reconnect_phase=1 ;;
  --door) door_arrivals=1 ;;
  --door-repeat) door_arrivals=5 ;;
  --route) door_arrivals=5; route_phase=1 ;;
  --audio) door_arrivals=1; audio_phase=1 ;;
  --route-audio) door_arrivals=5; route_phase=1; audio_phase=1 ;;
  --exposure-sweep) door_arrivals=5; route_phase=1; exposure_phase=1 ;;
  --water-capture) water_capture=1 ;;
esac
run_dir="$(mktemp -d)"
export OSTREL_LOCAL_SERVICES_DIR="$run_dir/services"
export OSTREL_ACCOUNT_SERVICE_EXE="$service_exe"
# Free loop-back ports, so that runs side by side do not meet; the audit is told them, as it accepts only its fixed
# local-play destination otherwise.
export OSTREL_ACCOUNT_SERVICE_PORT=0
export OSTREL_DEV_USERNAME=NetworkProbe1
coord="$run_dir/coord"
audit_switches=(-RunChecksInGame -NetworkViewportTrial=1 "-NetworkViewportCoord=$coord")
[ $chat_phase -eq 1 ] && audit_switches+=(-NetworkViewportChat)
[ $inventory_phase -eq 1 ] && audit_switches+=(-NetworkViewportInventory)
[ $reconnect_phase -eq 1 ] && audit_switches+=(-NetworkViewportReconnect)
[ $door_arrivals -ge 1 ] && audit_switches+=(-NetworkViewportDoor)
[ $door_arrivals -gt 1 ] && audit_switches+=(-NetworkViewportDoorRepeat)
[ $route_phase -eq 1 ] && audit_switches+=(-NetworkViewportRunRoute)
[ $audio_phase -eq 1 ] && audit_switches+=(-NetworkViewportAudio)
[ $exposure_phase -eq 1 ] && audit_switches+=(-NetworkViewportExposureSweep)
[ $water_capture -eq 1 ] && audit_switches+=(-NetworkViewportWaterCapture)
sound_switches=(-nosound)
[ $audio_phase -eq 1 ] || [ $water_capture -eq 1 ] && sound_switches=()
pids=()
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

# Signs the account in with its password and leaves the session in the client's private saved folder, with the
# client pointed at the audit's server and the account service.
prepare_client() {
  local role=$1 username=$2 password_file=$3
  printf '{"username":"%s","password":"%s"}' "$username" "$(<"$password_file")" >"$run_dir/login-form"
  curl --silent --show-error --max-time 10 --cacert "$OSTREL_ACCOUNT_SERVICE_CA" -H 'Content-Type: application/json' \
    --data-binary @"$run_dir/login-form" "$OSTREL_ACCOUNT_SERVICE_URL/login" >"$run_dir/login-reply"
  rm -f "$run_dir/login-form"
  local token
  token="$(sed -n 's/.*"token":"\([A-Za-z0-9_-]*\)".*/\1/p' "$run_dir/login-reply")"
  rm -f "$run_dir/login-reply"
  [ ${#token} -eq 43 ] || fail "The account service gave no session for $username."
  local saved="$run_dir/client$role/Saved"
  mkdir -p "$saved/NetworkProbe" "$saved/Config/Linux"
  printf '{"token":"%s"}\n' "$token" >"$saved/NetworkProbe/session.json"
  printf '[/Script/Ostrel_Grove.OstrelGameInstance]\nLoginApiBaseURL=%s\nMasterServerAddress=127.0.0.1\nMasterServerPort=%s\n' \
    "$OSTREL_ACCOUNT_SERVICE_URL" "$server_port" >"$saved/Config/Linux/Game.ini"
}

start_client() {
  local role=$1
  timeout --kill-after=5 100 "$game_exe" -game -RunChecks=Ostrel.Diagnostics.NetworkViewportClient "${audit_switches[@]}" \
    -OstrelNetworkProbe -NetworkViewportRole="$role" "${sound_switches[@]}" -HttpCaFile="$OSTREL_ACCOUNT_SERVICE_CA" \
    -SavedDir="$run_dir/client$role/Saved" -UserDir="$run_dir/client$role/User" >"$run_dir/client$role.txt" 2>&1 &
  client_pids[$role]=$!
  pids+=("$!")
}

# Waits up to the given seconds for a receipt; false when the process ends first.
wait_for_receipt() {
  local name=$1 pid=$2 seconds=$3
  for _ in $(seq 1 $((seconds * 10))); do
    [ -f "$coord/$name" ] && return 0
    kill -0 "$pid" 2>/dev/null || { [ -f "$coord/$name" ]; return; }
    sleep 0.1
  done
  return 1
}

# ---- The account service with both probes' accounts ----
mkdir -p "$OSTREL_LOCAL_SERVICES_DIR/accounts" "$coord"
openssl rand -hex 18 >"$run_dir/probe2-password"
OSTREL_ACCOUNT_PASSWORD="$(<"$run_dir/probe2-password")" \
  "$service_exe" create-account --data "$OSTREL_LOCAL_SERVICES_DIR/accounts" --username NetworkProbe2 >"$run_dir/accounts.txt" 2>&1 \
  || fail "The account NetworkProbe2 could not be created."
"$services" start >"$run_dir/services.txt" 2>&1 || fail "The account service did not start."
eval "$("$services" env)"
account_port=$(loopback_service_port "${OSTREL_ACCOUNT_SERVICE_URL:-}")
[ -n "$account_port" ] || fail "The account service is not on a loop-back address: ${OSTREL_ACCOUNT_SERVICE_URL:-none}."
audit_switches+=(-NetworkProbeAccountPort="$account_port")

# ---- The dedicated server with the server check ----
server_saved="$run_dir/server/Saved"
"$services" server-config "$server_saved" >>"$run_dir/services.txt" 2>&1 || fail "local-services server-config failed."
# One world for every run: the doors, the corridor and the water lanes the phases use are those of this seed.
mkdir -p "$server_saved/ServerState"
printf '{"version":1,"seed":%d}\n' 15917 >"$server_saved/ServerState/World.json"
# The water capture's viewpoint in this world: the start of a 12 m shallow-water lane of its Poolrooms, found by the
# audio phase's lane search (a unit test holds these to the generator).
water_view_x=-104700.000
water_view_y=-114300.000
server_switches=()
[ $water_capture -eq 1 ] && server_switches=(-NetworkWaterViewX=$water_view_x -NetworkWaterViewY=$water_view_y)
timeout --kill-after=5 100 "$game_exe" -server -RunChecks=Ostrel.Diagnostics.NetworkViewportServer "${audit_switches[@]}" \
  "${server_switches[@]}" -NetworkViewportServer -Port=0 -SavedDir="$server_saved" -UserDir="$run_dir/server/User" \
  -HttpCaFile="$OSTREL_ACCOUNT_SERVICE_CA" >"$run_dir/server.txt" 2>&1 &
server_pid=$!
pids+=("$server_pid")
wait_for_line "$run_dir/server.txt" "Listening for clients on UDP port [0-9]" "$server_pid" \
  || fail "Waited 15 s for the server's line 'Listening for clients on UDP port N'."
server_port=$(listening_port "$run_dir/server.txt")
audit_switches+=(-NetworkProbeServerPort="$server_port")

# ---- The water capture: the second probe alone ----
declare -a client_pids
if [ $water_capture -eq 1 ]; then
  prepare_client 2 NetworkProbe2 "$run_dir/probe2-password"
  start_client 2
  wait "${client_pids[2]}" || fail "The second probe's water capture did not pass."
  wait "$server_pid" || fail "The server's water placement did not pass."
  jq -e --arg x "$water_view_x" --arg y "$water_view_y" '
    def horizontal: capture("^X=(?<x>-?[0-9.]+) Y=(?<y>-?[0-9.]+) Z=-?[0-9.]+$") | [(.x | tonumber), (.y | tonumber)];
    .authenticated_private_server == true and .ordinary_arrival_commit == true and .collision_checked == true
      and .ordinary_checkpoint_clearance == true and .physical_walk_acceptance == false and .direct_database_writes == false
      and .normal_private_profile_persistence_active == true and .ordinary_generation_used_for_fixture_preload == true
      and .new_fixture_preloaded_cells >= 0 and .new_fixture_preloaded_cells <= 9 and .fixture_preload_cell_cap == 9
      and .fixture_placements == 1 and (.requested_center | startswith("X=\($x) Y=\($y) "))
      and ((.actual_center | horizontal) as [$ax, $ay] | (($ax - ($x | tonumber)) * ($ax - ($x | tonumber))
        + ($ay - ($y | tonumber)) * ($ay - ($y | tonumber))) <= 62500)
      and (.previous_center | horizontal | length == 2) and .capsule_radius > 0 and .capsule_half_height > 0
      and .world_seed == 15917 and (.theme | test("Poolrooms")) and .arrival_revision >= 1
      and (.arrival_instance | test("^[0-9A-Fa-f]{32}$")) and .explicit_arrival_yaw_regression == false
      and (.server_arrival_yaw | type) == "number" and (.water_surface_z | type) == "number"
      and .server_arrival_acknowledged == true' "$coord/server.water-positioned.json" >/dev/null 2>&1 \
    || fail "The server's water placement receipt does not tell of one acknowledged placement at the viewpoint."
  jq -e '.complete == true and .samples == 12' "$coord/client2.water-capture.finished.json" >/dev/null 2>&1 \
    || fail "The second probe did not finish its water capture."
  jq -e '.complete == true and .failure == "" and .one_time_client_yaw_pitch_setups == 1
      and .per_frame_camera_or_pawn_placement == false and .warmup_distinct_game_updates == 240
      and .warmup_engine_frames >= 240 and .samples == 12 and .sample_cap == 12
      and .server_fixture_placement.server_arrival_acknowledged == true
      and (.samples_state_at_screenshot_callback | length == 12 and all(.image_width == 1920 and .image_height == 1080
        and .nonblack_fraction >= 0.01 and .final_local_player_view_available == true and (.pixel_crc32 | type) == "number"))
      and ([.samples_state_at_screenshot_callback[].image] == [range(12) | "gameplay-water-\(if . < 10 then "0" else "" end)\(.).png"])
      and (.periodic_runtime_states | length >= 25)' "$coord/water-gameplay/verification.json" >/dev/null 2>&1 \
    || fail "The second probe's verification.json does not tell of twelve accepted screenshots."
  for sample in $(seq -f '%02g' 0 11); do
    png="$coord/water-gameplay/gameplay-water-$sample.png"
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    [ "$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | tr -s ' ')" = " 0 0 7 128 0 0 4 56" ] \
      || fail "The water screenshot $png is not a 1920x1080 PNG."
  done
  [ ! -f "$coord/client1.ready.json" ] || fail "The first probe played in the water capture."
  echo "The server placed the second survivor once at the water viewpoint, and the second probe captured the water."
  exit 0
fi

# ---- The two probe clients, the second once the first is ready ----
prepare_client 1 NetworkProbe1 "$OSTREL_DEV_PASSWORD_FILE"
prepare_client 2 NetworkProbe2 "$run_dir/probe2-password"
start_client 1
wait_for_receipt client1.ready.json "${client_pids[1]}" 40 || fail "The first probe did not report itself ready."
start_client 2

wait "${client_pids[1]}" || fail "The first probe's check did not pass."
wait "${client_pids[2]}" || fail "The second probe's check did not pass."
wait "$server_pid" || fail "The server's check did not pass."

for receipt in client1.ready.json client2.ready.json server.peer-joined.json client1.after-join.json \
  client2.after-join.json server.peer-transition.json client1.after-transition.json client2.after-transition.json \
  server.peer-disconnected.json client2.after-disconnect.json client1.observations.json client2.observations.json; do
  [ -f "$coord/$receipt" ] || fail "The receipt $receipt is missing."
done
for receipt in "$coord"/*.json; do
  jq -e 'type == "object"' "$receipt" >/dev/null 2>&1 || fail "The receipt $(basename "$receipt") is not a JSON object."
done
for role in 1 2; do
  jq -e '.observations | length > 0 and all(.encrypted == true and (.camera_distance_cm | type) == "number"
      and (.camera_angle_degrees | type) == "number" and (.graphics_preset | type) == "number"
      and (.room_render_radius | type) == "number" and (.atmosphere_quality | type) == "number"
      and (.resolution_scale_percent | type) == "number")' "$coord/client$role.observations.json" >/dev/null \
    || fail "Probe $role recorded a viewport phase without encryption, its camera or its settings."
done
grep -q '"peer_distance_cm"' "$coord/server.peer-joined.json" || fail "The join receipt has no peer distance."
grep -q '"phase": "after-peer-disconnect"' "$coord/client2.observations.json" \
  || fail "The second probe's report lacks its phase after the other left."
grep -q '"level": "Poolrooms"' "$coord/client2.observations.json" || fail "The second probe never reported the Poolrooms."
! grep -q '"level": "Poolrooms"' "$coord/client1.observations.json" || fail "The first probe left Level 0."
grep -q '"ownership_matches": false' "$coord"/client*.observations.json && fail "A probe did not own its view."
if [ $chat_phase -eq 1 ]; then
  grep -q '"chat_fixture_positioned_nearby": true' "$coord/server.peer-joined.json" \
    || fail "The server did not report the survivors placed for Local chat."
  for role in 1 2; do
    grep -q '"typed_local_and_global_chat_verified": true' "$coord/client$role.observations.json" \
      || fail "Probe $role did not see both probes' typed Local and Global lines."
  done
  echo "Both probes typed Local and Global lines and each saw both probes' lines arrive."
else
  grep -q '"chat_fixture_positioned_nearby": false' "$coord/server.peer-joined.json" \
    || fail "The server placed the survivors for chat in a run without the chat phase."
  ! grep -q '"typed_local_and_global_chat_verified": true' "$coord"/client*.observations.json \
    || fail "A probe reported typed chat in a run without the chat phase."
fi
if [ $inventory_phase -eq 1 ]; then
  grep -q '"inventory_item_path"' "$coord/server.peer-joined.json" \
    || fail "The server did not name the pickup's item in the join receipt."
  grep -q '"pickup_row_use_and_drop_verified": true' "$coord/client1.observations.json" \
    || fail "The first probe did not use and drop the pickup through its inventory screen."
  echo "The first probe used one of the pickup through its row and dropped one, and the server agreed."
  if [ $reconnect_phase -eq 1 ]; then
    grep -q '"inventory_reconnect_and_use_verified": true' "$coord/client1.observations.json" \
      || fail "The first probe did not find and use its remaining item after joining again."
    echo "The first probe joined again to the item and the place the server held for it, and used the item."
  else
    ! grep -q '"inventory_reconnect_and_use_verified": true' "$coord/client1.observations.json" \
      || fail "The first probe reported a reconnect in a run without it."
  fi
else
  ! grep -q '"inventory_item_path"' "$coord/server.peer-joined.json" \
    || fail "The server laid a pickup in a run without the inventory phase."
  ! grep -q '"pickup_row_use_and_drop_verified": true' "$coord"/client*.observations.json \
    || fail "A probe reported the inventory phase in a run without it."
fi
if [ $door_arrivals -ge 1 ]; then
  jq -e --argjson arrivals $door_arrivals --argjson route $([ $route_phase -eq 1 ] && echo true || echo false) \
    '.normal_server_tick_trigger == true and .fixture_positioned_approach == true
      and .physical_client_movement_tested == false and .level_bang_route_observed_by_both_clients == $route
      and .normal_door_transitions_without_rejoin == $arrivals' "$coord/server.door-trigger.json" >/dev/null 2>&1 \
    || fail "The server's door evidence does not tell of $door_arrivals door arrivals by its tick."
  echo "The second survivor came through $door_arrivals generated doors by the server's own tick."
else
  [ ! -f "$coord/server.door-trigger.json" ] || fail "The server wrote door evidence in a run without doors."
fi
if [ $route_phase -eq 1 ]; then
  for role in 1 2; do
    [ "$(stat -c %s "$coord/client$role.level-bang-route.png" 2>/dev/null || echo 0)" -gt 1024 ] \
      || fail "Probe $role left no route screenshot."
    grep -q '"level_bang_route_camera_ui_and_screenshot_verified": true' "$coord/client$role.observations.json" \
      || fail "Probe $role did not finish its Level ! route phases."
  done
  grep -q '"level": "LevelBang"' "$coord/client2.observations.json" || fail "The second probe never reported Level !."
  echo "Both probes recorded the second survivor's route into Level ! with a screenshot each."
else
  ! grep -q '"level_bang_route_camera_ui_and_screenshot_verified": true' "$coord"/client*.observations.json \
    || fail "A probe reported the route in a run without it."
fi
if [ $audio_phase -eq 1 ]; then
  jq -e '[.native_level_audio[] | select(.level == "Level0" and .rms > 0.00005 and .native_game_world)] | length == 1' \
    "$coord/client1.observations.json" >/dev/null || fail "The first probe recorded no audible Level0 mix."
  jq -e '[.native_level_audio[] | select(.level == "Level0" and .rms > 0.00005)] | length == 1' "$coord/client2.observations.json" \
    >/dev/null || fail "The second probe recorded no audible Level0 mix."
  jq -e '[.native_level_audio[] | select(.level == "Poolrooms" and .rms > 0.00005
      and .discrete_water_movement_without_continuous_loop and .ordinary_player_movement_drives_water_audio)] | length == 1' \
    "$coord/client2.observations.json" >/dev/null || fail "The second probe recorded no Poolrooms walk through water."
  jq -e '.recording_only and ([.observations[].phase] | index("stationary-before-held-input") == 0 and index("movement-0") == 1)' \
    "$coord/client2.water-path-diagnostics.json" >/dev/null 2>&1 \
    || fail "The second probe left no water path diagnostics."
  if [ $route_phase -eq 1 ]; then
    jq -e '[.native_level_audio[] | select(.level == "LevelBang" and .rms > 0.00005)] | length == 1' \
      "$coord/client2.observations.json" >/dev/null || fail "The second probe recorded no audible Level ! mix."
    [ -s "$coord/audio/client2-LevelBang.wav" ] || fail "The recording client2-LevelBang.wav is missing."
  fi
  for recording in client1-Level0 client2-Level0 client2-Poolrooms; do
    [ -s "$coord/audio/$recording.wav" ] || fail "The recording $recording.wav is missing."
  done
  echo "Both probes heard and recorded Level0, and the second walked the Poolrooms water splashing."
else
  [ ! -d "$coord/audio" ] || fail "A probe recorded audio in a run without the audio phase."
fi
if [ $exposure_phase -eq 1 ]; then
  requested=("-6 -3" "-4 -4" "-2 -2" "0 0")
  for review in 0 1 2 3; do
    read -r min max <<<"${requested[$review]}"
    jq -e --argjson min "$min" --argjson max "$max" '(keys_unsorted == ["final_method", "final_min_ev", "final_max_ev",
        "final_bias", "final_gamma", "final_gain", "final_contrast", "eye_adaptation_show_flag", "requested_min_ev",
        "requested_max_ev", "component_weight", "component_enabled"]) and .requested_min_ev == $min
        and .requested_max_ev == $max and .final_min_ev == $min and .final_max_ev == $max and .component_enabled
        and (.final_gamma | test("^X=-?[0-9]+\\.[0-9]{3} Y=-?[0-9]+\\.[0-9]{3} Z=-?[0-9]+\\.[0-9]{3} W=-?[0-9]+\\.[0-9]{3}$"))' \
      "$coord/exposure-review-$review.json" >/dev/null 2>&1 \
      || fail "The exposure review $review does not hold the player's final exposure of its requested range."
    [ "$(head -c 8 "$coord/exposure-review-$review.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
      && [ "$(stat -c %s "$coord/exposure-review-$review.png")" -gt 1024 ] \
      || fail "The exposure review $review left no screenshot."
  done
  echo "The second probe reviewed four exposure ranges in Level ! from its own final view, each with a screenshot."
else
  ! ls "$coord"/exposure-review-* >/dev/null 2>&1 || fail "A probe reviewed exposure in a run without the sweep."
fi
ls "$coord"/client*.chat-diagnostics.json >/dev/null 2>&1 \
  && fail "A probe wrote chat diagnostics, which it does only on a failure."
echo "Both probes joined, the second reached the Poolrooms, the first left, and every receipt was written."
