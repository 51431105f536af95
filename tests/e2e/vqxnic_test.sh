#!/usr/bin/env bash
# The NIC module through the real snmpd: the NIC MIB, MIB-2 interfaces, IP
# addresses and routes of the fixture host, the link traps when a NIC's
# link goes down and comes back, and last good data when a NIC's driver
# stops answering.
source "$(dirname "$0")/lib.sh"
e2e_begin default
# A server system id longer than the 22 characters a trap carries.
sed 's/str "KSV0001A-SYS"/str "SYSID-0123456789ABCDEFXY"/' "$KESTA_FIXTURE_HOSTS/default/fixture/smbios.txt" |
  "$KESTA_BIN/smbiosgen" -o "$KESTA_ROOT/vmfs/devices/char/mem/smbios" || fail "smbiosgen"
e2e_snmp_begin

NIC=1.3.6.1.4.1.232.18
PHYS=$NIC.2.3.1.1
LOG=$NIC.2.2.1.1
get() { e2e_snmpget -Oqv "$1" 2>/dev/null | tr -d '"'; }
rows() { e2e_snmpwalk "$1" 2>/dev/null | grep -c "^\.$1\." || true; }
# The agent runs its checks between the requests it serves: keep asking it
# while waiting.
wait_trap() {  # pattern
  for _ in $(seq 300); do
    grep -qE -- "$1" "$E2E_TRAPS" && return 0
    get 1.3.6.1.4.1.232.18.1.1.0 >/dev/null
    sleep 0.1
  done
  return 1
}

# A table loaded before the collector's first NIC files keeps that empty
# load for its cache time (60 s, not sped up): wait past it.
wait_rows() {  # column-oid rows
  for _ in $(seq 900); do [ "$(rows "$1")" = "$2" ] && return 0; sleep 0.1; done
  fail "$1: $(rows "$1") rows, not $2"
}
wait_rows $PHYS.1 6
wait_rows $LOG.1 6

