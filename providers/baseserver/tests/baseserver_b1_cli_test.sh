#!/usr/bin/env bash
# The base server plug-in on an ordinary server (fixture host B1) in the
# test CIM server's command line: its chassis and package, the provider's
# software identity, two CPLD and two system firmware images with their
# associations, no product; the chassis and CPLD variants of its data, and
# the firmware without computer-system data.
set -euo pipefail
. "$KESTA_SRC/providers/baseserver/tests/baseserver_cli_lib.sh"
fixture_host B1

ch=$(chassis 1)
cpld0="$ns:NRX_CPLDFirmware.InstanceID=\"QVQ:NRX_CPLDFirmware:0\""
cpld1="$ns:NRX_CPLDFirmware.InstanceID=\"QVQ:NRX_CPLDFirmware:1\""
sfw1="$ns:NRX_SystemFirmware.InstanceID=\"QVQ:NRX_SystemFirmware:1\""
sfw2="$ns:NRX_SystemFirmware.InstanceID=\"QVQ:NRX_SystemFirmware:2\""
description=$'WBEM Providers is based on a set of industry standard technologies for accessing management information in an enterprise environment.  Provides an operating system interface through which instrumented components provide information and notifications.  \n\nThe WBEM Providers extend CIM to make Maravel and Bastion specific management data and events available to system administrators, enabling administrative tasks to be automated.'
cpld() {  # index, version
  local p=" System Programmable Logic Device(PRODX)"
  echo "instance $ns:NRX_CPLDFirmware.InstanceID=\"QVQ:NRX_CPLDFirmware:$1\"
  Caption [string] = \"$p:$1\"
  ClassificationDescriptions [string[]] = {\"System Programmable Logic Device CPLD Firmware\"}
  Classifications [uint16[]] = {10}
  Description [string] = \"$p\"
  ElementName [string] = \"$p:$1\"
  HealthState [uint16] = 5
  IdentityInfoType [string[]] = {\"CIM:SoftwareFamily\",\"QVQ:SoftwareCategory\"}
  IdentityInfoValue [string[]] = {\"QVQ:PRODX\",\"System Programmable Logic Device:$1\"}
  InstanceID [string] = \"QVQ:NRX_CPLDFirmware:$1\"
  IsEntity [boolean] = true
  Manufacturer [string] = \"Corvane Mirelle Enterprise Company\"
  Name [string] = \"$p:$1\"
  OperationalStatus [uint16[]] = {2}
  Status [string] = \"OK\"
  StatusDescriptions [string[]] = {\"$p firmware is installed properly\"}
  VersionString [string] = \"PRODX System CPLD $2\""
}
element() {  # class, firmware path, ElementSoftwareStatus
  echo "instance $ns:$1.Antecedent=\"$2\",Dependent=\"$cs\"
  Antecedent [ref] = \"$2\"
  Dependent [ref] = \"$cs\"
  ElementSoftwareStatus [uint16[]] = {$3}
  UpgradeCondition [uint16] = 3"
}
installed() {  # class, software path
  echo "instance $ns:$1.InstalledSoftware=\"$2\",System=\"$cs\"
  InstalledSoftware [ref] = \"$2\"
  System [ref] = \"$cs\""
}

out=$(printf '%s\n' \
  'enum root/qvq:NRX_ComputerSystemChassis' 'enum root/qvq:NRX_ComputerSystemPackage' \
  'enum root/qvq:NRX_NRXSoftwareIdentity' 'enum root/qvq:NRX_NRXInstalledSoftwareIdentity' \
  'enum root/qvq:NRX_CPLDFirmware' 'enum root/qvq:NRX_CPLDElementFirmwareIdentity' \
  'enum root/qvq:NRX_CPLDInstalledFirmwareIdentity' 'enum root/qvq:NRX_SystemFirmware' \
  'enum root/qvq:NRX_SystemElementFirmwareIdentity' \
  'enum root/qvq:NRX_SystemInstalledFirmwareIdentity' \
  'enum-names root/qvq:NRX_AggregateProduct' 'enum-names root/qvq:NRX_ServerProduct' \
  'enum-names root/qvq:NRX_ServerProductPhysicalComponent' \
  'enum-names root/qvq:NRX_ProductParentChild' | run)
want="> enum root/qvq:NRX_ComputerSystemChassis
instance $ch
  Caption [string] = \"Physical Package for this system\"
  ChassisPackageType [uint16] = 23
  ChassisTypeDescription [string] = \"Rack Mount Chassis\"
  CreationClassName [string] = \"NRX_ComputerSystemChassis\"
  Description [string] = \"Physical Package for this system\"
  ElementName [string] = \"PRODX\"
  HealthState [uint16] = 5
  Manufacturer [string] = \"Corvane Mirelle Enterprise Company\"
  Model [string] = \"PRODX\"
  Name [string] = \"PRODX\"
  OperationalStatus [uint16[]] = {2}
  PackageType [uint16] = 3
  PoweredOn [boolean] = true
  ProductID [string] = \"PX-100-B21\"
  RackMountable [uint16] = 1
  RemovalConditions [uint16] = 2
  SerialNumber [string] = \"PXSN0001\"
  Status [string] = \"OK\"
  StatusDescriptions [string[]] = {\"System is Functional\"}
  Tag [string] = \"1\"
  TPMModule [uint16] = 3
  UserTracking [string] = \"ASSET-17\"
  Version [string] = \"Rev B\"
  VirtualUUID [string[]] = {\"30313233-aaaa-bbbb-cccc-ddddeeeeffff\"}
status 0
> enum root/qvq:NRX_ComputerSystemPackage
instance $ns:NRX_ComputerSystemPackage.Antecedent=\"$ch\",Dependent=\"$cs\"
  Antecedent [ref] = \"$ch\"
  Dependent [ref] = \"$cs\"
  PlatformGUID [string] = \"30313233-4444-5555-6666-777788889999\"
status 0
> enum root/qvq:NRX_NRXSoftwareIdentity
instance $swid
  Caption [string] = \"WBEM Providers\"
  Classifications [uint16[]] = {5}
  Description [string] = \"$description\"
  ElementName [string] = \"nrx\"
  HealthState [uint16] = 5
  IdentityInfoType [string[]] = {\"CIM:SoftwareFamily\",\"QVQ:SoftwareCategory\"}
  IdentityInfoValue [string[]] = {\"QVQ:nrx\",\"System Management\"}
  InstanceID [string] = \"QVQ:NRX_NRXSoftwareIdentity-1\"
  IsEntity [boolean] = true
  MajorVersion [uint16] = 3
  Manufacturer [string] = \"Corvane Mirelle Enterprise Company\"
  MinorVersion [uint16] = 12
  Name [string] = \"nrx\"
  OperationalStatus [uint16[]] = {2}
  RevisionNumber [uint16] = 0
  Status [string] = \"OK\"
  StatusDescriptions [string[]] = {\"NRX is installed properly\"}
  TargetOSTypes [uint16[]] = {39}
  VersionString [string] = \"03.12.00\"
status 0
> enum root/qvq:NRX_NRXInstalledSoftwareIdentity
$(installed NRX_NRXInstalledSoftwareIdentity "$swid")
status 0
> enum root/qvq:NRX_CPLDFirmware
$(cpld 0 0x0A)
$(cpld 1 0x11)
status 0
> enum root/qvq:NRX_CPLDElementFirmwareIdentity
$(element NRX_CPLDElementFirmwareIdentity "$cpld0" 2,6)
$(element NRX_CPLDElementFirmwareIdentity "$cpld1" 2,6)
status 0
> enum root/qvq:NRX_CPLDInstalledFirmwareIdentity
$(installed NRX_CPLDInstalledFirmwareIdentity "$cpld0")
$(installed NRX_CPLDInstalledFirmwareIdentity "$cpld1")
status 0
> enum root/qvq:NRX_SystemFirmware
instance $sfw1
  Caption [string] = \"System ROM\"
  ClassificationDescriptions [string[]] = {\"Unified Extensible Firmware Interface(UEFI)\"}
  Classifications [uint16[]] = {10}
  Description [string] = \"PRODX System ROM\"
  ElementName [string] = \"PRODX System ROM\"
  HealthState [uint16] = 5
  IdentityInfoType [string[]] = {\"CIM:SoftwareFamily\"}
  IdentityInfoValue [string[]] = {\"U99\"}
  InstanceID [string] = \"QVQ:NRX_SystemFirmware:1\"
  IsEntity [boolean] = true
  MajorVersion [uint16] = 2
  Manufacturer [string] = \"QVE\"
  MinorVersion [uint16] = 30
  Name [string] = \"PRODX System ROM\"
  OperationalStatus [uint16[]] = {2}
  ReleaseDate [datetime] = 20240105000000.000000+000
  StatusDescriptions [string[]] = {\"System Firmware Status: OK\"}
  VersionString [string] = \"U99 v2.30 (01/05/2024)\"
instance $sfw2
  Caption [string] = \"Redundant System ROM\"
  ClassificationDescriptions [string[]] = {\"System Firmware\"}
  Classifications [uint16[]] = {11}
  Description [string] = \"PRODX Redundant System ROM\"
  ElementName [string] = \"PRODX Redundant System ROM\"
  HealthState [uint16] = 5
  IdentityInfoType [string[]] = {\"CIM:SoftwareFamily\"}
  IdentityInfoValue [string[]] = {\"U99\"}
  InstanceID [string] = \"QVQ:NRX_SystemFirmware:2\"
  IsEntity [boolean] = true
  Manufacturer [string] = \"QVE\"
  Name [string] = \"PRODX Redundant System ROM\"
  OperationalStatus [uint16[]] = {2}
  StatusDescriptions [string[]] = {\"System Firmware Status: OK\"}
  VersionString [string] = \"U99 v2.30a (06/01/2023)\"
status 0
> enum root/qvq:NRX_SystemElementFirmwareIdentity
$(element NRX_SystemElementFirmwareIdentity "$sfw1" 6,2)
$(element NRX_SystemElementFirmwareIdentity "$sfw2" 6,4)
status 0
> enum root/qvq:NRX_SystemInstalledFirmwareIdentity
$(installed NRX_SystemInstalledFirmwareIdentity "$sfw1")
$(installed NRX_SystemInstalledFirmwareIdentity "$sfw2")
status 0
> enum-names root/qvq:NRX_AggregateProduct
status 0
> enum-names root/qvq:NRX_ServerProduct
status 0
> enum-names root/qvq:NRX_ServerProductPhysicalComponent
status 0
> enum-names root/qvq:NRX_ProductParentChild
status 0"
check "B1 enumerations" "$want" "$out"

# Each association from both ends; a path that is no end gets nothing.
out=$(printf '%s\n' \
  "associator-names $ch NRX_ComputerSystemPackage" \
  "associator-names $cs NRX_ComputerSystemPackage" \
  "associator-names $swid NRX_NRXInstalledSoftwareIdentity" \
  "associator-names $cs NRX_NRXInstalledSoftwareIdentity" \
  "associator-names $cpld0 NRX_CPLDElementFirmwareIdentity" \
  "associator-names $cs NRX_CPLDElementFirmwareIdentity" \
  "associator-names $cpld1 NRX_CPLDInstalledFirmwareIdentity" \
  "associator-names $cs NRX_CPLDInstalledFirmwareIdentity" \
  "associator-names $sfw2 NRX_SystemElementFirmwareIdentity" \
  "associator-names $cs NRX_SystemElementFirmwareIdentity" \
  "associator-names $sfw1 NRX_SystemInstalledFirmwareIdentity" \
  "associator-names $cs NRX_SystemInstalledFirmwareIdentity" \
  "associator-names $other" "reference-names $other" | run)
want="> associator-names $ch NRX_ComputerSystemPackage
path $cs
status 0
> associator-names $cs NRX_ComputerSystemPackage
path $ch
status 0
> associator-names $swid NRX_NRXInstalledSoftwareIdentity
path $cs
status 0
> associator-names $cs NRX_NRXInstalledSoftwareIdentity
path $swid
status 0
> associator-names $cpld0 NRX_CPLDElementFirmwareIdentity
path $cs
status 0
> associator-names $cs NRX_CPLDElementFirmwareIdentity
path $cpld0
path $cpld1
status 0
> associator-names $cpld1 NRX_CPLDInstalledFirmwareIdentity
path $cs
status 0
> associator-names $cs NRX_CPLDInstalledFirmwareIdentity
path $cpld0
path $cpld1
status 0
> associator-names $sfw2 NRX_SystemElementFirmwareIdentity
path $cs
status 0
> associator-names $cs NRX_SystemElementFirmwareIdentity
path $sfw1
path $sfw2
status 0
> associator-names $sfw1 NRX_SystemInstalledFirmwareIdentity
path $cs
status 0
> associator-names $cs NRX_SystemInstalledFirmwareIdentity
path $sfw1
path $sfw2
status 0
> associator-names $other
status 0
> reference-names $other
status 0"
check "B1 associations" "$want" "$out"

# The chassis type decides the package type and whether it mounts in a rack.
data=$root/var/lib/nrx-standin/computersystem.txt
cp "$data" "$root/computersystem.orig"
variant() {  # [-KEY | KEY=VALUE]...: the fixture's data with keys removed or replaced
  local kv key
  cp "$root/computersystem.orig" "$data"
  for kv in "$@"; do
    key=${kv#-}
    sed -i "/^${key%%=*}=/d" "$data"
    [ "${kv:0:1}" = - ] || echo "$kv" >>"$data"
  done
}
for c in "ChassisType=28 16 2" "ChassisType=23 3 1" "-ChassisType 3 2"; do
  read -r change package rack <<<"$c"
  variant "$change"
  out=$(echo 'enum root/qvq:NRX_ComputerSystemChassis' | run |
    grep -E '^  (ChassisPackageType|PackageType|RackMountable) ')
  type=${change#*=}
  want="  PackageType [uint16] = $package
  RackMountable [uint16] = $rack"
  [ "$change" = -ChassisType ] || want="  ChassisPackageType [uint16] = $type
$want"
  check "chassis type $change" "$want" "$out"
done

# The backplane CPLDs of a QZ chassis: every one gets the backplane texts.
variant "QZChassisCPLD=1"
out=$(echo 'enum root/qvq:NRX_CPLDFirmware' | run |
  grep -E '^instance|^  (Name|Description|ClassificationDescriptions|IdentityInfoValue) ')
want="instance $cpld0
  ClassificationDescriptions [string[]] = {\"QZ-Backplane Programmable Logic Device  Firmware\"}
  Description [string] = \"QZ-PRODX Backplane Programmable Logic Device\"
  IdentityInfoValue [string[]] = {\"QVQ:PRODX\",\"QZ-Backplane Programmable Logic Device:0\"}
  Name [string] = \"QZ-PRODX Backplane Programmable Logic Device:0\"
instance $cpld1
  ClassificationDescriptions [string[]] = {\"QZ-Backplane Programmable Logic Device  Firmware\"}
  Description [string] = \"QZ-PRODX Backplane Programmable Logic Device\"
  IdentityInfoValue [string[]] = {\"QVQ:PRODX\",\"QZ-Backplane Programmable Logic Device:1\"}
  Name [string] = \"QZ-PRODX Backplane Programmable Logic Device:1\""
check "backplane CPLDs" "$want" "$out"

# Without computer-system data the firmware images are still served, their
# associations naming the computer system's system-wide path.
rm "$data"
out=$(printf '%s\n' 'enum-names root/qvq:NRX_ComputerSystem' \
  'enum-names root/qvq:NRX_ComputerSystemChassis' 'enum-names root/qvq:NRX_CPLDFirmware' \
  'enum-names root/qvq:NRX_SystemFirmware' \
  'enum-names root/qvq:NRX_SystemElementFirmwareIdentity' \
  "associator-names $cs NRX_SystemInstalledFirmwareIdentity" | run)
want="> enum-names root/qvq:NRX_ComputerSystem
status 0
> enum-names root/qvq:NRX_ComputerSystemChassis
status 0
> enum-names root/qvq:NRX_CPLDFirmware
status 0
> enum-names root/qvq:NRX_SystemFirmware
path $sfw1
path $sfw2
status 0
> enum-names root/qvq:NRX_SystemElementFirmwareIdentity
path $ns:NRX_SystemElementFirmwareIdentity.Antecedent=\"$sfw1\",Dependent=\"$cs\"
path $ns:NRX_SystemElementFirmwareIdentity.Antecedent=\"$sfw2\",Dependent=\"$cs\"
status 0
> associator-names $cs NRX_SystemInstalledFirmwareIdentity
path $sfw1
path $sfw2
status 0"
check "firmware without computer-system data" "$want" "$out"

finish
