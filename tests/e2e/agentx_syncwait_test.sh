#!/usr/bin/env bash
# The connection drops while the agent waits synchronously for an answer
# (its ping): the disconnect still reaches our handler, the agent comes
# back, and no reopen timer is left running beside the session.
source "$(dirname "$0")/lib.sh"
e2e_begin default
e2e_snmp_begin

dev=$(awk '/session-open/ {d=$2} END {sub("dev=","",d); print d}' "$E2E_PACKETS")
e2e_mpsim_ctl agentx hold 1 >/dev/null
# The next ping goes unanswered; drop the device while the agent waits.
e2e_wait_log "$E2E_PACKETS" "agentx dev=$dev master type=18 .* held" 40 || fail "no held answer"
sleep 1
e2e_mpsim_ctl agentx hold 0 >/dev/null
e2e_mpsim_ctl drop "$dev" >/dev/null
e2e_wait_log "$E2E_AGENT_LOG" 'AgentX master disconnected us, reconnecting in 15' 20 \
  || fail "the disconnect did not reach our handler: $(tail -5 "$E2E_AGENT_LOG")"
e2e_wait_registered 2 || fail "no re-registration: $(tail -5 "$E2E_AGENT_LOG")"
# A reopen timer left over would try to reopen beside the open session.
sleep 17
grep -q 'attempted to be re-opened' "$E2E_AGENT_LOG" && fail "a reopen timer outlived the reconnect"
e2e_wait_answer 1.3.6.1.4.1.232.18.1.1 'INTEGER: 1' || fail "no answer after the reconnect"
echo "1 passed, 0 failed"
