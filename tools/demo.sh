#!/usr/bin/env bash
# The main job on the built-in simulated host: the supported-server check,
# a run of kestahelper with the simulated management processor, the
# entity-MIB file it writes, and (where the SNMP chain is built) an SNMP
# walk through the processor and the cold-start trap at snmptrapd.
#   tools/demo.sh <build dir>
set -euo pipefail
BUILD=$(cd "${1:?usage: demo.sh <build dir>}" && pwd)
SRC=$(cd "$(dirname "$0")/.." && pwd)
export KESTA_BIN=$BUILD/bin KESTA_SRC=$SRC KESTA_FIXTURE_HOSTS=$SRC/tests/hosts
source "$SRC/tests/e2e/lib.sh"
e2e_begin default
say() { printf '\n== %s\n' "$*"; }

e2e_spawn "$KESTA_BIN/logsink" "$KESTA_ROOT/dev/log" "$E2E_DIR/syslog"
for _ in $(seq 50); do [ -S "$KESTA_ROOT/dev/log" ] && break; sleep 0.1; done

say "Supported-server check on the simulated host (kestahelper -S)"
rm -f "$KESTA_ROOT/opt/kesta/pcilist.txt"
rc=0; "$KESTA_BIN/kestahelper" -S || rc=$?
echo "exit status $rc ($( [ $rc = 0 ] && echo supported || echo not supported ))"
echo "/opt/kesta/pcilist.txt made from 'localcli hardware pci list': $(grep -c '^0000:' "$KESTA_ROOT/opt/kesta/pcilist.txt") PCI functions"
grep -A3 'Device ID: 0x3307' "$KESTA_ROOT/opt/kesta/pcilist.txt" | sed 's/^/  /'

if declare -F e2e_snmp_begin >/dev/null; then
  e2e_snmp_begin
  say "kestahelper registered through the simulated processor with snmpd on 127.0.0.1:$E2E_SNMP_PORT"
  e2e_snmpwalk 1.3.6.1.2.1.1 | head -8
  say "Traps received by snmptrapd"
  e2e_wait_trap coldStart && grep -i -m2 'coldStart\|1.3.6.1.6.3.1.1.5.1' "$E2E_TRAPS" || echo "(no cold-start trap arrived)"
else
  say "Running kestahelper -f with the simulated management processor"
  e2e_spawn "$KESTA_BIN/mpsim" --ipv4=172.16.1.10 --log="$E2E_DIR/packets.log" --ready="$E2E_DIR/mp.ready"
  for _ in $(seq 50); do [ -e "$E2E_DIR/mp.ready" ] && break; sleep 0.1; done
  KESTA_TIME_SCALE=50 "$KESTA_BIN/kestahelper" -f >"$E2E_DIR/agent.log" 2>&1 &
  agent=$!; E2E_PIDS+=("$agent")
  sleep 3
  kill -TERM "$agent"; wait "$agent" || true
fi

say "Entity-MIB file /etc/config/ent_mib/kesta.xml"
if [ -e "$KESTA_ROOT/etc/config/ent_mib/kesta.xml" ]; then
  cat "$KESTA_ROOT/etc/config/ent_mib/kesta.xml"
else
  echo "(not written yet: the main loop writes it on its seventh pass)"
fi

say "What the agent logged to syslog"
sed 's/^/  /' "$E2E_DIR/syslog" 2>/dev/null || true
