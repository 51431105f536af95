#!/usr/bin/env bash
# The PCIe/NVMe disk table through the real snmpd: the fixture host's two
# NVMe adapters (answered by the kernel management stand-in) as rows keyed
# by their PCI addresses, the condition scalar, then the traps of a disk
# running over its temperature threshold.
source "$(dirname "$0")/lib.sh"
e2e_begin default
e2e_snmp_begin

NV=1.3.6.1.4.1.232.1.2.23
ROW=$NV.1.1
get() { e2e_snmpget -Oqv "$1" 2>/dev/null | tr -d '"'; }
# The agent runs its checks between the requests it serves: keep asking it
# while waiting.
wait_for() {  # command pattern
  for _ in $(seq 300); do
    eval "$1" | grep -qE -- "$2" && return 0
    get $NV.2.2.0 >/dev/null
    sleep 0.1
  done
  return 1
}
wait_for "e2e_snmpwalk $ROW.1" "$ROW.1.12.0.0 = " || fail "no NVMe rows: $(e2e_snmpwalk $NV)"
walk=$(e2e_snmpwalk $NV 2>/dev/null)
expect_eq "$(grep -oE "^\.$ROW\.1\.[0-9.]+ " <<<"$walk" | sed "s/^\.$ROW\.1\.//; s/ \$//" | tr '\n' ' ')" \
  "11.0.0 12.0.0 " "rows by PCI address"

e2e_expect_walk "served" "$walk" <<EOF
$ROW.1.11.0.0|INTEGER: 11
$ROW.2.11.0.0|INTEGER: 0
$ROW.3.11.0.0|INTEGER: 0
$ROW.4.11.0.0|STRING: "VK1600"
$ROW.5.11.0.0|STRING: "VK02    "
$ROW.6.11.0.0|STRING: "VK16A0Q7001234"
$ROW.7.11.0.0|Gauge32: 1526185
$ROW.8.11.0.0|INTEGER: 2
$ROW.9.11.0.0|INTEGER: 38
$ROW.10.11.0.0|INTEGER: 70
$ROW.11.11.0.0|STRING: "Bay 4e"
$ROW.12.11.0.0|STRING: "vmhba5"
$ROW.13.11.0.0|INTEGER: 2
$ROW.14.11.0.0|Counter32: 8760
$ROW.15.11.0.0|Gauge32: 3
$ROW.4.12.0.0|STRING: "KX3200"
$ROW.5.12.0.0|STRING: "1.0.4   "
$ROW.6.12.0.0|STRING: "KXD32000000000000087"
$ROW.7.12.0.0|Gauge32: 3052360
$ROW.9.12.0.0|INTEGER: 33
$ROW.10.12.0.0|INTEGER: 72
$ROW.11.12.0.0|STRING: "Bay 2e"
$ROW.12.12.0.0|STRING: "vmhba6"
$ROW.14.12.0.0|Counter32: 120
$ROW.15.12.0.0|Gauge32: 2
$NV.2.2.0|INTEGER: 2
EOF
e2e_snmpget $NV.2.1.0 2>/dev/null | grep -q 'No Such' || fail "a scalar beside the condition answered"
if grep -qE '232\.0\.101[5-8]' "$E2E_TRAPS"; then fail "a trap from healthy disks: $(cat "$E2E_TRAPS")"; fi

# vmhba5 runs at 71 C, one degree over its threshold: its condition becomes
# 3 (trap 1017) and it is over the threshold (1015); nothing for vmhba6.
conf=$KESTA_ROOT/fixture/vmkmgmt/nvmeMgmt-vmhba5.conf
sed -i 's/^temperature = .*/temperature = 344/' "$conf"
wait_for "cat $E2E_TRAPS" '232\.0\.1015' || fail "no over-temperature trap: $(cat "$E2E_TRAPS")"
expect_eq "$(grep -oE '232\.0\.101[5-8]' "$E2E_TRAPS" | tr '\n' ' ')" "232.0.1017 232.0.1015 " "traps in order"
trap=$(grep '232\.0\.1015' "$E2E_TRAPS" | head -1)
order=$(grep -oE '\.1\.3\.6\.1\.[0-9.]+ = ' <<<"$trap" | sed 's/ = //' \
  | grep -v '^\.1\.3\.6\.1\.2\.1\.1\.3\.0$\|^\.1\.3\.6\.1\.6\.3\.1\.1\.4' | tr '\n' ' ')
expect_eq "$order" ".1.3.6.1.2.1.1.5.0 .1.3.6.1.4.1.232.11.2.11.1.0 $(for c in 11 1 2 3 8; do
  printf '.%s.%s.11.0.0 ' "$ROW" "$c"; done)" "varbind order"
for vb in '232\.11\.2\.11\.1\.0 = INTEGER: 12' '23\.1\.1\.11\.11\.0\.0 = STRING: "Bay 4e"' \
          '23\.1\.1\.1\.11\.0\.0 = INTEGER: 11' '23\.1\.1\.8\.11\.0\.0 = INTEGER: 3'; do
  grep -qE -- "$vb" <<<"$trap" || fail "trap lacks [$vb]: $trap"
done
wait_for "get $NV.2.2.0" '^3$' || fail "the condition scalar did not follow the hot disk"
e2e_expect_walk "after the rise" "$(e2e_snmpwalk $NV 2>/dev/null)" <<EOF
$ROW.8.11.0.0|INTEGER: 3
$ROW.9.11.0.0|INTEGER: 71
$ROW.8.12.0.0|INTEGER: 2
EOF
kill -0 "$E2E_AGENT_PID" || fail "the agent stopped"
echo "1 passed, 0 failed"
