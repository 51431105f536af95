#!/usr/bin/env bash
# A quick reconnect the master has not yet noticed: the ping goes
# unanswered, the agent closes (Close, reason timeouts) and reopens at once, and the master, still
# holding the old session, refuses the re-registrations. The agent drops
# that session and tries again one interval later (refused once more from
# the timer, then accepted), with one reopen timer throughout, and answers
# again.
source "$(dirname "$0")/lib.sh"
e2e_begin default
e2e_snmp_begin

dev=$(awk '/session-open/ {d=$2} END {sub("dev=","",d); print d}' "$E2E_PACKETS")
# Hold the master's answers only once the agent pings, so the answer held
# is the ping's and not a late module's registration.
e2e_wait_log "$E2E_PACKETS" "agentx dev=$dev host type=13 " 40 || fail "the agent never pinged"
# The master keeps the old connection 20 s after the host left it.
e2e_mpsim_ctl agentx linger 20 >/dev/null
e2e_mpsim_ctl agentx hold 1 >/dev/null
e2e_wait_log "$E2E_PACKETS" "agentx dev=$dev master type=18 .* held" 40 || fail "no held answer"
e2e_mpsim_ctl agentx hold 0 >/dev/null

e2e_wait_log "$E2E_AGENT_LOG" 'failed to respond to ping' 30 || fail "the ping did not fail"
e2e_wait_log "$E2E_PACKETS" 'master lingers' 5 || fail "the old connection did not linger"
# The session given up is closed with reason timeouts (4) before the next
# Open (the lingering master, which has not noticed, does not read it).
order=$(awk -v d="agentx dev=$dev " '
  / master type=18 .* held$/ && !held { held = NR; next }
  held && index($0, d "host type=2 ") == 1 && !cl { cl = $NF }
  held && / host type=1 / { print cl; exit }' "$E2E_PACKETS")
expect_eq "$order" "reason=4" "the Close before the next Open"
grep -q "agentx dev=$dev close kept from the lingering master" "$E2E_PACKETS" || fail "the Close reached the master"
e2e_wait_log "$E2E_AGENT_LOG" 'registering pdu failed: 263' 20 \
  || fail "the master did not refuse the re-registration: $(tail -5 "$E2E_AGENT_LOG")"
e2e_wait_log "$E2E_AGENT_LOG" 'refused a registration on the reopened session' 10 \
  || fail "the refusal was not acted on: $(tail -5 "$E2E_AGENT_LOG")"
expect_eq "$(e2e_count "$E2E_AGENT_LOG" 'on the reopened session')" 1 "refusal lines"
hellos=$(e2e_count "$E2E_PACKETS" 'agentx dev=[0-9]+ hello')

# The reopen timer's first try meets the old session still there; once it
# has gone, the next one registers all.
e2e_wait_registered 3 || fail "no reopen after the refusal: $(tail -5 "$E2E_AGENT_LOG")"
e2e_wait_log "$E2E_PACKETS" 'lingering master closed' 20 || fail "the old connection never closed"
e2e_wait_registered 4 || fail "no reopen after the old session went: $(tail -5 "$E2E_AGENT_LOG")"
expect_eq "$(e2e_count "$E2E_AGENT_LOG" 'on the reopened session')" 2 "refusal lines"
expect_eq "$(e2e_count "$E2E_PACKETS" 'agentx dev=[0-9]+ hello')" $((hellos + 2)) "HELLOs until the retry"
for _ in $(seq 50); do
  e2e_snmpwalk 1.3.6.1.2.1.2.2.1.1 2>/dev/null | grep -q 'INTEGER: 1' && break
  sleep 0.2
done
e2e_wait_answer 1.3.6.1.4.1.232.18.1.1 'INTEGER: 1' || fail "no answer after the retry"

# No second reopen timer was asked for, and none outlives the session.
sleep 17
grep -q 'already been registered' "$E2E_AGENT_LOG" && fail "a second reopen timer was asked for"
grep -q 'attempted to be re-opened' "$E2E_AGENT_LOG" && fail "a reopen timer outlived the reconnect"
expect_eq "$(e2e_count "$E2E_PACKETS" 'agentx dev=[0-9]+ hello')" $((hellos + 2)) "HELLOs once registered"
expect_eq "$(e2e_count "$E2E_AGENT_LOG" 'on the reopened session')" 2 "refusal lines"
# One refused registration per try, nothing sent after it, and no piece of
# a split subtree sent twice on the accepted session.
expect_eq "$(e2e_count "$E2E_AGENT_LOG" 'registering pdu failed')" 2 "refused registrations"
e2e_wait_answer 1.3.6.1.4.1.232.18.1.1 'INTEGER: 1' || fail "no answer at the end"
kill -0 "$E2E_AGENT_PID" || fail "the agent died"
echo "1 passed, 0 failed"
