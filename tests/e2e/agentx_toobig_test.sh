#!/usr/bin/env bash
# Requests at the channel's limit of one PDU of 1472 bytes, on the sas host
# through snmpd and the simulated processor: a GET whose answer is longer,
# a GET whose request is longer, and SETs of one long string and of 120
# bindings are each answered tooBig at once (the agent answers tooBig,
# which snmpd hands on), with one session open from start to end and the
# same objects served after them as before.
source "$(dirname "$0")/lib.sh"
e2e_begin sas
e2e_sashbasim_start
E2E_SNMPD_CONF="rwcommunity private 127.0.0.1"
e2e_snmp_begin

ENT=1.3.6.1.4.1.232
# The tables fill as the collector's data comes.
before=$(e2e_settled_oids "$ENT") || fail "the agent's objects never settled"
walk=$(e2e_snmpwalk "$ENT" 2>/dev/null)
# The 20 longest strings (an answer of more than 1472 bytes) and 40 strings
# (a request of more than 1472 bytes).
longest=$(e2e_string_oids "$walk" 20 longest)
forty=$(e2e_string_oids "$walk" 40)
expect_eq "$(grep -c . <<<"$longest")" 20 "long strings"
expect_eq "$(grep -c . <<<"$forty")" 40 "strings"

# expect_toobig WHAT OIDS PATTERN: the GET of OIDS is answered tooBig, and
# the agent logged one more line matching PATTERN. Sooner than snmpd's
# AgentX time-out of 10 s, and without a retry: a silent agent would leave
# the manager without an answer.
expect_toobig() {
  local logged out
  logged=$(e2e_count "$E2E_AGENT_LOG" "$3")
  # shellcheck disable=SC2086
  out=$(snmpget -v2c -c public -On -t 8 -r 0 "127.0.0.1:$E2E_SNMP_PORT" $2 2>&1 || true)
  grep -q '^Reason: (tooBig) Response message would have been too large\.$' <<<"$out" || fail "$1: $out"
  [ "$(e2e_count "$E2E_AGENT_LOG" "$3")" -gt "$logged" ] || fail "$1: the agent did not log it: $(tail -5 "$E2E_AGENT_LOG")"
}
expect_toobig "the long answer" "$longest" \
  'snmpLUMODomain: Response of \[[0-9]+\] bytes beyond the largest payload \[1472\], sent as tooBig$'
expect_toobig "the long request" "$forty" \
  'snmpLUMODomain: AgentX length \[[0-9]+\] beyond the largest payload \[1472\], packet dropped$'

# The TestSets reach the agent beyond its payload and beyond the channel
# read; each is answered tooBig, and the CleanupSet that follows, of a
# transaction the agent never saw, is answered without a word.
e2e_oversized_sets "$(head -1 <<<"$forty")" "$forty"
for set in E2E_SET_LONG E2E_SET_MANY; do
  grep -q '^Reason: (tooBig) Response message would have been too large\.$' <<<"${!set}" || fail "$set: ${!set}"
done
expect_eq "$(grep -oE ' master type=8 .*len=[0-9]+' "$E2E_PACKETS" | sed 's/.*len=//' |
  awk '{print ($1 > 4096) ? "beyond the read" : ($1 > 1472) ? "beyond the payload" : "carried"}')" \
  $'beyond the payload\nbeyond the read' "the TestSets"
e2e_expect_cleanups_answered 2
grep -q 'snmpLUMODomain: packet size \[[0-9]\+\] beyond the channel read \[4096\], packet dropped$' "$E2E_AGENT_LOG" ||
  fail "the agent did not drop the 120 bindings: $(tail -5 "$E2E_AGENT_LOG")"

# One session from start to end, and the same objects served.
expect_eq "$(e2e_count "$E2E_PACKETS" 'session-open')" 1 "sessions opened"
expect_eq "$(e2e_count "$E2E_PACKETS" 'agentx dev=[0-9]+ (hello|goodbye) ')" 1 "HELLOs and GOODBYEs"
grep -q 'disconnected us' "$E2E_AGENT_LOG" && fail "the session was lost: $(tail -5 "$E2E_AGENT_LOG")"
expect_eq "$(e2e_snmpwalk "$ENT" 2>/dev/null | awk '{print $1}')" "$before" "objects served after the long requests"
kill -0 "$E2E_AGENT_PID" || fail "the agent died"
echo "1 passed, 0 failed"
