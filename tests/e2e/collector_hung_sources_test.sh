#!/usr/bin/env bash
# A host command that hangs holds up none of the other sources: each of its
# passes ends at the collector's time limit (120 s of the agents' clock,
# 1.2 real seconds here) as a failed read, and the source then waits
# behind the sources that came due meanwhile.
#   collector_hung_sources_test.sh [esxtop]: esxtop hangs from the start:
#     the NIC, IDE disk, file-system and running-software tables serve the
#     fixture host's rows, the health log's static records are sent, and
#     no usage record is;
#   collector_hung_sources_test.sh ps: the same with ps hanging, which the
#     usage sample and the health log's service list both run;
#   collector_hung_sources_test.sh version: the OS version listing hangs at
#     start: the agent waits on it once, not twice, before it registers,
#     serves the kernel line of uname -a meanwhile, and the whole identity
#     once a later pass of the collector reads the listing.
source "$(dirname "$0")/lib.sh"
MODE=${1:-esxtop}
e2e_begin default

HOST=1.3.6.1.4.1.232.11
DISK=1.3.6.1.4.1.232.14.2.4.1.1
PHYS=1.3.6.1.4.1.232.18.2.3.1.1
get() { e2e_snmpget -Oqv "$1" 2>/dev/null | tr -d '"'; }
rows() { e2e_snmpwalk "$1" 2>/dev/null | grep -c "^\.$1\." || true; }
# A table loaded before its work file exists keeps that empty load for its
# cache time (up to two real minutes, not sped up): wait past it.
wait_rows() {  # column-oid rows
  for _ in $(seq 1500); do [ "$(rows "$1")" = "$2" ] && return 0; sleep 0.1; done
  fail "$1: $(rows "$1") rows, not $2"
}
wait_file() {  # host path [seconds]
  for _ in $(seq $((${2:-30} * 10))); do [ -e "$KESTA_ROOT$1" ] && return 0; sleep 0.1; done
  fail "no $1 after ${2:-30} s: $(tail -5 "$E2E_AGENT_LOG")"
}
# Replaces a host command by a wrapper: the fixture's answer keeps coming
# from _fakecmd through a link of the command's own name in real/.
wrap() {  # command script-body
  mkdir -p "$KESTA_ROOT/real"
  ln -sf ../bin/_fakecmd "$KESTA_ROOT/real/$1"
  rm -f "$KESTA_ROOT/bin/$1"
  printf '#!/bin/sh\n%s\nexec "$KESTA_ROOT/real/%s" "$@"\n' "$2" "$1" >"$KESTA_ROOT/bin/$1"
  chmod 755 "$KESTA_ROOT/bin/$1"
}

if [ "$MODE" = version ]; then
  # Each call of the listing notes the process that ran it.
  wrap localcli 'if [ "$*" = "system version get" ]; then
  echo "$PPID" >>"$KESTA_ROOT/version.calls"
  [ -e "$KESTA_ROOT/version.good" ] || exec sleep 600
fi'
  e2e_snmp_begin
  # Registered: the agent ran the listing once, its time limit the only
  # wait on it.
  expect_eq "$(grep -cx "$E2E_AGENT_PID" "$KESTA_ROOT/version.calls")" 1 "the agent's version listings before it registered"
  KERNEL='VMkernel esx-fixture01.example.com 6.5.0 #1 SMP Release build-4564106 Oct 26 2016 22:25:03 x86_64 x86_64 x86_64 ESXi'
  e2e_wait_answer $HOST.2.2.13 "$KERNEL" 30 || fail "the kernel line is not served: $(e2e_snmpwalk $HOST.2.2)"
  for o in 1 2 3; do expect_eq "$(get $HOST.2.2.$o.0)" "" "2.2.$o without the listing"; done
  expect_eq "$(get $HOST.2.2.7.0)" Server "the role"
  touch "$KESTA_ROOT/version.good"
  for _ in $(seq 300); do [ "$(get $HOST.2.2.2.0)" = "6.5.0 Build-4564106" ] && break; sleep 0.1; done
  e2e_expect_subtree "the identity once the listing reads" $HOST.2.2 <<T
1.0 = STRING: "VMware ESXi 6.5.0 Build-4564106"
2.0 = STRING: "6.5.0 Build-4564106"
3.0 = STRING: "VMware ESXi 6.5.0 Build-4564106"
4.0 = INTEGER: 25
5.0 = INTEGER: 3
6.0 = STRING: "Server"
7.0 = STRING: "Server"
12.0 = STRING: "esx-fixture01.example.com"
13.0 = STRING: "$KERNEL"
T
  echo "1 passed, 0 failed"
  exit 0
fi

[ "$MODE" = esxtop ] || [ "$MODE" = ps ] || fail "unknown mode $MODE"
wrap "$MODE" 'exec sleep 600'
DHX=$E2E_DIR/dhx.jsonl
E2E_MPSIM_ARGS="--dhx-log=$DHX" e2e_snmp_begin

# The sources behind the hung one come: their work files first (a table
# asked before its file is there would stay empty for its cache time).
for f in /tmp/kesta-nic-list.txt /tmp/kesta-sataDisk.txt /tmp/kesta-fsys.txt /tmp/kesta-swrun.txt \
  /tmp/kesta-hrswrun.txt; do
  wait_file "$f" 60
done
wait_rows $PHYS.1 6
expect_eq "$(get $PHYS.32.1)" KN1G4-001 "the first NIC's part number"
wait_rows $DISK.1 2
expect_eq "$(get $DISK.3.1.2)" KS480SSDWR "the second disk's model"
wait_rows $HOST.2.4.1.1.1 4
expect_eq "$(e2e_snmpbulkwalk -Oqv $HOST.2.4.1.1.2 2>/dev/null | tr -d '"')" "VMFS-6 on /vmfs/volumes/datastore1
vfat on /vmfs/volumes/5a1b2c3d-4e5f6071-8293-a4b5c6d7e8f9
vfat on /vmfs/volumes/5a1b2c3e-01234567-89ab-a4b5c6d7e8f9
vfat on /vmfs/volumes/5a1b2c3f-76543210-fedc-a4b5c6d7e8f9" "the file systems"
wait_rows 1.3.6.1.2.1.25.4.2.1.1 5
expect_eq "$(e2e_snmpbulkwalk -Oqv 1.3.6.1.2.1.25.4.2.1.1 2>/dev/null | tr '\n' ' ')" \
  "2097152 2098043 2099218 2099702 2100341 " "the running processes"

# The health log's static request is answered: the driver records come
# (with ps hanging there is no service list to send).
for _ in $(seq 300); do grep -q '"code":5,.*"strings":\["ntg3 ",' "$DHX" 2>/dev/null && break; sleep 0.1; done
grep -q '"code":5,.*"strings":\["ntg3 ",' "$DHX" || fail "no driver record: $(tail -3 "$DHX")"
[ -e "$KESTA_ROOT/tmp/bbstatic" ] && fail "the static-data request stays unanswered"
# No usage sample was ever whole: no usage record.
expect_eq "$(e2e_count "$DHX" '"op":"log",.*"code":1[123],')" 0 "usage records"
echo "1 passed, 0 failed"
