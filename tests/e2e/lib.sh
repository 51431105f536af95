# Shared functions of the end-to-end scenarios (sourced, not run).
# Each scenario runs in its own temporary directory, started by
# e2e_begin, and everything it started is stopped by the EXIT trap.
set -euo pipefail

: "${KESTA_BIN:?KESTA_BIN must name the bin folder of the build}"
: "${KESTA_SRC:?KESTA_SRC must name the source tree}"
: "${KESTA_FIXTURE_HOSTS:=$KESTA_SRC/tests/hosts}"

E2E_PIDS=()

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]:-}"; do
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]:-}"; do
    [ -n "$pid" ] || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  [ -n "${E2E_DIR:-}" ] && [ -z "${E2E_KEEP:-}" ] && rm -rf "$E2E_DIR"
  return 0
}

# e2e_begin [host]: a fresh directory with a copy of the fixture host as
# KESTA_ROOT (default host "default").
e2e_begin() {
  local host=${1:-default}
  E2E_DIR=$(mktemp -d /tmp/kesta-e2e-XXXXXX)
  trap e2e_cleanup EXIT
  export KESTA_ROOT=$E2E_DIR/root
  mkdir -p "$KESTA_ROOT"
  # A variant host names the host it differs from in BASE; its own files
  # are laid over a copy of that one.
  if [ -e "$KESTA_FIXTURE_HOSTS/$host/BASE" ]; then
    cp -a "$KESTA_FIXTURE_HOSTS/$(cat "$KESTA_FIXTURE_HOSTS/$host/BASE")/." "$KESTA_ROOT/"
  fi
  cp -a "$KESTA_FIXTURE_HOSTS/$host/." "$KESTA_ROOT/"
  rm -f "$KESTA_ROOT/BASE"
  mkdir -p "$KESTA_ROOT/tmp" "$KESTA_ROOT/opt/kesta" "$KESTA_ROOT/etc"
}

# e2e_spawn <cmd...>: starts a background process that cleanup will stop.
e2e_spawn() {
  "$@" &
  E2E_PIDS+=($!)
}

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "${3:-value}: expected [$2], got [$1]"; }

# ---------------------------------------------------------------------------
# The SNMP chain: snmpd (AgentX master on a Unix socket in the test
# directory, SNMP on a loopback port of its own, only the modules the tests
# need), snmptrapd as its trap sink writing to a file, the host's syslog
# stand-in, the simulated management processor relaying AgentX between the
# channel devices and snmpd, and kestahelper in the foreground.
#
#   e2e_snmp_begin [kestahelper args...]   start it all; waits until the
#                                          agent's session is open
#   e2e_snmpget OID... / e2e_snmpwalk OID / e2e_snmpbulkwalk OID
#   e2e_snmpset ARGS... / e2e_oversized_sets STRING_OID OIDS
#                                          SETs with a write community
#   e2e_mpsim_ctl WORDS...                 a control command to the processor
#   e2e_wait_log FILE PATTERN [SECONDS]    waits for a line in a file
#   e2e_wait_trap PATTERN                  waits for a trap at snmptrapd
#   e2e_wait_registered [COUNT]            waits for COUNT session opens
# Files: $E2E_SNMPD_LOG, $E2E_TRAPS, $E2E_SYSLOG, $E2E_PACKETS (the
# processor's packet log), $E2E_AGENT_LOG.
# snmpd modules: system, sysORTable, the SNMP and VACM groups; none of the
# subtrees the agent serves.
E2E_SNMPD_MODULES=${E2E_SNMPD_MODULES:-system_mib,sysORTable,vacm_conf,vacm_vars,snmp_mib,agentx_config}

e2e_free_port() {  # a UDP port on 127.0.0.1 nobody listens on
  local p
  for _ in $(seq 50); do
    p=$((20000 + RANDOM % 30000))
    if ! ss -Hlun "sport = :$p" 2>/dev/null | grep -q .; then echo "$p"; return; fi
  done
  echo $((20000 + RANDOM % 30000))
}

