#!/usr/bin/env bash
# AgentX over the channel: the agent registers through the simulated
# processor with a real snmpd, the cold-start trap reaches snmptrapd, the
# packet kinds and sequence numbers are right, and a processor log message
# reaches syslog and is acknowledged.
source "$(dirname "$0")/lib.sh"
e2e_begin default
e2e_snmp_begin

# snmpd sends a cold-start trap of its own; the agent's is the second.
for _ in $(seq 300); do
  [ "$(e2e_count "$E2E_TRAPS" '1\.3\.6\.1\.6\.3\.1\.1\.5\.1')" -ge 2 ] && break
  sleep 0.1
done
[ "$(e2e_count "$E2E_TRAPS" '1\.3\.6\.1\.6\.3\.1\.1\.5\.1')" -ge 2 ] || fail "no cold-start trap from the agent: $(cat "$E2E_TRAPS")"
e2e_snmpget 1.3.6.1.2.1.1.5.0 >/dev/null || fail "snmpd does not answer"

# The host's packets: HELLO, then AgentX in 0x0094 (Open, Notify, ...) with
# sequence numbers rising by one; the master's answers arrive as 0x8094.
# The transport takes the highest free device; the health-log feeder,
# started first, may already hold one, so find the device the HELLO used.
dev=$(awk '/^rx dev=[0-9]+ cmd=0x0093 seq=0/ {sub("dev=","",$2); print $2; exit}' "$E2E_PACKETS")
[ -n "$dev" ] || fail "no HELLO from the host"
seqs=$(awk -v d="$dev" '$0 ~ "^rx dev=" d " cmd=0x(0094|8094)" {sub("seq=","",$4); print $4}' "$E2E_PACKETS")
prev=0
for s in $seqs; do
  expect_eq "$s" $((prev + 1)) "sequence after $prev"
  prev=$s
done
[ "$prev" -ge 2 ] || fail "too few AgentX packets from the host"
grep -q "agentx dev=$dev host type=12 " "$E2E_PACKETS" || fail "no Notify from the host"
notify_seq=$(grep -B1 "agentx dev=$dev host type=12 " "$E2E_PACKETS" | awk '/^rx/ {print $3; exit}')
expect_eq "$notify_seq" "cmd=0x0094" "the Notify's packet kind"
grep -q "tx dev=$dev cmd=0x8094" "$E2E_PACKETS" || fail "no Response from the master"

# A log message from the processor: syslog at alert, exactly the text, and
# an acknowledgement with the next sequence number.
e2e_mpsim_ctl agentx log "$dev" "Lumo says: fan 3 failed" >/dev/null || fail "log injection"
e2e_wait_log "$E2E_SYSLOG" 'kestahelper\[[0-9]+\]: Lumo says: fan 3 failed$' 10 \
  || fail "log message not in syslog: $(cat "$E2E_SYSLOG")"
grep -q '^<9>.*Lumo says: fan 3 failed$' "$E2E_SYSLOG" || fail "log message not at priority alert"
e2e_wait_log "$E2E_PACKETS" "^ack dev=$dev seq=[0-9]+ in-order len=16" 10 || fail "no in-order acknowledgement"
echo "1 passed, 0 failed"
