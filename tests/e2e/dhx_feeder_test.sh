#!/usr/bin/env bash
# The health-log feeder in a running kestahelper on the fixture host, fed
# by the real collector, against the simulated processor's health log: the
# registration, the descriptors, the boot, static and usage records, the
# re-sending after a cleared log and a processor reset, one re-registration
# after an invalid handle, the shutdown; then a disabled and an unsupported
# health log.
source "$(dirname "$0")/lib.sh"
e2e_begin default

DHX=$E2E_DIR/dhx.jsonl
SYSLOG=$E2E_DIR/syslog
export KESTA_TIME_SCALE=100  # a minute passes in 0.6 seconds

# Installed software for the software records.
mkdir -p "$KESTA_ROOT/var/db/esximg/vibs"
printf '<vib>\n<name>ntg3</name><version>4.1.3</version><vendor>VMW</vendor>\n<installdate>2017-01-02T03:04:05</installdate>\n</vib>\n' \
  > "$KESTA_ROOT/var/db/esximg/vibs/ntg3.xml"
printf '<vib>\n<name>kesta-agents</name><version>650.11</version><vendor>CME</vendor>\n<installdate>2018-01-02T03:04:05</installdate>\n</vib>\n' \
  > "$KESTA_ROOT/var/db/esximg/vibs/kesta.xml"

touch "$KESTA_ROOT/tmp/dhx.text"
e2e_spawn "$KESTA_BIN/logsink" "$KESTA_ROOT/dev/log" "$SYSLOG"
# Nobody polls the agent here, so the other sources' data stays untaken:
# the static-data request must still be served.
for _ in $(seq 50); do [ -S "$KESTA_ROOT/dev/log" ] && break; sleep 0.1; done

start_mpsim() {  # [mpsim args...]
  rm -f "$E2E_DIR/mpsim.ready"
  e2e_spawn "$KESTA_BIN/mpsim" --control="$E2E_DIR/mpsim.ctl" --log="$E2E_DIR/packets.log" \
    --ready="$E2E_DIR/mpsim.ready" --dhx-log="$DHX" "$@"
  MPSIM_PID=$!
  for _ in $(seq 100); do [ -e "$E2E_DIR/mpsim.ready" ] && break; sleep 0.1; done
  [ -e "$E2E_DIR/mpsim.ready" ] || fail "mpsim did not start"
}
start_agent() {
  e2e_spawn "$KESTA_BIN/kestahelper" -f >"$E2E_DIR/agent.log" 2>&1
  AGENT_PID=$!
}
stop_all() {
  kill -TERM "$AGENT_PID" 2>/dev/null || true
  wait "$AGENT_PID" 2>/dev/null || true
  kill -TERM "$MPSIM_PID" 2>/dev/null || true
  wait "$MPSIM_PID" 2>/dev/null || true
}
ctl() { "$KESTA_BIN/mpsim" --ctl="$E2E_DIR/mpsim.ctl" "$@" >/dev/null; }
count() { e2e_count "$DHX" "$1"; }
logs() { count "\"op\":\"log\",.*\"code\":$1,"; }
wait_count() {  # pattern minimum [seconds]
  local pat=$1 min=$2 secs=${3:-30}
  for _ in $(seq $((secs * 10))); do
    [ "$(count "$pat")" -ge "$min" ] && return 0
    sleep 0.1
  done
  fail "fewer than $min records matching $pat: $(count "$pat")"
}
code_order() {  # the code descriptors' codes in the order received
  grep '"op":"descriptor"' "$DHX" | grep '"selection":2' | sed -E 's/.*"code":([0-9]+),.*/\1/' | tr '\n' ' '
}
ORDER="1 2 3 5 16 6 7 18 19 20 8 9 10 11 12 13 15 "

# ---- a supported, enabled health log ----
start_mpsim
start_agent
wait_count '"op":"log",.*"code":11,' 3   # usage records in three rounds

expect_eq "$(count '"op":"alloc"')" 1 "class allocations"
grep -q '"op":"alloc".*"name":"KESTA"' "$DHX" || fail "no KESTA class"
expect_eq "$(count '"op":"register".*"size":962,"count":0')" 1 "main feeder registrations"
expect_eq "$(count '"op":"register".*"flags":201326592,"size":8,"count":8')" 1 "processor feeder registrations"
expect_eq "$(code_order)" "$ORDER" "descriptor order"
expect_eq "$(count '"op":"descriptor".*"selection":3')" 75 "field descriptors"
expect_eq "$(logs 1)" 1 "boot records"
[ -e "$KESTA_ROOT/tmp/dhxboot.marker" ] || fail "no boot marker"
grep -q '"code":3,.*"strings":\["VMware ESXi","6.5.0 Build-4564106"\]' "$DHX" || fail "OS information record"
grep -q '"code":5,.*"strings":\["ntg3 ",.*" 0000:02:00:00 0000:02:00:01 0000:02:00:02 0000:02:00:03"\]' "$DHX" \
  || fail "ntg3 driver record"
