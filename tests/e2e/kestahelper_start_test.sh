#!/usr/bin/env bash
# kestahelper's command line, its supported-server gate and a foreground
# run stopped by SIGTERM.
source "$(dirname "$0")/lib.sh"
e2e_begin default
KH=$KESTA_BIN/kestahelper
HOSTS=$KESTA_FIXTURE_HOSTS

# -S: supported on the default host; the PCI list is made from localcli.
rm -f "$KESTA_ROOT/opt/kesta/pcilist.txt"
rc=0; "$KH" -S || rc=$?
expect_eq "$rc" 0 "-S on the default host"
cmp -s "$KESTA_ROOT/opt/kesta/pcilist.txt" "$HOSTS/default/fixture/cmd/localcli/hardware_pci_list.out" \
  || fail "pcilist.txt is not the localcli listing"

# A link at the list's name, to someone else's file or to nowhere, is not
# the agent's list: it is replaced by the listing, its target is neither
# written nor created.
echo "root:x:0:0::/root:/bin/sh" > "$KESTA_ROOT/etc/passwd"
cp "$KESTA_ROOT/etc/passwd" "$E2E_DIR/passwd"
for target in "$KESTA_ROOT/etc/passwd" "$KESTA_ROOT/etc/made-by-the-agent"; do
  rm -f "$KESTA_ROOT/opt/kesta/pcilist.txt"
  ln -s "$target" "$KESTA_ROOT/opt/kesta/pcilist.txt"
  rc=0; "$KH" -S || rc=$?
  expect_eq "$rc" 0 "-S with a link to $target at the list"
  [ -L "$KESTA_ROOT/opt/kesta/pcilist.txt" ] && fail "the link to $target is still there"
  cmp -s "$KESTA_ROOT/opt/kesta/pcilist.txt" "$HOSTS/default/fixture/cmd/localcli/hardware_pci_list.out" \
    || fail "pcilist.txt is not the localcli listing after a link to $target"
done
cmp -s "$KESTA_ROOT/etc/passwd" "$E2E_DIR/passwd" || fail "the link's target was written"
[ -e "$KESTA_ROOT/etc/made-by-the-agent" ] && fail "the dangling link's target was created"

# An existing list is read unchanged, even a stale one without the
# management processor.
grep -v 'Device ID: 0x3307' "$HOSTS/default/fixture/cmd/localcli/hardware_pci_list.out" \
  > "$KESTA_ROOT/opt/kesta/pcilist.txt"
cp "$KESTA_ROOT/opt/kesta/pcilist.txt" "$E2E_DIR/stale"
rc=0; "$KH" -S || rc=$?
expect_eq "$rc" 1 "-S with a stale list"
cmp -s "$KESTA_ROOT/opt/kesta/pcilist.txt" "$E2E_DIR/stale" || fail "the stale list was rewritten"
rm -f "$KESTA_ROOT/opt/kesta/pcilist.txt"

# A line that breaks the processor's four lines is scanned again from
# itself: a second vendor line right after the first still starts a match,
# while ids split by another line do not.
pcilist() {
  printf '   Address: 0000:01:00.2\n   Vendor ID: 0x%s\n' "$1" > "$KESTA_ROOT/opt/kesta/pcilist.txt"
  shift
  printf '%s\n' "$@" >> "$KESTA_ROOT/opt/kesta/pcilist.txt"
}
pcilist 103c '   Vendor ID: 0x103c' '   Device ID: 0x3307' '   SubVendor ID: 0x103c' '   SubDevice ID: 0x3381'
rc=0; "$KH" -S || rc=$?
expect_eq "$rc" 0 "-S with a repeated vendor line"
pcilist 103c '   Device ID: 0x3307' '   Device Class: 0x0880' '   SubVendor ID: 0x103c' '   SubDevice ID: 0x3381'
rc=0; "$KH" -S || rc=$?
expect_eq "$rc" 1 "-S with the ids split by another line"
pcilist 103c '   Device ID: 0x3307' '   SubVendor ID: 0x103c' '   SubDevice ID: 0x00e4'
rc=0; "$KH" -S || rc=$?
expect_eq "$rc" 1 "-S with the other agent's subsystem id"
rm -f "$KESTA_ROOT/opt/kesta/pcilist.txt"

# A listing that failed is not kept: the start says not supported and
# leaves no list behind, and the next start, with localcli working again,
# lists anew. An empty list that such a start once left is listed anew too.
ANSWER=$KESTA_ROOT/fixture/cmd/localcli/hardware_pci_list
cp "$ANSWER.out" "$E2E_DIR/pci_list.out"
fail_listing() {  # exit status, what it writes: none, whole, nul or text
  case $2 in
    none) : > "$ANSWER.out" ;;
    whole) cp "$E2E_DIR/pci_list.out" "$ANSWER.out" ;;
    nul) { head -c 200 "$E2E_DIR/pci_list.out"; printf '\0'; tail -c +201 "$E2E_DIR/pci_list.out"; } > "$ANSWER.out" ;;
    text) echo "Unable to get the PCI device list" > "$ANSWER.out" ;;
  esac
  echo "$1" > "$ANSWER.rc"
}
good_listing() { cp "$E2E_DIR/pci_list.out" "$ANSWER.out"; rm -f "$ANSWER.rc"; }
while IFS='|' read -r status out what; do
  rm -f "$KESTA_ROOT/opt/kesta/pcilist.txt"
  fail_listing "$status" "$out"
  rc=0; "$KH" -S || rc=$?
  expect_eq "$rc" 1 "-S when localcli $what"
  [ -e "$KESTA_ROOT/opt/kesta/pcilist.txt" ] && fail "a list was kept when localcli $what"
  good_listing
  rc=0; "$KH" -S || rc=$?
  expect_eq "$rc" 0 "-S after localcli $what"
  cmp -s "$KESTA_ROOT/opt/kesta/pcilist.txt" "$E2E_DIR/pci_list.out" || fail "no list made after localcli $what"
