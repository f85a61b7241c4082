# The two interfaces appear as two hidraw nodes; the program finds the
# command collection on the composite node and takes nothing else for it.
source "$(dirname "$0")/../lib.sh"
case_name enumeration

start_keyboard
mapfile -t nodes < <(keyboard_nodes)
check "two hidraw nodes for the keyboard" test "${#nodes[@]}" -eq 2

probed=$("$probe")
echo "$probed"
ours=$(grep -i '^collection .*vid_320f&pid_505b' <<<"$probed")
check "five collections of the keyboard" test "$(grep -c . <<<"$ours")" -eq 5
command_path=$(awk '$1 == "command" {print $2}' <<<"$probed")
consumer_path=$(awk '$1 == "consumer" {print $2}' <<<"$probed")
command_node=${command_path%%&*}
check "a command collection is found" test "$command_path" != none
check "exactly one collection is a command collection" \
  test "$(grep -ci ' ff1c:92$' <<<"$probed")" -eq 1
check "the command collection is the one with usage ff1c:92" \
  grep -qiF "collection $command_path ff1c:92" <<<"$probed"
check "the consumer collection lives on the same node" test "${consumer_path%%&*}" = "$command_node"
check "the consumer collection is usage c:1" grep -qiF "collection $consumer_path c:1" <<<"$probed"
check "the composite node carries four collections" \
  test "$(grep -cF "collection $command_node&" <<<"$probed")" -eq 4
boot_node=$(printf '%s\n' "${nodes[@]}" | grep -vxF "$command_node")
check "the boot node carries one keyboard collection" \
  test "$(grep -F "collection $boot_node&" <<<"$probed" | awk '{print $3}')" = 1:6
check "the kernel's descriptor of the composite node matches" \
  cmp -s "/sys/class/hidraw/${command_node#/dev/}/device/report_descriptor" \
         <("$uhid" --print-descriptor=composite)

for signal in TERM INT; do
  ((${#pids[@]})) || start_keyboard
  kill -"$signal" "$uhid_pid"
  wait "$uhid_pid"
  check "morvakin-uhid ends cleanly on SIG$signal" test $? -eq 0
  check "its nodes are gone after SIG$signal" wait_nodes 0 5
  pids=()
done
verdict
