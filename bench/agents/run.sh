#!/usr/bin/env bash
# The SNMP agent benchmark, run by hand (not a test: it asserts nothing).
#
#   bench/agents/run.sh [--build DIR] [--rows 40,1000,5000] [--rounds 9]
#                       [--starts 5] [--cpu N|none] [--only walk|start]
#
# Walks: for each row count N, a fixture host whose process listing has N
# processes, and on one snmpd (AgentX master, the SNMP chain of the
# end-to-end tests): the agent on the simulated processor, a stock net-snmp
# subagent serving N rows of the same shape straight on snmpd's AgentX
# socket, and a second one reaching snmpd through the simulated processor
# by a pass-through client on the channel (and, for kestad, a third one
# reaching snmpd through brovad, as kestad does). The tables are
# bulk-walked (max-repetitions 25) in turn, round after round; the medians
# are printed per walked object. The extra time of the stock subagent on
# the agent's road (through the processor less the pass-through client's
# own CPU time, or through brovad) is the relay cost, taken off the agent's
# time; the CPU time each process spent per object comes from the
# scheduler.
#
# Start-up: the agent started again and again on the same host, with the
# times from its start until the processor saw its AgentX session open and
# its first registration answered, and until snmpd first answered one of
# its objects; the same for the stock subagent on the agent's road; then
# the agent's own start-up steps (debug token kesta:startup) of one run.
#
# Cases: kestahelper always; kestad through brovad's forward proxy when
# this tree has brovad and the end-to-end library knows how to start it.
#
# By default everything runs on one CPU (the last one); --cpu none lets the
# scheduler spread it. Needs the tree built (agentbench,
# bench_stock_subagent and the agents); --build names the build folder
# (build/release).
set -euo pipefail

SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$SRC/build/release
ROWS=40,1000,5000
ROUNDS=9
STARTS=5
CPU=$(($(nproc) - 1))
ONLY=
while [ $# -gt 0 ]; do
  case $1 in
    --build) BUILD=$(cd "$2" && pwd); shift 2 ;;
    --rows) ROWS=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --starts) STARTS=$2; shift 2 ;;
    --cpu) CPU=$2; shift 2 ;;
    --only) ONLY=$2; shift 2 ;;
    --pinned) CPU=none; shift ;;
    *) echo "usage: $0 [--build DIR] [--rows N,N,...] [--rounds N] [--starts N] [--cpu N|none] [--only walk|start]" >&2
       exit 2 ;;
  esac
done
if [ "$CPU" != none ]; then
  exec taskset -c "$CPU" "$0" --build "$BUILD" --rows "$ROWS" --rounds "$ROUNDS" \
    --starts "$STARTS" ${ONLY:+--only "$ONLY"} --pinned
fi

export KESTA_BIN=$BUILD/bin KESTA_SRC=$SRC
for p in agentbench bench_stock_subagent kestahelper mpsim; do
  [ -x "$KESTA_BIN/$p" ] || { echo "$KESTA_BIN/$p is missing: build the tree first" >&2; exit 1; }
done
# shellcheck source=../../tests/e2e/lib.sh
source "$SRC/tests/e2e/lib.sh"
trap - EXIT

HR=1.3.6.1.2.1.25.4.2
STOCK=1.3.6.1.4.1.8072.9999.9999.1  # the stock subagent, on snmpd's socket
VIA=1.3.6.1.4.1.8072.9999.9999.2    # the stock subagent through the channel
BVIA=1.3.6.1.4.1.8072.9999.9999.3   # the stock subagent through brovad
NIC_REV=1.3.6.1.4.1.232.18.1.1.0    # a constant of the agent's, for the first answer
OUT=$(mktemp -d /tmp/kesta-bench-XXXXXX)

# The collector's process listing with N processes, in the columns of
# "localcli system process list"; row i matches the stock subagent's row i.
listing() {
  printf '%-8s %-7s %-30s %-16s %s\n' Id Cartel Name "Security Domain" Command
  printf '%s  %s  %s  %s  %s\n' ------- ------ ----------------------------- --------------- \
    -------------------------------------------------------
  awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) { pid = 2097152 + 7 * i
    printf "%-8d %-7d %-30s %-16s /opt/bench/bin/proc%05d --instance %d -v\n",
      pid, pid, sprintf("proc%05d", i), "superDom", i, i } }'
}

