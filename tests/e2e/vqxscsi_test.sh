#!/usr/bin/env bash
# The SCSI/SAS module through the real snmpd, over the simulated HBAs of
# the fixture host "sas": the revision group, two HBAs and their four
# drives (device paths from the collector's path list, by SAS address or,
# for the SATA drive, by unit serial number; temperatures from the drives'
# own replies), then trap 5022 when a drive's status changes (a drive
# whose first SMART questions failed predicting a failure), a drive
# that goes, the failing drive keeping its prediction while its log page
# cannot be read, and the drive table's next cache expiry, which must not
# raise the trap again.
source "$(dirname "$0")/lib.sh"
e2e_begin sas

# A drive is named only from its own HBA's paths: the first HBA's path to
# the second HBA's drive's address, listed first, names a device that is
# not that drive's.
PATHS=$KESTA_ROOT/fixture/cmd/localcli/storage_core_path_list.out
{ sed -n '/^sas\.500605b0000b2200-/,/^$/p' "$PATHS" \
    | sed -e 's/500605b0000b2200/500605b0000a1100/g' -e 's/vmhba7/vmhba1/g' -e 's/T0:L0/T9:L0/' \
          -e 's/naa\.5000c500aabbcc00/naa.600508b1001c00000000000000000009/g'
  cat "$PATHS"; } > "$PATHS.new"
mv "$PATHS.new" "$PATHS"

# The bay-1 drive does not answer the question whether it reports its
# failure predictions (MODE SENSE of the informational exceptions page)
# until later.
TOPO=$KESTA_ROOT/fixture/sas/topology
sed -i '/^disk 5000c500566e18fd$/a\  fail mode-1c status 2' "$TOPO"

e2e_sashbasim_start
e2e_snmp_begin

SCSI=1.3.6.1.4.1.232.5
HBA=$SCSI.5.1.1.1
DRV=$SCSI.5.2.1.1
get() { e2e_snmpget -Oqv "$1" 2>/dev/null | tr -d '"'; }
# The agent runs its checks between the requests it serves: keep asking it
# while waiting.
wait_for() {  # command pattern [seconds]
  local end=$((SECONDS + ${3:-60}))
  while [ "$SECONDS" -lt "$end" ]; do
    eval "$1" | grep -E -- "$2" >/dev/null && return 0  # read to the end (pipefail)
    get $SCSI.1.1.0 >/dev/null
    sleep 0.1
  done
  return 1
}
traps_5022() { grep -c '232\.0\.5022' "$E2E_TRAPS" || true; }

# The drive table's cache is loaded by this first request of it; it
# expires 120 seconds later.
loaded=$SECONDS
wait_for "get $DRV.13.2.1" 'naa\.5000c500aabbcc00$' || fail "no device paths: $(e2e_snmpwalk $SCSI)"
wait_for "get $DRV.13.1.2" 'WX41A0012345$' || fail "the SATA drive has no device path"

