#!/usr/bin/env bash
# Long requests to kestad through brovad's forward proxy: a GET of the 20
# longest strings and one of 40 strings pass the proxy's packets of 4080
# bytes and are answered with their values, and so is a SET of one long
# string; a GET or a SET whose request is longer than a packet is dropped
# by the proxy, which answers it tooBig. kestad stays registered and the
# proxy connected throughout.
source "$(dirname "$0")/lib.sh"
e2e_begin lumo5
E2E_SNMPD_CONF="rwcommunity private 127.0.0.1"
e2e_brovad_begin

ENT=1.3.6.1.4.1.232
e2e_wait_answer "$ENT.18.1.1" 'INTEGER: 1' || fail "kestad's groups are not served"
before=$(e2e_settled_oids "$ENT") || fail "kestad's objects never settled"
walk=$(e2e_snmpwalk "$ENT" 2>/dev/null)
longest=$(e2e_string_oids "$walk" 20 longest)
forty=$(e2e_string_oids "$walk" 40)
expect_eq "$(grep -c . <<<"$forty")" 40 "strings"
# 120 of them ask more than one packet carries.
many=$(for _ in 1 2 3; do printf '%s\n' "$forty"; done)

# Sooner than snmpd's AgentX time-out of 10 s, and without a retry.
get() { snmpget -v2c -c public -On -t 8 -r 0 "127.0.0.1:$E2E_SNMP_PORT" "$@" 2>&1 || true; }
for set in longest forty; do
  # shellcheck disable=SC2086
  out=$(get ${!set})
  expect_eq "$(awk '{print $1, $3}' <<<"$out")" "$(awk '{print $1, "STRING:"}' <<<"${!set}")" "the answer to $set"
done
# shellcheck disable=SC2086
out=$(get $many)
grep -q '^Reason: (tooBig) Response message would have been too large\.$' <<<"$out" || fail "the long request: $out"
e2e_wait_log "$E2E_SYSLOG" 'brovad\[[0-9]+\]: bmc_recv: packet size \[[0-9]+\] beyond the channel read \[4096\], packet dropped$' 5 \
  || fail "brovad did not drop the long request: $(tail -5 "$E2E_SYSLOG")"

# SETs: a string of 1400 characters passes the proxy and kestad answers it;
# 120 bindings are more than a packet carries, the proxy answers their
# TestSet tooBig, and kestad answers the CleanupSet of the transaction it
# never saw.
e2e_oversized_sets "$(head -1 <<<"$forty")" "$forty"
grep -q '^Reason: notWritable (That object does not support modification)$' <<<"$E2E_SET_LONG" ||
  fail "the long string: $E2E_SET_LONG"
grep -q '^Reason: (tooBig) Response message would have been too large\.$' <<<"$E2E_SET_MANY" ||
  fail "the 120 bindings: $E2E_SET_MANY"
expect_eq "$(grep -oE ' master type=8 .*len=[0-9]+' "$E2E_PACKETS" | sed 's/.*len=//' |
  awk '{print ($1 > 4080) ? "beyond a packet" : ($1 > 1472) ? "beyond 1472" : "short"}')" \
  $'beyond 1472\nbeyond a packet' "the TestSets"
e2e_wait_count "$E2E_SYSLOG" 'brovad\[[0-9]+\]: bmc_recv: packet size \[[0-9]+\] beyond the channel read \[4096\], packet dropped$' 2 ||
  fail "brovad did not drop the 120 bindings: $(tail -5 "$E2E_SYSLOG")"
e2e_expect_cleanups_answered 2

expect_eq "$(e2e_count "$E2E_AGENT_LOG" 'KESTA AgentX subagent connected')" 1 "kestad's sessions"
expect_eq "$(e2e_count "$E2E_SYSLOG" 'BMC Proxy Connected\.$')" 1 "proxy connections"
expect_eq "$(e2e_count "$E2E_PACKETS" 'session-open')" 1 "sessions the processor opened"
expect_eq "$(e2e_count "$E2E_PACKETS" '^agentx dev=[0-9]+ goodbye ')" 0 "goodbyes"
expect_eq "$(e2e_snmpwalk "$ENT" 2>/dev/null | awk '{print $1}')" "$before" "objects served after the long requests"
kill -0 "$E2E_AGENT_PID" || fail "kestad died"
echo "1 passed, 0 failed"
