#!/usr/bin/env bash
# The FC module and the installed-software tables through the real snmpd:
# the stand-in vendor library named in the fixture host's hba.conf with its
# two adapters (the PCI functions added to the host's listing), the
# revision group and the host controller rows, trap 16028 when the host
# reports a port's link lost; hrSWInstalledTable and vqxHoSwVer from the
# host's VIB database, NICs and FC adapters.
source "$(dirname "$0")/lib.sh"
e2e_begin default

mkdir -p "$KESTA_ROOT/opt/qv/qv-fc/lib"
cp "$KESTA_BIN/../lib/libqvfc.so" "$KESTA_ROOT/opt/qv/qv-fc/lib/libqvfc.so"
chmod 0755 "$KESTA_ROOT/opt/qv/qv-fc/lib/libqvfc.so"
chmod 0644 "$KESTA_ROOT/opt/qv/qv-fc/qv-hba.conf"
ADAPTERS=$KESTA_ROOT/fixture/cmd/localcli/storage_core_adapter_list.out
# Both ports of the two-port adapter up at the start.
sed -i '/^vmhba3 / s/link-down/link-up  /' "$ADAPTERS"
pci() {  # address bus device function subsystem slot
  cat <<EOF
$1
   Address: $1
   Segment: 0x0000
   Bus: $2
   Slot: $3
   Function: $4
   VMkernel Name: vmhba
   Vendor Name: V
   Device Name: FC HBA
   Configured Owner: VMkernel
   Current Owner: VMkernel
   Vendor ID: 0x1077
   Device ID: 0x2031
   SubVendor ID: 0x103c
   SubDevice ID: $5
   Device Class: 0x0c04
   Device Class Name: Fibre Channel
   Programming Interface: 0x00
   Revision ID: 0x02
   Interrupt Line: 0x0b
   IRQ: 11
   Interrupt Vector: 0x3b
   PCI Pin: 0x01
   Spawned Bus: 0x00
   Flags: 0x3219
   Module ID: 4001
   Module Name: drv
   Chassis: 0
   Physical Slot: $6
   Slot Description:
   Passthru Capable: true
   Parent Device: PCI 0:0:1:0
   Dependent Device: PCI 0:1:0:0
   Reset Method: Function reset
   FPT Sharable: true

EOF
}
{
  pci 0000:d8:00.0 0xd8 0x00 0x0 0x1957 2
  pci 0000:d8:00.1 0xd8 0x00 0x1 0x1957 2
  pci 0000:87:01.0 0x87 0x01 0x0 0x7a31 5
} >>"$KESTA_ROOT/fixture/cmd/localcli/hardware_pci_list.out"
e2e_snmp_begin

FC=1.3.6.1.4.1.232.16
ROW=$FC.2.7.1.1
get() { e2e_snmpget -Oqv "$1" 2>/dev/null | tr -d '"'; }
# The agent runs its checks between the requests it serves: keep asking it
# while waiting.
wait_for() {  # command pattern
  for _ in $(seq 300); do
    eval "$1" | grep -qE -- "$2" && return 0
    get $FC.1.1.0 >/dev/null
    sleep 0.1
  done
  return 1
}
wait_for "get $ROW.1.3" '^3$' || fail "no FC rows: $(e2e_snmpwalk $FC)"
# The check runs on the collector's listing of the host's FC links.
wait_for "get $FC.1.3.0" '^4$' || fail "the FC condition is not the loopback port's"