# The fixture host: vmnic0-3 are the embedded 4-port 1 Gb adapter on bus 2
# (no SMBIOS slot record, so slot 0; firmware 20.12.41 from the SMBIOS
# inventory), vmnic4-5 the 10 Gb adapter in slot 1 on bus 4 (firmware
# 6.01). vmnic1 and vmnic3 have no link; no NIC autonegotiates (the native
# path does not report it). Counters come from the NIC management files.
MACS="94 18 82 01 02 03 | 94 18 82 01 02 04 | 94 18 82 01 02 05 | 94 18 82 01 02 06 | 3C FD FE A1 B2 C0 | 3C FD FE A1 B2 C1"
IFNUMS="01 00 00 00 | 02 00 00 00 | 03 00 00 00 | 04 00 00 00 | 05 00 00 00 | 06 00 00 00"
NAMES='"QV Ethernet 1Gb 4-port BaseT Adapter" | "QV Ethernet 1Gb 4-port BaseT Adapter" | "QV Ethernet 1Gb 4-port BaseT Adapter" | "QV Ethernet 1Gb 4-port BaseT Adapter" | "QV Ethernet 10Gb 2-port SFP+ Adapter" | "QV Ethernet 10Gb 2-port SFP+ Adapter"'
PCI='"0000:02:00.0" | "0000:02:00.1" | "0000:02:00.2" | "0000:02:00.3" | "0000:04:00.0" | "0000:04:00.1"'
e2e_expect_subtree "NIC MIB revision" $NIC.1 <<'T'
1.0 = INTEGER: 1
2.0 = INTEGER: 45
3.0 = INTEGER: 2
T
# NICs that never had link do not lower the overall condition.
e2e_expect_subtree "vqxNicIfLogMapOverallCondition" $NIC.2.2.2 <<'T'
0 = INTEGER: 2
T
e2e_expect_table "vqxNicIfPhysAdapterTable" $PHYS "1 2 3 4 5 6" <<T
1 INTEGER: 1 | 2 | 3 | 4 | 5 | 6
2 Hex-STRING: $IFNUMS
3 INTEGER: 255 | 255 | 255 | 255 | 255 | 255
4 Hex-STRING: $MACS
5 INTEGER: 0 | 0 | 0 | 0 | 1 | 1
6 INTEGER: 0 | 0 | 0 | 0 | 0 | 0
7 INTEGER: 14 | 15 | 14 | 15 | 17 | 18
8 INTEGER: -1 | -1 | -1 | -1 | -1 | -1
9 INTEGER: 0 | 0 | 0 | 0 | 0 | 0
10 INTEGER: 1 | 2 | 3 | 4 | 1 | 2
# duplex: full while the link is up, 1 without link
11 INTEGER: 3 | 1 | 3 | 1 | 3 | 3
12 INTEGER: 2 | 1 | 2 | 1 | 2 | 2
13 INTEGER: 2 | 1 | 2 | 1 | 2 | 2
14 INTEGER: 2 | 1 | 2 | 1 | 2 | 2
15 INTEGER: 1 | 1 | 1 | 1 | 1 | 1
# good transmits and receives: packetsTx, packetsRx
16 Counter32: 902311 | 0 | 2000 | 0 | 88776655 | 0
17 Counter32: 1845220 | 0 | 1000 | 0 | 99887766 | 0
18 Counter32: 0 | 0 | 0 | 0 | 0 | 0
19 Counter32: 0 | 0 | 0 | 0 | 0 | 0
20 Counter32: 0 | 0 | 0 | 0 | 0 | 0
21 Counter32: 0 | 0 | 0 | 0 | 0 | 0
22 Counter32: 0 | 0 | 0 | 0 | 0 | 0
23 Counter32: 0 | 0 | 0 | 0 | 0 | 0
24 Counter32: 0 | 0 | 0 | 0 | 0 | 0
25 Counter32: 0 | 0 | 0 | 0 | 0 | 0
26 Counter32: 0 | 0 | 0 | 0 | 0 | 0
27 Counter32: 0 | 0 | 0 | 0 | 0 | 0
28 Counter32: 0 | 0 | 0 | 0 | 0 | 0
29 Counter32: 0 | 0 | 0 | 0 | 0 | 0
30 Counter32: 0 | 0 | 0 | 0 | 0 | 0
31 STRING: "Slot 0" | "Slot 0" | "Slot 0" | "Slot 0" | "Slot 1" | "Slot 1"
32 STRING: "KN1G4-001" | "KN1G4-001" | "KN1G4-001" | "KN1G4-001" | "KN10G2-001" | "KN10G2-001"
# bits per second while up; 10 Gb/s does not fit in 32 bits
33 Gauge32: 1000000000 | 0 | 1000000000 | 0 | 0 | 0
# 1000 full 8, no speed 1, 10000 full 9
34 INTEGER: 8 | 1 | 8 | 1 | 9 | 9
35 INTEGER: -1 | -1 | -1 | -1 | -1 | -1
36 Gauge32: 1000 | 0 | 1000 | 0 | 10000 | 10000
# octets: bytesRx (10000000000 wraps to 1410065408), bytesTx
37 Counter32: 1523003344 | 0 | 64000 | 0 | 1410065408 | 0
38 Counter32: 401234567 | 0 | 128000 | 0 | 3000000000 | 0
39 STRING: $NAMES
40 INTEGER: -1 | -1 | -1 | -1 | -1 | -1
41 STRING: "20.12.41" | "20.12.41" | "20.12.41" | "20.12.41" | "6.01" | "6.01"
42 INTEGER: -1 | -1 | -1 | -1 | -1 | -1
43 STRING: $PCI
T
# vmk0 sits on vSwitch0 (uplinks vmnic1, vmnic0), vmk1 on vSwitch1
# (vmnic5, vmnic4, DHCP); vmnic2 and vmnic3 carry no VMkernel interface.
e2e_expect_table "vqxNicIfLogMapTable" $LOG "1 2 3 4 5 6" <<T
1 INTEGER: 1 | 2 | 3 | 4 | 5 | 6
2 Hex-STRING: $IFNUMS
3 STRING: "Logical Interface for vmnic0" | "Logical Interface for vmnic1" | "Logical Interface for vmnic2" | "Logical Interface for vmnic3" | "Logical Interface for vmnic4" | "Logical Interface for vmnic5"
4 INTEGER: 2 | 2 | 2 | 2 | 2 | 2
5 INTEGER: 1 | 1 | 1 | 1 | 1 | 1
6 INTEGER: 1 | 0 | 1 | 0 | 1 | 1
7 Hex-STRING: 01 | 02 | 03 | 04 | 05 | 06
8 Hex-STRING: $MACS
9 INTEGER: 2 | 2 | 2 | 2 | 2 | 2
10 INTEGER: 2 | 1 | 2 | 1 | 2 | 2
11 INTEGER: 2 | 1 | 2 | 1 | 2 | 2
12 Counter32: 0 | 0 | 0 | 0 | 0 | 0
13 STRING: "" | "" | "" | "" | "" | ""
14 Gauge32: 1000000000 | 0 | 1000000000 | 0 | 0 | 0
15 INTEGER: 0 | 0 | 0 | 0 | 0 | 0
16 STRING: "" | "" | "" | "" | "" | ""
17 Timeticks: (0) 0:00:00.00 | (0) 0:00:00.00 | (0) 0:00:00.00 | (0) 0:00:00.00 | (0) 0:00:00.00 | (0) 0:00:00.00
18 INTEGER: 0 | 0 | 0 | 0 | 0 | 0
19 Gauge32: 1000 | 0 | 1000 | 0 | 10000 | 10000
20 STRING: "fe80::9618:82ff:fe01:203/64" | "fe80::9618:82ff:fe01:203/64" | "N/A" | "N/A" | "2001:db8:10::8/64" | "2001:db8:10::8/64"
21 STRING: "vmnic0" | "vmnic1" | "vmnic2" | "vmnic3" | "vmnic4" | "vmnic5"
# the IPv6 address's origin: static on vmk0, DHCP on vmk1, 2 without
22 INTEGER: 2 | 2 | 2 | 2 | 1 | 1
23 STRING: $PCI
T

