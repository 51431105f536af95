#!/usr/bin/env bash
# The CIM objects of drive enclosures and the disks' statistics through the
# test CIM server's command line, over two simulated controllers
# (enclosures.scenario), as the worker runs on: an internal box without a
# serial number, an external box without a firmware version, the same box
# number on two controllers, the links of each box and of its disks'
# packages, a temperature turning critical, a box removed, and the
# statistics of disks with and without them at the start.
set -euo pipefail
export LC_ALL=C
cimhost=$1 plugin=$2 zksim=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/kesta-tesselon-enclosures-XXXXXX)
. "$here/cli_server.sh"
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"
. "$here/storage_steps.sh"
storage_serve enclosures
host=$(hostname)

# The far ends of an object's links, one class and keys a line, sorted.
far() {  # path
  ask "associator-names //$host/root/qvq:$1" | sed -n 's|^path //[^:]*:||p' | sort
}

tagged() { echo "$1.CreationClassName=\"$1\",Tag=\"$2\""; }
enclosure() { tagged NRX_ZKStorageEnclosure "$1"; }
cage() { tagged NRX_ZKDriveCage "NRX_ZKDriveCage-$1"; }
processor() { echo "NRX_ZKStorageEnclosureProcessor.CreationClassName=\"NRX_ZKStorageEnclosureProcessor\",Name=\"$1\""; }
firmware() { echo "NRX_ZKEnclosureFirmware.InstanceID=\"QVQ:NRX_ZKEnclosureFirmware-$1\""; }
cage_location() { echo "NRX_ZKDriveCageLocation.Name=\"NRX_ZKDriveCageLocation\",PhysicalPosition=\"$1\""; }
box_location() { echo "NRX_ZKStorageEnclosureLocation.Name=\"NRX_ZKStorageEnclosureLocation\",PhysicalPosition=\"$1\""; }
as() { echo "NRX_ZKArraySystem.CreationClassName=\"NRX_ZKArraySystem\",Name=\"$1\""; }
package() { echo "NRX_ZKPhysicalPackage.CreationClassName=\"NRX_ZKPhysicalPackage\",Tag=\"$1\""; }
diskpackage() { tagged NRX_ZKDiskPhysicalPackage "NRX_ZKDiskPhysicalPackage-$1"; }
statistics() { echo "NRX_ZKMediaAccessStatData.InstanceID=\"NRX_ZKMediaAccessStatData-$1\""; }
drive() { echo "NRX_ZKDiskDrive.CreationClassName=\"NRX_ZKDiskDrive\",DeviceID=\"$2\",SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"$1\""; }
A=ZKS1A0B00117 B=ZKS2B0B00233
# The simulator's disk model reaches the data library without its blanks.
model=ZKSIMZS300SAS

# ------------------------------------------------------ A's internal box
check "box 1 of A" '  ElementName [string] = "Port: 1I Box: 1,Port: 2I Box: 1"
  Location [uint16] = 1
  Name [string] = "Port: 1I Box: 1,Port: 2I Box: 1"
  SerialNumber [string] = "N/A"
  Tag [string] = "1-1"' "$(props "$(enclosure 1-1)" ElementName Location Name SerialNumber Tag)"
check "its processor" '  HealthState [uint16] = 10
  OperationalStatus [uint16[]] = {3,32770,32774,32777}
  OtherIdentifyingInfo [string[]] = {"1I,2I:1"}' \
  "$(props "$(processor 1-1)" HealthState OperationalStatus OtherIdentifyingInfo)"
check "its firmware" '  MajorVersion [uint16] = 1
  MinorVersion [uint16] = 52
  VersionString [string] = "1.52"' "$(props "$(firmware 1-1)" MajorVersion MinorVersion VersionString)"
check "its cage" '  BackplaneSpeed [uint16] = 0
  DuplexLocation [uint16] = 0
  ElementName [string] = "Port: 1I,2I"
  Name [string] = "N/A"
  SerialNumber [string] = "N/A"' \
  "$(props "$(cage 1-1)" BackplaneSpeed DuplexLocation ElementName Name SerialNumber)"
check "its cage's location" '  ElementLocationTag [string] = "Non Duplex"
  LocationInfoDesc [uint16[]] = {13,13}
  LocationInformation [string[]] = {"1I","2I"}' \
  "$(props "$(cage_location 1-1)" ElementLocationTag LocationInfoDesc LocationInformation)"
check "its location" '  ElementLocationTag [string] = "Internal"' \
  "$(props "$(box_location 1-1)" ElementLocationTag)"

# The seven links of the box, seen from each end object.
check "the enclosure's links" "$(printf '%s\n' "$(box_location 1-1)" "$(cage 1-1)" \
  "$(package $A)" "$(processor 1-1)" | sort)" "$(far "$(enclosure 1-1)")"
check "the processor's links" "$(printf '%s\n' "$(as $A)" "$(enclosure 1-1)" "$(firmware 1-1)" | sort)" \
  "$(far "$(processor 1-1)")"
