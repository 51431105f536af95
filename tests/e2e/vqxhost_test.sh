#!/usr/bin/env bash
# The host-OS module through the real snmpd: the vqxHostOs group from the
# fixture host's version listing, the file-system table, the memory scalars
# and both running-software tables from the collector's files; whole-subtree
# walks in order and stable within a cache period; and a stopped agent
# stopping its collector.
source "$(dirname "$0")/lib.sh"
e2e_begin default
e2e_snmp_begin

HOST=1.3.6.1.4.1.232.11
get() { e2e_snmpget -Oqv "$1" 2>/dev/null | tr -d '"'; }
rows() { e2e_snmpwalk "$1" 2>/dev/null | grep -c "^\.$1\." || true; }

# The collector's first sources land within a few scaled seconds. Query
# only once they have: a table loaded before its file exists stays empty
# for its whole cache period (two real minutes), and a loaded machine can
# be slow enough for that.
for _ in $(seq 600); do
  [ -e "$KESTA_ROOT/tmp/kesta-fsys.txt" ] && [ -e "$KESTA_ROOT/tmp/kesta-swrun.txt" ] &&
    [ -e "$KESTA_ROOT/tmp/kesta-hrswrun.txt" ] && break
  sleep 0.1
done
for _ in $(seq 300); do [ "$(rows $HOST.2.4.1.1.1)" = 4 ] && break; sleep 0.1; done
expect_eq "$(rows $HOST.2.4.1.1.1)" 4 "file-system rows"

# vqxHostOs scalars.
expect_eq "$(get $HOST.1.1.0)" 1 "revision major"
expect_eq "$(get $HOST.1.2.0)" 35 "revision minor"
expect_eq "$(get $HOST.2.2.1.0)" "VMware ESXi 6.5.0 Build-4564106" "OS description"
expect_eq "$(get $HOST.2.2.2.0)" "6.5.0 Build-4564106" "OS version"
expect_eq "$(get $HOST.2.2.4.0)" 25 "OS type"
expect_eq "$(get $HOST.2.2.6.0)" Server "role"
expect_eq "$(get $HOST.2.2.7.0)" Server "role again"
expect_eq "$(get $HOST.2.7.3.0)" 650.11.1.5 "agent version"
[[ "$(get $HOST.2.2.13.0)" == VMkernel\ esx-fixture01.example.com\ 6.5.0* ]] || fail "kernel line"
generic=$(e2e_snmpget -Oqv -Ox $HOST.2.8.1.0 | tr -d ' \n"')
expect_eq "$generic" 67656E657269632074726170206461746100 "generic trap data with its zero octet"
status=$(e2e_snmpget -Oqv -Ox $HOST.2.10.1.0 | tr -d ' \n"')
expect_eq "${#status}" 160 "80-octet status array"
expect_eq "${status:88:8}" 01020123 "host entry: started, ok, revision 1.35"
health=$(e2e_snmpget -Oqv -Ox $HOST.2.10.7.0 | tr -d ' \n"')
expect_eq "${#health}" 128 "64-octet health array"
for o in 2.6.2.0 2.7.1.0 2.11.1.0; do
  e2e_snmpget $HOST.$o | grep -q "No Such Instance" || fail "$o should be noSuchInstance"
done
for o in 2.3.1.0 2.2.8.0 1.4.0; do
  e2e_snmpget $HOST.$o | grep -q "No Such Object" || fail "$o should be noSuchObject"
done

# File systems: sizes in MB and the percent rule.
expect_eq "$(get $HOST.2.4.1.1.2.0)" "VMFS-6 on /vmfs/volumes/datastore1" "file-system name"
expect_eq "$(get $HOST.2.4.1.1.3.0)" 563455 "size in MB"
expect_eq "$(get $HOST.2.4.1.1.5.0)" 2 "percent used"
expect_eq "$(get $HOST.2.4.1.1.5.3)" 69 "percent used of the last"
expect_eq "$(get $HOST.2.4.1.1.6.1)" -1 "no inode counts"
expect_eq "$(get $HOST.2.4.1.1.9.2)" "$(get $HOST.2.4.1.1.2.2)" "column 9 repeats column 2"

# Memory from the collector's memory file.
expect_eq "$(get $HOST.2.13.1.0)" 65439 "total memory"
expect_eq "$(get $HOST.2.13.4.0)" 59105 "kernel unreserved"

# Running software: HOST-RESOURCES rows by PID, ours numbered from 1.
for _ in $(seq 300); do [ "$(rows 1.3.6.1.2.1.25.4.2.1.1)" = 5 ] && break; sleep 0.1; done
hr=$(e2e_snmpwalk 1.3.6.1.2.1.25.4.2.1.1)
expect_eq "$(grep -c INTEGER <<<"$hr")" 5 "hrSWRunTable rows"
grep -q '^\.1\.3\.6\.1\.2\.1\.25\.4\.2\.1\.1\.2099218 = INTEGER: 2099218' <<<"$hr" || fail "PID index"
expect_eq "$(get 1.3.6.1.2.1.25.4.2.1.4.2099218)" hostd "path"
expect_eq "$(get 1.3.6.1.2.1.25.4.2.1.3.2099218)" .0.0 "hrSWRunID"
for _ in $(seq 300); do [ "$(rows $HOST.2.6.1.1.1)" = 5 ] && break; sleep 0.1; done
expect_eq "$(e2e_snmpwalk -Oqv $HOST.2.6.1.1.1 | tr '\n' ' ')" "1 2 3 4 5 " "rows numbered from 1"
expect_eq "$(get $HOST.2.6.1.1.14.5)" 2100341 "identifier is the PID"

# The whole subtree in order, no error, no duplicate, the same twice.
walk1=$(e2e_snmpbulkwalk $HOST 2>&1)
walk2=$(e2e_snmpbulkwalk $HOST 2>&1)
grep -qiE "error|timeout" <<<"$walk1" && fail "bulk walk error: $walk1"
expect_eq "$walk1" "$walk2" "repeated walks"
oids=$(grep '^\.1\.3\.' <<<"$walk1" | sed 's/ = .*//')
grep -qE '^\.1\.3\.6\.1\.4\.1\.232\.11\.2\.(6\.2|7\.1|11\.1)\.0$' <<<"$oids" &&
  fail "a walk returned an object that has no value"
expect_eq "$(sort -u <<<"$oids" | wc -l)" "$(wc -l <<<"$oids")" "no duplicate"
expect_eq "$(sort -t. -k1,1n -k2,2n -k3,3n -k4,4n -k5,5n -k6,6n -k7,7n -k8,8n -k9,9n -k10,10n \
  -k11,11n -k12,12n -k13,13n -k14,14n -k15,15n -k16,16n <<<"$oids")" "$oids" "in order"

# A stopped agent stops its collector.
dc=
for p in /proc/[0-9]*; do
  [ "$(cat "$p/comm" 2>/dev/null)" = kesta-dc ] || continue
  tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qx "KESTA_ROOT=$KESTA_ROOT" && dc=${p#/proc/}
done
[ -n "$dc" ] || fail "no collector process of this agent"
kill -TERM "$E2E_AGENT_PID"
for _ in $(seq 100); do kill -0 "$dc" 2>/dev/null || break; sleep 0.1; done
kill -0 "$dc" 2>/dev/null && fail "collector $dc still running after the agent stopped"
echo PASS
