#!/usr/bin/env bash
# kestad's command line and its supported-server gate: the management
# processor 103C:3307 with subsystem 1590:00E4 and a supported family.
source "$(dirname "$0")/lib.sh"
e2e_begin lumo5
KD=$KESTA_BIN/kestad
HOSTS=$KESTA_FIXTURE_HOSTS
LIST=$KESTA_ROOT/opt/kesta/pcilist.txt

# -S on the newer processor's host; the PCI list is made from localcli.
rm -f "$LIST"
rc=0; "$KD" -S || rc=$?
expect_eq "$rc" 0 "-S on the lumo5 host"
cmp -s "$LIST" "$HOSTS/lumo5/fixture/cmd/localcli/hardware_pci_list.out" || fail "pcilist.txt is not the localcli listing"

# The scan over listings: the first 103C:3307 decides its subsystem vendor.
pcilist() { printf '%s\n' "Address:~0000:01:00.2" "$@" | sed 's/^/   /' > "$LIST"; }
mp() { printf '%s\n' "Vendor ID: 0x$1" "Device ID: 0x$2" "SubVendor ID: 0x$3" "SubDevice ID: 0x$4"; }
while IFS='|' read -r want what; do
  case $what in
    "other daemon's processor") pcilist $(mp 103c 3307 103c 3381 | tr ' ' '~') ;;
    "other daemon's first, ours later") pcilist $(mp 103c 3307 103c 3381 | tr ' ' '~') $(mp 103c 3307 1590 00e4 | tr ' ' '~') ;;
    "ours after another device") pcilist $(mp 8086 1521 103c 3381 | tr ' ' '~') $(mp 103c 3307 1590 00e4 | tr ' ' '~') ;;
    "ours with another subdevice first") pcilist $(mp 103c 3307 1590 00e5 | tr ' ' '~') $(mp 103c 3307 1590 00e4 | tr ' ' '~') ;;
    "ids split by another line") pcilist "Vendor~ID:~0x103c" "Device~ID:~0x3307" "Device~Class:~0x0880" "SubVendor~ID:~0x1590" "SubDevice~ID:~0x00e4" ;;
    "no processor") pcilist $(mp 8086 1521 103c 3381 | tr ' ' '~') ;;
  esac
  sed -i 's/~/ /g' "$LIST"
  rc=0; "$KD" -S || rc=$?
  expect_eq "$rc" "$want" "-S with $what"
done <<'CASES'
1|other daemon's processor
1|other daemon's first, ours later
0|ours after another device
0|ours with another subdevice first
1|ids split by another line
1|no processor
CASES
rm -f "$LIST"

# The family: the maker's server only as a Maravel or Convexa, another
# maker's whatever its family (manufacturer and family of the SMBIOS system
# record: its first and sixth strings).
SMBIOS=$KESTA_ROOT/vmfs/devices/char/mem/smbios
cp "$SMBIOS" "$E2E_DIR/smbios.lumo5"
while IFS='|' read -r want maker fam; do
  awk -v m="$maker" -v f="$fam" '/^record / {r = ($2 == 1); n = 0}
    r && /^  str / {n++; if (n == 1) $0 = "  str \"" m "\""; if (n == 6) $0 = "  str \"" f "\""}
    {print}' "$HOSTS/default/fixture/smbios.txt" | "$KESTA_BIN/smbiosgen" -o "$SMBIOS" || fail "smbiosgen"
  rc=0; "$KD" -S || rc=$?
  expect_eq "$rc" "$want" "-S on a server of $maker, family $fam"
done <<'CASES'
0|QV|Maravel
0|QV|Convexa Gen2
1|QV|Oldline
1|QV Systems|Kestrel
0|Other Maker|Oldline
CASES
# Without an SMBIOS image nothing runs, -S neither.
rm "$SMBIOS"
rc=0; "$KD" -S 2>/dev/null || rc=$?
expect_eq "$rc" 1 "-S without SMBIOS"
rc=0; "$KD" -f 2>/dev/null || rc=$?
expect_eq "$rc" 1 "no SMBIOS"
cp "$E2E_DIR/smbios.lumo5" "$SMBIOS"

# -D before -S shows the gate's debug lines under "kesta2".
out=$("$KD" -Dkesta2 -S 2>&1) || true
grep -q 'system_is_supported(): Detected Supported Lumo5 system\.' <<<"$out" || fail "-D -S: $out"
grep -q 'family_is_supported(): Detected Supported Server Family\.' <<<"$out" || fail "-D -S: $out"
grep -q 'system_is_supported() check done\.  Returning status \[1\]' <<<"$out" || fail "-D -S: $out"

# The option table: a letter of the option string with no meaning here,
# one outside it and a -D without its tokens all print the unknown-option
# line (after getopt's own) and the usage, and exit 0.
e2e_expect_options "$KD" <<'CASES'
-I 2|0|I|yes
-O|0|O|yes
-A|0|A|yes
-x|0|?|yes
-f -D|0|?|yes
-L -S|0|-|no
-S -O|0|-|no
CASES
echo "1 passed, 0 failed"
