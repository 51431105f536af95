#!/usr/bin/env bash
# The entity MIB through the real snmpd on the default host (ESXi 6.5): the
# server as the one physical entity, from its SMBIOS records, whichever
# table is read first; the host's SNMP agent as the one logical entity,
# from the collector's entity file. On ESXi 7.0 neither table is there.
source "$(dirname "$0")/lib.sh"
e2e_begin default
e2e_snmp_begin

PHYS=1.3.6.1.2.1.47.1.1.1.1
LOGI=1.3.6.1.2.1.47.1.2.1.1
# The logical table reads the entity file on its first load: wait until the
# collector has made it.
for _ in $(seq 100); do [ -e "$KESTA_ROOT/tmp/kestaent.done" ] && break; sleep 0.1; done
[ -e "$KESTA_ROOT/tmp/kestaent.done" ] || fail "the collector made no entity file"
e2e_wait_answer $LOGI.1 'INTEGER: 1' || fail "no logical entity: $(e2e_snmpwalk $LOGI)"

e2e_expect_walk "logical" "$(e2e_snmpwalk $LOGI 2>/dev/null)" <<EOF
$LOGI.1.1|INTEGER: 1
$LOGI.2.1|STRING: "ESXi 6.5.0 Releasebuild-4564106 Update 0 SNMP Agent over IPv4"
$LOGI.3.1|OID: .1.3.6.1.2.1
$LOGI.4.1|STRING: "public"
$LOGI.5.1|STRING: "192.0.2.21"
$LOGI.6.1|OID: .1.3.6.1.2.1.100.1.1
$LOGI.7.1|""
$LOGI.8.1|""
EOF
[ -e "$KESTA_ROOT/tmp/kestaent.done" ] && fail "the read entity file's marker is still there"

# The SMBIOS UUID bytes 30 31 30 33 34 37 58 4d ... (fixture/smbios.txt)
# read with their first three fields little-endian.
e2e_expect_walk "physical" "$(e2e_snmpwalk $PHYS 2>/dev/null)" <<EOF
$PHYS.1.1|INTEGER: 1
$PHYS.2.1|STRING: "QV Kestrel KX380 Vek9"
$PHYS.3.1|OID: .0.0
$PHYS.4.1|INTEGER: 0
$PHYS.5.1|INTEGER: 4
$PHYS.6.1|INTEGER: -1
$PHYS.7.1|STRING: "smbios"
$PHYS.8.1|""
$PHYS.9.1|STRING: "K41"
$PHYS.10.1|""
$PHYS.11.1|STRING: "KSV0001A"
$PHYS.12.1|STRING: "QV"
$PHYS.13.1|STRING: "Kestrel KX380 Vek9"
$PHYS.14.1|""
$PHYS.15.1|""
$PHYS.16.1|INTEGER: 1
$PHYS.17.1|Hex-STRING: 07 E3 0A 15 00 00 00 00 
$PHYS.18.1|STRING: "urn:uuid:33303130-3734-4d58-5136-313430314b53"
EOF
e2e_snmpget $PHYS.19.1 2>/dev/null | grep -q 'No Such' || fail "column 19 answered"

# The same host on ESXi 7.0.
kill -TERM "$E2E_AGENT_PID"
wait "$E2E_AGENT_PID" 2>/dev/null || true
cp -a "$KESTA_FIXTURE_HOSTS/esxi70/fixture/." "$KESTA_ROOT/fixture/"
KESTA_TIME_SCALE=100 e2e_spawn "$KESTA_BIN/kestahelper" -f >>"$E2E_AGENT_LOG" 2>&1
E2E_AGENT_PID=$!
e2e_wait_registered 2 || fail "the agent did not register again"
# The USB port table registers just before the entity tables would.
e2e_wait_answer 1.3.6.1.4.1.232.1.2.15.1.1.1 'INTEGER: 1' || fail "the agent's tables are not there"
if e2e_snmpwalk 1.3.6.1.2.1.47 2>/dev/null | grep -q '^\.1\.3\.6\.1\.2\.1\.47\.'; then
  fail "entity tables on ESXi 7.0: $(e2e_snmpwalk 1.3.6.1.2.1.47)"
fi
kill -0 "$E2E_AGENT_PID" || fail "the agent stopped"
echo "1 passed, 0 failed"
