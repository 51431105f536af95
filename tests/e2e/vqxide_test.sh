#!/usr/bin/env bash
# The IDE/SATA module through the real snmpd: the revision group, the SATA
# controller and the two local ATA disks of the fixture host (a hard disk
# and an SSD, read through their device nodes' replies), then trap 14004
# when a disk's path goes dead; the dead disk kept while a listing fails
# or exits 0 without the host's disks, a pulled disk's row gone with it,
# and an empty table when no local ATA disk is listed.
source "$(dirname "$0")/lib.sh"
e2e_begin default
e2e_snmp_begin

IDE=1.3.6.1.4.1.232.14
CTL=$IDE.2.3.1.1
DISK=$IDE.2.4.1.1
get() { e2e_snmpget -Oqv "$1" 2>/dev/null | tr -d '"'; }
rows() { e2e_snmpwalk "$1" 2>/dev/null | grep -c "^\.$1\." || true; }
# The agent runs its checks between the requests it serves: keep asking it
# while waiting.
wait_for() {  # command pattern
  for _ in $(seq 300); do
    eval "$1" | grep -qE -- "$2" && return 0
    get $IDE.1.1.0 >/dev/null
    sleep 0.1
  done
  return 1
}
# The disks come once the collector has made its first SATA disk file.
wait_for "rows $DISK.1" '^2$' || fail "no disk rows: $(e2e_snmpwalk $IDE)"
expect_eq "$(rows $CTL.1)" 1 "controller rows"

e2e_expect_walk "served" "$(e2e_snmpwalk $IDE 2>/dev/null)" <<EOF
$IDE.1.1.0|INTEGER: 1
$IDE.1.2.0|INTEGER: 9
$IDE.1.3.0|INTEGER: 2
$CTL.1.1|INTEGER: 1
$CTL.2.1|INTEGER: 2
$CTL.3.1|STRING: "C610/X99 series chipset 6-Port SATA Controller [AHCI mode]"
$CTL.4.1|""
$CTL.5.1|INTEGER: 0
$CTL.6.1|INTEGER: 2
$CTL.7.1|INTEGER: 2
$CTL.8.1|""
$CTL.9.1|STRING: "Slot 0"
$CTL.10.1|STRING: "0000:00:1f.2"
$DISK.1.1.1|INTEGER: 1
$DISK.2.1.1|INTEGER: 1
$DISK.3.1.1|STRING: "KM2000HDXR"
$DISK.4.1.1|STRING: "HPG3A100"
$DISK.5.1.1|STRING: "ZB1001A7"
$DISK.6.1.1|INTEGER: 2
$DISK.7.1.1|INTEGER: 2
$DISK.8.1.1|INTEGER: 1907729
$DISK.9.1.1|INTEGER: 1
$DISK.10.1.1|INTEGER: 1
$DISK.11.1.1|INTEGER: 4
$DISK.12.1.1|INTEGER: 5
$DISK.13.1.1|INTEGER: 1
$DISK.14.1.1|INTEGER: 1
$DISK.15.1.1|STRING: "/vmfs/devices/disks/t10.ATA_____KM2000HDXR_____________ZB1001A7"
$DISK.16.1.1|INTEGER: 3
$DISK.17.1.1|INTEGER: 3
$DISK.18.1.1|INTEGER: 2
$DISK.19.1.1|INTEGER: 1
$DISK.20.1.1|Counter32: 4294967295
$DISK.21.1.1|Gauge32: 4294967295
$DISK.22.1.1|Counter32: 4294967295
$DISK.23.1.1|Gauge32: 33
$DISK.24.1.1|Gauge32: 0
$DISK.1.1.2|INTEGER: 1
$DISK.2.1.2|INTEGER: 2
$DISK.3.1.2|STRING: "KS480SSDWR"
$DISK.4.1.2|STRING: "4IYVDC02"
$DISK.5.1.2|STRING: "PHY7001Q"
$DISK.6.1.2|INTEGER: 2
$DISK.7.1.2|INTEGER: 2
$DISK.8.1.2|INTEGER: 457862
$DISK.12.1.2|INTEGER: 6
$DISK.15.1.2|STRING: "/vmfs/devices/disks/t10.ATA_____KS480SSDWR_____________PHY7001Q"
$DISK.18.1.2|INTEGER: 3
$DISK.19.1.2|INTEGER: 4
$DISK.20.1.2|Counter32: 10000
$DISK.21.1.2|Gauge32: 96
$DISK.22.1.2|Counter32: 416
$DISK.23.1.2|Gauge32: 35
$DISK.24.1.2|Gauge32: 70
EOF
if grep -q '232\.0\.14004' "$E2E_TRAPS"; then fail "a trap while every path is active"; fi