e2e_expect_walk "served" "$(e2e_snmpwalk $SCSI 2>/dev/null)" <<EOF
$SCSI.1.1.0|INTEGER: 1
$SCSI.1.2.0|INTEGER: 43
$SCSI.1.3.0|INTEGER: 2
$HBA.1.1|INTEGER: 1
$HBA.2.1|STRING: "Slot 3"
$HBA.3.1|INTEGER: 10
$HBA.4.1|INTEGER: 2
$HBA.5.1|INTEGER: 2
$HBA.6.1|INTEGER: 2
$HBA.7.1|STRING: "CVH11A0001"
$HBA.8.1|STRING: "11.0.0.0"
$HBA.9.1|STRING: "7.39.2.0"
$HBA.10.1|STRING: "0000:03:00.0"
$HBA.1.2|INTEGER: 2
$HBA.2.2|STRING: "Slot 0"
$HBA.7.2|STRING: "CVH11B0002"
$HBA.8.2|STRING: "11.5.0.0"
$HBA.10.2|STRING: "0000:0e:00.0"
$DRV.1.1.1|INTEGER: 1
$DRV.2.1.1|INTEGER: 1
$DRV.3.1.1|STRING: "Port 1I Box 1 Bay 1"
$DRV.4.1.1|STRING: "ACME    DK0600SAS10K    "
$DRV.5.1.1|INTEGER: 2
$DRV.6.1.1|INTEGER: 2
$DRV.7.1.1|STRING: "HPD4"
$DRV.8.1.1|INTEGER: 572325
$DRV.9.1.1|Counter32: 0
$DRV.10.1.1|STRING: "S0V3AB12"
$DRV.11.1.1|INTEGER: 4
$DRV.12.1.1|INTEGER: 3
$DRV.13.1.1|STRING: "/vmfs/devices/disks/naa.5000c500566e18ff"
$DRV.14.1.1|INTEGER: 2
$DRV.15.1.1|INTEGER: 2
$DRV.16.1.1|INTEGER: 2
$DRV.17.1.1|STRING: "5000C500566E18FD"
$DRV.18.1.1|INTEGER: 2
$DRV.19.1.1|INTEGER: 1
$DRV.20.1.1|Counter32: 4294967295
$DRV.21.1.1|Gauge32: 4294967295
$DRV.22.1.1|Counter32: 4294967295
$DRV.23.1.1|INTEGER: 1
$DRV.24.1.1|INTEGER: 0
$DRV.25.1.1|INTEGER: 0
$DRV.26.1.1|Gauge32: 36
$DRV.27.1.1|Gauge32: 65
$DRV.28.1.1|STRING: "QVC-8 SFF CAGE"
$DRV.29.1.1|STRING: "0210"
$DRV.30.1.1|STRING: "QV"
$DRV.31.1.1|STRING: "CAGE0E01"
$DRV.3.1.2|STRING: "Port 1I Box 1 Bay 2"
$DRV.4.1.2|STRING: "ATA     KX1000NM        "
$DRV.8.1.2|INTEGER: 953869
$DRV.10.1.2|STRING: "WX41A0012345"
$DRV.12.1.2|INTEGER: 1
$DRV.13.1.2|STRING: "/vmfs/devices/disks/t10.ATA_____KX1000NM________________________WX41A0012345"
$DRV.14.1.2|INTEGER: 2
$DRV.16.1.2|INTEGER: 3
$DRV.17.1.2|STRING: "5001438000000E12"
$DRV.26.1.2|Gauge32: 31
$DRV.27.1.2|Gauge32: 70
$DRV.3.1.3|STRING: "Port 2E Box 1 Bay 4"
$DRV.7.1.3|STRING: "HPD7"
$DRV.13.1.3|STRING: "/vmfs/devices/disks/naa.5000c50000a1b2c0"
$DRV.14.1.3|INTEGER: 3
$DRV.26.1.3|Gauge32: 40
$DRV.27.1.3|Gauge32: 0
$DRV.28.1.3|STRING: "QVJ-2400 SFF"
$DRV.31.1.3|STRING: "BOX0E02"
$DRV.1.2.1|INTEGER: 2
$DRV.2.2.1|INTEGER: 1
$DRV.3.2.1|STRING: "Port 1I Bay 3"
$DRV.10.2.1|STRING: "S0X1EF56"
$DRV.13.2.1|STRING: "/vmfs/devices/disks/naa.5000c500aabbcc00"
$DRV.14.2.1|INTEGER: 2
$DRV.17.2.1|STRING: "5000C500AABBCC01"
$DRV.26.2.1|Gauge32: 38
$DRV.27.2.1|Gauge32: 60
$DRV.28.2.1|""
EOF
expect_eq "$(e2e_snmpwalk $DRV.1 2>/dev/null | grep -c "^\.$DRV\.1\.")" 4 "drive rows"
expect_eq "$(traps_5022)" 0 "traps while every drive is OK"

# The bay-1 drive answers now and predicts a failure (status 3, condition
# 3); the drive in the external enclosure goes.
sed -e '/^disk 5000c500566e18fd$/a\  smart-sense 0x5d 0x10' -e '/fail mode-1c/d' \
    -e '/slot 4 -> 5000c50000a1b2c3/d' "$TOPO" > "$TOPO.new"
mv "$TOPO.new" "$TOPO"
wait_for "grep '232\.0\.5022' $E2E_TRAPS" '5\.5\.2\.1\.1\.5\.1\.1 = INTEGER: 3' ||
  fail "no trap for the failing drive: $(cat "$E2E_TRAPS")"
wait_for "grep '232\.0\.5022' $E2E_TRAPS" '5\.5\.2\.1\.1\.5\.1\.3 = INTEGER: 6' ||
  fail "no trap for the drive that went: $(cat "$E2E_TRAPS")"
trap=$(grep '232\.0\.5022' "$E2E_TRAPS" | grep '5\.5\.2\.1\.1\.5\.1\.1 = ' | head -1)
order=$(grep -oE '\.1\.3\.6\.1\.[0-9.]+ = ' <<<"$trap" | sed 's/ = //' \
  | grep -v '^\.1\.3\.6\.1\.2\.1\.1\.3\.0$\|^\.1\.3\.6\.1\.6\.3\.1\.1\.4' | tr '\n' ' ')
expect_eq "$order" ".1.3.6.1.2.1.1.5.0 .1.3.6.1.4.1.232.11.2.11.1.0 .$HBA.2.1 $(for c in 3 1 2 5 16 4 7 10 17; do
  printf '.%s.%s.1.1 ' "$DRV" "$c"; done)" "varbind order"
