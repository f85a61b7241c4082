# A node the user may not open is not "no keyboard": morvakinctl run as an
# ordinary user against root-only nodes exits 3 and names the node.
source "$(dirname "$0")/../lib.sh"
case_name permission-denied
start_keyboard
mapfile -t nodes < <(keyboard_nodes)
chmod 600 "${nodes[@]}"
ls -l "${nodes[@]}"

as_nobody() {
  mkdir -p /tmp/nobody && chown 65534:65534 /tmp/nobody
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME=/tmp/nobody XDG_RUNTIME_DIR=/tmp/nobody XDG_CONFIG_HOME=/tmp/nobody/.config \
        XDG_DATA_HOME=/tmp/nobody/.local/share "$@"
}

out=$(as_nobody "$ctl" status 2>&1)
code=$?
echo "$out"
check "morvakinctl exits 3 on a node it may not open" test "$code" -eq 3
named=no
for node in "${nodes[@]}"; do
  grep -qF "$node" <<<"$out" && named=yes
done
check "the message names the node" test "$named" = yes
check "the message says it is not a missing keyboard" \
  bash -c '! grep -qi "not found" <<<"$1"' _ "$out"
check "the message points to the udev rule" grep -qi "udev" <<<"$out"

chown 65534 "${nodes[@]}"
out=$(as_nobody "$ctl" status 2>&1)
code=$?
echo "$out"
check "with access to the nodes the same user gets the status" test "$code" -eq 0
verdict