check "the cage's links" "$(printf '%s\n' "$(cage_location 1-1)" "$(enclosure 1-1)" \
  "$(diskpackage $model-ZKSAP0)" "$(diskpackage $model-ZKSAP1)" "$(diskpackage $model-ZKSAP2)" | sort)" \
  "$(far "$(cage 1-1)")"
check "the firmware link" '  ElementSoftwareStatus [uint16[]] = {2,6}
  UpgradeCondition [uint16] = 3' \
  "$(ask "references //$host/root/qvq:$(firmware 1-1)" | grep -E '^  (ElementSoftwareStatus|UpgradeCondition) ')"

# ---------------------------------------------------- A's external box
check "box 2 of A" '  Location [uint16] = 2' "$(props "$(enclosure 1-2)" Location)"
check "its location" '  ElementLocationTag [string] = "External"' \
  "$(props "$(box_location 1-2)" ElementLocationTag)"
check "firmware objects" "QVQ:NRX_ZKEnclosureFirmware-1-1
QVQ:NRX_ZKEnclosureFirmware-2-1" "$(keys NRX_ZKEnclosureFirmware InstanceID)"
check "box 2's processor links: no firmware" "$(printf '%s\n' "$(as $A)" "$(enclosure 1-2)" | sort)" \
  "$(far "$(processor 1-2)")"
check "box 2's enclosure links" "$(printf '%s\n' "$(box_location 1-2)" "$(cage 1-2)" \
  "$(package $A)" "$(processor 1-2)" | sort)" "$(far "$(enclosure 1-2)")"
check "box 2's cage links" "$(printf '%s\n' "$(cage_location 1-2)" "$(enclosure 1-2)" \
  "$(diskpackage 1-2:5)" | sort)" "$(far "$(cage 1-2)")"

# ------------------------------------------- box 1 on both controllers
check "enclosure tags" "1-1
1-2
2-1" "$(keys NRX_ZKStorageEnclosure Tag)"
check "cage tags" "NRX_ZKDriveCage-1-1
NRX_ZKDriveCage-1-2
NRX_ZKDriveCage-2-1" "$(keys NRX_ZKDriveCage Tag)"
check "cage locations" "1-1
1-2
2-1" "$(keys NRX_ZKDriveCageLocation PhysicalPosition)"
check "B's cage holds B's drive only" "$(printf '%s\n' "$(cage_location 2-1)" "$(enclosure 2-1)" \
  "$(diskpackage $model-ZKSBP0)" | sort)" "$(far "$(cage 2-1)")"
check "A's drive 0 in A's cage only" "$(cage 1-1)" \
  "$(far "$(diskpackage $model-ZKSAP0)" | grep NRX_ZKDriveCage)"

# ------------------------------------------------------------ statistics
check "statistics objects" "NRX_ZKMediaAccessStatData-1-2:5
NRX_ZKMediaAccessStatData-$model-ZKSAP0
NRX_ZKMediaAccessStatData-$model-ZKSAP1
NRX_ZKMediaAccessStatData-$model-ZKSBP0" "$(keys NRX_ZKMediaAccessStatData InstanceID)"
check "drive 0's counters" '  SampleInterval [datetime] = 00000000000000.000000:000
  SectorsRead [uint64] = 4096
  SeekCount [uint64] = 0' \
  "$(props "$(statistics $model-ZKSAP0)" SampleInterval SectorsRead SeekCount HardReadErrors)"
check "drive 0's statistics link" "$(drive $A $model-ZKSAP0)" \
  "$(far "$(statistics $model-ZKSAP0)")"
check "drive 2 has none" "" "$(far "$(drive $A $model-ZKSAP2)" | grep NRX_ZKMediaAccessStatData || true)"

# ----------------------------------------------------------------- steps
step A "box 1" "set sbp.temperature_flags 0x02"
check "temperature critical" '  HealthState [uint16] = 20
  OperationalStatus [uint16[]] = {6,32770,32774,32779}' \
  "$(props "$(processor 1-1)" HealthState OperationalStatus)"
# Back in service, drive 2 reports statistics: its objects stay as made.
step A "pd 2" "set ipd.status_flags 1"
check "drive 2 still has none" "" "$(keys NRX_ZKMediaAccessStatData InstanceID | grep ZKSAP2 || true)"
# Box 2 goes: its objects and their links go with it, drive 3's package
# stays without a cage.
step A "remove box 2"
check "enclosures left" "1-1
2-1" "$(keys NRX_ZKStorageEnclosure Tag)"
check "processors left" "1-1
2-1" "$(keys NRX_ZKStorageEnclosureProcessor Name)"
check "cages left" "NRX_ZKDriveCage-1-1
NRX_ZKDriveCage-2-1" "$(keys NRX_ZKDriveCage Tag)"
check "cage locations left" "1-1
2-1" "$(keys NRX_ZKDriveCageLocation PhysicalPosition)"
check "enclosure locations left" "1-1
2-1" "$(keys NRX_ZKStorageEnclosureLocation PhysicalPosition)"
check "drive 3's package has no cage" "" "$(far "$(diskpackage 1-2:5)" | grep NRX_ZKDriveCage || true)"
check "A's package holds box 1 only" "$(enclosure 1-1)" \
  "$(far "$(package $A)" | grep NRX_ZKStorageEnclosure)"
finish