done <<'CASES'
1|none|failed with no output
1|whole|failed after a whole listing
0|nul|wrote a NUL byte
0|text|named no PCI function
CASES
: > "$KESTA_ROOT/opt/kesta/pcilist.txt"
rc=0; "$KH" -S || rc=$?
expect_eq "$rc" 0 "-S with an empty list left"
cmp -s "$KESTA_ROOT/opt/kesta/pcilist.txt" "$E2E_DIR/pci_list.out" || fail "the empty list was not made anew"

# The maker's server of an unsupported family fails the gate.
cp "$KESTA_ROOT/vmfs/devices/char/mem/smbios" "$E2E_DIR/smbios.default"
cp "$HOSTS/unsupported/vmfs/devices/char/mem/smbios" "$KESTA_ROOT/vmfs/devices/char/mem/smbios"
rc=0; "$KH" -S || rc=$?
expect_eq "$rc" 1 "-S on an unsupported family"
# Another maker's server passes whatever its family.
sed '/^record 1 /{n;s/str "QV"/str "Other Maker"/}' "$HOSTS/unsupported/fixture/smbios.txt" \
  | "$KESTA_BIN/smbiosgen" -o "$KESTA_ROOT/vmfs/devices/char/mem/smbios" || fail "smbiosgen"
rc=0; "$KH" -S || rc=$?
expect_eq "$rc" 0 "-S on another maker's server of an unknown family"
# Without an SMBIOS image the agent does not start.
rm "$KESTA_ROOT/vmfs/devices/char/mem/smbios"
rc=0; "$KH" -f 2>/dev/null || rc=$?
expect_eq "$rc" 1 "no SMBIOS"
cp "$E2E_DIR/smbios.default" "$KESTA_ROOT/vmfs/devices/char/mem/smbios"

# -D before -S shows the check's debug lines; -S before -D ignores -D.
out=$("$KH" -Dkesta -S 2>&1) || true
grep -q 'system_is_supported() check done.  Returning status \[1\]' <<<"$out" || fail "-D -S: no debug output: $out"
out=$("$KH" -S -Dkesta 2>&1) || true
[ -z "$out" ] || fail "-S -D printed: $out"

# The option table.
e2e_expect_options "$KH" <<'CASES'
-O|0|O|yes
-A|0|A|yes
-x|0|x|yes
-I7|0|-|yes
-Iz|0|-|yes
-I7 -S|0|-|yes
-I2 -L -S|0|-|no
-I0 -S -O|0|-|no
CASES

# -f as -S: a start without the listing ends as not supported, the
# run below lists anew.
rm -f "$KESTA_ROOT/opt/kesta/pcilist.txt"
fail_listing 1 none
rc=0; "$KH" -f 2>/dev/null || rc=$?
expect_eq "$rc" 1 "-f when localcli failed"
[ -e "$KESTA_ROOT/opt/kesta/pcilist.txt" ] && fail "a list was kept by -f when localcli failed"
good_listing

# -f: the agent starts its collector, runs its loop, and on SIGTERM stops
# it, removes the collector files and exits 0, leaving no process behind.
export KESTA_TIME_SCALE=50
"$KH" -f >"$E2E_DIR/agent.log" 2>&1 &
agent=$!
E2E_PIDS+=("$agent")
collector=
for _ in $(seq 100); do
  collector=$(ps -o pid=,comm= --ppid "$agent" | awk '$2 == "kesta-dc" {print $1}' || true)
  [ -n "$collector" ] && break
  sleep 0.1
done
[ -n "$collector" ] || fail "no collector started"
sleep 1
kill -0 "$agent" 2>/dev/null || fail "the agent stopped by itself: $(cat "$E2E_DIR/agent.log")"
cmp -s "$KESTA_ROOT/opt/kesta/pcilist.txt" "$E2E_DIR/pci_list.out" || fail "-f made no list after a failed one"
touch "$KESTA_ROOT/tmp/kesta-left.txt" "$KESTA_ROOT/tmp/other.txt"
kill -TERM "$agent"
rc=0; wait "$agent" || rc=$?
expect_eq "$rc" 0 "exit status after SIGTERM"
kill -0 "$collector" 2>/dev/null && fail "the collector $collector is still running"
ls "$KESTA_ROOT"/tmp/kesta*.txt >/dev/null 2>&1 && fail "collector files left: $(ls "$KESTA_ROOT"/tmp)"
[ -e "$KESTA_ROOT/tmp/other.txt" ] || fail "removed a file that is not the collector's"
grep -q 'kesta ver 650.11.1.5-16 is running' "$E2E_DIR/agent.log" || fail "no start message"
echo "1 passed, 0 failed"