expect_eq "$(logs 5)" 3 "driver records"
grep -q '"code":6,.*"strings":\["kestad","/opt/kesta/bin/kestad","N/A",".*","Corvane Mirelle Enterprise"\]' "$DHX" \
  || fail "kestad service record"
grep -q '"code":6,.*"strings":\["hostd","hostd","N/A",' "$DHX" || fail "hostd service record"
grep -q '"code":7,.*"strings":\["VMW","ntg3","4.1.3","2017-01-02T03:04:05"\]' "$DHX" || fail "software record"
grep -q '"code":12,.*"data":"ed55000000000000' "$DHX" || fail "memory record"  # 1120 + 20877 MB used
grep -q '"subtype":7,.*"code":13,"size":64' "$DHX" || fail "processor record of 8 CPUs"
e2e_wait_log "$SYSLOG" 'kesta-dhx.*Halvex System Logger is running' 5 || fail "no running line in syslog"
expect_eq "$(logs 3)" 1 "OS information records before anything happened"
[ -n "$(e2e_procs_named kesta-dhx)" ] || fail "no feeder process of this agent"

# Another user's FIFO at the debug log's name: the usage records go on
# coming, and the name holds the feeder's own log again.
mkfifo "$E2E_DIR/fifo"
chown 12345:12345 "$E2E_DIR/fifo"
mv -f "$E2E_DIR/fifo" "$KESTA_ROOT/tmp/dhx.debug"
u=$(logs 11); wait_count '"op":"log",.*"code":11,' $((u + 3))
[ -f "$KESTA_ROOT/tmp/dhx.debug" ] && [ ! -p "$KESTA_ROOT/tmp/dhx.debug" ] || fail "the FIFO stays at the debug log's name"
grep -q 'LogRecord' "$KESTA_ROOT/tmp/dhx.debug" || fail "no debug lines in the feeder's new log"

# A cleared log: the descriptors and the static records once more, no boot record.
ctl dhx cleared
wait_count '"op":"log",.*"code":3,' 2
wait_count '"op":"descriptor".*"selection":2' 34
expect_eq "$(logs 1)" 1 "boot records after a clear"

# A processor reset: the class and both feeders again, then the rest.
ctl dhx reset 0.5
wait_count '"op":"log",.*"code":3,' 3
expect_eq "$(count '"op":"alloc"')" 2 "class allocations after a reset"
expect_eq "$(count '"op":"register"')" 4 "registrations after a reset"
wait_count '"op":"descriptor".*"selection":2' 51

# An invalid handle: exactly one re-registration of both feeders.
ctl dhx invalidate
wait_count '"op":"log",.*"code":3,' 4
u=$(logs 11); wait_count '"op":"log",.*"code":11,' $((u + 2))
expect_eq "$(count '"op":"register"')" 6 "registrations after an invalid handle"
expect_eq "$(logs 1)" 1 "boot records in all"

# Stop: the shutdown record and both feeders unregistered.
kill -TERM "$AGENT_PID"
wait "$AGENT_PID" 2>/dev/null || true
expect_eq "$(logs 2)" 1 "shutdown records"
expect_eq "$(count '"op":"unregister"')" 2 "unregistrations"
tail -3 "$DHX" | head -1 | grep -q '"code":2,' || fail "the shutdown record is not followed by the unregistrations"
end=$((SECONDS + 10))
while [ -n "$(e2e_procs_named kesta-dhx)" ] && [ "$SECONDS" -lt "$end" ]; do sleep 0.2; done
[ -z "$(e2e_procs_named kesta-dhx)" ] || fail "feeder left running: $(e2e_procs_named kesta-dhx)"
stop_all

# ---- a disabled health log: nothing is sent, the feeder sleeps ----
rm -f "$DHX" "$KESTA_ROOT/tmp/dhxboot.marker"
start_mpsim
ctl dhx disabled sw
start_agent
wait_count '"op":"info"' 1
sleep 2
expect_eq "$(count '"op":"(alloc|register|descriptor|log|details)"')" 0 "requests while disabled"
expect_eq "$(count '"op":"info"')" 1 "disable checks within the hour"
stop_all
expect_eq "$(count '"op":"(alloc|register|log)"')" 0 "requests while disabled, after stop"

# ---- an unsupported health log ----
rm -f "$DHX"
start_mpsim --dhx-supported=0
start_agent
e2e_wait_log "$SYSLOG" 'kesta-dhx.*Halvex System is not supported on this server' 30 || fail "no unsupported line"
sleep 1
expect_eq "$(count '"op":"(info|alloc|register|log)"')" 0 "requests on an unsupported server"
stop_all
echo PASS
