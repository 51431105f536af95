#!/usr/bin/env bash
# The storage controllers' identities through the test CIM server's command
# line, over the two simulated controllers of arrays.scenario (A in PCI
# slot 3 at 0000:0b:00.0, its serial number holding a blank; B embedded):
# firmware and driver version numbers, the driver's version kept from the
# start, both packages and the product, the two locations and their
# failure when the location service's lists differ in length, and the
# associations of the identities with the array system both ways (their
# key order is the unit tests': paths print here with sorted keys).
set -euo pipefail
export LC_ALL=C
cimhost=$1 plugin=$2 zksim=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/kesta-tesselon-identities-XXXXXX)
. "$here/cli_server.sh"
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"
. "$here/storage_steps.sh"
storage_serve arrays
host=$(hostname)
ns="//$host/root/qvq"
as() { echo "$ns:NRX_ZKArraySystem.CreationClassName=\"NRX_ZKArraySystem\",Name=\"$1\""; }
sysA=ZKS1A0B00117 sysB=ZKS2B0B00233

# props PATH NAME...: "NAME=VALUE" of each named property of one instance
# ("NAME=-" when it has none), on one line.
props() {
  local path=$1 answer out="" n v
  shift
  answer=$(ask "get $path")
  for n in "$@"; do
    v=$(echo "$answer" | sed -n "s/^  $n \[[a-z0-9]*\(\[\]\)\{0,1\}\] = //p")
    out+="$n=${v:--} "
  done
  echo "${out% }"
}

fw() { echo "$ns:NRX_ZKFirmware.InstanceID=\"QVQ:NRX_ZKFirmware-$1\""; }
drv() { echo "$ns:NRX_ZKSoftwareIdentityDriver.InstanceID=\"QVQ:NRX_ZKSoftwareIdentityDriver:$1\""; }
version="VersionString MajorVersion MinorVersion"
check "firmware at the start" 'VersionString="3.52" MajorVersion=3 MinorVersion=52' \
  "$(props "$(fw 1)" $version)"
check "driver at the start" \
  'VersionString="2.1.0-7" MajorVersion=2 MinorVersion=1 RevisionNumber=0 Name="qvdzk"' \
  "$(props "$(drv 1)" $version RevisionNumber Name)"
check "driver texts" 'Manufacturer="Corvane Mirelle Enterprise Company" Status="OK" Classifications={2}' \
  "$(props "$(drv 2)" Manufacturer Status Classifications)"

# A firmware version with a letter; a driver loaded anew in another version
# (the identity keeps what it copied at the start).
step A "set ic.firmware_version 1.9a" "driver-info qvdzk 3.0.0-1"
check "firmware with a letter" 'VersionString="1.9a" MajorVersion=- MinorVersion=-' \
  "$(props "$(fw 1)" $version)"
check "driver kept" 'VersionString="2.1.0-7"' "$(props "$(drv 1)" VersionString)"

# The packages and the product of both controllers.
pkg() { echo "$ns:$1.CreationClassName=\"$1\",Tag=\"$2\""; }
fields="Tag SerialNumber Name Description RemovalConditions PartNumber Version"
for c in NRX_ZKPhysicalPackage NRX_ZKArrayControllerPhysicalPackage; do
  check "$c of A" "Tag=\"$sysA\" SerialNumber=\"$sysA\" Name=\"$sysA\" Description=\"Host Based RAID Controller\" RemovalConditions=2 PartNumber=\"N/A\" Version=\"N/A\"" \
    "$(props "$(pkg $c $sysA)" $fields)"
  check "$c of B: caption" 'ElementName="Tesselon Embedded"' "$(props "$(pkg $c $sysB)" ElementName)"
done
check "products" '"NRX_ZKProduct-1" "QVE"
"NRX_ZKProduct-2" "QVE"' "$(ask "enum-names root/qvq:NRX_ZKProduct" |
  sed -n 's/.*IdentifyingNumber="\([^"]*\)".*Vendor="\([^"]*\)".*/"\1" "\2"/p' | sort)"

