#!/usr/bin/env bash
# Bad packets from the processor end the connection cleanly; the agent
# reconnects and answers again, and never crashes.
source "$(dirname "$0")/lib.sh"
e2e_begin default
e2e_snmp_begin

opens=1
for kind in unknown short lying errcode unsolicited-bye; do
  dev=$(awk '/session-open/ {d=$2} END {sub("dev=","",d); print d}' "$E2E_PACKETS")
  e2e_mpsim_ctl agentx bad "$dev" "$kind" >/dev/null || fail "cannot send $kind"
  opens=$((opens + 1))
  e2e_wait_registered "$opens" || fail "no reconnect after a $kind packet: $(tail -5 "$E2E_AGENT_LOG")"
  kill -0 "$E2E_AGENT_PID" || fail "the agent died on a $kind packet"
done
# Five reconnects in a row; a loaded machine may need several reopen
# intervals before the last one's registrations are through.
e2e_wait_answer 1.3.6.1.4.1.232.18.1.1 'INTEGER: 1' 150 || fail "no answer after the bad packets"
echo "1 passed, 0 failed"
