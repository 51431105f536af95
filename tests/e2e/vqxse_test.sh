#!/usr/bin/env bash
# The PCI slot and function tables through the real snmpd: one slot row per
# device (function 0) and per empty expansion slot of the fixture host's
# SMBIOS table, one function row per PCI function, and a GET of a walked
# four-part slot instance.
source "$(dirname "$0")/lib.sh"
e2e_begin default
e2e_snmp_begin

SE=1.3.6.1.4.1.232.1.2.13
SLOT=$SE.1.1
FUNC=$SE.2.1
e2e_wait_answer $SLOT.1 INTEGER || fail "no slot rows"
walk=$(e2e_snmpwalk $SE 2>/dev/null)
instances() { grep -oE "^\.$1\.[0-9.]+ " <<<"$walk" | sed "s/^\.$1\.//; s/ \$//" | tr '\n' ' '; }

# Function 0 of each device (bus, device, function, physical slot), then the
# three empty slots (bus 0xFF, device/function 0xFF).
expect_eq "$(instances $SLOT.1)" \
  "0.29.0.0 1.0.0.0 2.0.0.0 3.0.0.3 4.0.0.1 5.0.0.0 11.0.0.0 12.0.0.0 255.31.7.2 255.31.7.4 255.31.7.5 " "slot rows"
expect_eq "$(instances $FUNC.1)" \
  "0.29.0 0.31.2 1.0.0 1.0.1 1.0.2 2.0.0 2.0.1 2.0.2 2.0.3 3.0.0 4.0.0 4.0.1 5.0.0 11.0.0 12.0.0 " "function rows"
expect_eq "$(instances $SLOT.7)" "" "the slot speed is not served"

e2e_expect_walk "slot" "$walk" <<EOF
$SLOT.1.4.0.0.1|INTEGER: 4
$SLOT.2.4.0.0.1|INTEGER: 0
$SLOT.3.4.0.0.1|INTEGER: 1
$SLOT.4.4.0.0.1|STRING: "80861572"
$SLOT.5.4.0.0.1|STRING: "QV Ethernet 10Gb 2-port SFP+ Adapter"
$SLOT.6.4.0.0.1|INTEGER: 9
$SLOT.8.4.0.0.1|INTEGER: 0
$SLOT.9.4.0.0.1|INTEGER: 6
$SLOT.10.4.0.0.1|INTEGER: 1
$SLOT.11.4.0.0.1|INTEGER: 0
$SLOT.12.4.0.0.1|INTEGER: -1
$SLOT.13.4.0.0.1|INTEGER: 0
$SLOT.3.3.0.0.3|INTEGER: 3
$SLOT.5.3.0.0.3|STRING: "Tesselon P8i Controller"
$SLOT.4.0.29.0.0|STRING: "80868D26"
$SLOT.6.0.29.0.0|INTEGER: 2
$SLOT.9.0.29.0.0|INTEGER: 2
$SLOT.5.12.0.0.0|STRING: "KX3200 NVMe SSD Controller"
$SLOT.1.255.31.7.2|INTEGER: 255
$SLOT.2.255.31.7.2|INTEGER: 31
$SLOT.3.255.31.7.2|INTEGER: 2
$SLOT.4.255.31.7.2|Hex-STRING: FF FF FF FF FF FF FF FF 
$SLOT.5.255.31.7.2|STRING: "(Empty)"
$SLOT.6.255.31.7.2|INTEGER: 9
$SLOT.8.255.31.7.2|INTEGER: 2
$SLOT.9.255.31.7.2|INTEGER: 6
$SLOT.10.255.31.7.2|INTEGER: 2
$SLOT.12.255.31.7.2|INTEGER: -1
$SLOT.4.255.31.7.4|Hex-STRING: FF FF FF FF FF FF FF FF 
$SLOT.5.255.31.7.4|STRING: "(No PCI Bus Controller)"
$SLOT.6.255.31.7.4|INTEGER: 3
$SLOT.9.255.31.7.4|INTEGER: 18
$SLOT.5.255.31.7.5|STRING: "(Empty)"
$SLOT.6.255.31.7.5|INTEGER: 11
$SLOT.9.255.31.7.5|INTEGER: 6
EOF

e2e_expect_walk "function" "$walk" <<EOF
$FUNC.4.0.29.0|Hex-STRING: 20 03 0C 
$FUNC.5.0.29.0|STRING: "USB Controller"
$FUNC.6.0.29.0|INTEGER: 36134
$FUNC.7.0.29.0|INTEGER: 32902
$FUNC.5.0.31.2|STRING: "SATA Contrller"
$FUNC.5.1.0.0|STRING: "Base System Peripheral"
$FUNC.5.1.0.1|STRING: "VGA/8514 Compatible Controller"
$FUNC.4.1.0.2|Hex-STRING: 02 00 07 
$FUNC.5.1.0.2|STRING: "Other"
$FUNC.5.3.0.0|STRING: "SAS Controller"
$FUNC.5.5.0.0|STRING: "RAID Controller"
$FUNC.6.2.0.0|INTEGER: 8894
$FUNC.7.2.0.0|INTEGER: 4156
$FUNC.8.2.0.0|INTEGER: 1
$FUNC.9.2.0.0|INTEGER: 14
$FUNC.10.2.0.0|INTEGER: 2
$FUNC.6.3.0.0|INTEGER: 655
$FUNC.7.3.0.0|INTEGER: 36869
$FUNC.4.11.0.0|Hex-STRING: 02 08 01 
$FUNC.5.11.0.0|STRING: "SSD Controller"
$FUNC.6.11.0.0|INTEGER: 2561
$FUNC.7.11.0.0|INTEGER: 7661
EOF

# A GET of walked four-part instances names the same rows.
for inst in 4.0.0.1 255.31.7.4 0.29.0.0; do
  for col in 4 5 9; do
    got=$(e2e_snmpget $SLOT.$col.$inst 2>/dev/null | sed 's/^[^=]*= //')
    want=$(e2e_walk_value "$SLOT.$col.$inst" <<<"$walk")
    expect_eq "$got" "$want" "GET of $SLOT.$col.$inst"
  done
done
e2e_snmpget $SLOT.7.4.0.0.1 2>/dev/null | grep -q 'No Such Object' || fail "column 7 answered"
kill -0 "$E2E_AGENT_PID" || fail "the agent stopped"
echo "1 passed, 0 failed"