e2e_expect_walk "FC group" "$(e2e_snmpwalk $FC 2>/dev/null)" <<EOF
$FC.1.1.0|INTEGER: 1
$FC.1.2.0|INTEGER: 34
$FC.1.3.0|INTEGER: 4
$ROW.1.1|INTEGER: 1
$ROW.2.1|INTEGER: 2
$ROW.3.1|INTEGER: 80
$ROW.4.1|INTEGER: 2
$ROW.5.1|INTEGER: 2
$ROW.6.1|STRING: "20000024ff7a1b2c"
$ROW.7.1|""
$ROW.8.1|INTEGER: 2
$ROW.9.1|""
$ROW.10.1|STRING: "KFC7300A1Z"
$ROW.11.1|STRING: "Slot 2"
$ROW.12.1|STRING: "21000024ff7a1b2c"
$ROW.13.1|STRING: "8.08.204"
$ROW.14.1|STRING: "3.43"
$ROW.15.1|STRING: "0000:d8:00.0"
$ROW.1.2|INTEGER: 2
$ROW.2.2|INTEGER: 2
$ROW.4.2|INTEGER: 2
$ROW.6.2|STRING: "20000024ff7a1b2c"
$ROW.10.2|STRING: "KFC7300A1Z"
$ROW.12.2|STRING: "21000024ff7a1b2d"
$ROW.15.2|STRING: "0000:d8:00.0"
$ROW.1.3|INTEGER: 3
$ROW.2.3|INTEGER: 5
$ROW.3.3|INTEGER: 18
$ROW.4.3|INTEGER: 0
$ROW.5.3|INTEGER: 4
$ROW.6.3|STRING: "500143802a6b7c00"
$ROW.10.3|STRING: "KFC7400B2Y"
$ROW.11.3|STRING: "Slot 5"
$ROW.12.3|STRING: "500143802a6b7c01"
$ROW.13.3|STRING: "11.4.204.20"
$ROW.14.3|STRING: "11.4.2.1"
$ROW.15.3|STRING: "0000:87:01.0"
EOF
e2e_snmpget $ROW.16.1 | grep -q "No Such Object" || fail "column 16 should be noSuchObject"
grep -q '232\.0\.16028' "$E2E_TRAPS" && fail "a trap while every port kept its state"

# The host loses the second port's link.
sed -i '/^vmhba3 / s/link-up  /link-down/' "$ADAPTERS"
wait_for "cat $E2E_TRAPS" '232\.0\.16028' || fail "no FC status trap: $(tail -5 "$E2E_TRAPS")"
trap=$(grep '232\.0\.16028' "$E2E_TRAPS" | head -1)
order=$(grep -oE '\.1\.3\.6\.1\.[0-9.]+ = ' <<<"$trap" | sed 's/ = //' \
  | grep -v '^\.1\.3\.6\.1\.2\.1\.1\.3\.0$\|^\.1\.3\.6\.1\.6\.3\.1\.1\.4' | tr '\n' ' ')
expect_eq "$order" ".1.3.6.1.2.1.1.5.0 .1.3.6.1.4.1.232.11.2.11.1.0 $(for c in 11 1 4 3 10 6 12; do
  printf '.%s.%s.2 ' "$ROW" "$c"; done)" "varbind order"
for vb in '232\.11\.2\.11\.1\.0 = INTEGER: 12' '16\.2\.7\.1\.1\.11\.2 = STRING: "Slot 2"' \
          '16\.2\.7\.1\.1\.1\.2 = INTEGER: 2' '16\.2\.7\.1\.1\.4\.2 = INTEGER: 7' \
          '16\.2\.7\.1\.1\.3\.2 = INTEGER: 80' '16\.2\.7\.1\.1\.10\.2 = STRING: "KFC7300A1Z"' \
          '16\.2\.7\.1\.1\.6\.2 = STRING: "20000024ff7a1b2c"' '16\.2\.7\.1\.1\.12\.2 = STRING: "21000024ff7a1b2d"'; do
  grep -qE -- "$vb" <<<"$trap" || fail "trap lacks [$vb]: $trap"