# MIB-2 interfaces, addresses and routes.
wait_rows 1.3.6.1.2.1.2.2.1.1 6
e2e_expect_subtree "ifNumber" 1.3.6.1.2.1.2.1 <<'T'
0 = INTEGER: 6
T
e2e_expect_table "interfaceTable" 1.3.6.1.2.1.2.2.1 "1 2 3 4 5 6" <<T
1 INTEGER: 1 | 2 | 3 | 4 | 5 | 6
2 STRING: $NAMES
3 INTEGER: 6 | 6 | 6 | 6 | 6 | 6
4 INTEGER: 1500 | 1500 | 1500 | 1500 | 9000 | 9000
# the speed whatever the link; 10 Gb/s does not fit in 32 bits
5 Gauge32: 1000000000 | 0 | 1000000000 | 0 | 4294967295 | 4294967295
6 Hex-STRING: $MACS
7 INTEGER: 1 | 2 | 1 | 2 | 1 | 1
8 INTEGER: 1 | 2 | 1 | 2 | 1 | 1
9 Timeticks: (0) 0:00:00.00 | (0) 0:00:00.00 | (0) 0:00:00.00 | (0) 0:00:00.00 | (0) 0:00:00.00 | (0) 0:00:00.00
10 Counter32: 1523003344 | 0 | 64000 | 0 | 1410065408 | 0
# unicast: packetsRx less broadcast and multicast; non-unicast: broadcast
11 Counter32: 1839319 | 0 | 1000 | 0 | 99887666 | 0
12 Counter32: 5021 | 0 | 0 | 0 | 100 | 0
13 Counter32: 12 | 0 | 0 | 0 | 0 | 0
14 Counter32: 0 | 0 | 0 | 0 | 0 | 0
15 Counter32: 0 | 0 | 0 | 0 | 0 | 0
16 Counter32: 401234567 | 0 | 128000 | 0 | 3000000000 | 0
17 Counter32: 0 | 0 | 0 | 0 | 0 | 0
18 Counter32: 0 | 0 | 0 | 0 | 0 | 0
19 Counter32: 0 | 0 | 0 | 0 | 0 | 0
20 Counter32: 0 | 0 | 0 | 0 | 0 | 0
21 Gauge32: 0 | 0 | 0 | 0 | 0 | 0
T
# One row per VMkernel interface and uplink, in uplink order; the
# broadcast column is the last bit of the broadcast address (255, 254).
e2e_expect_table "ipAddressTable" 1.3.6.1.2.1.4.20.1 "1 2 3 4" <<'T'
1 IpAddress: 192.0.2.21 | 192.0.2.21 | 198.51.100.8 | 198.51.100.8
2 INTEGER: 2 | 1 | 6 | 5
3 IpAddress: 255.255.255.0 | 255.255.255.0 | 255.255.255.0 | 255.255.255.0
4 INTEGER: 1 | 1 | 0 | 0
5 INTEGER: 1500 | 1500 | 9000 | 9000
T
# The default route's next hop is its gateway, a direct route's the
# interface's own address; the interface index is the interface's first
# uplink.
e2e_expect_table "ipRouteTable" 1.3.6.1.2.1.4.21.1 "1 2 3" <<'T'
1 IpAddress: 0.0.0.0 | 192.0.2.0 | 198.51.100.0
2 INTEGER: 2 | 2 | 6
3 INTEGER: -1 | -1 | -1
4 INTEGER: -1 | -1 | -1
5 INTEGER: -1 | -1 | -1
6 INTEGER: -1 | -1 | -1
7 IpAddress: 192.0.2.1 | 192.0.2.21 | 198.51.100.8
8 INTEGER: 1 | 1 | 1
9 INTEGER: 1 | 1 | 1
10 INTEGER: 0 | 0 | 0
11 IpAddress: 0.0.0.0 | 255.255.255.0 | 255.255.255.0
12 INTEGER: -1 | -1 | -1
T

