#!/usr/bin/env bash
# The USB boot device table through the real snmpd: the fixture host's
# dual-microSD device as its one row (discovery plus the current session of
# its event log), trap 1012 when the log reports lost redundancy, no second
# report of it by a restarted agent (which still shows the state), and a
# report from a session the device opens while the agent runs.
source "$(dirname "$0")/lib.sh"
e2e_begin default
e2e_snmp_begin

ROW=1.3.6.1.4.1.232.1.2.15.1.1
LOG="$KESTA_ROOT/fixture/cmd/dd/if=%vmfs%devices%disks%mpx.vmhba32:C0:T0:L1_bs=512_count=128.out"
STAMP=$KESTA_ROOT/opt/kesta/kestausb-tstamp.txt
# The agent runs its checks between the requests it serves: keep asking it
# while waiting.
wait_for() {  # command pattern
  for _ in $(seq 300); do
    eval "$1" | grep -qE -- "$2" && return 0
    e2e_snmpget $ROW.1.1 >/dev/null 2>&1
    sleep 0.1
  done
  return 1
}
log_append() { printf '%s\n' "$@" | "$KESTA_BIN/usblog" -a -o "$LOG" || fail "usblog"; }
restart_agent() {
  kill -TERM "$E2E_AGENT_PID"
  wait "$E2E_AGENT_PID" 2>/dev/null || true
  KESTA_TIME_SCALE=100 e2e_spawn "$KESTA_BIN/kestahelper" -f >>"$E2E_AGENT_LOG" 2>&1
  E2E_AGENT_PID=$!
  e2e_wait_registered 2 || fail "the agent did not register again"
}

wait_for "e2e_snmpwalk $ROW.9" '"1\.04"' || fail "no row with the log's values: $(e2e_snmpwalk $ROW)"
e2e_expect_walk "served" "$(e2e_snmpwalk $ROW 2>/dev/null)" <<EOF
$ROW.1.1|INTEGER: 1
$ROW.2.1|INTEGER: 2
$ROW.3.1|""
$ROW.4.1|INTEGER: 3
$ROW.5.1|STRING: "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L0"
$ROW.6.1|INTEGER: 7624
$ROW.7.1|STRING: "QV"
$ROW.8.1|STRING: "QV Dual 8GB MicroSD"
$ROW.9.1|STRING: "1.04"
$ROW.10.1|STRING: "QVSD8G00A1234"
$ROW.11.1|STRING: "319077-016"
$ROW.12.1|INTEGER: 2
$ROW.13.1|Hex-STRING: 01 00 
$ROW.14.1|Hex-STRING: 00 02 
$ROW.15.1|STRING: "dd"
$ROW.16.1|STRING: "dd"
$ROW.17.1|INTEGER: 2
$ROW.18.1|INTEGER: 1
$ROW.19.1|INTEGER: -1
$ROW.20.1|INTEGER: -1
$ROW.21.1|INTEGER: 3
$ROW.22.1|Hex-STRING: 01 01 
EOF
expect_eq "$(cat "$KESTA_ROOT/tmp/kesta-usbdevname.txt")" "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L1" "log disk"
expect_eq "$(cat "$STAMP")" "2019:10:21:08:15:03:" "newest time stamp seen"
if grep -qE '232\.0\.101[0-4]' "$E2E_TRAPS"; then fail "a trap from the start-up records: $(cat "$E2E_TRAPS")"; fi

# Card 1 fails; card 0 carries on.
log_append "2019:10:22:09:00:00:3:Redundancy lost, running on SD0"
wait_for "cat $E2E_TRAPS" '232\.0\.1012' || fail "no redundancy trap: $(cat "$E2E_TRAPS")"
trap=$(grep '232\.0\.1012' "$E2E_TRAPS")
for vb in '232\.11\.2\.11\.1\.0 = INTEGER: 12' '15\.1\.1\.1\.1 = INTEGER: 1' \
          '15\.1\.1\.5\.1 = STRING: "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L0"' \
          '15\.1\.1\.9\.1 = STRING: "1\.04"' '15\.1\.1\.11\.1 = STRING: "319077-016"' \
          '15\.1\.1\.19\.1 = INTEGER: 2'; do
  grep -qE -- "$vb" <<<"$trap" || fail "trap lacks [$vb]: $trap"
done
wait_for "cat $STAMP" '^2019:10:22:09:00:00:$' || fail "time stamp not kept: $(cat "$STAMP")"

# A new run of the agent reads the whole log again: the record is older
# than the kept stamp, so no second report, but the device is degraded.
restart_agent
wait_for "e2e_snmpwalk $ROW.19" 'INTEGER: 2$' || fail "the restarted agent lost the failed slot: $(e2e_snmpwalk $ROW)"
expect_eq "$(e2e_walk_value $ROW.17.1 <<<"$(e2e_snmpwalk $ROW 2>/dev/null)")" "INTEGER: 3" "device status"
expect_eq "$(grep -c '232\.0\.1012' "$E2E_TRAPS")" 1 "redundancy lost reported once"

# The device starts a new session while the agent runs: its events count.
log_append "2019:10:23:07:30:00:4:Card Sync Failed"
wait_for "cat $E2E_TRAPS" '232\.0\.1014' || fail "no report from the new session: $(cat "$E2E_TRAPS")"
expect_eq "$(grep -oE '232\.0\.101[0-4]' "$E2E_TRAPS" | tr '\n' ' ')" "232.0.1012 232.0.1014 " "traps"
kill -0 "$E2E_AGENT_PID" || fail "the agent stopped"
echo "1 passed, 0 failed"
