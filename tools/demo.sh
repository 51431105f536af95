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
# Sections print only what their file or peer gave, so each reader reads
# its input to the end (grep -m, awk): a reader that quit early would end
# the writer with SIGPIPE and, under pipefail, the demo with it. What did
# not come is noted, and every section still prints.
missing=()
indent() { awk -v n="${1:-0}" 'n == 0 || NR <= n { print "  " $0 } END { exit NR == 0 }'; }

e2e_spawn "$KESTA_BIN/logsink" "$KESTA_ROOT/dev/log" "$E2E_DIR/syslog"
for _ in $(seq 50); do [ -S "$KESTA_ROOT/dev/log" ] && break; sleep 0.1; done

say "Supported-server check on the simulated host (kestahelper -S)"
rm -f "$KESTA_ROOT/opt/kesta/pcilist.txt"
rc=0; "$KESTA_BIN/kestahelper" -S || rc=$?
echo "exit status $rc ($( [ $rc = 0 ] && echo supported || echo not supported ))"
echo "/opt/kesta/pcilist.txt made from 'localcli hardware pci list': $(grep -c '^0000:' "$KESTA_ROOT/opt/kesta/pcilist.txt") PCI functions"
grep -A3 'Device ID: 0x3307' "$KESTA_ROOT/opt/kesta/pcilist.txt" | indent ||
  missing+=("the processor's PCI function")

say "Starting snmpd (AgentX master), snmptrapd, the simulated processor and kestahelper -f"
e2e_snmp_begin
echo "snmpd on 127.0.0.1:$E2E_SNMP_PORT, traps to 127.0.0.1:$E2E_TRAP_PORT"
say "What the simulated processor saw on the channel (first packets)"
grep -E '^(open|rx|tx|agentx)' "$E2E_PACKETS" | indent 12 || missing+=("channel packets")

say "snmpwalk of ifDescr (served by kestahelper through the processor)"
# The session is open before the registrations are through.
e2e_wait_answer 1.3.6.1.2.1.2.2.1.2 'STRING: ' 30 || missing+=("ifDescr rows")
e2e_snmpwalk 1.3.6.1.2.1.2.2.1.2 | indent 8 || missing+=("the ifDescr walk")

say "Traps received by snmptrapd (snmpd's own cold start, then the agent's)"
end=$((SECONDS + 30))
while [ "$(e2e_count "$E2E_TRAPS" '1\.3\.6\.1\.6\.3\.1\.1\.5\.1')" -lt 2 ] && [ "$SECONDS" -lt "$end" ]; do
  sleep 0.1
done
[ "$(e2e_count "$E2E_TRAPS" '1\.3\.6\.1\.6\.3\.1\.1\.5\.1')" -ge 2 ] || missing+=("a cold-start trap")
grep -E '1\.3\.6\.1\.6\.3\.1\.1\.5\.1' "$E2E_TRAPS" | indent || true
grep -m1 'agentx dev=[0-9]* host type=12' "$E2E_PACKETS" | sed 's/^/  the agent sent its Notify: /' ||
  missing+=("the agent's Notify")

# Each SNMP request is one pass of the main loop; the seventh writes the
# entity-MIB file from the processor's address.
end=$((SECONDS + 30))
while ! [ -e "$KESTA_ROOT/etc/config/ent_mib/kesta.xml" ] && [ "$SECONDS" -lt "$end" ]; do
  e2e_snmpget 1.3.6.1.2.1.2.1.0 >/dev/null 2>&1 || true
  sleep 0.2
done

say "Entity-MIB file /etc/config/ent_mib/kesta.xml"
if [ -e "$KESTA_ROOT/etc/config/ent_mib/kesta.xml" ]; then
  cat "$KESTA_ROOT/etc/config/ent_mib/kesta.xml"
else
  echo "(not written yet: the main loop writes it on its seventh pass)"
  missing+=("the entity-MIB file")
fi

say "What the agent logged to syslog"
sed 's/^/  /' "$E2E_DIR/syslog" 2>/dev/null || true

if [ "${#missing[@]}" -gt 0 ]; then
  printf '\n== Not seen: %s\n' "$(IFS=,; echo "${missing[*]}" | sed 's/,/, /g')"
  exit 1
fi
