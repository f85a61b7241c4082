# morvakinctl through the kernel: status, a profile switch, lighting, and an
# apply whose read-back is byte for byte the file applied.
source "$(dirname "$0")/../lib.sh"
case_name morvakinctl
start_keyboard
cd "$scratch" || exit 1

run_ctl status
check "status succeeds" test "$code" -eq 0
check "status says connected" grep -qx 'connected: yes' <<<"$out"
check "status shows profile 1 at first" grep -qx 'active profile: 1' <<<"$out"

run_ctl profile 2
check "profile 2 is accepted" test "$code" -eq 0
run_ctl profile
check "the keyboard reports profile 2" grep -qx '2' <<<"$out"
run_ctl status
check "status shows profile 2" grep -qx 'active profile: 2' <<<"$out"

run_ctl lighting set --profile 3 --effect breathing --brightness 3 --speed 1 --colour 12AB34
check "lighting set succeeds" test "$code" -eq 0
run_ctl lighting show --profile 3
check "lighting reads back" grep -qx 'colour: 12AB34' <<<"$out"
check "effect reads back" grep -qx 'effect_name: Breathing' <<<"$out"
check "speed reads back" grep -qx 'speed: 1' <<<"$out"

run_ctl read before.mvk
check "the keyboard's maps are read" test "$code" -eq 0
cp before.mvk applied.mvk
run_ctl assign applied.mvk --profile 1 --key "Caps Lock" --send "Left Ctrl"
run_ctl assign applied.mvk --profile 2 --key Esc --send F5
run_ctl assign applied.mvk --profile 3 --key Tab --send "Right Alt"
check "the file differs from the keyboard before the apply" \
  bash -c '! cmp -s before.mvk applied.mvk'
run_ctl apply applied.mvk
check "apply succeeds" test "$code" -eq 0
run_ctl read after.mvk
check "read after apply succeeds" test "$code" -eq 0
check "what is read back is byte for byte what was applied" cmp applied.mvk after.mvk
verdict