# The locations: A in slot 3, B embedded (its index as position).
asl() { ask "enum-names root/qvq:NRX_ZKArraySystemLocation" | grep "Name=\"$1" | sed 's/^path //'; }
acl() { ask "enum-names root/qvq:NRX_ZKArrayControllerLocation" | grep "Name=\"$1" | sed 's/^path //'; }
check "array-system location in slot 3" \
  'PhysicalPosition="3" ElementLocationTagDesc=23 LocationInfoDesc={3,4} LocationInformation={"3","Slot 3"}' \
  "$(props "$(asl PCISLOT-)" PhysicalPosition ElementLocationTagDesc LocationInfoDesc LocationInformation)"
check "array-system location embedded" \
  'PhysicalPosition="2" LocationInfoDesc={3,4} LocationInformation={"0","Embedded"}' \
  "$(props "$(asl EMBEDDED-)" PhysicalPosition LocationInfoDesc LocationInformation)"
check "array-controller location in slot 3" \
  'PhysicalPosition="05:00:03:00:00:00:00:00" Caption="Tesselon in Slot 3" ElementLocationTagDesc=23 LocationInfoDesc={2,4}' \
  "$(props "$(acl PCISLOT-)" PhysicalPosition Caption ElementLocationTagDesc LocationInfoDesc)"

# An empty serial field: the data library's stand-in names A, no serial.
step A "set ssi.serial_number \"\""
sub=NoSerialNum00000b0000
check "a stand-in serial" "Tag=\"$sub\" SerialNumber=- Name=\"$sub\"" \
  "$(props "$(pkg NRX_ZKPhysicalPackage $sub)" Tag SerialNumber Name)"

# The location service's lists differ in length for slot 3.
echo "mismatch record slot 3
mismatch text slot 3" >>"$KESTA_ROOT/fixture/physloc/physloc.conf"
check "array-system location refused" \
  "status 100 lengths do not match for indexed arrays LocationInfo and LocationInfoDesc." \
  "$(ask "get $(asl PCISLOT-)" | grep '^status')"
check "array-controller location refused" \
  "status 100 lengths do not match for index arrays LocationInfo and LocationInfoDesc." \
  "$(ask "get $(acl PCISLOT-)" | grep '^status')"
check "their names still enumerate" "2 2" \
  "$(ask "enum-names root/qvq:NRX_ZKArraySystemLocation" | grep -c '^path ') $(ask "enum-names root/qvq:NRX_ZKArrayControllerLocation" | grep -c '^path ')"
check "A's other classes answer" 'Tag="NoSerialNum00000b0000"' \
  "$(props "$(pkg NRX_ZKPhysicalPackage $sub)" Tag)"

# The identities' links with the array system, both ways, and what the
# element links add.
far() { ask "associator-names $1 $2" | sed -n 's/^path //p'; }
for link in NRX_ZKArraySystemFirmware NRX_ZKFirmwareArraySystem; do
  check "$link from the firmware" "$(as $sysB)" "$(far "$(fw 2)" $link)"
  check "$link from the array system" "$(fw 2)" "$(far "$(as $sysB)" $link)"
done
for link in NRX_ZKInstalledSoftwareIdentityDriver NRX_ZKElementSoftwareIdentityDriver; do
  check "$link from the driver" "$(as $sysB)" "$(far "$(drv 2)" $link)"
  check "$link from the array system" "$(drv 2)" "$(far "$(as $sysB)" $link)"
done
for link in NRX_ZKFirmwareArraySystem NRX_ZKElementSoftwareIdentityDriver; do
  check "$link status" "  ElementSoftwareStatus [uint16[]] = {2,6}
  UpgradeCondition [uint16] = 3" \
    "$(ask "enum root/qvq:$link" | grep -e ElementSoftwareStatus -e UpgradeCondition | sort -u)"
done

exec 3>&-
wait "$pid" || { echo "the server failed: $(cat "$dir/errors")"; failed=$((failed + 1)); }
pid=
finish
