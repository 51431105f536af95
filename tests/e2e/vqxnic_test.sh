#!/usr/bin/env bash
# The NIC module through the real snmpd: the NIC MIB, MIB-2 interfaces, IP
# addresses and routes of the fixture host, the link traps when a NIC's
# link goes down and comes back, and last good data when a NIC's driver
# stops answering.
source "$(dirname "$0")/lib.sh"
e2e_begin default
e2e_snmp_begin

NIC=1.3.6.1.4.1.232.18
PHYS=$NIC.2.3.1.1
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
for _ in $(seq 900); do [ "$(rows $PHYS.1)" = 6 ] && break; sleep 0.1; done
expect_eq "$(rows $PHYS.1)" 6 "physical adapter rows"

# The NIC MIB.
expect_eq "$(get $NIC.1.1.0)" 1 "revision major"
expect_eq "$(get $NIC.1.2.0)" 45 "revision minor"
expect_eq "$(get $NIC.1.3.0)" 2 "MIB condition"
expect_eq "$(get $PHYS.39.5)" "QV Ethernet 10Gb 2-port SFP+ Adapter" "adapter name"
expect_eq "$(get $PHYS.32.5)" "KN10G2-001" "part number"
expect_eq "$(get $PHYS.36.5)" 10000 "10 Gb speed in Mb/s"
expect_eq "$(get $PHYS.33.5)" 0 "10 Gb speed in b/s"
expect_eq "$(get $PHYS.33.1)" 1000000000 "1 Gb speed in b/s"
expect_eq "$(get $PHYS.5.5)" 1 "slot of the 10 Gb NIC"
expect_eq "$(get $PHYS.31.5)" "Slot 1" "hardware location"
expect_eq "$(get $PHYS.41.5)" "6.01" "firmware version from the SMBIOS inventory"
expect_eq "$(get $PHYS.41.6)" "6.01" "firmware version of its second port"
expect_eq "$(get $PHYS.10.4)" 4 "port 4 of the 4-port adapter"
expect_eq "$(get $PHYS.10.6)" 2 "port 2 of the 10 Gb adapter"
expect_eq "$(get $PHYS.12.2)" 1 "condition of a NIC that never had link"
expect_eq "$(rows $NIC.2.2.1.1.1)" 6 "logical interface rows"
expect_eq "$(get $NIC.2.2.1.1.21.3)" vmnic2 "logical interface name"
expect_eq "$(get $NIC.2.2.2.0)" 2 "overall condition"

# MIB-2 interfaces, addresses and routes.
expect_eq "$(get 1.3.6.1.2.1.2.1.0)" 6 "ifNumber"
expect_eq "$(get 1.3.6.1.2.1.2.2.1.5.5)" 4294967295 "ifSpeed of the 10 Gb NIC"
expect_eq "$(get 1.3.6.1.2.1.2.2.1.7.2)" 2 "admin status of a NIC never up"
expect_eq "$(rows 1.3.6.1.2.1.2.2.1.1)" 6 "interface rows"
ips=$(e2e_snmpwalk 1.3.6.1.2.1.4.20.1.1)
expect_eq "$(grep -c 'IpAddress: 192.0.2.21' <<<"$ips")" 2 "two uplinks give two address rows"
expect_eq "$(grep -c 'IpAddress' <<<"$ips")" 4 "address rows"
expect_eq "$(get 1.3.6.1.2.1.4.20.1.2.1)" 2 "first uplink of vSwitch0 is vmnic1"
expect_eq "$(get 1.3.6.1.2.1.4.21.1.7.1)" 192.0.2.1 "next hop of the default route"
expect_eq "$(get 1.3.6.1.2.1.4.21.1.7.2)" 192.0.2.21 "next hop of a direct route"
expect_eq "$(get 1.3.6.1.2.1.4.21.1.6.1)" -1 "fourth metric"

