# The program on a virtual X server against the real nodes: it attaches and
# shows its window, reacts to the keyboard's events, hides when the keyboard
# goes, attaches again when it comes back (also after an unplug in the
# middle of the reload on attach) and ends on /Kill.
source "$(dirname "$0")/../lib.sh"
case_name program
start_keyboard
cd "$scratch" || exit 1
readDefaultMatrix=0f
start_program 91
check "the window comes up when the keyboard is found" wait_until "visible_window $program" 90
check "the program holds the keyboard's node" wait_until "holds_keyboard $program" 20
check "it read the keyboard on attaching" wait_until "(( \$(requests_of $trace $readDefaultMatrix) >= 1 ))" 20
check "morvakinctl works beside the running program" "$ctl" status

for event in 0401 0402; do
  before=$(grep -c . "$trace")
  keyboard event "$event"
  check "event $event makes the program talk to the keyboard" \
    wait_until "(( \$(grep -c . $trace) > before ))" 20
  sleep 1
done
# The tray states leave nothing to see here but must not upset the program.
keyboard event 1811
keyboard event 1810
sleep 1
check "the tray events leave the program running" kill -0 "$program"

unplug
check "the window hides when the keyboard goes" wait_until "! visible_window $program" 20
attached=$(requests_of "$trace" "$readDefaultMatrix")
replug
check "it attaches again on replug" \
  wait_until "(( \$(requests_of $trace $readDefaultMatrix) > attached ))" 30
check "the program holds the new node" wait_until "holds_keyboard $program" 20

# The keyboard leaves again with the second packet of the reload on attach.
sleep 2
unplug
attached=$(requests_of "$trace" "$readDefaultMatrix")
keyboard fault unplug 1
keyboard plug
check "the reload on attach starts" \
  wait_until "(( \$(requests_of $trace $readDefaultMatrix) > attached ))" 30
check "the unplug midway took the nodes away" wait_nodes 0 10
keyboard fault none
# The keyboard's default key map could not be read: the program says so in
# a message box and goes on when it is answered.
check "a message box says the reload failed" wait_until "visible_window $program" 30
box=$(xdotool search --onlyvisible --pid "$program" | head -n1)
xwininfo -id "$box" | grep -E 'Width|Height'
xdotool key --window "$box" Return
check "the message box is answered" wait_until "! visible_window $program" 20
attached=$(requests_of "$trace" "$readDefaultMatrix")
check "replug after the cut reload" replug
check "it attaches again after the cut reload" \
  wait_until "(( \$(requests_of $trace $readDefaultMatrix) > attached ))" 30
check "the program is still running" kill -0 "$program"
check "morvakinctl still works beside it" "$ctl" status

"$build/morvakin" /Kill >kill.out 2>&1
check "/Kill is accepted" test $? -eq 0
check "the program ends on /Kill" wait_until "! kill -0 $program 2>/dev/null" 30
wait "$program"
check "it ended with status 0" test $? -eq 0
note "program output:"
cat program.log
verdict
