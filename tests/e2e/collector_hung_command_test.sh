#!/usr/bin/env bash
# A host command that never ends does not outlive the agent: while the
# collector waits on it, the agent is stopped (SIGTERM, its own stop waits
# first) and, once more, killed (SIGKILL); each time the collector and the
# command are gone within 2 seconds of the agent's own end. The fixture's
# df is replaced by a command that sleeps; the agents' clock runs 10 times
# faster, so the collector's time limit (120 s of that clock) is 12 real
# seconds, far more than the test waits.
source "$(dirname "$0")/lib.sh"

gone() {  # pid: ended (a zombie left for its new parent counts as ended)
  local st
  st=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
  [[ $st == Z* ]]
}
child() {  # parent name: the child of that name
  { ps -o pid=,comm= --ppid "$1" 2>/dev/null || true; } | awk -v n="$2" '$2 == n {print $1; exit}'
}

scenario() {  # signal
  local sig=$1 agent dc dhx cmd ended t
  e2e_begin default
  rm -f "$KESTA_ROOT/bin/df"
  printf '#!/bin/sh\necho $$ > "$KESTA_ROOT/df.pid"\nexec sleep 600\n' > "$KESTA_ROOT/bin/df"
  chmod 755 "$KESTA_ROOT/bin/df"
  KESTA_TIME_SCALE=10 e2e_snmp_begin
  agent=$E2E_AGENT_PID
  for _ in $(seq 100); do
    dc=$(child "$agent" kesta-dc); dhx=$(child "$agent" kesta-dhx)
    [ -n "$dc" ] && [ -n "$dhx" ] && break
    sleep 0.1
  done
  [ -n "$dc" ] && [ -n "$dhx" ] || fail "the agent's children: [$(ps -o pid,comm --ppid "$agent")]"
  E2E_PIDS+=("$dc" "$dhx")
  # The collector waits on df once the command has written its pid.
  for _ in $(seq 600); do [ -s "$KESTA_ROOT/df.pid" ] && break; sleep 0.1; done
  [ -s "$KESTA_ROOT/df.pid" ] || fail "the collector did not run df: $(tail -5 "$E2E_DIR/agent.log")"
  cmd=$(cat "$KESTA_ROOT/df.pid")
  E2E_PIDS+=("$cmd")
  gone "$cmd" && fail "df ended before the agent was stopped"

  kill -"$sig" "$agent"
  wait "$agent" 2>/dev/null || true
  ended=$EPOCHREALTIME
  for _ in $(seq 20); do
    gone "$dc" && gone "$cmd" && break
    sleep 0.1
  done
  t=$(awk -v a="$ended" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
  gone "$dc" || fail "SIG$sig: the collector ($dc) runs on ${t} s after its agent ended"
  gone "$cmd" || fail "SIG$sig: the command ($cmd) runs on ${t} s after its agent ended"

  # What is left of this scenario (the feeder stops by itself) is stopped
  # before the next one starts; none of the pids is looked at again.
  e2e_cleanup
  trap - EXIT
  E2E_PIDS=()
}

scenario TERM
scenario KILL
echo "1 passed, 0 failed"
