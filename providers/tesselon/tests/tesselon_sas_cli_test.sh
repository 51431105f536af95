#!/usr/bin/env bash
# The SAS topology of two simulated controllers (sas.scenario) through the
# test CIM server's command line: the controller-side ports and endpoints of
# each port name, the drive-side ones of each disk path with their keys,
# names and path status, the initiator-target paths (none across
# controllers, none for a port the controller lacks) and their state after
# a path changed, and the carrier firmware of authenticated disks.
set -euo pipefail
export LC_ALL=C
cimhost=$1 plugin=$2 zksim=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/kesta-tesselon-sas-XXXXXX)
. "$here/cli_server.sh"
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"
. "$here/storage_steps.sh"
storage_serve sas
host=$(hostname)

device() {  # class, id key, id, system
  echo "$1.CreationClassName=\"$1\",$2=\"$3\",SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"${4:-ZKSAS0001}\""
}

# -------------------------------------------------------- controller side
check "controller-side ports" "ZKSAS0001:1I
ZKSAS0001:2I
ZKSAS0002:1E
ZKSAS0002:1I
ZKSAS0002:2E
ZKSAS0002:2I
ZKSAS0002:3I
ZKSAS0002:4I" "$(keys NRX_ZKISASPort DeviceID)"
check "controller-side endpoints" "$(keys NRX_ZKISASPort DeviceID)" \
  "$(keys NRX_ZKISASSCSIProtocolEndpoint Name)"
check "port 2I" '  ElementName [string] = "Port:2I"
  PortType [uint16] = 94
  UsageRestriction [uint16] = 4' \
  "$(props "$(device NRX_ZKISASPort DeviceID ZKSAS0001:2I)" ElementName PortType UsageRestriction)"
check "endpoint 1I" '  ElementName [string] = "Protocol Endpoint for Port:1I"
  Role [uint16] = 2' \
  "$(props "$(device NRX_ZKISASSCSIProtocolEndpoint Name ZKSAS0001:1I)" ElementName Role)"

# ------------------------------------------------------------- drive side
# The simulator's disk model reaches the data library without its blanks.
a=MODELX-123456 d2=ZKSIMZS300SAS-ZKSAP2 d3=ZKSIMZS300SAS-AB12 d4=ZKSIMZS300SAS-AB34
check "drive-side ports" "$(printf '%s\n' 1I:2:5:0 $a:0 $a:1 $d2:0 $d3:0 $d4:0 ZKSIMZS300SAS-ZKSBP0:0 | sort)" \
  "$(keys NRX_ZKTSASPort DeviceID)"
check "drive-side endpoints" "$(keys NRX_ZKTSASPort DeviceID)" "$(keys NRX_ZKTSASSCSIProtocolEndpoint Name)"
target() { device NRX_ZKTSASSCSIProtocolEndpoint Name "$1"; }
check "A's ports" '  ElementName [string] = "Port 0"
  ElementName [string] = "Port 1"' \
  "$(props "$(device NRX_ZKTSASPort DeviceID $a:0)" ElementName; props "$(device NRX_ZKTSASPort DeviceID $a:1)" ElementName)"
check "A's endpoints" '  ElementName [string] = "Protocol Endpoint for 0"
  Path [uint16] = 2
  Role [uint16] = 3
  ElementName [string] = "Protocol Endpoint for 1"
  Path [uint16] = 3
  Role [uint16] = 3' "$(props "$(target $a:0)" ElementName Path Role; props "$(target $a:1)" ElementName Path Role)"

# ---------------------------------------------- initiator-target paths
# Each path as initiator, target and state (the server prints the
# properties by name), sorted.
itl() {
  ask "enum root/qvq:NRX_ZKSCSIInitiatorTargetLogicalUnitPath" |
    sed -n -e 's/^  \(Initiator\|Target\) \[ref\] = .*[.,]Name=\\\?"\([^"\\]*\)\\\?".*/\2/p' \
      -e 's/^  State \[uint32\] = //p' | paste -d' ' - - - | awk '{ print $1, $3, $2 }' | sort
}
paths="ZKSAS0001:1I 1I:2:5:0 2
ZKSAS0001:1I $a:0 2
ZKSAS0001:1I $d3:0 2
ZKSAS0001:1I $d4:0 2
ZKSAS0001:2I $a:1 3
ZKSAS0002:1I ZKSIMZS300SAS-ZKSBP0:0 2"
check "paths" "$paths" "$(itl)"
# C on port 3I: its objects and links, no path.
links() { ask "associator-names //$host/root/qvq:$1" | sed -n 's/^path .*:\([A-Za-z_]*\)\..*/\1/p' | sort | paste -sd' '; }
check "C's endpoint links" "NRX_ZKArraySystem NRX_ZKDiskDrive NRX_ZKTSASPort" "$(links "$(target $d2:0)")"
check "A's extent on two paths" "NRX_ZKISASSCSIProtocolEndpoint NRX_ZKISASSCSIProtocolEndpoint NRX_ZKTSASSCSIProtocolEndpoint NRX_ZKTSASSCSIProtocolEndpoint" \
  "$(ask "associator-names //$host/root/qvq:$(device NRX_ZKStorageExtent DeviceID $a) NRX_ZKSCSIInitiatorTargetLogicalUnitPath" | sed -n 's/^path .*:\([A-Za-z_]*\)\..*/\1/p' | sort | paste -sd' ')"

# A's paths swap: the published status stays what it was.
step A "pd 0" "set ipd.active_path 1"
check "paths after the swap" "$paths" "$(itl)"
check "A's endpoint after the swap" '  Path [uint16] = 2' "$(props "$(target $a:0)" Path)"

# ------------------------------------------------------ carrier firmware
check "application firmware" "QVQ:NRX_ZKPellanCarrierAppFirmware-AB12" \
  "$(keys NRX_ZKPellanCarrierAppFirmware InstanceID)"
check "boot loader firmware" "QVQ:NRX_ZKPellanCarrierBootldrFirmware-AB12" \
  "$(keys NRX_ZKPellanCarrierBootldrFirmware InstanceID)"
app='NRX_ZKPellanCarrierAppFirmware.InstanceID="QVQ:NRX_ZKPellanCarrierAppFirmware-AB12"'
boot='NRX_ZKPellanCarrierBootldrFirmware.InstanceID="QVQ:NRX_ZKPellanCarrierBootldrFirmware-AB12"'
check "versions" '  MajorVersion [uint16] = 3
  VersionString [string] = "3"
  MajorVersion [uint16] = 5
  VersionString [string] = "5"' "$(props "$app" MajorVersion VersionString; props "$boot" MajorVersion VersionString)"
check "firmware links" "NRX_ZKArraySystem NRX_ZKDiskDrive
NRX_ZKArraySystem NRX_ZKDiskDrive" "$(links "$app"; links "$boot")"
check "the element link" '  ElementSoftwareStatus [uint16[]] = {2,6}
  UpgradeCondition [uint16] = 3' \
  "$(ask "references //$host/root/qvq:$app" | grep -E '^  (ElementSoftwareStatus|UpgradeCondition) ')"
finish
