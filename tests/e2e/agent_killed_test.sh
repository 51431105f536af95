#!/usr/bin/env bash
# An agent that dies without its stop (SIGKILL, a crash) leaves no collector
# or health-log feeder behind: each notices that its parent is gone at its
# next wake-up and stops as on its own stop signal. The collector removes
# its work files; the feeder sends its shutdown record and unregisters
# while the processor answers, and gives up at once when no channel opens.
#   1. kestahelper daemonised (its children are the daemon's, not the
#      shell's), the simulated processor's health log answering;
#   2. kestad in the foreground with no processor at all and real time, so
#      its feeder sits in the 30-second pause for a channel.
source "$(dirname "$0")/lib.sh"
e2e_begin default

# Waits are bounded; how fast the children go is not measured.
gone() {  # pid: ended (this host's init may leave it a zombie)
  local st
  st=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
  [[ $st == Z* ]]
}
# The collector looks once it is through the command it runs, the feeder
# within a second wherever it waits; the bounds leave a loaded machine its
# time, the feeder's staying below the 30-second pause it must not sit out.
wait_gone() {  # what pid [seconds]
  for _ in $(seq $((${3:-60} * 10))); do gone "$2" && return 0; sleep 0.1; done
  fail "$1 ($2) still running after its agent was killed: $(ps -o pid,ppid,stat,comm -p "$2")"
}
child() {  # parent name: the child of that name
  ps -o pid=,comm= --ppid "$1" 2>/dev/null | awk -v n="$2" '$2 == n {print $1; exit}'
}
children() {  # agent collector-name feeder-name: sets dc and dhx
  for _ in $(seq 100); do
    dc=$(child "$1" "$2"); dhx=$(child "$1" "$3")
    [ -n "$dc" ] && [ -n "$dhx" ] && break
    sleep 0.1
  done
  [ -n "$dc" ] && [ -n "$dhx" ] || fail "the children of $1: [$(ps -o pid,comm --ppid "$1")]"
  E2E_PIDS+=("$dc" "$dhx")
}
wait_file() {  # path
  for _ in $(seq 300); do [ -e "$1" ] && return 0; sleep 0.1; done
  fail "no $1"
}
work_files() { ls "$KESTA_ROOT"/tmp/kesta*.txt 2>/dev/null || true; }

# ---- 1. kestahelper as a daemon, the health log answering ----
DHX=$E2E_DIR/dhx.jsonl
e2e_spawn "$KESTA_BIN/logsink" "$KESTA_ROOT/dev/log" "$E2E_DIR/syslog"
logsink=$!
e2e_spawn "$KESTA_BIN/mpsim" --control="$E2E_DIR/mpsim.ctl" --log="$E2E_DIR/packets.log" \
  --ready="$E2E_DIR/mpsim.ready" --dhx-log="$DHX"
mpsim=$!
wait_file "$E2E_DIR/mpsim.ready"
KESTA_TIME_SCALE=100 "$KESTA_BIN/kestahelper" || fail "kestahelper did not daemonise"
# The daemon is the kesta-main process that runs on this test's root.
main=
for _ in $(seq 100); do
  for p in $(ps -eo pid=,comm= | awk '$2 == "kesta-main" {print $1}'); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "KESTA_ROOT=$KESTA_ROOT" && main=$p
  done
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || fail "no kesta-main running on $KESTA_ROOT"
E2E_PIDS+=("$main")
children "$main" kesta-dc kesta-dhx
# The feeder in its loop (a usage record sent), the collector's files there.
# Before its loop the feeder runs through the static records, each list
# gathered by the collector with a command per driver and service: allow a
# loaded machine its time.
e2e_wait_log "$DHX" '"op":"log",.*"code":11,' 90 \
  || fail "the feeder sent no usage record: $(tail -5 "$DHX" 2>/dev/null)"
wait_file "$KESTA_ROOT/tmp/kesta-fsys.txt"

kill -KILL "$main"
wait_gone kesta-dc "$dc"
wait_gone kesta-dhx "$dhx"
expect_eq "$(work_files)" "" "work files after the collector stopped"
expect_eq "$(e2e_count "$DHX" '"op":"log",.*"code":2,')" 1 "shutdown records"
expect_eq "$(e2e_count "$DHX" '"op":"unregister"')" 2 "unregistrations"
tail -3 "$DHX" | head -1 | grep -q '"code":2,' || fail "the shutdown record is not followed by the unregistrations"

# ---- 2. kestad, no processor, real time ----
# The fixture host's clock runs at its real pace here, so the feeder's
# pause for a channel that never opens is a real 30 seconds.
kill -TERM "$mpsim" "$logsink"
wait "$mpsim" "$logsink" 2>/dev/null || true
E2E_PIDS=()  # all ended: none to stop, none whose number may be reused
rm -rf "$E2E_DIR"
e2e_begin lumo5
KESTA_TIME_SCALE=1 e2e_kestad_begin
agent=$E2E_AGENT_PID
children "$agent" kestad-dc kestad-dhx
wait_file "$KESTA_ROOT/tmp/kesta-distro.txt"

kill -KILL "$agent"
wait_gone kestad-dc "$dc"
wait_gone kestad-dhx "$dhx" 20
expect_eq "$(work_files)" "" "kestad's work files after the collector stopped"
echo PASS