# The two stock subagents and the pass-through beside the chain that
# e2e_snmp_begin or the kestad chain started.
stock_begin() {  # rows
  e2e_spawn "$KESTA_BIN/bench_stock_subagent" -x "$E2E_AGENTX" -o "$STOCK" -n "$1" 2>>"$E2E_DIR/stock.log"
  STOCK_PID=$!
  e2e_spawn "$KESTA_BIN/agentbench" passthru --listen="$E2E_DIR/passthru.sock"
  PASSTHRU_PID=$!
  for _ in $(seq 100); do [ -S "$E2E_DIR/passthru.sock" ] && break; sleep 0.1; done
  e2e_spawn "$KESTA_BIN/bench_stock_subagent" -x "$E2E_DIR/passthru.sock" -o "$VIA" -n "$1" 2>>"$E2E_DIR/stock.log"
  VIA_PID=$!
  BVIA_PID=
  if [ -n "${E2E_BROVAD_PID:-}" ]; then
    e2e_spawn "$KESTA_BIN/bench_stock_subagent" -x "$KESTA_ROOT/var/agentx/bmc" -o "$BVIA" -n "$1" \
      2>>"$E2E_DIR/stock.log"
    BVIA_PID=$!
  fi
}

# The stock subagents go first, while their master is still there.
stock_end() {
  kill -TERM "$STOCK_PID" "$VIA_PID" $BVIA_PID 2>/dev/null || true
  wait "$STOCK_PID" "$VIA_PID" $BVIA_PID 2>/dev/null || true
}

wait_rows() {  # oid rows: until a walk of the table's first column shows them all
  local n=0
  for _ in $(seq 600); do
    n=$(e2e_snmpbulkwalk -Cr50 "$1.1.1" 2>/dev/null | grep -c "^\.$1\.1\.1\." || true)
    [ "$n" = "$2" ] && return 0
    sleep 0.2
  done
  echo "the table $1 shows $n rows, not $2" >&2
  return 1
}

# walk_case NAME ROWS: one row count, with the agent chain already up.
walk_case() {
  local name=$1 rows=$2
  stock_begin "$rows"
  # The agent serves the listing once the collector has written it; a
  # table loaded before stays empty for its cache period (two minutes).
  local t0=$SECONDS
  for _ in $(seq 1200); do [ -e "$KESTA_ROOT/tmp/kesta-hrswrun.txt" ] && break; sleep 0.1; done
  wait_rows "$HR" "$rows"
  echo "  the agent's $rows rows after $((SECONDS - t0)) s" >&2
  wait_rows "$STOCK" "$rows"
  wait_rows "$VIA" "$rows"
  [ -z "$BVIA_PID" ] || wait_rows "$BVIA" "$rows"
  "$KESTA_BIN/agentbench" walk --peer="127.0.0.1:$E2E_SNMP_PORT" --rounds="$ROUNDS" \
    --cpu=snmpd:"$E2E_SNMPD_PID" --cpu=mpsim:"$E2E_MPSIM_PID" --cpu=agent:"$E2E_AGENT_PID" \
    ${E2E_BROVAD_PID:+--cpu=brovad:"$E2E_BROVAD_PID+"} \
    --cpu=passthru:"$PASSTHRU_PID" --cpu=stock:"$STOCK_PID" --cpu=via:"$VIA_PID" \
    ${BVIA_PID:+--cpu=bvia:"$BVIA_PID"} \
    stock="$STOCK" via="$VIA" ${BVIA_PID:+bvia="$BVIA"} agent="$HR" |
    sed "s/^/agent=$name rows=$rows /" >>"$OUT/walks" ||
    echo "  $name, $rows rows: a walk failed (what was measured is kept)" >&2
  stock_end
  agent_end
}

# The agent stops before its master, so that its Close finds someone.
agent_end() {
  kill -TERM "$E2E_AGENT_PID" 2>/dev/null || true
  for _ in $(seq 150); do kill -0 "$E2E_AGENT_PID" 2>/dev/null || return 0; sleep 0.1; done
}

walks_kestahelper() {  # rows
  (
    e2e_begin default
    listing "$1" >"$KESTA_ROOT/fixture/cmd/localcli/system_process_list.out"
    KESTA_TIME_SCALE=1 e2e_snmp_begin
    walk_case kestahelper "$1"
  )
}

# kestad through brovad: the chain the end-to-end library starts for it.
have_kestad_chain() {
  [ -x "$KESTA_BIN/kestad" ] && [ -x "$KESTA_BIN/brovad" ] && declare -F e2e_brovad_begin >/dev/null
}

walks_kestad() {  # rows
  (
    e2e_begin lumo5
    listing "$1" >"$KESTA_ROOT/fixture/cmd/localcli/system_process_list.out"
    KESTA_TIME_SCALE=1 E2E_BROVAD_SCALE=1 e2e_brovad_begin
    walk_case kestad+brovad "$1"
  )
}