done
e2e_expect_walk "after the lost link" "$(e2e_snmpwalk $ROW 2>/dev/null)" <<EOF
$ROW.4.2|INTEGER: 7
$ROW.5.2|INTEGER: 3
$ROW.8.2|INTEGER: 3
$ROW.4.1|INTEGER: 2
EOF
# Later checks without news send nothing more; the host-OS group carries
# the module's status entry (started, failed, revision 1.34).
for _ in $(seq 30); do get $FC.1.1.0 >/dev/null; sleep 0.1; done
expect_eq "$(grep -c '232\.0\.16028' "$E2E_TRAPS")" 1 "one trap, for the one port that changed"
status=$(e2e_snmpget -Oqv -Ox 1.3.6.1.4.1.232.11.2.10.1.0 | tr -d ' \n"')
expect_eq "${status:128:8}" 01040122 "FC entry of the status array"

# Installed software: every VIB of the host's database, in its order.
SW=1.3.6.1.2.1.25.6.3.1
sw=$(e2e_snmpwalk $SW 2>/dev/null)
expect_eq "$(grep -c "^\.$SW\.1\." <<<"$sw")" 10 "hrSWInstalledTable rows"
e2e_expect_walk "hrSWInstalledTable" "$sw" <<EOF
$SW.1.3|INTEGER: 3
$SW.2.3|STRING: "kesta-agents"
$SW.3.3|OID: .0.0
$SW.4.3|INTEGER: 4
$SW.5.3|Hex-STRING: 07 E1 03 0F 0C 22 38 00 
$SW.2.5|STRING: "ntg3"
$SW.4.5|INTEGER: 3
$SW.5.10|Hex-STRING: 07 E2 02 03 04 05 06 00 
EOF

# Software versions: the maker's VIBs and the "pqi" driver, then one row
# per driver of the NICs and of the FC adapters.
VER=1.3.6.1.4.1.232.11.2.7.2.1
ver=$(e2e_snmpwalk $VER 2>/dev/null)
expect_eq "$(grep "^\.$VER\.4\." <<<"$ver" | sed 's/.*STRING: //' | tr '\n' ' ')" \
  '"char-qvlumo" "kesta-agents" "qvfc-config" "smartpqi" "ntg3" "i40en" "qlnativefc" "qvfcd" ' "software names"
e2e_expect_walk "vqxHoSwVer" "$ver" <<EOF
$VER.1.0|INTEGER: 0
$VER.2.0|INTEGER: 2
$VER.3.0|INTEGER: 2
$VER.7.0|STRING: "/usr/lib/vmware/vmkmod"
$VER.1.1|INTEGER: 1
$VER.3.1|INTEGER: 3
$VER.5.1|STRING: "SNMP agents for the maker's servers"
$VER.6.1|Hex-STRING: 07 E1 03 0F 0C 22 38 
$VER.7.1|STRING: "/opt/kesta/bin"
$VER.8.1|STRING: "650.11.1.5-16"
$VER.9.1|STRING: "650.11.1.5-16"
$VER.3.2|INTEGER: 5
$VER.7.2|STRING: "/opt/qv/qv-fc/bin"
$VER.3.3|INTEGER: 2
$VER.5.4|STRING: "NIC Driver for QV Ethernet 1Gb 4-port BaseT Adapter"
$VER.6.4|Hex-STRING: 07 E1 04 01 01 02 03 
$VER.8.4|STRING: "4.1.3.0-1vmw"
$VER.9.4|STRING: "4.1.3.0-1vmw"
$VER.6.5|Hex-STRING: 07 E1 05 02 09 0A 0B 
$VER.3.6|INTEGER: 2
$VER.5.6|STRING: "FC Driver for QV 16Gb 2-port Fibre Channel Host Bus Adapter"
$VER.6.6|Hex-STRING: 07 E1 07 08 09 0A 0B 
$VER.7.6|STRING: "/usr/lib/vmware/vmkmod"
$VER.8.6|STRING: "2.1.73.0"
$VER.9.6|STRING: "2.1.73.0"
$VER.6.7|Hex-STRING: 00 00 00 00 00 00 00 
EOF
e2e_snmpget $VER.10.0 | grep -q "No Such Object" || fail "column 10 should be noSuchObject"
kill -0 "$E2E_AGENT_PID" || fail "the agent stopped"
echo "1 passed, 0 failed"
