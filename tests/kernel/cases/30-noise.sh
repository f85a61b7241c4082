# Every exchange stays correct while the keyboard types on both nodes and
# sends consumer reports and vendor events between the replies.
source "$(dirname "$0")/../lib.sh"
case_name exchanges-under-noise
start_keyboard --typing=2
cd "$scratch" || exit 1

# Vendor events on the consumer collection, as fast as a shell sends them.
(while :; do echo "event 0401" >"$control"; sleep 0.05; done) &
pids+=($!)

for node in $(keyboard_nodes); do
  check "input reports arrive on $node" \
    bash -c "(( \$(timeout 2 head -c 64 $node | wc -c) == 64 ))"
done

run_ctl read before.mvk
check "read under noise succeeds" test "$code" -eq 0
cp before.mvk applied.mvk
run_ctl assign applied.mvk --profile 2 --key "Caps Lock" --send "Left Ctrl"
check "the file is edited" test "$code" -eq 0
for round in 2 3; do
  run_ctl apply applied.mvk
  check "apply $round under noise succeeds" test "$code" -eq 0
  run_ctl read after.mvk
  check "read-back $round is exact" cmp applied.mvk after.mvk
  run_ctl profile $round
  check "profile $round under noise" test "$code" -eq 0
  run_ctl status
  check "status $round shows profile $round" grep -qx "active profile: $round" <<<"$out"
done
"$ctl" apply --trace before.mvk 2>trace.txt
check "apply of the old maps succeeds" test $? -eq 0
replies=$(grep -c '^<' trace.txt)
requests=$(grep -c '^>' trace.txt)
check "every request has exactly one reply ($requests requests, $replies replies)" \
  test "$requests" -eq "$replies" -a "$requests" -gt 0
check "every reply answers its request" replies_match trace.txt
verdict
