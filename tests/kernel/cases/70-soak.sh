# Unplug and replug 50 times with the program running: every cycle it lets
# go and attaches again, and its open files, threads and memory do not grow.
source "$(dirname "$0")/../lib.sh"
case_name soak
cycles=50
start_keyboard
cd "$scratch" || exit 1
start_program 92

# An attach reads the keyboard's default key map from offset 0 on.
attaches() {
  awk '$1 == ">" && substr($3, 7, 2) == "0f" && substr($3, 11, 4) == "0000"' "$trace" 2>/dev/null | wc -l
}
# The reload is over once the trace stands still for a moment: an unplug
# during the reload is the program case's, not the soak's.
settled() {
  local lines
  lines=$(wc -l <"$trace")
  sleep 0.3
  (( $(wc -l <"$trace") == lines ))
}
check "the program attaches" wait_until "(( \$(attaches) >= 1 ))" 90
# Until its first window is up the program takes no unplug notice (the
# window would tell that no keyboard is there and wait for an answer).
check "its window comes up" wait_until "visible_window $program" 60
check "its first reload ends" wait_until settled 30

figures() {
  local fds threads rss
  fds=$(ls "/proc/$program/fd" | wc -l)
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$program/status")
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$program/status")
  echo "$fds $threads $rss"
}

report() { echo "cycle $1: fds $2, threads $3, RSS $4 kB"; }

read -r fds0 threads0 rss0 < <(figures)
report 0 "$fds0" "$threads0" "$rss0"
started=$SECONDS
for ((cycle = 1; cycle <= cycles; ++cycle)); do
  t0=$EPOCHREALTIME
  attached=$(attaches)
  unplug || { fail "cycle $cycle: the nodes did not go"; break; }
  t1=$EPOCHREALTIME
  # The program looks for its keyboard ten times a second: let it see it go.
  sleep 0.5
  replug || { fail "cycle $cycle: the nodes did not come back"; break; }
  wait_until "(( \$(attaches) > attached )) && settled" 30 ||
    { fail "cycle $cycle: the program did not attach again"; describe_process "$program"; break; }
  t2=$EPOCHREALTIME
  echo "cycle $cycle: unplugged in $(elapsed_since "$t0" "$t1") s, reloaded in $(elapsed_since "$t1" "$t2") s"
  # The first cycles fill the program's caches and allocator pools (seen
  # growing by 5 MB up to cycle 30 and flat after it): the figures to hold
  # are those from cycle 20 on, where a leak of 150 kB a cycle would pass the
  # 4 MB allowed by the end.
  if ((cycle == 20)); then
    read -r fds0 threads0 rss0 < <(figures)
    report "$cycle" "$fds0" "$threads0" "$rss0"
  elif ((cycle % 10 == 0 || cycle == 5)); then
    report "$cycle" $(figures)
  fi
done
note "$((cycle - 1)) cycles in $((SECONDS - started)) s"
wait_until settled 30
read -r fds1 threads1 rss1 < <(figures)
report end "$fds1" "$threads1" "$rss1"
check "the program is still running" kill -0 "$program"
check "it holds the keyboard's node after the last replug" holds_keyboard "$program"
check "open files did not grow ($fds0 -> $fds1)" test "$fds1" -le "$fds0"
check "threads did not grow ($threads0 -> $threads1)" test "$threads1" -le "$threads0"
check "memory did not grow by more than 4 MB ($rss0 -> $rss1 kB)" test $((rss1 - rss0)) -le 4096
"$build/morvakin" /Kill
check "the program ends on /Kill" wait_until "! kill -0 $program 2>/dev/null" 30
verdict
