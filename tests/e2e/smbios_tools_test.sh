#!/usr/bin/env bash
# The SMBIOS tools against generated SMBIOS images: ipmiaddr's one output
# line and exit statuses, platcheck's exit statuses.
source "$(dirname "$0")/lib.sh"
e2e_begin default

DEV=$KESTA_ROOT/vmfs/devices/char/mem/smbios
GEN=$KESTA_BIN/smbiosgen
# The first model SKU of ipmiaddr's list; the other SKUs below are made up.
LISTED=$(grep -v -e '^#' -e '^[[:space:]]*$' \
  "$KESTA_SRC/common/ManagedResourceInterfaces/SmBios/pmx_models.txt" | head -n1)
[ -n "$LISTED" ] || fail "no model SKU in pmx_models.txt"

bios() {  # bios <flag byte 14>: a BIOS record
  printf 'record 0 0\n  str "QV"\n  str "U30"\n  u16 0xF000\n  str "01/01/2021"\n'
  printf '  u8 0x3F\n  bytes 90 E8 9D 4B %s 00 00 00\n  u8 0x83\n  u8 0x17\n' "$1"
}
system() {  # system <manufacturer> <product> <sku>: a system record
  printf 'record 1 0x100\n  str "%s"\n  str "%s"\n  str "v1"\n  str "SN"\n' "$1" "$2"
  printf '  uuid 00112233-4455-6677-8899-aabbccddeeff\n  u8 6\n  str "%s"\n  str "F"\n' "$3"
}
CPU=0
cpu() {  # cpu <designation> <status byte>: a processor record
  CPU=$((CPU + 1))
  printf 'record 4 0x4%02x\n  str "%s"\n  u8 3\n  u8 0xB3\n  str "Intel"\n' "$CPU" "$1"
  printf '  u64 0\n  strnum 0\n  u8 0\n  u16 100\n  u16 4000\n  u16 2400\n  u8 %s\n' "$2"
}
image() { "$GEN" -o "$DEV" || fail "smbiosgen"; }

# check <tool> <case> <expected status> [expected output]
check() {
  local tool=$1 name=$2 want_rc=$3 want_out=${4:-} out rc=0
  out=$("$KESTA_BIN/$tool" 2>"$E2E_DIR/stderr") || rc=$?
  expect_eq "$rc" "$want_rc" "$tool $name: exit status"
  expect_eq "$out" "$want_out" "$tool $name: output"
  expect_eq "$(cat "$E2E_DIR/stderr")" "" "$tool $name: standard error"
}

# --- ipmiaddr ---------------------------------------------------------------
{ bios 00; system QV Server "$LISTED"; cpu 1/3/0 0x41; cpu 2/2/1 0x41; } | image
check ipmiaddr "lowest blade 1" 0 0x000fe0e2110000
{ system QV Server "$LISTED"; cpu 1/1/0 0x41; } | image
check ipmiaddr "blade number 0" 0 0x000fe062110000
{ system QV Server "$LISTED"; cpu 1/8/0 0x41; cpu 1/9/0 0x41; } | image
check ipmiaddr "blade number 7" 0 0x000fe3e2110000
{ system QV Server "PMX99X-999"; cpu 1/1/0 0x41; } | image
check ipmiaddr "unlisted SKU" 254
{ system QV Server "${LISTED,,}"; cpu 1/1/0 0x41; } | image
check ipmiaddr "SKU differing in case" 254
{ system QV Server "$LISTED"; cpu "Proc 1" 0x41; cpu 1/2 0x41; cpu 1/x/0 0x41; cpu 1/3/0 0x01; } | image
check ipmiaddr "no designation that parses on a populated socket" 253
{ system QV Server "$LISTED"; cpu 1/0/0 0x41; } | image
check ipmiaddr "middle number 0" 253
{ system QV Server "$LISTED"; cpu 1/9/0 0x41; } | image
check ipmiaddr "middle number 9" 253
{ system QV Server "$LISTED"; cpu 1/99999999999/0 0x41; } | image
check ipmiaddr "middle number too large for an int" 253
{ bios 00; cpu 1/1/0 0x41; } | image
check ipmiaddr "no system record" 252
{ system QV Server "$LISTED"; } | image
check ipmiaddr "no processor records" 253
{ bios 00; system QV Server "$LISTED"; echo "truncate 100"; } | image
check ipmiaddr "table cut inside the system record" 252
{ system QV Server "$LISTED"; cpu 1/2/0 0x41; cpu 1/1/0 0x41; echo "truncate 150"; } | image
check ipmiaddr "table cut inside the second processor" 0 0x000fe0e2110000
rm -f "$DEV"
check ipmiaddr "missing SMBIOS device" 255
printf 'no entry point here' >"$DEV"
check ipmiaddr "image without an entry point" 255

# --- platcheck --------------------------------------------------------------
{ bios 01; system "Other Maker" "Box 1" X; } | image
check platcheck "generation flag on another maker's server" 1
{ bios 01; } | image
check platcheck "generation flag and no system record" 1
{ bios 00; system qve "Kestrel vEk10 Plus" X; } | image
check platcheck "qve with Vek10 in mixed case" 1
{ bios 00; system QV "Kestrel VEK10" X; } | image
check platcheck "QV with VEK10" 1
{ bios 00; system "QV " "Kestrel Vek10" X; } | image
check platcheck "QV followed by a blank" 0
{ bios 00; system QV "Kestrel Vek9 and Vek11" X; } | image
check platcheck "Vek9 and Vek11 without Vek10" 0
{ bios 00; system "Other Maker" "Kestrel Vek10" X; } | image
check platcheck "another maker's Vek10" 0
{ system QV "Kestrel Vek10" X; } | image
check platcheck "no BIOS record" 254
{ bios 00; } | image
check platcheck "no system record" 254
rm -f "$DEV"
check platcheck "missing SMBIOS device" 255

# The default fixture host is a ninth-generation server of the maker.
cp "$KESTA_FIXTURE_HOSTS/default/vmfs/devices/char/mem/smbios" "$DEV"
check platcheck "default fixture host" 0
check ipmiaddr "default fixture host" 254

echo "PASS smbios tools"