# start_once AGENT RUN OID PROGRAM...: one start-up on the chain that is up;
# its debug output (the start-up steps) in $OUT/steps.AGENT.RUN.
start_once() {
  local agent=$1 run=$2 oid=$3 r
  shift 3
  r=$(KESTA_TIME_SCALE=1 "$KESTA_BIN/agentbench" start --packets="$E2E_PACKETS" \
    --peer="127.0.0.1:$E2E_SNMP_PORT" --oid="$oid" -- "$@" 2>"$OUT/steps.$agent.$run") || true
  echo "agent=$agent run=$run $r" >>"$OUT/starts"
}

# Repeated start-ups of kestahelper, and of the stock subagent through the
# channel, in turn on one chain.
starts_kestahelper() {
  (
    e2e_begin default
    listing 40 >"$KESTA_ROOT/fixture/cmd/localcli/system_process_list.out"
    E2E_AGENTX=$E2E_DIR/agentx.sock
    e2e_snmp_peers
    E2E_PACKETS=$E2E_DIR/packets.log
    e2e_spawn "$KESTA_BIN/mpsim" --agentx="$E2E_AGENTX" --log="$E2E_PACKETS" --ready="$E2E_DIR/mpsim.ready"
    for _ in $(seq 100); do [ -e "$E2E_DIR/mpsim.ready" ] && break; sleep 0.1; done
    e2e_spawn "$KESTA_BIN/agentbench" passthru --listen="$E2E_DIR/passthru.sock"
    for _ in $(seq 100); do [ -S "$E2E_DIR/passthru.sock" ] && break; sleep 0.1; done
    local i
    for i in $(seq "$STARTS"); do
      start_once stock "$i" "$VIA.1.1.2097152" "$KESTA_BIN/bench_stock_subagent" \
        -x "$E2E_DIR/passthru.sock" -o "$VIA" -n 40
      start_once kestahelper "$i" "$NIC_REV" "$KESTA_BIN/kestahelper" -f -Dkesta:startup
    done
  )
}

# Repeated start-ups of kestad, and of the stock subagent, in turn through
# brovad's forward proxy.
starts_kestad() {
  (
    e2e_begin lumo5
    E2E_AGENTX=$E2E_DIR/agentx.sock
    e2e_snmp_peers
    e2e_mpsim_start
    E2E_BROVAD_SCALE=1 e2e_brovad_start
    local i
    for i in $(seq "$STARTS"); do
      start_once stock+brovad "$i" "$BVIA.1.1.2097152" "$KESTA_BIN/bench_stock_subagent" \
        -x "$KESTA_ROOT/var/agentx/bmc" -o "$BVIA" -n 40
      start_once kestad "$i" "$NIC_REV" "$KESTA_BIN/kestad" -f -Dkesta:startup
    done
  )
}

IFS=, read -r -a row_counts <<<"$ROWS"
if [ "$ONLY" != start ]; then
  for n in "${row_counts[@]}"; do
    echo "walking $n rows: kestahelper..." >&2
    walks_kestahelper "$n"
    if have_kestad_chain; then
      echo "walking $n rows: kestad through brovad..." >&2
      walks_kestad "$n"
    fi
  done
fi
if [ "$ONLY" != walk ]; then
  echo "starting $STARTS times..." >&2
  starts_kestahelper
  if have_kestad_chain; then
    echo "starting kestad through brovad $STARTS times..." >&2
    starts_kestad
  fi
fi

# ---------------------------------------------------------------------------
# The report.
val() { sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }

if [ -s "$OUT/walks" ]; then
  echo
  echo "Walk of the running-software table (hrSWRunTable shape), snmpbulkwalk-like GETBULK with"
  echo "max-repetitions 25, median of $ROUNDS walks, microseconds per walked object:"
  echo
  awk '
    function v(k,   i, a) { for (i = 1; i <= NF; i++) { split($i, a, "="); if (a[1] == k) return a[2] } return "" }
    { key = v("agent") " " v("rows"); c = v("case"); us[key, c] = v("us"); if (c == "agent") obj[key] = v("objects")
      for (i = 1; i <= NF; i++) if ($i ~ /^cpu_/) { split($i, a, "="); cpu[key, c, substr(a[1], 5)] = a[2] }
      if (!(key in seen)) { seen[key] = 1; order[++n] = key } }
    END {
      printf "%-26s %8s %10s %8s %8s %8s %8s %9s\n", "agent, rows (objects)", "stock", "stock via", "stock via", "relay", "agent", "agent", "own/stock"
      printf "%-26s %8s %10s %8s %8s %8s %8s %9s\n", "", "subagent", "processor", "brovad", "", "walk", "own", "ratio"
      for (k = 1; k <= n; k++) { key = order[k]; split(key, p, " ")
        # The relay is the road between snmpd and the agent: the processor,
        # and brovad too where the agent sits behind it.
        brovad = (key, "bvia") in us
        relay = brovad ? us[key, "bvia"] - us[key, "stock"] : us[key, "via"] - us[key, "stock"] - cpu[key, "via", "passthru"]
        own = us[key, "agent"] - relay
        printf "%-26s %8.1f %10.1f %8s %8.1f %8.1f %8.1f %9.2f\n", p[1] " " p[2] " (" obj[key] ")",
          us[key, "stock"], us[key, "via"], brovad ? sprintf("%.1f", us[key, "bvia"]) : "-",
          relay, us[key, "agent"], own, own / us[key, "stock"] }
      print ""
      print "relay: what the road between snmpd and the agent adds to a walk. Behind the processor:"
      print "the stock subagent walked through the processor less walked directly, less the"
      print "pass-through client'"'"'s own CPU time (it is part of the measuring, not of the relay)."
      print "Behind brovad: the stock subagent walked through brovad (and the processor) less walked"
      print "directly. agent own: the agent'"'"'s walk less the relay."
      print ""
      print "CPU time per walked object (microseconds, median), by process; the agent is compared with"
      print "the stock subagent where it sits in the same place (behind the processor, or behind brovad):"
      print ""
      printf "%-26s %8s %8s %8s %7s %8s %8s %8s %8s\n", "agent, rows", "stock", "stock", "agent", "agent/", "snmpd", "mpsim", "passthru", "brovad"
      printf "%-26s %8s %8s %8s %7s\n", "", "direct", "in place", "", "stock"
      for (k = 1; k <= n; k++) { key = order[k]; split(key, p, " ")
        peer = ((key, "bvia") in us) ? "bvia" : "via"
        printf "%-26s %8.1f %8.1f %8.1f %7.2f %8.1f %8.1f %8.1f %8s\n", p[1] " " p[2],
          cpu[key, "stock", "stock"], cpu[key, peer, peer], cpu[key, "agent", "agent"],
          cpu[key, "agent", "agent"] / cpu[key, peer, peer],
          cpu[key, "agent", "snmpd"], cpu[key, "agent", "mpsim"], cpu[key, "via", "passthru"],
          ((key, "agent", "brovad") in cpu) ? sprintf("%.1f", cpu[key, "agent", "brovad"]) : "-" }
    }' "$OUT/walks"
  have_kestad_chain || echo "(kestad through brovad: not measured, this tree has no brovad forward proxy to start)"
fi

if [ -s "$OUT/starts" ]; then
  echo
  echo "Start-up, milliseconds from the start (median of $STARTS; min-max):"
  echo
  printf '%-14s %22s %26s %22s\n' agent "AgentX session open" "first registration answered" "first answer"
  for a in stock kestahelper stock+brovad kestad; do
    grep -q "^agent=$a " "$OUT/starts" || continue
    line="$(printf '%-14s' "$a")"
    for k in opened_ms registered_ms answered_ms; do
      vals=$(grep "^agent=$a " "$OUT/starts" | val "$k" | grep -v '^-' | sort -n)
      if [ -z "$vals" ]; then line+="$(printf ' %22s' -)"; continue; fi
      cnt=$(wc -l <<<"$vals")
      med=$(sed -n "$(((cnt + 1) / 2))p" <<<"$vals")
      line+="$(printf ' %22s' "$med ($(head -1 <<<"$vals")-$(tail -1 <<<"$vals"))")"
    done
    echo "$line"
  done
  have_kestad_chain || echo "(kestad through brovad: not measured, this tree has no brovad forward proxy to start)"
  for a in kestahelper kestad; do
    # The steps of the run whose registration time is the median.
    med_run=$(grep "^agent=$a " "$OUT/starts" | awk '{ split($0, x, "registered_ms="); split(x[2], y, " "); print y[1], $2 }' |
      sort -n | awk '{ l[NR] = $2 } END { if (NR) print l[int((NR + 1) / 2)] }' | sed 's/run=//')
    [ -n "$med_run" ] && [ -s "$OUT/steps.$a.$med_run" ] || continue
    echo
    echo "$a start-up steps of that run (step, its own time, time since the first step, in ms):"
    echo
    sed -n 's/^.*kesta:startup: /  /p' "$OUT/steps.$a.$med_run"
    waits=$(grep 'kesta:startup: wait:' "$OUT/steps.$a.$med_run" | awk '{ s += $(NF - 3) } END { printf "%.1f", s }')
    reg=$(grep "^agent=$a run=$med_run " "$OUT/starts" | val registered_ms)
    echo
    echo "  fixed waits in it: $waits ms; first registration $reg ms after the start," \
      "$(awk -v r="$reg" -v w="$waits" 'BEGIN { printf "%.1f", r - w }') ms beyond the waits"
  done
fi
echo
echo "(raw figures in $OUT)"
