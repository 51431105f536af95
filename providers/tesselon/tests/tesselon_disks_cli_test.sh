#!/usr/bin/env bash
# The CIM objects of physical disks through the test CIM server's command
# line, over one simulated controller (disks.scenario) that authenticates
# carriers and reads the wear gauge, changed step by step as the worker
# runs on: the keys of each disk's objects, the firmware, package and
# location values, the drive's SSD and power-on properties, "Identify" with
# the blinks the simulator saw, and the status of drive and extent after
# each status change.
set -euo pipefail
export LC_ALL=C
cimhost=$1 plugin=$2 zksim=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/kesta-tesselon-disks-XXXXXX)
. "$here/cli_server.sh"
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"
. "$here/storage_steps.sh"
storage_serve disks
host=$(hostname)

sys=ZKS1A0B00117
device() { echo "$1.CreationClassName=\"$1\",DeviceID=\"$2\",SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"$sys\""; }
extent() { device NRX_ZKStorageExtent "$1"; }
drive() { device NRX_ZKDiskDrive "$1"; }
firmware() { echo "NRX_ZKDiskDriveFirmware.InstanceID=\"QVQ:NRX_ZKDiskDriveFirmware-$1\""; }
location() { echo "NRX_ZKDiskDriveLocation.Name=\"NRX_ZKDiskDriveLocation\",PhysicalPosition=\"$1\""; }
# The simulator's disk model reaches the data library without its blanks.
d1=VendorX1-ABC123 d3=ZKSIMZS300SAS-ZKSAP2

# ------------------------------------------------------------------ keys
check "extent ids" "2:5
$d1
$d3" "$(keys NRX_ZKStorageExtent DeviceID)"
check "drive ids" "1-2:5
$d1
$d3" "$(keys NRX_ZKDiskDrive DeviceID)"
check "package tags" "NRX_ZKDiskPhysicalPackage-1-2:5
NRX_ZKDiskPhysicalPackage-$d1
NRX_ZKDiskPhysicalPackage-$d3" "$(keys NRX_ZKDiskPhysicalPackage Tag)"
check "location positions" "1-2:5
ABC123
ZKSAP2" "$(keys NRX_ZKDiskDriveLocation PhysicalPosition)"
# D2 has no serial number: no firmware object, no firmware link.
check "firmware ids" "QVQ:NRX_ZKDiskDriveFirmware-ABC123
QVQ:NRX_ZKDiskDriveFirmware-ZKSAP2" "$(keys NRX_ZKDiskDriveFirmware InstanceID)"
links() { ask "associator-names //$host/root/qvq:$1" | grep -c NRX_ZKDiskDriveFirmware || true; }
check "firmware links of D1 and D2" "1
0" "$(links "$(drive $d1)"; links "$(drive 1-2:5)")"

# ------------------------------------------- firmware, package, location
check "D3's location" '  Caption [string] = "Tesselon T420i Physical Drive - Port: 1I Box: 1 Bay: 3"
  ElementLocationTag [string] = "3"
  ElementLocationTagDesc [uint16] = 20' \
  "$(props "$(location ZKSAP2)" Caption ElementLocationTag ElementLocationTagDesc)"
check "D3's firmware" '  MajorVersion [uint16] = 4
  MinorVersion [uint16] = 11
  VersionString [string] = "4.11"' "$(props "$(firmware ZKSAP2)" MajorVersion MinorVersion VersionString)"
check "D1's firmware identity" '  IdentityInfoType [string[]] = {"CIM:SoftwareFamily","QVQ:SoftwareCategory"}
  IdentityInfoValue [string[]] = {"QVQ:VendorX1","Storage Device"}' \
  "$(props "$(firmware ABC123)" IdentityInfoType IdentityInfoValue)"
check "the firmware link" '  ElementSoftwareStatus [uint16[]] = {2,6}
  UpgradeCondition [uint16] = 3' \
  "$(ask "references //$host/root/qvq:$(firmware ABC123)" | grep -E '^  (ElementSoftwareStatus|UpgradeCondition) ')"
check "D2's package" '  HotSwappable [boolean] = true
  RemovalConditions [uint16] = 4
  Tag [string] = "NRX_ZKDiskPhysicalPackage-1-2:5"' \
  "$(props "NRX_ZKDiskPhysicalPackage.CreationClassName=\"NRX_ZKDiskPhysicalPackage\",Tag=\"NRX_ZKDiskPhysicalPackage-1-2:5\"" \
    HotSwappable RemovalConditions Tag)"

