#!/usr/bin/env bash
# The host-OS module through the real snmpd: the vqxHostOs group from the
# fixture host's version listing, the file-system table, the memory scalars
# and both running-software tables from the collector's files, the
# software-version table from the package database and the NICs; whole-subtree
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

# vqxHostOs scalars: the identity from the fixture's version listing and
# kernel line (uname -a), the host name from uname's node name.
e2e_expect_subtree "vqxHostOs revision" $HOST.1 <<'T'
1.0 = INTEGER: 1
2.0 = INTEGER: 35
3.0 = INTEGER: 2
T
e2e_expect_subtree "vqxHostOs identity" $HOST.2.2 <<'T'
1.0 = STRING: "VMware ESXi 6.5.0 Build-4564106"
2.0 = STRING: "6.5.0 Build-4564106"
3.0 = STRING: "VMware ESXi 6.5.0 Build-4564106"
4.0 = INTEGER: 25
5.0 = INTEGER: 3
6.0 = STRING: "Server"
7.0 = STRING: "Server"
12.0 = STRING: "esx-fixture01.example.com"
13.0 = STRING: "VMkernel esx-fixture01.example.com 6.5.0 #1 SMP Release build-4564106 Oct 26 2016 22:25:03 x86_64 x86_64 x86_64 ESXi"
T
e2e_expect_subtree "vqxHostOs scalar 2.4.2" $HOST.2.4.2 <<'T'
0 = INTEGER: 2
T
# 2.7.1 has no value: the walk passes on to the software-version table
# (the maker's VIBs and the "pqi" driver of the fixture's package
# database, then one row per NIC driver; no FC vendor library is
# installed here) and the agent version. The NIC rows need the NIC model,
# which is built from the collector's NIC listing.
for _ in $(seq 300); do [ -e "$KESTA_ROOT/tmp/kesta-nic-list.txt" ] && break; sleep 0.1; done
e2e_expect_subtree "vqxHostOs software group" $HOST.2.7 <<'T'
2.1.1.0 = INTEGER: 0
2.1.1.1 = INTEGER: 1
2.1.1.2 = INTEGER: 2
2.1.1.3 = INTEGER: 3
2.1.1.4 = INTEGER: 4
2.1.1.5 = INTEGER: 5
2.1.2.0 = INTEGER: 2
2.1.2.1 = INTEGER: 2
2.1.2.2 = INTEGER: 2
2.1.2.3 = INTEGER: 2
2.1.2.4 = INTEGER: 2
2.1.2.5 = INTEGER: 2
2.1.3.0 = INTEGER: 2
2.1.3.1 = INTEGER: 3
2.1.3.2 = INTEGER: 5
2.1.3.3 = INTEGER: 2
2.1.3.4 = INTEGER: 2
2.1.3.5 = INTEGER: 2
2.1.4.0 = STRING: "char-qvlumo"
2.1.4.1 = STRING: "kesta-agents"
2.1.4.2 = STRING: "qvfc-config"
2.1.4.3 = STRING: "smartpqi"
2.1.4.4 = STRING: "ntg3"
2.1.4.5 = STRING: "i40en"
2.1.5.0 = STRING: "Channel driver of the management processor"
2.1.5.1 = STRING: "SNMP agents for the maker's servers"
2.1.5.2 = STRING: "Configures the maker's FC adapters"
2.1.5.3 = STRING: "Storage controller driver"
2.1.5.4 = STRING: "NIC Driver for QV Ethernet 1Gb 4-port BaseT Adapter"
2.1.5.5 = STRING: "NIC Driver for QV Ethernet 10Gb 2-port SFP+ Adapter"
2.1.6.0 = Hex-STRING: 07 E2 06 01 08 00 00
2.1.6.1 = Hex-STRING: 07 E1 03 0F 0C 22 38
2.1.6.2 = Hex-STRING: 07 E3 01 1F 17 3B 3A
2.1.6.3 = Hex-STRING: 07 E2 02 03 04 05 06
2.1.6.4 = Hex-STRING: 07 E1 04 01 01 02 03
2.1.6.5 = Hex-STRING: 07 E1 05 02 09 0A 0B
2.1.7.0 = STRING: "/usr/lib/vmware/vmkmod"
2.1.7.1 = STRING: "/opt/kesta/bin"
2.1.7.2 = STRING: "/opt/qv/qv-fc/bin"
2.1.7.3 = STRING: "/usr/lib/vmware/vmkmod"
2.1.7.4 = STRING: "/usr/lib/vmware/vmkmod"
2.1.7.5 = STRING: "/usr/lib/vmware/vmkmod"
2.1.8.0 = STRING: "650.1.4-1OEM.650.0.0.4240417"
2.1.8.1 = STRING: "650.11.1.5-16"
2.1.8.2 = STRING: "2.0.1-4"
2.1.8.3 = STRING: "1.0.2.1038-1OEM.650.0.0.4598673"
2.1.8.4 = STRING: "4.1.3.0-1vmw"
2.1.8.5 = STRING: "1.8.6"
2.1.9.0 = STRING: "650.1.4-1OEM.650.0.0.4240417"
2.1.9.1 = STRING: "650.11.1.5-16"
2.1.9.2 = STRING: "2.0.1-4"
2.1.9.3 = STRING: "1.0.2.1038-1OEM.650.0.0.4598673"
2.1.9.4 = STRING: "4.1.3.0-1vmw"
2.1.9.5 = STRING: "1.8.6"
3.0 = STRING: "650.11.1.5"
T
hex() { e2e_snmpget -Oqv -Ox "$1" | tr -d ' \n"'; }
zeros() { printf '%0*d' $(($1 * 2)) 0; }
expect_eq "$(hex $HOST.2.8.1.0)" 67656E657269632074726170206461746100 "generic trap data with its zero octet"
# Each module's entry: started, its condition, its revision. Entry 5
# SCSI/SAS (no SAS HBA answers, ok, 1.43), 11 host OS (ok, 1.35), 14
# IDE/SATA (the fixture's disks ok, 1.9), 16 FC (ok from registration: no
# vendor library, 1.34), 18 NIC (the NICs ok, 1.45); no other module writes
# the array.
expect_eq "$(hex $HOST.2.10.1.0)" \
  "$(zeros 20)0102012B$(zeros 20)01020123$(zeros 8)01020109$(zeros 4)01020122$(zeros 4)0102012D$(zeros 4)" "80-octet status array"