e2e_wait_log() {  # file pattern [seconds]
  local file=$1 pattern=$2 secs=${3:-30}
  for _ in $(seq $((secs * 10))); do
    grep -qE -- "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

e2e_count() { grep -cE -- "$2" "$1" 2>/dev/null || true; }

e2e_wait_count() {  # file pattern count [seconds]: waits for count lines
  local secs=${4:-5}
  for _ in $(seq $((secs * 10))); do
    [ "$(e2e_count "$1" "$2")" -ge "$3" ] && return 0
    sleep 0.1
  done
  return 1
}

e2e_snmpd_start() {
  # shellcheck disable=SC2086
  e2e_spawn snmpd -f -Lf "$E2E_SNMPD_LOG" -C -c "$E2E_DIR/snmpd.conf" -I "$E2E_SNMPD_MODULES" \
    -p "$E2E_DIR/snmpd.pid" ${E2E_SNMPD_ARGS:-}
  E2E_SNMPD_PID=$!
  e2e_wait_log "$E2E_SNMPD_LOG" 'NET-SNMP version' 20 || fail "snmpd did not start: $(cat "$E2E_SNMPD_LOG")"
}

e2e_snmpd_stop() {
  kill -TERM "$E2E_SNMPD_PID" 2>/dev/null || true
  wait "$E2E_SNMPD_PID" 2>/dev/null || true
}

e2e_snmp_begin() {
  E2E_AGENTX=$E2E_DIR/agentx.sock
  e2e_snmp_peers
  e2e_mpsim_start
  KESTA_TIME_SCALE=${KESTA_TIME_SCALE:-100} e2e_spawn "$KESTA_BIN/kestahelper" -f "$@" \
    >"$E2E_AGENT_LOG" 2>&1
  E2E_AGENT_PID=$!
  e2e_wait_registered 1 || fail "the agent did not register: $(tail -20 "$E2E_AGENT_LOG")"
}

# e2e_mpsim_start: the simulated processor, relaying AgentX to the master
# on $E2E_AGENTX (none when empty), packet log $E2E_PACKETS, extra
# arguments from $E2E_MPSIM_ARGS.
e2e_mpsim_start() {
  E2E_PACKETS=$E2E_DIR/packets.log
  # shellcheck disable=SC2086
  e2e_spawn "$KESTA_BIN/mpsim" ${E2E_AGENTX:+--agentx="$E2E_AGENTX"} --control="$E2E_DIR/mpsim.ctl" \
    --log="$E2E_PACKETS" --ready="$E2E_DIR/mpsim.ready" ${E2E_MPSIM_ARGS:-}
  E2E_MPSIM_PID=$!
  for _ in $(seq 100); do [ -e "$E2E_DIR/mpsim.ready" ] && break; sleep 0.1; done
  [ -e "$E2E_DIR/mpsim.ready" ] || fail "mpsim did not start"
}

# e2e_snmp_peers: snmptrapd, snmpd with its AgentX master on $E2E_AGENTX
# (extra configuration lines from $E2E_SNMPD_CONF) and the syslog stand-in.
e2e_snmp_peers() {
  E2E_SNMP_PORT=$(e2e_free_port)
  E2E_TRAP_PORT=$(e2e_free_port)
  E2E_SNMPD_LOG=$E2E_DIR/snmpd.log
  E2E_TRAPS=$E2E_DIR/traps.log
  E2E_SYSLOG=$E2E_DIR/syslog
  E2E_AGENT_LOG=$E2E_DIR/agent.log
  export MIBS="" MIBDIRS=/nonexistent
  cat > "$E2E_DIR/snmpd.conf" <<CONF
agentaddress udp:127.0.0.1:$E2E_SNMP_PORT
master agentx
agentXSocket $E2E_AGENTX
agentXTimeout 10
rocommunity public 127.0.0.1
trap2sink 127.0.0.1:$E2E_TRAP_PORT public
${E2E_SNMPD_CONF:-}
CONF
  # SNMPv1 traps (only brovad's reverse mode sends them) on one line each:
  # their header fields, then the bindings, tab-separated.
  cat > "$E2E_DIR/snmptrapd.conf" <<CONF
disableAuthorization yes
format1 V1TRAP agent=%a enterprise=%N generic=%w specific=%q uptime=%T %P\t%v\n
CONF
  e2e_spawn snmptrapd -f -Lf "$E2E_TRAPS" -C -c "$E2E_DIR/snmptrapd.conf" -On \
    -p "$E2E_DIR/snmptrapd.pid" "udp:127.0.0.1:$E2E_TRAP_PORT"
  e2e_wait_log "$E2E_TRAPS" 'NET-SNMP version' 20 || fail "snmptrapd did not start"
  e2e_snmpd_start
  if ! [ -S "$KESTA_ROOT/dev/log" ]; then
    e2e_spawn "$KESTA_BIN/logsink" "$KESTA_ROOT/dev/log" "$E2E_SYSLOG"
    for _ in $(seq 50); do [ -S "$KESTA_ROOT/dev/log" ] && break; sleep 0.1; done
  fi
}

e2e_wait_registered() {  # [count] session opens seen by the processor
  local want=${1:-1}
  for _ in $(seq 600); do
    [ "$(e2e_count "$E2E_PACKETS" 'session-open')" -ge "$want" ] && return 0
    sleep 0.1
  done
  return 1
}

# The processor sees the Open answered before the agent's registrations
# are through; a walk right after it may still find the subtree empty.
# The AgentX scenarios ask for the NIC MIB's revision (a constant 1), which
# needs no collected data.
# The default covers a refused re-registration: the agent then tries again
# one 15 s reopen interval later, and a loaded machine may need two.
e2e_wait_answer() {  # oid pattern [seconds]: a walk of oid shows pattern
  local oid=$1 pat=$2 end=$((SECONDS + ${3:-75}))
  while [ "$SECONDS" -lt "$end" ]; do
    # Read to the end: grep -q stopping early would kill a long walk with
    # SIGPIPE, which pipefail counts as no answer.
    e2e_snmpwalk "$oid" 2>/dev/null | grep -E -- "$pat" >/dev/null && return 0
    sleep 0.5
  done
  return 1
}

# e2e_settled_oids OID: the objects a walk of OID serves, once two walks a
# second apart serve the same ones (more than 100); fails after a minute
# of tables still filling.
e2e_settled_oids() {
  local before now
  before=$(e2e_snmpwalk "$1" 2>/dev/null | awk '{print $1}')
  for _ in $(seq 60); do
    sleep 1
    now=$(e2e_snmpwalk "$1" 2>/dev/null | awk '{print $1}')
    if [ "$now" = "$before" ] && [ "$(grep -c . <<<"$now")" -gt 100 ]; then
      printf '%s\n' "$now"
      return 0
    fi
    before=$now
  done
  return 1
}

# e2e_string_oids WALK COUNT [longest]: the first COUNT string objects of
# the walk output WALK, or its COUNT longest.
e2e_string_oids() {
  if [ "${3:-}" = longest ]; then
    grep ' = STRING: ' <<<"$1" | awk '{print length($0), $1}' | sort -rn | awk -v n="$2" 'NR <= n {print $2}'
  else
    grep ' = STRING: ' <<<"$1" | awk -v n="$2" 'NR <= n {print $1}'
  fi
}

e2e_mpsim_ctl() { "$KESTA_BIN/mpsim" --ctl="$E2E_DIR/mpsim.ctl" "$@"; }
e2e_snmpget() { snmpget -v2c -c public -On -t 5 -r 1 "127.0.0.1:$E2E_SNMP_PORT" "$@"; }
# A SET with the write community "private" (a scenario gives snmpd
# "rwcommunity private 127.0.0.1" in E2E_SNMPD_CONF): its answer, or the
# time-out, after 2 s and no retry.
e2e_snmpset() { snmpset -v2c -c private -On -t 2 -r 0 "127.0.0.1:$E2E_SNMP_PORT" "$@" 2>&1 || true; }
e2e_snmpwalk() { snmpwalk -v2c -c public -On -t 5 -r 1 "127.0.0.1:$E2E_SNMP_PORT" "$@"; }
e2e_snmpbulkwalk() { snmpbulkwalk -v2c -c public -On -t 5 -r 1 "127.0.0.1:$E2E_SNMP_PORT" "$@"; }
e2e_wait_trap() {  # pattern (for coldStart also its OID)
  local pat=$1
  [ "$pat" = coldStart ] && pat='coldStart|1\.3\.6\.1\.6\.3\.1\.1\.5\.1'
  e2e_wait_log "$E2E_TRAPS" "$pat" 30
}

# e2e_oversized_sets STRING_OID OIDS: two SETs, each given 2 s for its
# answer (e2e_snmpset): STRING_OID set to a string of 1400 characters (a
# TestSet beyond the agent's payload of 1472 bytes), and 120 INTEGER
# bindings on OIDS (one a line, taken again from the first until there are
# 120; a TestSet beyond the channel read of 4096 bytes). The answers (or
# snmpset's time-out) in $E2E_SET_LONG and $E2E_SET_MANY.
e2e_oversized_sets() {
  local long oids=() args=()
  long=$(head -c 1400 /dev/zero | tr '\0' x)
  mapfile -t oids <<<"$2"
  while [ "${#args[@]}" -lt 360 ]; do
    args+=("${oids[$((${#args[@]} / 3 % ${#oids[@]}))]}" i 1)
  done
  E2E_SET_LONG=$(e2e_snmpset "$1" s "$long")
  E2E_SET_MANY=$(e2e_snmpset "${args[@]}")
}

# e2e_expect_cleanups_answered COUNT: the master sent COUNT CleanupSets and
# the agent answered each (as it answers one of a transaction it took),
# without a complaint of the library about a transaction it never saw.
e2e_expect_cleanups_answered() {
  local p
  e2e_wait_count "$E2E_PACKETS" ' master type=11 ' "$1" || true
  expect_eq "$(e2e_count "$E2E_PACKETS" ' master type=11 ')" "$1" "CleanupSets"
  for p in $(grep -oE ' master type=11 packet=[0-9]+' "$E2E_PACKETS" | sed 's/.*=//'); do
    e2e_wait_log "$E2E_PACKETS" " host type=18 packet=$p " 5 || fail "CleanupSet $p unanswered"
  done
  if grep -q 'restore_set_vars' "$E2E_AGENT_LOG"; then
    fail "the agent did not know a transaction: $(grep restore_set_vars "$E2E_AGENT_LOG" | head -3)"
  fi
  return 0
}

# ---------------------------------------------------------------------------
# Expected values. Every served or sent value a scenario checks is written
# by hand in a table and judged here, and a mismatch shows the whole
# difference at once.
#
#   e2e_expect_lines NAME ACTUAL <<'T'        ACTUAL and T: lines
#                                             "OID = TYPE: value"
#   e2e_expect_subtree NAME OID <<'T'         the bulk walk of OID, all of
#                                             it; lines "SUFFIX = TYPE:
#                                             value", the suffix following
#                                             OID
#   e2e_expect_table NAME ENTRY "IDX..." <<'T'
#                                             the bulk walk of a table's
#                                             entry OID, written column by
#                                             column: "COL TYPE: v1 | v2 ..."
#                                             one value per index of IDX
#                                             (in walk order); columns in
#                                             ascending order
#   e2e_expect_walk NAME WALK <<EOF           only the listed objects of the
#                                             walk output WALK: lines
#                                             "OID|TYPE: value"
#   e2e_walk_value OID                        the value of exactly OID in the
#                                             walk output on standard input
#   e2e_trap_varbinds PATTERN                 the varbinds of the first trap
#                                             whose line matches, one a line
# Values are written as net-snmp prints them: strings in double quotes,
# bytes that do not print as "Hex-STRING: 01 02". A value "*" takes any
# value of that type (a time, a counter that moves). Blank lines and lines
# starting with "#" are skipped.

# Lines of a table text without comments, blanks and outer blanks.
e2e_table_lines() {
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line#"${line%%[![:space:]]*}"}
    line=${line%"${line##*[![:space:]]}"}
    [ -z "$line" ] || [ "${line:0:1}" = "#" ] && continue
    printf '%s\n' "$line"
  done
}

# net-snmp prints an empty string without its type and hex bytes with a
# blank after each; both are made comparable.
e2e_value_lines() {
  sed -E 's/ = ""$/ = STRING: ""/; s/[[:space:]]+$//'
}

e2e_expect_lines() {  # name actual < expected
  local name=$1 actual want got i
  actual=$(e2e_value_lines <<<"$2")
  mapfile -t want < <(e2e_table_lines | e2e_value_lines)
  mapfile -t got <<<"$actual"
  [ -n "$actual" ] || got=()
  # A "*" takes the value found at the same place with the same OID and type.
  for i in "${!want[@]}"; do
    if [[ "${want[i]}" == *": *" && "${got[i]:-}" == "${want[i]%\*}"* ]]; then
      want[i]=${got[i]}
    fi
  done
  local w g
  w=$(printf '%s\n' "${want[@]}")
  g=$(printf '%s\n' "${got[@]}")
  if [ "$w" != "$g" ]; then
    echo "FAIL: $name: served values differ from the expected ones (- expected, + served):" >&2
    diff <(printf '%s\n' "$w") <(printf '%s\n' "$g") | sed -n 's/^</-/p; s/^>/+/p' >&2
    exit 1
  fi
}

e2e_expect_subtree() {  # name oid < "suffix = TYPE: value" lines
  local name=$1 base=$2 walk
  walk=$(e2e_snmpbulkwalk "$base" 2>&1 | grep -v '^End of MIB' | sed "s/^\.${base//./\\.}\.//")
  e2e_expect_lines "$name" "$walk"
}

e2e_expect_table() {  # name entry-oid "index..." < column lines
  local name=$1 base=$2 line col type rest cell want="" i
  local -a idx cells
  read -ra idx <<<"$3"
  while IFS= read -r line; do
    col=${line%%[[:space:]]*}
    rest=${line#"$col"}
    rest=${rest#"${rest%%[![:space:]]*}"}
    type=${rest%%:*}
    rest=${rest#*:}
    IFS='|' read -ra cells <<<"$rest"
    [ "${#cells[@]}" = "${#idx[@]}" ] ||
      fail "$name: column $col has ${#cells[@]} values for ${#idx[@]} rows"
    for i in "${!idx[@]}"; do
      cell=${cells[i]}
      cell=${cell#"${cell%%[![:space:]]*}"}
      cell=${cell%"${cell##*[![:space:]]}"}
      want+="$col.${idx[i]} = $type: $cell"$'\n'
    done
  done < <(e2e_table_lines)
  e2e_expect_subtree "$name" "$base" <<<"$want"
}

e2e_walk_value() { awk -v o=".$1" '$1 == o { sub(/^[^=]*= /, ""); print; exit }'; }

e2e_expect_walk() {  # name walk < "OID|value" lines
  local oid value want="" got=""
  while IFS='|' read -r oid value; do
    [ -n "$oid" ] || continue
    want+=".$oid = $value"$'\n'
    got+=".$oid = $(e2e_walk_value "$oid" <<<"$2")"$'\n'
  done
  e2e_expect_lines "$1" "$got" <<<"$want"
}

e2e_trap_varbinds() {  # pattern
  grep -E -m1 -- "$1" "$E2E_TRAPS" | tr '\t' '\n'
}

# The processes named NAME (their process name, not their command line)
# that run under this scenario's root.
e2e_procs_named() {  # name
  local p comm
  for p in /proc/[0-9]*; do
    comm=
    read -r comm 2>/dev/null <"$p/comm" || continue
    [ "$comm" = "$1" ] || continue
    grep -qxF "KESTA_ROOT=$KESTA_ROOT" <(tr '\0' '\n' 2>/dev/null <"$p/environ") && echo "${p#/proc/}"
  done
  return 0
}

# ---------------------------------------------------------------------------
# The simulated SAS HBAs of the fixture host (fixture/sas/topology, read
# again for every command), serving their devices under $KESTA_ROOT/dev;
# started before the agent, which opens the HBAs once at start-up.
#   e2e_sashbasim_start            waits until the devices are served;
#                                  its log is $E2E_SASHBA_LOG
e2e_sashbasim_start() {
  E2E_SASHBA_LOG=$E2E_DIR/sashbasim.log
  rm -f "$E2E_DIR/sashbasim.ready"
  e2e_spawn "$KESTA_BIN/sashbasim" --root="$KESTA_ROOT" --log="$E2E_SASHBA_LOG" --ready="$E2E_DIR/sashbasim.ready"
  for _ in $(seq 100); do [ -e "$E2E_DIR/sashbasim.ready" ] && return 0; sleep 0.1; done
  fail "sashbasim did not start"
}

# ---------------------------------------------------------------------------
# The kestad chain: the SNMP chain's snmpd, snmptrapd and syslog stand-in,
# with snmpd's AgentX master on $KESTA_ROOT/var/agentx/bmc (the socket
# brovad serves on a host) and kestad in the foreground; where brovad's
# reverse proxy listens (/var/agentx/brovad), a recording listener
# (agentxlisten) when a scenario starts one.
#
#   e2e_kestad_begin [kestad args...]     start it all; waits until kestad's
#                                         session is open
#   e2e_kestad_wait_connected [COUNT]     waits for COUNT session opens
#   e2e_revlisten_start [--stuck]         the listener, recording to
#   e2e_revlisten_stop                    $E2E_REVLOG
#   e2e_rev_marker on|off                 brovad's marker that its reverse
#                                         proxy waits
#   e2e_kestad_wait_poking FILE PATTERN [COUNT] [SECONDS]
#                                         waits for COUNT lines (1), asking
#                                         kestad meanwhile: its loop takes
#                                         one step per SNMP pass
e2e_kestad_begin() {
  E2E_AGENTX=$KESTA_ROOT/var/agentx/bmc
  mkdir -p "$KESTA_ROOT/var/agentx"
  e2e_snmp_peers
  e2e_kestad_start "$@"
}

e2e_kestad_start() {  # [kestad args...]: kestad -f on the peers already up
  KESTA_TIME_SCALE=${KESTA_TIME_SCALE:-100} e2e_spawn "$KESTA_BIN/kestad" -f "$@" \
    >"$E2E_AGENT_LOG" 2>&1
  E2E_AGENT_PID=$!
  e2e_kestad_wait_connected 1 || fail "kestad did not connect: $(tail -20 "$E2E_AGENT_LOG")"
}

e2e_kestad_wait_connected() {  # [count] session opens kestad has logged
  local want=${1:-1}
  for _ in $(seq 600); do
    [ "$(e2e_count "$E2E_AGENT_LOG" 'KESTA AgentX subagent connected')" -ge "$want" ] 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

e2e_kestad_wait_poking() {  # file pattern [count] [seconds]
  local end=$((SECONDS + ${4:-30}))
  while [ "$SECONDS" -lt "$end" ]; do
    [ "$(e2e_count "$1" "$2")" -ge "${3:-1}" ] 2>/dev/null && return 0
    e2e_snmpget 1.3.6.1.4.1.232.18.1.1.0 >/dev/null 2>&1 || true
    sleep 0.1
  done
  return 1
}

e2e_revlisten_start() {  # [--stuck]
  local before
  E2E_REVLOG=$E2E_DIR/revlisten.log
  before=$(e2e_count "$E2E_REVLOG" '^listening')
  before=${before:-0}
  e2e_spawn "$KESTA_BIN/agentxlisten" "$KESTA_ROOT/var/agentx/brovad" "$E2E_REVLOG" "$@"
  E2E_REVLISTEN_PID=$!
  for _ in $(seq 50); do
    [ "$(e2e_count "$E2E_REVLOG" '^listening')" -gt "$before" ] 2>/dev/null && return 0
    sleep 0.1
  done
  fail "agentxlisten did not start"
}

e2e_revlisten_stop() {
  kill -TERM "$E2E_REVLISTEN_PID" 2>/dev/null || true
  wait "$E2E_REVLISTEN_PID" 2>/dev/null || true
}

e2e_rev_marker() {  # on|off
  if [ "$1" = on ]; then touch "$KESTA_ROOT/opt/kesta/brova_rev.text"
  else rm -f "$KESTA_ROOT/opt/kesta/brova_rev.text"; fi
}

# ---------------------------------------------------------------------------
# The brovad chain: snmpd's AgentX master on $E2E_DIR/agentx.sock behind the
# simulated processor, which relays the channel's AgentX to it; brovad's
# forward proxy on the channel, serving $KESTA_ROOT/var/agentx/bmc; kestad
# in the foreground as its client. brovad always daemonises: it runs under
# the subreaper tool, so that stopping that stops the daemon and every
# child it forked. brovad's clock runs $E2E_BROVAD_SCALE (10) times faster.
#
#   e2e_brovad_begin [kestad args...]   start it all; waits until kestad's
#                                       session is open
#   e2e_brovad_start / e2e_brovad_stop  brovad alone (its first process's
#                                       exit status in $E2E_DIR/brovad.status)
#   e2e_brovad_procs                    the brovad processes still running
#                                       under the subreaper, "pid program"
#   e2e_brovad_cmd ARGS...              one brovad command: its standard
#                                       output in $E2E_OUT, status in $E2E_RC
e2e_brovad_begin() {
  E2E_AGENTX=$E2E_DIR/agentx.sock
  e2e_snmp_peers
  e2e_mpsim_start
  e2e_brovad_start
  e2e_kestad_start "$@"
}

e2e_brovad_start() {
  mkdir -p "$KESTA_ROOT/var"
  rm -f "$E2E_DIR/brovad.status"
  KESTA_TIME_SCALE=${E2E_BROVAD_SCALE:-10} e2e_spawn "$KESTA_BIN/subreaper" \
    --status="$E2E_DIR/brovad.status" "$KESTA_BIN/brovad"
  E2E_BROVAD_PID=$!
  for _ in $(seq 100); do [ -S "$KESTA_ROOT/var/agentx/bmc" ] && return 0; sleep 0.1; done
  fail "brovad does not serve /var/agentx/bmc: $(tail -5 "$E2E_SYSLOG" 2>/dev/null)"
}

e2e_brovad_stop() {
  kill -TERM "$E2E_BROVAD_PID" 2>/dev/null || true
  wait "$E2E_BROVAD_PID" 2>/dev/null || true
}

e2e_brovad_procs() {  # the subreaper's descendants that run brovad
  ps -eo pid=,ppid=,args= | awk -v top="$E2E_BROVAD_PID" -v b="$KESTA_BIN/brovad" '
    { parent[$1] = $2; prog[$1] = $3; line[$1] = $1 " " $3 }
    END {
      for (p in parent) {
        for (q = parent[p]; q != "" && q != top && q > 1; q = parent[q]) {}
        if (q == top && prog[p] == b) print line[p]
      }
    }'
}

# ---------------------------------------------------------------------------
# The reverse chain: the brovad chain (brovad's forward proxy as kestad's
# master, through the simulated processor to snmpd) beside brovad -R, under a
# subreaper of its own. The reverse mode's trap targets in
# /etc/vmware/snmp.xml are $E2E_REV_TARGETS (default one target on
# snmptrapd's port, "127.0.0.1@PORT/public"); the host's IPv4 listing is the
# fixture's (vmk0 192.0.2.21 on its third line).
#
#   e2e_reverse_begin [kestad args...]  start it all; waits until the
#                                       reverse mode is registered, its
#                                       listener's marker is there and
#                                       kestad's session is open
#   e2e_snmp_xml ENABLE TARGETS         writes /etc/vmware/snmp.xml
#   e2e_reverse_start [nowait]          brovad -R alone (its first
#                                       process's exit status in
#                                       $E2E_DIR/brovad_rev.status);
#                                       waits for the registration and the
#                                       marker unless told not to
#   e2e_reverse_stop
#   e2e_reverse_procs                   the reverse mode's processes
#   e2e_v1_traps [PATTERN]              the SNMPv1 traps at snmptrapd, one a
#                                       line (fields, then the bindings
#                                       tab-separated)
e2e_reverse_begin() {
  E2E_AGENTX=$E2E_DIR/agentx.sock
  e2e_snmp_peers
  e2e_mpsim_start
  e2e_snmp_xml true "${E2E_REV_TARGETS:-127.0.0.1@$E2E_TRAP_PORT/public}"
  e2e_reverse_start
  e2e_brovad_start
  e2e_kestad_start "$@"
}

e2e_snmp_xml() {  # enable targets
  mkdir -p "$KESTA_ROOT/etc/vmware"
  cat > "$KESTA_ROOT/etc/vmware/snmp.xml" <<XML
<?xml version="1.0" encoding="ISO-8859-1"?>
<config>
  <snmpSettings>
    <enable>$1</enable>
    <communities>public</communities>
    <port>161</port>
    <targets>$2</targets>
  </snmpSettings>
</config>
XML
}

e2e_reverse_start() {  # [nowait]
  mkdir -p "$KESTA_ROOT/var"
  rm -f "$E2E_DIR/brovad_rev.status"
  local before
  before=$(e2e_count "$E2E_PACKETS" '^rev dev=[0-9]+ connect ')
  KESTA_TIME_SCALE=${E2E_BROVAD_SCALE:-10} e2e_spawn "$KESTA_BIN/subreaper" \
    --status="$E2E_DIR/brovad_rev.status" "$KESTA_BIN/brovad" -R
  E2E_REVERSE_PID=$!
  [ "${1:-}" = nowait ] && return 0
  for _ in $(seq 100); do
    [ "$(e2e_count "$E2E_PACKETS" '^rev dev=[0-9]+ connect ')" -gt "${before:-0}" ] &&
      [ -e "$KESTA_ROOT/opt/kesta/brova_rev.text" ] && return 0
    sleep 0.1
  done
  fail "brovad -R did not register or keeps no marker: $(tail -5 "$E2E_SYSLOG" 2>/dev/null)"
}

e2e_reverse_stop() {
  kill -TERM "$E2E_REVERSE_PID" 2>/dev/null || true
  wait "$E2E_REVERSE_PID" 2>/dev/null || true
}

e2e_reverse_procs() { E2E_BROVAD_PID=$E2E_REVERSE_PID e2e_brovad_procs; }

e2e_v1_traps() {  # [pattern]
  grep -E '^V1TRAP ' "$E2E_TRAPS" | grep -E -- "${1:-.}" || true
}

e2e_brovad_cmd() {
  E2E_RC=0
  E2E_OUT=$(KESTA_TIME_SCALE=${E2E_BROVAD_SCALE:-10} "$KESTA_BIN/brovad" "$@") || E2E_RC=$?
}

# e2e_snmpd_agentx_pdus: the AgentX PDUs snmpd received on its Unix socket,
# one line each as agentxlisten writes them ("pdu type=T len=L hex=..."),
# from snmpd's packet dumps (E2E_SNMPD_ARGS=-d). A dump may hold several
# PDUs; they are cut by their header's payload length.
e2e_snmpd_agentx_pdus() {
  awk '
    function val(h,   i, v) { v = 0; for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1; return v }
    function flush(   n, pl, b) {
      while (length(buf) >= 40) {
        b = substr(buf, 33, 8)
        if (val(substr(buf, 5, 2)) % 32 >= 16) pl = val(b)
        else pl = val(substr(b, 7, 2) substr(b, 5, 2) substr(b, 3, 2) substr(b, 1, 2))
        n = (20 + pl) * 2
        if (length(buf) < n) break
        printf "pdu type=%d len=%d hex=%s\n", val(substr(buf, 3, 2)), n / 2, substr(buf, 1, n)
        buf = substr(buf, n + 1)
      }
    }
    /^Received [0-9]+ byte packet from Local IPC/ { inblk = 1; next }
    inblk && /^[0-9][0-9][0-9][0-9]: / {
      line = tolower(substr($0, 7, 50)); gsub(/[^0-9a-f]/, "", line); buf = buf line; next
    }
    inblk { inblk = 0; flush() }
    END { flush() }
  ' "$E2E_SNMPD_LOG"
}

# e2e_expect_options PROGRAM <<'CASES': an agent daemon's option table
# against its usage text. A case is "args|exit status|letter of the
# unknown-option line, - when standard error stays empty|yes when the usage
# comes on standard output"; where getopt writes a diagnostic of its own
# (a line starting with the program's path) it comes before that line.
e2e_expect_options() {
  local prog=$1 args want_rc want_err want_usage rc usage=$E2E_DIR/usage.want
  printf '%s\n' "usage: ${prog##*/} [-D<tokens>] [-f] [-L]" \
    $'\t-f      Do not fork() from the calling shell.' \
    $'\t-DTOKEN[,TOKEN,...]' \
    $'\t\tTurn on debugging output for the given TOKEN(s).' \
    $'\t\tWithout any tokens specified, it defaults to printing' \
    $'\t\tall the tokens (which is equivalent to the keyword \'ALL\').' \
    $'\t\tYou might want to try ALL for extremely verbose output.' \
    $'\t\tNote: You can\'t put a space between the -D and the TOKENs.' \
    $'\t-I<interval>' \
    $'\t\tThe <interval> parameter indicates how often performance data' \
    $'\t\twill be logged to Dorid Odi:' \
    $'\t\t\t0 = do not log any performance counters (default)' \
    $'\t\t\t1 = log performance counters every minute' \
    $'\t\t\t2 = log performance counters every 10 minutes' \
    $'\t\t\t3 = log performance counters every hour' \
    $'\t-L\tDo not open a log file; print all messages to stderr.' > "$usage"
  while IFS='|' read -r args want_rc want_err want_usage; do
    rc=0
    # shellcheck disable=SC2086
    "$prog" $args >"$E2E_DIR/o" 2>"$E2E_DIR/e" || rc=$?
    expect_eq "$rc" "$want_rc" "exit status of [$args]"
    if [ "$want_err" = - ]; then
      [ -s "$E2E_DIR/e" ] && fail "[$args] wrote to stderr: $(cat "$E2E_DIR/e")"
    else
      expect_eq "$(awk -v p="$prog: " 'index($0, p) != 1' "$E2E_DIR/e")" "unknown option $want_err" \
        "stderr of [$args]"
    fi
    if [ "$want_usage" = yes ]; then
      cmp -s "$E2E_DIR/o" "$usage" || fail "[$args] usage differs: $(diff "$E2E_DIR/o" "$usage")"
    else
      [ -s "$E2E_DIR/o" ] && fail "[$args] wrote to stdout"
    fi
  done
  return 0
}