# ------------------------------------------------- SSD, hours, erasing
drive_props="SSD[A-Za-z]*|TotalPowerOnHours|Is[A-Za-z]*EraseSupported|PellanCarrierAuthStatus|OtherPellanCarrierAuthStatus"
check "D1's drive: the wear gauge" '  IsBlockEraseSupported [boolean] = false
  IsCryptoScrambleEraseSupported [boolean] = false
  IsOverWriteEraseSupported [boolean] = false
  IsSanitizeEraseSupported [boolean] = true
  PellanCarrierAuthStatus [uint16] = 1
  SSDLifeRemaining [uint64] = 809
  SSDPercentageEnduranceUsed [uint64] = 11
  SSDTotalPowerOnHours [uint64] = 2400
  SSDWearStatus [uint16] = 1' "$(props "$(drive $d1)" "$drive_props")"
check "D3's drive: no gauge, 0 hours, no sanitize erase" '  IsSanitizeEraseSupported [boolean] = false
  PellanCarrierAuthStatus [uint16] = 1
  TotalPowerOnHours [uint64] = 0' "$(props "$(drive $d3)" "$drive_props")"
check "D3's extent: no hours" "" "$(props "$(extent $d3)" TotalPowerOnHours)"

# -------------------------------------------------------------- Identify
"$zksim" log clear
d1path=//$host/root/qvq:$(drive $d1)
check "Identify" "value 0
value 17
value 17" "$(ask "invoke $d1path Identify Duration=uint32:5" "invoke $d1path Identify Duration=uint16:5" \
  "invoke $d1path Blink Duration=uint32:5" | grep -E '^value ')"
check "blinks" "blink node A set 0 duration 50" "$("$zksim" log | grep '^blink ' || true)"
"$zksim" fault blink A result=-1 always >/dev/null
check "a refused blink" "value 2" "$(ask "invoke $d1path Identify Duration=uint32:5" | grep '^value ')"
"$zksim" faults clear >/dev/null

# ---------------------------------------------------------------- status
status="HealthState|OperationalStatus|StatusDescriptions|ExtentStatus"
# The same rows on the extent and the drive; the extent adds its
# ExtentStatus (printed first).
both() {  # step name, disk id, ExtentStatus, rows
  check "$1: extent" "  ExtentStatus [uint16[]] = {$3}
$4" "$(props "$(extent $2)" "$status")"
  check "$1: drive" "$4" "$(props "$(drive $2)" "$status")"
}
step A "ld 0" "rebuilding 0"
both rebuilding $d1 11 '  HealthState [uint16] = 5
  OperationalStatus [uint16[]] = {2,32773}
  StatusDescriptions [string[]] = {"Physical Disk is operating properly","Physical Disk data is being rebuilt."}'
step A "pd 2" "set ipd.carrier_auth_result 2"
check "not authenticated: drive" '  HealthState [uint16] = 10
  OperationalStatus [uint16[]] = {3,32775}
  StatusDescriptions [string[]] = {"Physical Disk has Degraded.","The physical drive was not able to be authenticated and could not be validated."}' \
  "$(props "$(drive $d3)" "$status")"
step A "pd 2" "set ipd.carrier_auth_result 0" "set ipd.status_flags 0"
both "failed on all paths" $d3 2 '  HealthState [uint16] = 25
  OperationalStatus [uint16[]] = {6,32771}
  StatusDescriptions [string[]] = {"Physical Disk has failed.","Physical Disk has had a failure on all of its paths."}'
# Wear-out is reported for a disk whose controller reads no gauge, so the
# drive knows no wear-out row for it.
step A "set ic.extended_flags 0x00004000" "pd 2" "set ipd.status_flags 1" \
  "set ipd.drive_flags 0x0400" "set ipd.percent_endurance_used 10001"
check "wear-out without the gauge: extent" '  ExtentStatus [uint16[]] = {2}
  HealthState [uint16] = 10
  OperationalStatus [uint16[]] = {3,32774}
  StatusDescriptions [string[]] = {"Physical Disk is degraded.","Physical Disk has unknown extended status."}' \
  "$(props "$(extent $d3)" "$status")"
check "wear-out without the gauge: drive" '  HealthState [uint16] = 0
  OperationalStatus [uint16[]] = {0}
  StatusDescriptions [string[]] = {"Physical Disk Unknown"}' "$(props "$(drive $d3)" "$status")"
finish