# Health bytes: 10 the SAS drives (none), 12 the IDE/SATA disks, 13 FC, 14
# the NICs; the host module writes none.
expect_eq "$(hex $HOST.2.10.7.0)" "$(zeros 10)0200020202$(zeros 49)" "64-octet health array"
for o in 2.6.2.0 2.7.1.0 2.11.1.0; do
  e2e_snmpget $HOST.$o | grep -q "No Such Instance" || fail "$o should be noSuchInstance"
done
for o in 2.3.1.0 2.2.8.0 1.4.0; do
  e2e_snmpget $HOST.$o | grep -q "No Such Object" || fail "$o should be noSuchObject"
done

# File systems from the fixture's df listing (bytes on ESXi 6.5): rows from
# 0 in listing order, sizes in whole megabytes, percent used from size and
# available space, no inode counts.
e2e_expect_table "vqxHoFileSysTable" $HOST.2.4.1.1 "0 1 2 3" <<'T'
1 INTEGER: 0 | 1 | 2 | 3
2 STRING: "VMFS-6 on /vmfs/volumes/datastore1" | "vfat on /vmfs/volumes/5a1b2c3d-4e5f6071-8293-a4b5c6d7e8f9" | "vfat on /vmfs/volumes/5a1b2c3e-01234567-89ab-a4b5c6d7e8f9" | "vfat on /vmfs/volumes/5a1b2c3f-76543210-fedc-a4b5c6d7e8f9"
# 590826340352, 261853184, 261853184, 299712512 bytes
3 INTEGER: 563455 | 249 | 249 | 285
# 17121148928, 162643968, 162357248, 207527936 bytes
4 INTEGER: 16328 | 155 | 154 | 197
# (size - available) x 100 / size with available 547127, 94, 94, 87 MB
5 INTEGER: 2 | 62 | 62 | 69
6 INTEGER: -1 | -1 | -1 | -1
7 INTEGER: -1 | -1 | -1 | -1
8 INTEGER: 2 | 2 | 2 | 2
9 STRING: "VMFS-6 on /vmfs/volumes/datastore1" | "vfat on /vmfs/volumes/5a1b2c3d-4e5f6071-8293-a4b5c6d7e8f9" | "vfat on /vmfs/volumes/5a1b2c3e-01234567-89ab-a4b5c6d7e8f9" | "vfat on /vmfs/volumes/5a1b2c3f-76543210-fedc-a4b5c6d7e8f9"
T

