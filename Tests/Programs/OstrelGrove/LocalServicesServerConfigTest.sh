#!/usr/bin/env bash
# Usage: LocalServicesServerConfigTest.sh <local-services>
# local-services server-config on a server's saved folder that already holds settings of its own: the four service
# settings replace the earlier ones in the game mode's section, every other line stays, the file is readable by this
# user only and the key never reaches the script's output. Without a server key it refuses and writes nothing.
set -u
services=$1
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export OSTREL_LOCAL_SERVICES_DIR="$work/state"
# A fixed port names the service's address without a running service.
export OSTREL_ACCOUNT_SERVICE_PORT=18897

fail() {
  [ -f "$config" ] && { echo "---- Game.ini ----"; cat "$config"; }
  echo "$1"
  exit 1
}

config="$work/saved/Config/Linux/Game.ini"
mkdir -p "$work/saved/Config/Linux"
"$services" server-config "$work/saved" >"$work/output.txt" 2>&1 && fail "server-config wrote settings without a server key."
[ ! -e "$config" ] || fail "server-config left a file without a server key."

mkdir -p "$OSTREL_LOCAL_SERVICES_DIR"
(umask 077 && openssl rand -hex 32 >"$OSTREL_LOCAL_SERVICES_DIR/server-key")
key="$(<"$OSTREL_LOCAL_SERVICES_DIR/server-key")"
printf '%s\n' "[/Script/Engine.Other]" "Kept=1" "" "[/Script/Ostrel_Grove.OstrelGameMode]" \
  "LoginDatabaseURL=https://old.example/ostrel" "ServerPassword=kept-password" "AuthorisedServerIP = 203.0.113.9" "" \
  "[/Script/Engine.Last]" "AlsoKept=2" >"$config"
chmod 644 "$config"
"$services" server-config "$work/saved" >"$work/output.txt" 2>&1 || fail "server-config failed: $(cat "$work/output.txt")"

base=https://127.0.0.1:18897/ostrel
expected="[/Script/Engine.Other]
Kept=1

[/Script/Ostrel_Grove.OstrelGameMode]
ServerPassword=kept-password
AuthorisedServerIP=127.0.0.1
ServerPublicIPResolveURL=$base/public-ip
LoginDatabaseURL=$base
LoginDatabaseServerKey=$key

[/Script/Engine.Last]
AlsoKept=2"
[ "$(<"$config")" = "$expected" ] || fail "The merged Game.ini is not as expected."
[ "$(stat -c %a "$config")" = 600 ] || fail "The server's Game.ini is readable by others."
! grep -qF -f "$OSTREL_LOCAL_SERVICES_DIR/server-key" "$work/output.txt" || fail "server-config printed the server key."
[ "$(find "$work/saved/Config/Linux" -type f | wc -l)" -eq 1 ] || fail "server-config left a temporary file."

# Run again on its own output: nothing changes.
"$services" server-config "$work/saved" >/dev/null 2>&1 || fail "A second server-config failed."
[ "$(<"$config")" = "$expected" ] || fail "A second server-config changed the file."
# A header saved with a trailing space and an indented old setting still name the one section to update.
printf '%s\n' "[/Script/Ostrel_Grove.OstrelGameMode] " "  LoginDatabaseURL=https://old.example/ostrel" >"$config"
"$services" server-config "$work/saved" >/dev/null 2>&1 || fail "server-config failed on a spaced header."
[ "$(grep -c 'OstrelGameMode\]' "$config")" -eq 1 ] || fail "server-config added a second game mode section."
! grep -q 'old.example' "$config" || fail "server-config kept the old service address."
echo "server-config merged the service settings and kept everything else."