# The hard disk's path goes dead.
sed -i '/^sata\.vmhba0-sata\.0:0-/,/State:/ s/State: active/State: dead/' \
  "$KESTA_ROOT/fixture/cmd/localcli/storage_core_path_list.out"
wait_for "cat $E2E_TRAPS" '232\.0\.14004' || fail "no disk status trap: $(cat "$E2E_TRAPS")"
trap=$(grep '232\.0\.14004' "$E2E_TRAPS" | head -1)
order=$(grep -oE '\.1\.3\.6\.1\.[0-9.]+ = ' <<<"$trap" | sed 's/ = //' \
  | grep -v '^\.1\.3\.6\.1\.2\.1\.1\.3\.0$\|^\.1\.3\.6\.1\.6\.3\.1\.1\.4' | tr '\n' ' ')
expect_eq "$order" ".1.3.6.1.2.1.1.5.0 .1.3.6.1.4.1.232.11.2.11.1.0 $(for c in 1 2 3 4 5 6 11 12; do
  printf '.%s.%s.1.1 ' "$DISK" "$c"; done)" "varbind order"
for vb in '232\.11\.2\.11\.1\.0 = INTEGER: 16' "14\.2\.4\.1\.1\.3\.1\.1 = STRING: \"KM2000HDXR\"" \
          '14\.2\.4\.1\.1\.5\.1\.1 = STRING: "ZB1001A7"' '14\.2\.4\.1\.1\.6\.1\.1 = INTEGER: 4' \
          '14\.2\.4\.1\.1\.12\.1\.1 = INTEGER: 5'; do
  grep -qE -- "$vb" <<<"$trap" || fail "trap lacks [$vb]: $trap"
done
expect_eq "$(grep -c '232\.0\.14004' "$E2E_TRAPS")" 1 "one trap, for the one disk that changed"
wait_for "get $IDE.1.3.0" '^4$' || fail "the MIB condition did not follow the dead disk"
e2e_expect_walk "after the dead path" "$(e2e_snmpwalk $IDE 2>/dev/null)" <<EOF
$DISK.6.1.1|INTEGER: 4
$DISK.7.1.1|INTEGER: 4
$DISK.6.1.2|INTEGER: 2
EOF

# The path listing goes (its command fails): the dead disk stays dead, in
# its row and in the MIB condition, until a pass reads every listing again.
PATHS=$KESTA_ROOT/fixture/cmd/localcli/storage_core_path_list.out
DEVICES=$KESTA_ROOT/fixture/cmd/localcli/storage_core_device_list.out
FAILED='kesta: IDE/SATA: .*; the last one stays'
READ_AGAIN='kesta: IDE/SATA: the listings come whole again'
# Waits until the agent's log holds COUNT lines of PATTERN; the test fails
# when they do not come, or at once when the MIB condition is served as
# anything but 4 meanwhile (a request that times out on a loaded machine
# says nothing).
wait_logged() {  # pattern count
  local cond
  for _ in $(seq 600); do
    [ "$(e2e_count "$E2E_AGENT_LOG" "$1")" -ge "$2" ] && return 0
    cond=$(get $IDE.1.3.0 || true)
    [ -z "$cond" ] || [ "$cond" = 4 ] || fail "the MIB condition left 4 ($cond) before [$1] was logged $2 times"
    sleep 0.1
  done
  fail "[$1] logged $(e2e_count "$E2E_AGENT_LOG" "$1") times, not $2: $(tail -5 "$E2E_AGENT_LOG")"
}
# Some more of the module's status checks (one per scaled minute).
some_checks() { for _ in $(seq 20); do get $IDE.1.1.0 >/dev/null; sleep 0.1; done; }
mv "$PATHS" "$PATHS.good"
wait_logged "$FAILED" 1
some_checks
e2e_expect_walk "while the path listing fails" "$(e2e_snmpwalk $IDE 2>/dev/null)" <<EOF
$IDE.1.3.0|INTEGER: 4
$DISK.6.1.1|INTEGER: 4
$DISK.7.1.1|INTEGER: 4
$DISK.6.1.2|INTEGER: 2
EOF
expect_eq "$(grep -c '232\.0\.14004' "$E2E_TRAPS")" 1 "traps while the path listing fails"