# The link traps: sysName, the trap flags, then the NIC's slot, port, the
# server system id (the first 22 characters), its status, board name under
# its PCI bus and device/function byte, part number, IPv4 address in the
# OID and the value, and IPv6 text.
expect_trap() {  # name pattern < expected varbinds after the trap OID
  local name=$1 pat=$2
  e2e_expect_lines "$name" "$(e2e_trap_varbinds "$pat")" < <(
    echo ".1.3.6.1.2.1.1.3.0 = Timeticks: *"
    e2e_table_lines
    echo ".1.3.6.1.6.3.1.1.4.3.0 = OID: .1.3.6.1.4.1.232")
}

# vmnic0's traps: port 1 of the embedded adapter (slot 0, bus 2, device 0,
# function 0) with vmk0's addresses.
vmnic0_trap() {  # trap flags status
  cat <<T
.1.3.6.1.6.3.1.1.4.1.0 = OID: .1.3.6.1.4.1.232.0.$1
.1.3.6.1.2.1.1.5.0 = STRING: "esx-fixture01.example.com"
.1.3.6.1.4.1.232.11.2.11.1.0 = INTEGER: $2
.1.3.6.1.4.1.232.18.2.3.1.1.5.1 = INTEGER: 0
.1.3.6.1.4.1.232.18.2.3.1.1.10.1 = INTEGER: 1
.1.3.6.1.4.1.232.2.2.4.17.0 = STRING: "SYSID-0123456789ABCDEF"
.1.3.6.1.4.1.232.18.2.3.1.1.14.1 = INTEGER: $3
.1.3.6.1.4.1.232.1.2.13.1.1.5.2.0 = STRING: "QV Ethernet 1Gb 4-port BaseT Adapter"
.1.3.6.1.4.1.232.18.2.3.1.1.32.1 = STRING: "KN1G4-001"
.1.3.6.1.2.1.4.20.1.1.192.0.2.21 = IpAddress: 192.0.2.21
.1.3.6.1.4.1.232.18.2.4.1.1.6.1 = STRING: "fe80::9618:82ff:fe01:203/64"
T
}

# Link lost on vmnic0: trap 18012 with status 4, flags 16; condition 4.
conf=$KESTA_ROOT/fixture/nicmgmt/vmnic0.conf
sed -i 's/^linkStatus = .*/linkStatus = Down/' "$conf"
wait_trap '232\.0\.18012' || fail "no link-lost trap: $(cat "$E2E_TRAPS")"
expect_trap "link-lost trap of vmnic0" '232\.0\.18012' < <(vmnic0_trap 18012 16 4)
for _ in $(seq 100); do [ "$(get $NIC.1.3.0)" = 4 ] && break; sleep 0.1; done
expect_eq "$(get $NIC.1.3.0)" 4 "MIB condition follows the worst NIC"

# Link back: trap 18011 with status 2 and flags 8; condition 2 again.
sed -i 's/^linkStatus = .*/linkStatus = Up/' "$conf"
wait_trap '232\.0\.18011' || fail "no link-restored trap"
expect_trap "link-restored trap of vmnic0" '232\.0\.18011' < <(vmnic0_trap 18011 8 2)
for _ in $(seq 100); do [ "$(get $NIC.1.3.0)" = 2 ] && break; sleep 0.1; done
expect_eq "$(get $NIC.1.3.0)" 2 "MIB condition after recovery"
# vmnic1 never had link: no trap names it.
if grep -q '232\.18\.2\.3\.1\.1\.14\.2 = ' "$E2E_TRAPS"; then fail "a trap for a NIC never up"; fi

