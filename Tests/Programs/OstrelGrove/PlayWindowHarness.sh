# Shared by the window tests that run Scripts/play under a private X server: sourced after the caller has set play,
# game_exe, server_exe and service_exe. It makes the run's folder (removed at exit with every process it started),
# points Scripts/play at free ports and its own folders, and gives the waits, the window focus, the private display
# with its stand-in browser, the second account and the browser sign-in.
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
  for log in "$server_log" "$client_log" "$second_log" "$OSTREL_LOCAL_SERVICES_DIR/account-service.log"; do
    if [ -f "$log" ]; then
      echo "---- $(basename "$log") ----"
      grep -v "Transition door spawned" "$log"
    fi
  done
  echo "$1"
  exit 1
}

# Waits up to the given tenths of a second until the command succeeds.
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
count_lines() { grep -c -- "$2" "$1" 2>/dev/null; }
at_least() { [ "$(count_lines "$1" "$2")" -ge "$3" ]; }
not_running() { ! kill -0 "$1" 2>/dev/null; }
# Gives the window the keyboard and the pointer, as a person's click on it would (there is no window manager).
focus() {
  xdotool windowfocus "$1" mousemove --window "$1" 960 540
  sleep 0.3
}

# A private display, and a stand-in browser that writes down the address it is asked to open.
start_private_display() {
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
}

# A second account, Friend, for the second client; its password is in $run_dir/friend-password.
create_friend_account() {
  mkdir -p "$OSTREL_LOCAL_SERVICES_DIR/accounts"
  openssl rand -hex 18 >"$run_dir/friend-password"
  OSTREL_ACCOUNT_PASSWORD="$(<"$run_dir/friend-password")" \
    "$service_exe" create-account --data "$OSTREL_LOCAL_SERVICES_DIR/accounts" --username Friend >"$run_dir/accounts.txt" 2>&1 \
    || fail "The account Friend could not be created."
}

# Presses Enter on the window's main menu until the sign-in opens the browser (the menu first checks the service),
# then signs in on the service's page as the user with the password in the file.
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

# The second client, pointed at this run's ports as Scripts/play points its own.
start_second_client() {
  mkdir -p "$run_dir/Saved/Client2/Config/Linux"
  cp "$run_dir/Saved/Client/Config/Linux/Game.ini" "$run_dir/Saved/Client2/Config/Linux/Game.ini" \
    || fail "Scripts/play did not point its client at this run's ports."
  "$game_exe" -SavedDir="$run_dir/Saved/Client2" -UserDir="$run_dir/User2" -HttpCaFile="$OSTREL_ACCOUNT_SERVICE_CA" \
    </dev/null >"$second_log" 2>&1 &
  second_pid=$!
}
