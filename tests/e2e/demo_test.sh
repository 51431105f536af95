#!/usr/bin/env bash
# The demo on the built tree: it ends with status 0 and prints every
# section with what belongs in it, however long the processor's packet log
# has grown by the time a section reads it.
source "$(dirname "$0")/lib.sh"
e2e_begin default

out=$E2E_DIR/demo.out
rc=0
bash "$KESTA_SRC/tools/demo.sh" "$KESTA_BIN/.." >"$out" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "the demo ended with status $rc: $(tail -5 "$out")"

# The lines of one section: those after its "== TITLE" line up to the next.
section() {  # title (its start)
  awk -v t="== $1" 'index($0, "== ") == 1 { on = index($0, t) == 1; next } on' "$out"
}

expect_eq "$(grep '^== ' "$out" | cut -c1-30)" "$(cut -c1-30 <<'T'
== Supported-server check on the simulated host (kestahelper -S)
== Starting snmpd (AgentX master), snmptrapd, the simulated processor and kestahelper -f
== What the simulated processor saw on the channel (first packets)
== snmpwalk of ifDescr (served by kestahelper through the processor)
== Traps received by snmptrapd (snmpd's own cold start, then the agent's)
== Entity-MIB file /etc/config/ent_mib/kesta.xml
== What the agent logged to syslog
T
)" "section titles"

s=$(section "Supported-server check")
grep -qx 'exit status 0 (supported)' <<<"$s" || fail "no supported-server verdict: $s"
grep -qE "^/opt/kesta/pcilist.txt made from .*: [1-9][0-9]* PCI functions$" <<<"$s" ||
  fail "no PCI listing count: $s"
grep -qE '^ +Device ID: 0x3307$' <<<"$s" || fail "no listed processor function: $s"

s=$(section "What the simulated processor saw")
expect_eq "$(grep -cE '^  (open|rx|tx|agentx) dev=' <<<"$s")" 12 "packet lines"

e2e_expect_lines "ifDescr walk" "$(section "snmpwalk of ifDescr" | sed 's/^  //')" <<'T'
.1.3.6.1.2.1.2.2.1.2.1 = STRING: "QV Ethernet 1Gb 4-port BaseT Adapter"
.1.3.6.1.2.1.2.2.1.2.2 = STRING: "QV Ethernet 1Gb 4-port BaseT Adapter"
.1.3.6.1.2.1.2.2.1.2.3 = STRING: "QV Ethernet 1Gb 4-port BaseT Adapter"
.1.3.6.1.2.1.2.2.1.2.4 = STRING: "QV Ethernet 1Gb 4-port BaseT Adapter"
.1.3.6.1.2.1.2.2.1.2.5 = STRING: "QV Ethernet 10Gb 2-port SFP+ Adapter"
.1.3.6.1.2.1.2.2.1.2.6 = STRING: "QV Ethernet 10Gb 2-port SFP+ Adapter"
T

s=$(section "Traps received")
expect_eq "$(grep -c '1\.3\.6\.1\.6\.3\.1\.1\.4\.1\.0 = OID: \.1\.3\.6\.1\.6\.3\.1\.1\.5\.1' <<<"$s")" 2 \
  "cold-start traps"
grep -qE '^  the agent sent its Notify: agentx dev=[0-9]+ host type=12 ' <<<"$s" ||
  fail "no Notify of the agent's: $s"

expect_eq "$(section "Entity-MIB file")" '<vmw_ent_mib version="1.0">
<logical>
<Descr>BMC SNMP Management Agent</Descr>
<Type>1.3.6.1.2.1</Type>
<Community>public</Community>
<TAddress>172.16.1.10</TAddress>
<TDomain>1.3.6.1.2.1.100.1.1</TDomain>
<ContextEngineID>None</ContextEngineID>
<ContextName>None</ContextName>
</logical>
</vmw_ent_mib>' "entity-MIB file"
echo "demo: every section"