# Memory from the collector's memory line: the esxtop sample's machine,
# free, kernel reserved and kernel unreserved megabytes.
e2e_expect_subtree "vqxHostOsMem" $HOST.2.13 <<'T'
1.0 = INTEGER: 65439
2.0 = INTEGER: 43442
3.0 = INTEGER: 2934
4.0 = INTEGER: 59105
T

# Running software from the fixture's process listing. The name is the
# 30-character column between "Name" and "Security", blanks included; the
# path is the command's first word and the parameters the rest.
for _ in $(seq 300); do [ "$(rows 1.3.6.1.2.1.25.4.2.1.1)" = 5 ] && break; sleep 0.1; done
name() { printf '"%-30s"' "$1"; }
PIDS="2097152 2098043 2099218 2099702 2100341"
NAMES="$(name init) | $(name vmsyslogd) | $(name hostd) | $(name snmpd) | $(name kestahelper)"
e2e_expect_table "hrSWRunTable" 1.3.6.1.2.1.25.4.2.1 "$PIDS" <<T
1 INTEGER: 2097152 | 2098043 | 2099218 | 2099702 | 2100341
2 STRING: $NAMES
3 OID: .0.0 | .0.0 | .0.0 | .0.0 | .0.0
4 STRING: "/bin/init" | "/bin/python" | "hostd" | "/sbin/snmpd" | "/opt/kesta/bin/kestahelper"
5 STRING: "" | "/usr/lib/vmware/vmsyslog/bin/vmsyslogd.pyc" | "++min=0,swapscope=system /etc/vmware/hostd/config.xml" | "" | "-f"
6 INTEGER: 4 | 4 | 4 | 4 | 4
7 INTEGER: 1 | 1 | 1 | 1 | 1
T
for _ in $(seq 300); do [ "$(rows $HOST.2.6.1.1.1)" = 5 ] && break; sleep 0.1; done
e2e_expect_table "vqxHoSwRunning" $HOST.2.6.1.1 "1 2 3 4 5" <<T
1 INTEGER: 1 | 2 | 3 | 4 | 5
2 STRING: $NAMES
3 STRING: "" | "" | "" | "" | ""
4 STRING: "" | "" | "" | "" | ""
5 STRING: "" | "" | "" | "" | ""
6 INTEGER: 1 | 1 | 1 | 1 | 1
7 INTEGER: 2 | 2 | 2 | 2 | 2
8 INTEGER: 1 | 1 | 1 | 1 | 1
9 INTEGER: 1 | 1 | 1 | 1 | 1
10 INTEGER: 1 | 1 | 1 | 1 | 1
11 STRING: "" | "" | "" | "" | ""
12 INTEGER: 2 | 2 | 2 | 2 | 2
13 INTEGER: 1 | 1 | 1 | 1 | 1
14 STRING: "2097152" | "2098043" | "2099218" | "2099702" | "2100341"
15 INTEGER: 1 | 1 | 1 | 1 | 1
T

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
dc=$(e2e_procs_named kesta-dc)
[ -n "$dc" ] || fail "no collector process of this agent"
kill -TERM "$E2E_AGENT_PID"
for _ in $(seq 100); do kill -0 "$dc" 2>/dev/null || break; sleep 0.1; done
kill -0 "$dc" 2>/dev/null && fail "collector $dc still running after the agent stopped"
echo PASS
