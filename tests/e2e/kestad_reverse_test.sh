#!/usr/bin/env bash
# kestad's reverse link: while brovad's marker exists kestad connects to
# /var/agentx/brovad (here a recording listener) and writes there a copy of
# each Notify the master gets, byte for byte, and nothing else; the marker
# gone, it disconnects. A hung listener never holds it up, and with the
# master away a trap reaches neither socket.
source "$(dirname "$0")/lib.sh"
e2e_begin lumo5
E2E_SNMPD_ARGS=-d
e2e_revlisten_start
e2e_rev_marker on
e2e_kestad_begin -Dkestad,vqxNic2

CONNECTED='kestad\[[0-9]+\]: Connected to BROVA Reverse Proxy\.$'
DISCONNECTED='kestad\[[0-9]+\]: Disconnected from BROVA Reverse Proxy\.$'
LINK_LOST='232\.0\.18012'
nic0=$KESTA_ROOT/fixture/nicmgmt/vmnic0.conf
link() { sed -i "s/^linkStatus = .*/linkStatus = $1/" "$nic0"; }
pdus() { grep '^pdu ' "$E2E_REVLOG" || true; }

# The link comes up in the loop's first passes, after the cold start: that
# one went to the master only.
e2e_kestad_wait_poking "$E2E_SYSLOG" "$CONNECTED" || fail "no connect to the reverse proxy: $(cat "$E2E_SYSLOG")"
e2e_wait_trap coldStart || fail "no cold start"
e2e_wait_log "$E2E_REVLOG" '^connect conn=1$' 5 || fail "the listener saw no connection"
expect_eq "$(pdus)" "" "copies before any trap"

# The NIC model takes each link as it is at its first build from the
# collector's NIC listing, and a link lost before that build raises no
# trap: let the loop's NIC check run a few times once the listing is there.
for _ in $(seq 300); do [ -e "$KESTA_ROOT/tmp/kesta-nic-list.txt" ] && break; sleep 0.1; done
checks=$(e2e_count "$E2E_AGENT_LOG" 'Calling check_nic_link_status')
e2e_kestad_wait_poking "$E2E_AGENT_LOG" 'Calling check_nic_link_status' $((checks + 3)) \
  || fail "the loop's NIC check does not run"

# vmnic0 loses its link: the trap reaches snmptrapd, and the listener gets
# one Notify, the very bytes snmpd received, naming trap 18012.
link Down
e2e_kestad_wait_poking "$E2E_TRAPS" "$LINK_LOST" 1 60 || fail "no link-lost trap: $(tail -3 "$E2E_TRAPS")"
e2e_wait_log "$E2E_REVLOG" '^pdu ' 5 || fail "no copy at the listener"
copy=$(pdus)
expect_eq "$(wc -l <<<"$copy")" 1 "copies of one trap"
read -r _ conn type _ hex <<<"$copy"
expect_eq "$conn $type" "conn=1 type=12" "the copy's connection and PDU type"
# 18012 = 0x465c: the last arc of 1.3.6.1.4.1.232.0.18012 in the host's order.
grep -q '00000000''5c460000' <<<"$hex" || fail "the copy names no trap 18012: $hex"
sent=$(e2e_snmpd_agentx_pdus | awk '$2 == "type=12"' | grep '5c460000' || true)
expect_eq "$(wc -l <<<"$sent")" 1 "link-lost Notifies at snmpd"
expect_eq "${hex#hex=}" "$(awk '{sub("hex=", "", $4); print $4}' <<<"$sent")" "the copy against what snmpd got"

# The marker goes: kestad disconnects once; it stays so.
e2e_rev_marker off
e2e_kestad_wait_poking "$E2E_SYSLOG" "$DISCONNECTED" || fail "no disconnect"
e2e_wait_log "$E2E_REVLOG" '^close conn=1$' 5 || fail "the listener's connection stays"
e2e_revlisten_stop

# A listener that hangs with its backlog full: kestad keeps answering and
# never says it connected.
e2e_revlisten_start --stuck
e2e_rev_marker on
for _ in $(seq 20); do e2e_snmpget 1.3.6.1.4.1.232.18.1.1.0 >/dev/null || fail "no answer beside a hung listener"; done
e2e_snmpwalk 1.3.6.1.4.1.232.18.1 | grep -c . | grep -qx 3 || fail "the NIC revision group is not walked"
expect_eq "$(e2e_count "$E2E_SYSLOG" "$CONNECTED")" 1 "connect messages beside a hung listener"
e2e_rev_marker off
e2e_revlisten_stop

# The link back, through the master only (the marker is gone).
link Up
e2e_kestad_wait_poking "$E2E_TRAPS" '232\.0\.18011' 1 60 || fail "no link-restored trap"

# With the master away a trap is built for nobody: it reaches neither the
# listener nor snmptrapd. kestad notices the link once the main loop, now
# one pass per reopen try, reaches its NIC step.
e2e_revlisten_start
e2e_rev_marker on
e2e_kestad_wait_poking "$E2E_SYSLOG" "$CONNECTED" 2 || fail "no second connect"
lost_before=$(e2e_count "$E2E_AGENT_LOG" 'Connectivity Lost Detected on vmnic0')
# Asked until its last step was the USB check, the loop runs the entity
# step on the master's going and the NIC step at the first reopen try
# (else a whole round of seven tries later).
last_step() { grep -E 'kestad: (Calling|Updating)' "$E2E_AGENT_LOG" | tail -1; }
for _ in $(seq 100); do
  [[ "$(last_step)" == *check_usb_device_events* ]] && break
  e2e_snmpget 1.3.6.1.4.1.232.18.1.1.0 >/dev/null; sleep 0.1
done
e2e_snmpd_stop
link Down
for _ in $(seq 1500); do
  [ "$(e2e_count "$E2E_AGENT_LOG" 'Connectivity Lost Detected on vmnic0')" -gt "$lost_before" ] && break
  sleep 0.1
done
[ "$(e2e_count "$E2E_AGENT_LOG" 'Connectivity Lost Detected on vmnic0')" -gt "$lost_before" ] \
  || fail "the lost link was not seen while the master was away"
e2e_snmpd_start
e2e_kestad_wait_connected 2 || fail "no reconnect to the master"
expect_eq "$(e2e_count "$E2E_TRAPS" "$LINK_LOST")" 1 "link-lost traps at snmptrapd"
expect_eq "$(pdus | wc -l)" 1 "copies after a trap with the master away"

# Stopped with the link up: its Close goes to the master only. Opens,
# registrations, pings and the Close were never copied.
kill -TERM "$E2E_AGENT_PID"
rc=0; wait "$E2E_AGENT_PID" || rc=$?
expect_eq "$rc" 0 "exit status"
# (The third listener numbers its connections from 1 again.)
e2e_wait_log "$E2E_REVLOG" '^close conn=1$' 5 && [ "$(e2e_count "$E2E_REVLOG" '^close conn=1$')" = 2 ] \
  || fail "the link is not closed at the stop"
expect_eq "$(pdus | awk '{print $3}' | sort -u)" "type=12" "PDU types at the listener"
expect_eq "$(pdus | wc -l)" 1 "copies in all"
expect_eq "$(e2e_count "$E2E_SYSLOG" "$CONNECTED") $(e2e_count "$E2E_SYSLOG" "$DISCONNECTED")" "2 1" \
  "connect and disconnect messages"
echo "1 passed, 0 failed"
