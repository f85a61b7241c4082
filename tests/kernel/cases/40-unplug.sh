# Unplugging the keyboard while idle and in the middle of an apply: each
# command ends with "no keyboard" instead of hanging, and once the keyboard
# is back everything works again and nothing half-applied remains unseen.
source "$(dirname "$0")/../lib.sh"
case_name unplug-and-replug
start_keyboard
cd "$scratch" || exit 1

run_ctl read before.mvk
check "the keyboard's maps are read" test "$code" -eq 0
cp before.mvk applied.mvk
run_ctl assign applied.mvk --profile 1 --key "Caps Lock" --send "Left Ctrl"
run_ctl assign applied.mvk --profile 3 --key Tab --send F7
check "the file differs from the keyboard" bash -c '! cmp -s before.mvk applied.mvk'

check "unplug while idle removes both nodes" unplug
run_ctl status
check "status without the keyboard exits 3" test "$code" -eq 3
check "replug brings both nodes back" replug
run_ctl status
check "status after replug succeeds" test "$code" -eq 0
kill -USR1 "$uhid_pid"
check "SIGUSR1 unplugs the keyboard" wait_nodes 0
kill -USR2 "$uhid_pid"
check "SIGUSR2 plugs it in again" wait_nodes 2

# The keyboard leaves while the 20th packet of the apply is written.
keyboard fault unplug 20
run_ctl apply applied.mvk
check "apply cut by an unplug exits 3" test "$code" -eq 3
check "the unplug took both nodes away" wait_nodes 0 5
check "replug after the cut apply" replug
run_ctl apply applied.mvk
check "apply after the replug succeeds" test "$code" -eq 0
run_ctl read after.mvk
check "read-back after the replug is exact" cmp applied.mvk after.mvk

# Pulled from outside while the apply runs, as a person pulls the cable.
timeout 60 "$ctl" apply before.mvk >apply.out 2>&1 &
apply_pid=$!
sleep 1
unplug
started=$EPOCHREALTIME
wait "$apply_pid"
code=$?
cat apply.out
note "the apply ended $(elapsed_since "$started") s after the unplug with status $code"
check "an apply pulled midway ends with 0 or 3, not a hang or crash" \
  bash -c "[[ $code == 0 || $code == 3 ]]"
check "replug after the pulled apply" replug
run_ctl apply before.mvk
check "apply after that replug succeeds" test "$code" -eq 0
run_ctl read again.mvk
check "read-back is exact again" cmp before.mvk again.mvk
verdict
