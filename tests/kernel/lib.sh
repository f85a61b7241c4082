# Shared by the kernel cases: the keyboard on uhid, waiting for its nodes,
# checks that collect failures, and the verdict line. A case sources this,
# names itself with `case_name`, and ends with `verdict`.
build=$MORVAKIN_BUILD
ctl=$build/morvakinctl
uhid=$build/morvakin-uhid
probe=$build/morvakin-hid-probe
scratch=/tmp/case
failures=()
pids=()

case_name() { name=$1; }

note() { echo "-- $*"; }

check() {
  local message=$1
  shift
  if "$@"; then
    note "ok: $message"
  else
    note "failed: $message"
    failures+=("$message")
  fi
}

fail() {
  note "failed: $*"
  failures+=("$*")
}

verdict() {
  if ((${#failures[@]})); then
    local joined
    joined=$(printf '%s; ' "${failures[@]}")
    echo "FAIL $name: ${joined%; }"
  else
    echo "PASS $name"
  fi
}

stop_all() {
  local pid
  for pid in "${pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
  pids=()
}
trap stop_all EXIT

# The hidraw nodes of the keyboard (vendor 320f, product 505b), in order.
keyboard_nodes() {
  local entry
  for entry in /sys/class/hidraw/hidraw*; do
    [[ -e $entry ]] || continue
    if grep -qi '^HID_ID=0003:0000320F:0000505B$' "$entry/device/uevent" 2>/dev/null; then
      echo "/dev/${entry##*/}"
    fi
  done
}

# Waits up to $2 seconds (default 20) until the keyboard has $1 nodes.
wait_nodes() {
  local want=$1 limit=${2:-20} start=$SECONDS
  while (( $(keyboard_nodes | wc -l) != want )); do
    (( SECONDS - start < limit )) || return 1
    sleep 0.1
  done
  # udev is not running here: the node is there once sysfs shows it, but
  # give devtmpfs its moment.
  local node
  for node in $(keyboard_nodes); do
    while [[ ! -c $node ]]; do
      (( SECONDS - start < limit )) || return 1
      sleep 0.05
    done
  done
}

# Starts morvakin-uhid with the options given and waits for both nodes.
control=$scratch/uhid-control
start_keyboard() {
  rm -f "$control"
  "$uhid" --control="$control" --state="$scratch/keyboard-memory" "$@" >"$scratch/uhid.out" 2>&1 &
  uhid_pid=$!
  pids+=("$uhid_pid")
  if ! wait_nodes 2; then
    fail "the keyboard's two nodes did not appear"
    cat "$scratch/uhid.out"
    verdict
    exit 1
  fi
}

# Sends a command to the running morvakin-uhid; fails, rather than waiting on
# its fifo for ever, when the tool is gone.
keyboard() {
  kill -0 "$uhid_pid" 2>/dev/null || return 1
  timeout 5 bash -c 'echo "$1" >"$2"' _ "$*" "$control"
}

unplug() { keyboard unplug && wait_nodes 0; }
replug() { keyboard plug && wait_nodes 2; }

# Runs morvakinctl, keeping its output in $out and its status in $code (124
# when it hung for a minute).
run_ctl() {
  local started=$EPOCHREALTIME
  out=$(timeout 60 "$ctl" "$@" 2>&1)
  code=$?
  echo "\$ morvakinctl $* -> $code ($(elapsed_since "$started") s)"
  echo "$out"
}

# Seconds (with tenths) from a time taken from $EPOCHREALTIME to another
# (default: now).
elapsed_since() {
  awk -v from="$1" -v to="${2:-$EPOCHREALTIME}" 'BEGIN { printf "%.1f", to - from }'
}

# Waits up to $2 seconds until the command $1 (a string) succeeds.
wait_until() {
  local condition=$1 limit=${2:-20} start=$SECONDS
  until eval "$condition"; do
    (( SECONDS - start < limit )) || return 1
    sleep 0.1
  done
}

# True when, in a packet trace, every request is followed by exactly one
# reply of the same command, length and offset (bytes 3 to 6).
replies_match() {
  awk '$1 == ">" { if (pending) bad = 1; want = substr($3, 7, 8); pending = 1; next }
       $1 == "<" { if (!pending || substr($3, 7, 8) != want) bad = 1; pending = 0 }
       END { exit bad || pending }' "$1"
}

# How many requests of command $2 (two hex digits) a packet trace holds.
requests_of() {
  awk -v command="$2" '$1 == ">" && substr($3, 7, 2) == command' "$1" 2>/dev/null | wc -l
}

# A virtual X server of the case's own on display :$1.
start_display() {
  Xvfb ":$1" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
  pids+=($!)
  export DISPLAY=:$1
  wait_until "[[ -e /tmp/.X11-unix/X$1 ]]" 30
}

# True when the process has a hidraw node of the keyboard open.
holds_keyboard() {
  local node
  for node in $(keyboard_nodes); do
    ls -l "/proc/$1/fd" 2>/dev/null | grep -q " $node\$" && return 0
  done
  return 1
}

visible_window() { xdotool search --onlyvisible --pid "$1" >/dev/null 2>&1; }

# What a process is doing: its visible windows and where each thread waits.
describe_process() {
  local id task
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    echo "visible window $id: $(xdotool getwindowname "$id" 2>/dev/null)"
  done
  for task in /proc/"$1"/task/*; do
    echo "thread ${task##*/} $(cat "$task/comm") waits in $(cat "$task/wchan" 2>/dev/null)"
  done
  ls -l "/proc/$1/fd" 2>/dev/null | grep -E 'hidraw|uhid'
}

# Starts the program on a virtual X server of its own (display :$1) with the
# keyboard found through the real nodes; its packet trace goes to $trace.
trace=$scratch/trace.txt
start_program() {
  check "the virtual X server starts" start_display "$1"
  unset QT_QPA_PLATFORM
  "$build/morvakin" --trace="$trace" >"$scratch/program.log" 2>&1 &
  program=$!
  pids+=("$program")
}
