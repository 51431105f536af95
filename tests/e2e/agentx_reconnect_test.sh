#!/usr/bin/env bash
# The agent comes back after a processor reset and after snmpd restarts,
# with one reopen timer at a time: one HELLO per 15-second interval while
# the master is away. A GETBULK answer beyond 484 bytes arrives in full.
source "$(dirname "$0")/lib.sh"
e2e_begin default
e2e_snmp_begin

# The interface rows come once the collector has read the NICs; the whole
# answer must come from the agent's interface table.
e2e_wait_answer 1.3.6.1.2.1.2.2.1.2 'STRING: ' 90 || fail "the interface table is never served"
out=$(snmpbulkget -v2c -c public -On -t 5 -r 1 -Cr40 "127.0.0.1:$E2E_SNMP_PORT" 1.3.6.1.2.1.2.2.1.2) \
  || fail "GETBULK failed"
expect_eq "$(grep -c '^\.1\.3\.6\.1\.2\.1\.2\.2\.1\.' <<<"$out")" 40 "GETBULK rows of the interface table"
[ "${#out}" -gt 484 ] || fail "GETBULK answer too small to show the limit (${#out} bytes)"

# A processor reset: devices gone for a while, then back.
e2e_mpsim_ctl reset 2 >/dev/null
e2e_wait_registered 2 || fail "no re-registration after the reset: $(tail -5 "$E2E_AGENT_LOG")"
e2e_wait_answer 1.3.6.1.4.1.232.18.1.1 'INTEGER: 1' || fail "no answer after the reset"

# snmpd stops: the processor closes the host's connection; while the
# master is away the agent retries once per interval, not more.
e2e_snmpd_stop
e2e_wait_log "$E2E_AGENT_LOG" 'AgentX master disconnected us, reconnecting in 15' 20 \
  || fail "no disconnect seen: $(tail -5 "$E2E_AGENT_LOG")"
sleep 2
before=$(e2e_count "$E2E_PACKETS" 'agentx dev=[0-9]+ hello')
sleep 31
after=$(e2e_count "$E2E_PACKETS" 'agentx dev=[0-9]+ hello')
hellos=$((after - before))
[ "$hellos" -ge 1 ] && [ "$hellos" -le 3 ] || fail "$hellos HELLOs in 31 s while the master was away"
grep -q 'already been registered' "$E2E_AGENT_LOG" && fail "a second reopen timer was asked for"

e2e_snmpd_start
e2e_wait_registered 3 || fail "no re-registration after snmpd restarted"
e2e_wait_answer 1.3.6.1.4.1.232.18.1.1 'INTEGER: 1' || fail "no answer after snmpd restarted"
kill -0 "$E2E_AGENT_PID" || fail "the agent died"
echo "1 passed, 0 failed"