# Link lost on vmnic0: trap 18012 with its varbinds in order, condition 4.
conf=$KESTA_ROOT/fixture/nicmgmt/vmnic0.conf
sed -i 's/^linkStatus = .*/linkStatus = Down/' "$conf"
wait_trap '232\.0\.18012' || fail "no link-lost trap: $(cat "$E2E_TRAPS")"
trap=$(grep '232\.0\.18012' "$E2E_TRAPS" | head -1)
order=$(grep -oE '\.1\.3\.6\.1\.[0-9.]+ = [A-Za-z]+: [^	]*' <<<"$trap" | sed 's/ = [A-Za-z]*: /=/' \
  | grep -v '^\.1\.3\.6\.1\.2\.1\.1\.3\.0\|^\.1\.3\.6\.1\.6\.3\.1\.1\.4' | cut -d= -f1 | tr '\n' ' ')
expect_eq "$order" ".1.3.6.1.2.1.1.5.0 .1.3.6.1.4.1.232.11.2.11.1.0 .1.3.6.1.4.1.232.18.2.3.1.1.5.1 .1.3.6.1.4.1.232.18.2.3.1.1.10.1 .1.3.6.1.4.1.232.2.2.4.17.0 .1.3.6.1.4.1.232.18.2.3.1.1.14.1 .1.3.6.1.4.1.232.1.2.13.1.1.5.2.0 .1.3.6.1.4.1.232.18.2.3.1.1.32.1 .1.3.6.1.2.1.4.20.1.1.192.0.2.21 .1.3.6.1.4.1.232.18.2.4.1.1.6.1 " "varbind order"
grep -q '232\.11\.2\.11\.1\.0 = INTEGER: 16' <<<"$trap" || fail "trap flags: $trap"
grep -q '232\.18\.2\.3\.1\.1\.14\.1 = INTEGER: 4' <<<"$trap" || fail "status varbind: $trap"
grep -q '4\.20\.1\.1\.192\.0\.2\.21 = IpAddress: 192\.0\.2\.21' <<<"$trap" || fail "address varbind: $trap"
grep -q '232\.18\.2\.4\.1\.1\.6\.1 = STRING: "fe80::9618:82ff:fe01:203/64"' <<<"$trap" || fail "IPv6 varbind: $trap"
for _ in $(seq 100); do [ "$(get $NIC.1.3.0)" = 4 ] && break; sleep 0.1; done
expect_eq "$(get $NIC.1.3.0)" 4 "MIB condition follows the worst NIC"

# Link back: trap 18011 with status 2 and flags 8; condition 2 again.
sed -i 's/^linkStatus = .*/linkStatus = Up/' "$conf"
wait_trap '232\.0\.18011' || fail "no link-restored trap"
trap=$(grep '232\.0\.18011' "$E2E_TRAPS" | head -1)
grep -q '232\.11\.2\.11\.1\.0 = INTEGER: 8' <<<"$trap" || fail "restored trap flags: $trap"
grep -q '232\.18\.2\.3\.1\.1\.14\.1 = INTEGER: 2' <<<"$trap" || fail "restored status: $trap"
for _ in $(seq 100); do [ "$(get $NIC.1.3.0)" = 2 ] && break; sleep 0.1; done
expect_eq "$(get $NIC.1.3.0)" 2 "MIB condition after recovery"
# vmnic1 never had link: no trap names it.
if grep -q '232\.18\.2\.3\.1\.1\.14\.2 = ' "$E2E_TRAPS"; then fail "a trap for a NIC never up"; fi

# A NIC without a VMkernel interface sends 0.0.0.0 and "N/A".
sed -i 's/^linkStatus = .*/linkStatus = Down/' "$KESTA_ROOT/fixture/nicmgmt/vmnic2.conf"
wait_trap '232\.18\.2\.3\.1\.1\.14\.3 = INTEGER: 4' || fail "no trap for vmnic2"
trap=$(grep '232\.18\.2\.3\.1\.1\.14\.3 = INTEGER: 4' "$E2E_TRAPS" | head -1)
grep -q '4\.20\.1\.1\.0\.0\.0\.0 = IpAddress: 0\.0\.0\.0' <<<"$trap" || fail "no-address varbind: $trap"
grep -q '232\.18\.2\.4\.1\.1\.6\.3 = STRING: "N/A"' <<<"$trap" || fail "no-address IPv6: $trap"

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
