#!/usr/bin/env bash
# Bad packets from the processor end the connection cleanly (one whose
# lengths do not hold is only dropped); the agent reconnects and answers
# again, and never crashes.
source "$(dirname "$0")/lib.sh"
e2e_begin default
e2e_snmp_begin

opens=1
for kind in unknown short lying errcode unsolicited-bye; do
  dev=$(awk '/session-open/ {d=$2} END {sub("dev=","",d); print d}' "$E2E_PACKETS")
  e2e_mpsim_ctl agentx bad "$dev" "$kind" >/dev/null || fail "cannot send $kind"
  if [ "$kind" = lying ]; then
    # An AgentX length beyond its packet: the packet is dropped, the
    # session stays.
    e2e_wait_log "$E2E_AGENT_LOG" 'snmpLUMODomain: AgentX length \[5000\] beyond the packet \[32\], packet dropped$' 10 \
      || fail "a lying packet was not dropped: $(tail -5 "$E2E_AGENT_LOG")"
    e2e_wait_answer 1.3.6.1.4.1.232.18.1.1 'INTEGER: 1' 20 || fail "no answer after a lying packet"
    expect_eq "$(e2e_count "$E2E_PACKETS" 'session-open')" "$opens" "sessions after a lying packet"
    continue
  fi
  opens=$((opens + 1))
  e2e_wait_registered "$opens" || fail "no reconnect after a $kind packet: $(tail -5 "$E2E_AGENT_LOG")"
  kill -0 "$E2E_AGENT_PID" || fail "the agent died on a $kind packet"
done
# Five reconnects in a row; a loaded machine may need several reopen
# intervals before the last one's registrations are through.
e2e_wait_answer 1.3.6.1.4.1.232.18.1.1 'INTEGER: 1' 150 || fail "no answer after the bad packets"

# A bad packet while a reopened session re-sends its registrations: the
# next session sends the whole registry again, not only what went before
# the cut.
registrations() {  # [session]: Register PDUs of each reopened session (or of one)
  awk -v want="${1:-}" '/session-open/ { s++ } / host type=3 / { n[s]++ }
    END { for (i = 2; i <= s; i++) if (want == "" || want == i) print n[i] + 0 }' "$E2E_PACKETS"
}
e2e_mpsim_ctl agentx bad-at-register 2 short >/dev/null || fail "cannot arm the cut"
dev=$(awk '/session-open/ {d=$2} END {sub("dev=","",d); print d}' "$E2E_PACKETS")
e2e_mpsim_ctl agentx bad "$dev" unknown >/dev/null || fail "cannot end the session"
e2e_wait_log "$E2E_PACKETS" 'registration met by short' 60 || fail "the re-sent registrations were not cut"
opens=$((opens + 2))
e2e_wait_registered "$opens" || fail "no reconnect after the cut: $(tail -5 "$E2E_AGENT_LOG")"
# As many as the fullest re-send before (the first session registered
# module by module, so it is not compared).
most=$(registrations | sort -n | tail -1)
for _ in $(seq 300); do
  [ "$(registrations "$opens")" -ge "$most" ] && break
  sleep 0.2
done
[ "$(registrations "$opens")" -ge "$most" ] \
  || fail "$(registrations "$opens") registrations after the cut, $most before"
e2e_wait_answer 1.3.6.1.4.1.232.18.1.1 'INTEGER: 1' || fail "no answer after the cut"
# The sessions lost inside a registration took no callback down during the
# walk of its own list (net-snmp warns of that, then frees what the walk
# still reads).
if grep -q '_callback_lock' "$E2E_AGENT_LOG"; then
  fail "a callback was unregistered during its own walk: $(grep '_callback_lock' "$E2E_AGENT_LOG")"
fi
kill -0 "$E2E_AGENT_PID" || fail "the agent died"
echo "1 passed, 0 failed"