for vb in '232\.11\.2\.11\.1\.0 = INTEGER: 12' '5\.5\.1\.1\.1\.2\.1 = STRING: "Slot 3"' \
          '\.3\.1\.1 = STRING: "Port 1I Box 1 Bay 1"' '\.1\.1\.1 = INTEGER: 1' '\.2\.1\.1 = INTEGER: 1' \
          '\.5\.1\.1 = INTEGER: 3' '\.16\.1\.1 = INTEGER: 2' '\.4\.1\.1 = STRING: "ACME    DK0600SAS10K    "' \
          '\.7\.1\.1 = STRING: "HPD4"' '\.10\.1\.1 = STRING: "S0V3AB12"' '\.17\.1\.1 = STRING: "5000C500566E18FD"'; do
  grep -qE -- "$vb" <<<"$trap" || fail "trap lacks [$vb]: $trap"
done
gone=$(grep '232\.0\.5022' "$E2E_TRAPS" | grep '5\.5\.2\.1\.1\.5\.1\.3 = ' | head -1)
grep -qE '232\.11\.2\.11\.1\.0 = INTEGER: 16' <<<"$gone" || fail "the drive that went: $gone"
wait_for "get $SCSI.1.3.0" '^4$' || fail "the MIB condition did not follow the drive that went"
e2e_expect_walk "after the changes" "$(e2e_snmpwalk $SCSI 2>/dev/null)" <<EOF
$DRV.5.1.1|INTEGER: 3
$DRV.6.1.1|INTEGER: 3
$DRV.5.1.3|INTEGER: 6
$DRV.6.1.3|INTEGER: 4
$DRV.5.2.1|INTEGER: 2
EOF

# The failing drive's informational exceptions log page cannot be read
# for two polls, then answers: a failed read is not news, so the drive
# stays at status 3 throughout, with no trap.
log_reads() { grep -c 'ssp dest=5000c500566e18fd .* log-2f' "$E2E_SASHBA_LOG" || true; }
failed_reads() { grep -c 'ssp dest=5000c500566e18fd .* log-2f -> ' "$E2E_SASHBA_LOG" || true; }
traps=$(traps_5022)
sed -i '/^disk 5000c500566e18fd$/a\  fail log-2f status 2' "$TOPO"
failed=$(failed_reads)
for _ in $(seq 600); do
  [ "$(failed_reads)" -ge $((failed + 2)) ] && break
  expect_eq "$(get $DRV.5.1.1)" 3 "the drive's status while its log page fails"
  sleep 0.1
done
[ "$(failed_reads)" -ge $((failed + 2)) ] || fail "the log page did not fail twice: $(failed_reads) failed reads"
sed -i '/fail log-2f/d' "$TOPO"
reads=$(log_reads)
for _ in $(seq 600); do
  [ "$(log_reads)" -gt "$reads" ] && break
  expect_eq "$(get $DRV.5.1.1)" 3 "the drive's status until its log page is read again"
  sleep 0.1
done
[ "$(log_reads)" -gt "$reads" ] || fail "the log page was not read again"
for _ in $(seq 10); do expect_eq "$(get $DRV.5.1.1)" 3 "the drive's status after its log page answers"; sleep 0.1; done
e2e_expect_walk "after the log page answered again" "$(e2e_snmpwalk $SCSI 2>/dev/null)" <<EOF
$DRV.5.1.1|INTEGER: 3
$DRV.6.1.1|INTEGER: 3
EOF
expect_eq "$(traps_5022)" "$traps" "traps while the log page failed"

# Past the drive table's cache timeout its rows are built anew: the drive
# that went is no longer there, and the failing drive's trap is not raised
# again.
while [ "$SECONDS" -lt $((loaded + 125)) ]; do get $SCSI.1.1.0 >/dev/null; sleep 0.5; done
wait_for "e2e_snmpwalk $DRV.1" "^\.$DRV\.1\.2\.1 " || fail "no drive rows after the expiry"
walk=$(e2e_snmpwalk $SCSI 2>/dev/null)
grep -q "^\.$DRV\.1\.1\.3 " <<<"$walk" && fail "the drive that went is still listed: $walk"
e2e_expect_walk "after the expiry" "$walk" <<EOF
$SCSI.1.3.0|INTEGER: 3
$DRV.5.1.1|INTEGER: 3
$DRV.13.1.1|STRING: "/vmfs/devices/disks/naa.5000c500566e18ff"
$DRV.5.1.2|INTEGER: 2
EOF
expect_eq "$(traps_5022)" 2 "traps: one for each drive that changed"
kill -0 "$E2E_AGENT_PID" || fail "the agent stopped"
echo "1 passed, 0 failed"