# Listings that exit 0 but cannot be the host's (every host lists its boot
# device, and paths with a state for its disks) are failed reads too: the
# rows, the dead status and the condition stay, with no trap, and the
# failure is logged once; good listings afterwards give the same rows
# under the same indexes.
cp "$DEVICES" "$DEVICES.good"
good_listings() {
  cp "$PATHS.good" "$PATHS"
  cp "$DEVICES.good" "$DEVICES"
}
same_rows() {  # what
  e2e_expect_walk "$1" "$(e2e_snmpwalk $IDE 2>/dev/null)" <<EOF
$IDE.1.3.0|INTEGER: 4
$DISK.5.1.1|STRING: "ZB1001A7"
$DISK.6.1.1|INTEGER: 4
$DISK.7.1.1|INTEGER: 4
$DISK.5.1.2|STRING: "PHY7001Q"
$DISK.6.1.2|INTEGER: 2
$DISK.7.1.2|INTEGER: 2
EOF
  expect_eq "$(rows $DISK.1)" 2 "disk rows $1"
  expect_eq "$(grep -c '232\.0\.14004' "$E2E_TRAPS")" 1 "traps $1"
}
good_listings
wait_logged "$READ_AGAIN" 1
some_checks
same_rows "after the path listing came back"
n=1
for bad in "unreadable device listing" "empty path listing" "path listing cut inside the dead disk's entry"; do
  case $bad in
    unreadable*) printf '\x1b[2J\x93\xfe\x01 Local ATA\n\xff\xd8\x7f  Devfs \x9c\n' > "$DEVICES" ;;
    empty*) : > "$PATHS" ;;
    # Inside the hard disk's entry, before its state; the SSD's entry
    # after it is gone with the rest.
    path*) awk '/^sata\.vmhba0-sata\.0:0-/ { disk = 1 } disk && /State:/ { printf "   Sta"; exit } { print }' \
             "$PATHS.good" > "$PATHS" ;;
  esac
  wait_logged "$FAILED" $((n + 1))
  some_checks
  same_rows "with the $bad"
  expect_eq "$(e2e_count "$E2E_AGENT_LOG" "$FAILED")" $((n + 1)) "failures logged with the $bad"
  good_listings
  wait_logged "$READ_AGAIN" $((n + 1))
  some_checks
  same_rows "after the $bad"
  n=$((n + 1))
done
expect_eq "$(e2e_count "$E2E_AGENT_LOG" "$READ_AGAIN")" $n "recoveries logged"

# The dead hard disk is pulled: the SSD, disk 1 of the collector's file
# now, keeps its own row with its own values.
sed '/^sata\.vmhba0-sata\.0:0-/,/^$/d' "$PATHS.good" > "$PATHS"
sed -i '/^t10\.ATA_____KM2000HDXR/,/^$/d' "$DEVICES"
wait_for "rows $DISK.1" '^1$' || fail "the pulled disk's row stays: $(e2e_snmpwalk $DISK.1)"
e2e_expect_walk "after the hard disk went" "$(e2e_snmpwalk $IDE 2>/dev/null)" <<EOF
$IDE.1.3.0|INTEGER: 2
$DISK.1.1.2|INTEGER: 1
$DISK.2.1.2|INTEGER: 2
$DISK.3.1.2|STRING: "KS480SSDWR"
$DISK.5.1.2|STRING: "PHY7001Q"
$DISK.6.1.2|INTEGER: 2
$DISK.7.1.2|INTEGER: 2
$DISK.12.1.2|INTEGER: 6
$DISK.15.1.2|STRING: "/vmfs/devices/disks/t10.ATA_____KS480SSDWR_____________PHY7001Q"
$DISK.18.1.2|INTEGER: 3
$DISK.22.1.2|Counter32: 416
EOF
expect_eq "$(grep -c '232\.0\.14004' "$E2E_TRAPS")" 1 "traps after the hard disk went"

# Listings that read fine and name no local ATA disk empty the table.
sed -i '/^t10\.ATA_____KS480SSDWR/,/^$/d' "$DEVICES"
wait_for "rows $DISK.1" '^0$' || fail "the table did not empty: $(e2e_snmpwalk $DISK.1)"
expect_eq "$(get $IDE.1.3.0)" 2 "the MIB condition with no disk"
kill -0 "$E2E_AGENT_PID" || fail "the agent stopped"
echo "1 passed, 0 failed"