# A NIC without a VMkernel interface sends 0.0.0.0 and "N/A".
sed -i 's/^linkStatus = .*/linkStatus = Down/' "$KESTA_ROOT/fixture/nicmgmt/vmnic2.conf"
wait_trap '232\.18\.2\.3\.1\.1\.14\.3 = INTEGER: 4' || fail "no trap for vmnic2"
expect_trap "link-lost trap of vmnic2" '232\.18\.2\.3\.1\.1\.14\.3 = INTEGER: 4' <<'T'
.1.3.6.1.6.3.1.1.4.1.0 = OID: .1.3.6.1.4.1.232.0.18012
.1.3.6.1.2.1.1.5.0 = STRING: "esx-fixture01.example.com"
.1.3.6.1.4.1.232.11.2.11.1.0 = INTEGER: 16
.1.3.6.1.4.1.232.18.2.3.1.1.5.3 = INTEGER: 0
.1.3.6.1.4.1.232.18.2.3.1.1.10.3 = INTEGER: 3
.1.3.6.1.4.1.232.2.2.4.17.0 = STRING: "SYSID-0123456789ABCDEF"
.1.3.6.1.4.1.232.18.2.3.1.1.14.3 = INTEGER: 4
.1.3.6.1.4.1.232.1.2.13.1.1.5.2.2 = STRING: "QV Ethernet 1Gb 4-port BaseT Adapter"
.1.3.6.1.4.1.232.18.2.3.1.1.32.3 = STRING: "KN1G4-001"
.1.3.6.1.2.1.4.20.1.1.0.0.0.0 = IpAddress: 0.0.0.0
.1.3.6.1.4.1.232.18.2.4.1.1.6.3 = STRING: "N/A"
T

# The last NIC, vmnic5 (port 2 of the adapter in slot 1, bus 4, function 1),
# sends vmk1's addresses.
sed -i 's/^linkStatus = .*/linkStatus = Down/' "$KESTA_ROOT/fixture/nicmgmt/vmnic5.conf"
wait_trap '232\.18\.2\.3\.1\.1\.14\.6 = INTEGER: 4' || fail "no trap for vmnic5"
expect_trap "link-lost trap of vmnic5" '232\.18\.2\.3\.1\.1\.14\.6 = INTEGER: 4' <<'T'
.1.3.6.1.6.3.1.1.4.1.0 = OID: .1.3.6.1.4.1.232.0.18012
.1.3.6.1.2.1.1.5.0 = STRING: "esx-fixture01.example.com"
.1.3.6.1.4.1.232.11.2.11.1.0 = INTEGER: 16
.1.3.6.1.4.1.232.18.2.3.1.1.5.6 = INTEGER: 1
.1.3.6.1.4.1.232.18.2.3.1.1.10.6 = INTEGER: 2
.1.3.6.1.4.1.232.2.2.4.17.0 = STRING: "SYSID-0123456789ABCDEF"
.1.3.6.1.4.1.232.18.2.3.1.1.14.6 = INTEGER: 4
.1.3.6.1.4.1.232.1.2.13.1.1.5.4.1 = STRING: "QV Ethernet 10Gb 2-port SFP+ Adapter"
.1.3.6.1.4.1.232.18.2.3.1.1.32.6 = STRING: "KN10G2-001"
.1.3.6.1.2.1.4.20.1.1.198.51.100.8 = IpAddress: 198.51.100.8
.1.3.6.1.4.1.232.18.2.4.1.1.6.6 = STRING: "2001:db8:10::8/64"
T
sed -i 's/^linkStatus = .*/linkStatus = Up/' "$KESTA_ROOT/fixture/nicmgmt/vmnic5.conf"
wait_trap '232\.18\.2\.3\.1\.1\.14\.6 = INTEGER: 2' || fail "no link-restored trap for vmnic5"

# vmnic4's driver stops answering: the agent keeps its last values and says so.
rm "$KESTA_ROOT/fixture/nicmgmt/vmnic4.conf"
for _ in $(seq 300); do
  grep -q 'driver facts of vmnic4 cannot be read' "$E2E_AGENT_LOG" && break
  get $PHYS.39.5 >/dev/null; sleep 0.1
done
grep -q 'driver facts of vmnic4 cannot be read' "$E2E_AGENT_LOG" || fail "no log line for vmnic4"
expect_eq "$(get $PHYS.39.5)" "QV Ethernet 10Gb 2-port SFP+ Adapter" "last good name"
expect_eq "$(get $PHYS.36.5)" 10000 "last good speed"
kill -0 "$E2E_AGENT_PID" || fail "the agent stopped"
echo "1 passed, 0 failed"
