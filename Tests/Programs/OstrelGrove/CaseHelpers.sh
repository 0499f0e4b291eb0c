# Shared by the multi-process cases: sourced after run_dir and OSTREL_LOCAL_SERVICES_DIR are set.

# Prints every log of the run and the account service's, then the reason, and ends the case as failed.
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

# The UDP port a server took (started with -Port=0), from the line it logs once it listens; empty before that.
listening_port() {
  sed -n 's/.*Listening for clients on UDP port \([0-9][0-9]*\)\..*/\1/p' "$1" | head -n 1
}

# The port of a loop-back account service address (https://127.0.0.1:PORT/ostrel); empty for any other address.
loopback_service_port() {
  printf '%s\n' "$1" | sed -n 's|^https://127\.0\.0\.1:\([0-9][0-9]*\)/ostrel$|\1|p'
}
