#!/usr/bin/env bash
# A listing that never ends is a failed read, not data. On the default host
# the fixture's df is replaced, once the collector has made the first
# file-system listing, by a command that writes valid lines without end:
# the collector cuts each run at its size cap (or its time limit), keeps the
# last listing and makes no marker, and says so once.
#   collector_cut_listing_test.sh [kept]: past the table's next reload (its
#     cache lasts 120 real seconds) the file-system table keeps the rows it
#     had, kesta-main's memory stays within a few MB of before, and a walk
#     of the enterprise subtree serves as much and takes as long as before;
#   collector_cut_listing_test.sh follows: df is honest again, with a fifth
#     file system, before that reload: the collector says so and the table
#     follows it at the reload.
source "$(dirname "$0")/lib.sh"
MODE=${1:-kept}
e2e_begin default
e2e_snmp_begin

HOST=1.3.6.1.4.1.232.11
FS=$HOST.2.4.1.1
DF=$KESTA_ROOT/bin/df
CUT='kesta: file systems: the listing of "df" was cut off at'
WHOLE='kesta: file systems: the listings come whole again'

# The collector's first listing waits for the table with its marker; the
# collector runs df again only once the table has read it.
for _ in $(seq 300); do [ -e "$KESTA_ROOT/tmp/kestafsys.done" ] && break; sleep 0.1; done
[ -e "$KESTA_ROOT/tmp/kestafsys.done" ] || fail "the collector made no file-system listing"
rm -f "$DF"
cat > "$DF" <<'SH'
#!/bin/sh
echo 'Filesystem         Bytes         Used    Available Use% Mounted on'
exec yes 'VMFS-6      590826340352  17121148928 573705191424   3% /vmfs/volumes/flood'
SH
chmod 755 "$DF"

# The rows it had, read from the first listing.
# The session is open before every table is registered in it.
e2e_wait_answer "$FS.2" 'datastore1' || fail "the file-system table is not served"
loaded=$SECONDS
names() { e2e_snmpbulkwalk -Oqv "$FS.2" 2>/dev/null | tr -d '"'; }
rows_before=$(names)
expect_eq "$rows_before" "VMFS-6 on /vmfs/volumes/datastore1
vfat on /vmfs/volumes/5a1b2c3d-4e5f6071-8293-a4b5c6d7e8f9
vfat on /vmfs/volumes/5a1b2c3e-01234567-89ab-a4b5c6d7e8f9
vfat on /vmfs/volumes/5a1b2c3f-76543210-fedc-a4b5c6d7e8f9" "the rows of the first listing"

# A bounded walk of the enterprise subtree: its objects in $E2E_DIR/walk,
# its time in real seconds.
walk_seconds() {
  local t0=$EPOCHREALTIME
  timeout 120 snmpbulkwalk -v2c -c public -On -t 5 -r 1 "127.0.0.1:$E2E_SNMP_PORT" 1.3.6.1.4.1.232 \
    >"$E2E_DIR/walk" 2>/dev/null || true
  awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'
}
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$E2E_AGENT_PID/status"; }
e2e_settled_oids 1.3.6.1.4.1.232 >"$E2E_DIR/settled" || fail "the agent's tables do not settle"
time_before=$(walk_seconds)
objects_before=$(wc -l <"$E2E_DIR/walk")
rss_before=$(rss_kb)

e2e_wait_log "$E2E_AGENT_LOG" "$CUT" 60 || fail "the collector did not cut the listing: $(tail -5 "$E2E_AGENT_LOG")"
if [ "$MODE" = follows ]; then
  rm -f "$DF"
  ln -s _fakecmd "$DF"
  echo 'NFS41      1099511627776 549755813888 549755813888  50% /vmfs/volumes/backup' \
    >>"$KESTA_ROOT/fixture/cmd/df/_.out"
  e2e_wait_log "$E2E_AGENT_LOG" "$WHOLE" 60 || fail "the collector did not say the listing is whole again"
  [ -e "$KESTA_ROOT/tmp/kestafsys.done" ] || fail "no marker for the whole listing"
fi

# Past the table's next reload.
while [ "$SECONDS" -le $((loaded + 122)) ]; do sleep 1; done
rows=$(timeout 60 snmpbulkwalk -v2c -c public -On -Oqv -t 5 -r 1 "127.0.0.1:$E2E_SNMP_PORT" "$FS.2" \
  2>/dev/null | head -n 20 | tr -d '"' || true)
if [ "$MODE" = follows ]; then
  expect_eq "$rows" "$rows_before
NFS41 on /vmfs/volumes/backup" "the rows of the honest listing"
  # 1099511627776 bytes
  expect_eq "$(e2e_snmpget -Oqv "$FS.3.4" 2>/dev/null)" 1048576 "the new file system's size"
  echo "1 passed, 0 failed"
  exit 0
fi
expect_eq "$rows" "$rows_before" "the rows while df writes without end"
expect_eq "$(e2e_count "$E2E_AGENT_LOG" "$CUT")" 1 "lines about the cut listing"
e2e_count "$E2E_AGENT_LOG" "$WHOLE" | grep -qx 0 || fail "the listing was said to be whole"
rss_after=$(rss_kb)
[ $((rss_after - rss_before)) -lt 8192 ] ||
  fail "kesta-main grew from ${rss_before} kB to ${rss_after} kB"
time_after=$(walk_seconds)
objects_after=$(wc -l <"$E2E_DIR/walk")
[ "$objects_after" -le $((objects_before + 20)) ] ||
  fail "the enterprise subtree grew from $objects_before to $objects_after objects"
awk -v a="$time_after" -v b="$time_before" 'BEGIN { exit !(a <= 4 * b + 5) }' ||
  fail "a walk of the enterprise subtree took ${time_after} s, ${time_before} s before"
echo "1 passed, 0 failed"
