#!/usr/bin/env bash
# The storage provider's worker through the test CIM server's command line,
# over two simulated controllers (worker.scenario) that the zksim tool
# changes step by step. After each step (the change, a controller event, the
# reader's idle passes, one PerformWork) the counts of instance names that
# changed, class by class, and the associator names of the objects concerned
# are compared with what the step must do; a second PerformWork changes
# nothing and each pass posts the storage collection's status once.
set -euo pipefail
export LC_ALL=C
cimhost=$1 plugin=$2 zksim=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/kesta-tesselon-worker-XXXXXX)
. "$here/cli_server.sh"
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"

. "$here/storage_steps.sh"
storage_serve worker

# The count of instance names of every class, "<class> <count>" a line.
counts() {
  local requests=() c
  for c in $qvq; do requests+=("enum-names root/qvq:$c"); done
  ask "${requests[@]}" | awk '/^> enum-names/{sub("root/qvq:", "", $3); c = $3; n = 0; next}
    /^path /{n++} /^status /{print c, n}'
}
# What changed since the last call: "<class> +n" or "<class> -n", by class.
last=
changed() {
  local now
  now=$(counts)
  join <(echo "$last") <(echo "$now") | awk '$2 != $3 {d = $3 - $2; print $1, (d > 0 ? "+" d : d)}'
  last=$now
}
# The classes whose count changed as wanted (written in any order).
expect() {  # name, wanted changes
  changed >"$dir/changed"  # not in a subshell: it moves `last` on
  check "$1" "$(echo "$2" | sed '/^$/d' | sort)" "$(cat "$dir/changed")"
}
# The associator names of an object, sorted, without the host part.
assoc() {  # path [association class]
  ask "associator-names $1" | sed -n 's#^path //[^/]*/##p' | sort
}

# The posts made so far (a request with a status line follows the list).
posts() {
  ask upcalls "enum-names root/qvq:NRX_ZKStorageSpecificCollection" |
    awk '/^invokeMethod root\/qvq:NRX_ComputerSystem PostStatus$/{n++} END{print n + 0}'
}

sysA=ZKS1A0B00117 sysB=ZKS2B0B00233
disk() {  # controller system name, disk serial: the disk's objects by class
  local sys=$1 id=ZKSIMZS300SAS-$2
  local on="SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"$sys\""
  case $3 in
    extent) echo "root/qvq:NRX_ZKStorageExtent.CreationClassName=\"NRX_ZKStorageExtent\",DeviceID=\"$id\",$on" ;;
    drive) echo "root/qvq:NRX_ZKDiskDrive.CreationClassName=\"NRX_ZKDiskDrive\",DeviceID=\"$id\",$on" ;;
    port) echo "root/qvq:NRX_ZKTSASPort.CreationClassName=\"NRX_ZKTSASPort\",DeviceID=\"$id:$4\",$on" ;;
    endpoint) echo "root/qvq:NRX_ZKTSASSCSIProtocolEndpoint.CreationClassName=\"NRX_ZKTSASSCSIProtocolEndpoint\",Name=\"$id:$4\",$on" ;;
  esac
}
system() { echo "root/qvq:NRX_ZKArraySystem.CreationClassName=\"NRX_ZKArraySystem\",Name=\"$1\""; }

# The start: the factory's objects, then the first pass.
perform
"$zksim" wait-entries 1 20
last=$(counts)
check "one post per pass" 1 "$(posts)"
check "what a post carries" "invokeMethod root/qvq:NRX_ComputerSystem PostStatus
  ClassName [string] = \"NRX_ZKStorageSpecificCollection\"
  Status [uint16] = 2" "$(ask upcalls "enum-names root/qvq:NRX_ZKStorageSpecificCollection" |
  sed -n '/^invokeMethod/,/^>/p' | grep -v '^>')"

# A pass with no change changes nothing and posts once more.
perform
expect "no change" ""
check "one post per pass, again" 2 "$(posts)"

per_disk="NRX_ZKDiskDrive NRX_ZKStorageExtent NRX_ZKDiskPhysicalPackage NRX_ZKDiskDriveLocation
NRX_ZKMediaAccessStatData NRX_ZKTSASPort NRX_ZKTSASSCSIProtocolEndpoint NRX_ZKDiskDriveFirmware
NRX_ZKArraySystemDiskDrive NRX_ZKArraySystemStorageExtent NRX_ZKArraySystemTSASPort
NRX_ZKArraySystemTSASSCSIProtocolEndpoint NRX_ZKDiskDriveDiskDriveFirmware
NRX_ZKDiskDriveMediaAccessStatData NRX_ZKDiskDriveStorageExtent
NRX_ZKDiskDriveTSASSCSIProtocolEndpoint NRX_ZKDiskPhysicalPackageDiskDrive
NRX_ZKDiskPhysicalPackageDiskDriveLocation NRX_ZKDriveCageDiskPhysicalPackage
NRX_ZKTSASPortTSASSCSIProtocolEndpoint NRX_ZKSCSIInitiatorTargetLogicalUnitPath"
each() {  # sign, classes: one line per class
  local c
  for c in $2; do echo "$c ${1}1"; done
}

# A's unassigned disk 4 goes: its drive, extent, package, location,
# statistics, drive-side port and endpoint and firmware, and every link to
# them (a link between two of them is removed once); B keeps all of its own.
step A "remove pd 4"
expect "disk removed" "$(each - "$per_disk")"
check "the removed drive" "status 6" "$(ask "get $(disk $sysA ZKSAP4 drive)" | grep '^status')"
# It comes back with the same objects.
step A "pd 4"
expect "disk added" "$(each + "$per_disk")"

# B's disk 2 gains a second path: one more drive-side port and endpoint,
# path index 1, with their links: the array system, port-endpoint, the disk
# drive and the initiator-target path through initiator port 2I.
step B "pd 2" "set ipd.path_present 3" "set ipd.path_ports 1I2I" "set ipd.path_boxes 0101"
expect "second path" "$(each + "NRX_ZKTSASPort NRX_ZKArraySystemTSASPort NRX_ZKTSASSCSIProtocolEndpoint
NRX_ZKArraySystemTSASSCSIProtocolEndpoint NRX_ZKTSASPortTSASSCSIProtocolEndpoint
NRX_ZKDiskDriveTSASSCSIProtocolEndpoint NRX_ZKSCSIInitiatorTargetLogicalUnitPath")"
onB="SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"$sysB\""
check "the new endpoint's links" "$(system $sysB)
$(disk $sysB ZKSBP2 drive)
root/qvq:NRX_ZKISASSCSIProtocolEndpoint.CreationClassName=\"NRX_ZKISASSCSIProtocolEndpoint\",Name=\"$sysB:2I\",$onB
$(disk $sysB ZKSBP2 extent)
$(disk $sysB ZKSBP2 port 1)" "$(assoc "$(disk $sysB ZKSBP2 endpoint 1)")"
perform
expect "the path again" ""

# A's data disk 3 becomes the logical disk's spare: its extent loses the
# volume and pool links and gains a spare link to a redundancy set made for
# the logical disk, which had none.
setA="root/qvq:NRX_ZKStorageRedundancySet.InstanceID=\"NRX_ZKStorageRedundancySet-600508b1001c0a1a5a4b4c4400000001\""
step A "ld 0 raid raid5 data 0,1,2 spares 3"
expect "data to spare" "NRX_ZKStorageExtentStorageVolume -1
NRX_ZKStoragePoolStorageExtent -1
NRX_ZKStorageRedundancySet +1
NRX_ZKSpareExtentStorageRedundancySet +1"
check "the spare's set" "$setA" "$(assoc "$(disk $sysA ZKSAP3 extent) NRX_ZKSpareExtentStorageRedundancySet")"
check "the spare's volume" "" "$(assoc "$(disk $sysA ZKSAP3 extent) NRX_ZKStorageExtentStorageVolume")"

# The spare takes over for disk 1, and goes back to standby: the link to
# the failed disk's extent comes and goes, the one to the set stays.
step A "ld 0" "replaced 3:1" "active-spares 3"
expect "spare active" "NRX_ZKSpareExtentStorageExtent +1"
check "the spared extent" "$(disk $sysA ZKSAP1 extent)" \
  "$(assoc "$(disk $sysA ZKSAP3 extent) NRX_ZKSpareExtentStorageExtent")"
step A "ld 0" "replaced" "active-spares none"
expect "spare to standby" "NRX_ZKSpareExtentStorageExtent -1"
check "the standby spare's set" "$setA" "$(assoc "$(disk $sysA ZKSAP3 extent) NRX_ZKSpareExtentStorageRedundancySet")"

# The last spare goes back to data: the set goes with its links (the new
# member link to the set that goes is not made), the extent regains its
# volume and pool links.
step A "ld 0 raid raid5 data 0,1,2,3"
expect "last spare removed" "NRX_ZKStorageRedundancySet -1
NRX_ZKSpareExtentStorageRedundancySet -1
NRX_ZKStorageExtentStorageVolume +1
NRX_ZKStoragePoolStorageExtent +1"
check "the member's volume again" \
  "root/qvq:NRX_ZKStorageVolume.CreationClassName=\"NRX_ZKStorageVolume\",DeviceID=\"600508b1001c0a1a5a4b4c4400000001\",SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"$sysA\"" \
  "$(assoc "$(disk $sysA ZKSAP3 extent) NRX_ZKStorageExtentStorageVolume")"

# A logical disk made of disk 4: its volume and setting with their links,
# the extent linked to the volume once (the reconciliation finds the
# builder's volume among the objects to add and keeps the builder's link)
# and to the pool.
step A "ld 1 raid raid0 data 4"
expect "logical disk added" "$(each + "NRX_ZKStorageVolume NRX_ZKStorageSetting NRX_ZKArraySystemStorageVolume
NRX_ZKSCSIProtocolControllerStorageVolume NRX_ZKStorageVolumeStorageSetting NRX_ZKStoragePoolStorageVolume
NRX_ZKStorageExtentStorageVolume NRX_ZKStoragePoolStorageExtent")"
# It goes again with the links of its volume and setting; the extent keeps
# its pool link.
step A "remove ld 1"
expect "logical disk removed" "$(each - "NRX_ZKStorageVolume NRX_ZKStorageSetting NRX_ZKArraySystemStorageVolume
NRX_ZKSCSIProtocolControllerStorageVolume NRX_ZKStorageVolumeStorageSetting NRX_ZKStoragePoolStorageVolume
NRX_ZKStorageExtentStorageVolume")"

# Both controllers have a box 2: A's goes, B's stays.
step A "remove box 2"
expect "enclosure removed" "$(each - "NRX_ZKDriveCage NRX_ZKDriveCageLocation NRX_ZKStorageEnclosure
NRX_ZKStorageEnclosureLocation NRX_ZKStorageEnclosureProcessor NRX_ZKEnclosureFirmware
NRX_ZKArraySystemStorageEnclosureProcessor NRX_ZKDriveCageDriveCageLocation
NRX_ZKPhysicalPackageStorageEnclosure NRX_ZKStorageEnclosureDriveCage
NRX_ZKStorageEnclosureEnclosureLocation NRX_ZKStorageEnclosureProcessorEnclosureFirmware
NRX_ZKStorageEnclosureStorageEnclosureProcessor")"
check "the enclosures left" "root/qvq:NRX_ZKStorageEnclosure.CreationClassName=\"NRX_ZKStorageEnclosure\",Tag=\"1-1\"
root/qvq:NRX_ZKStorageEnclosure.CreationClassName=\"NRX_ZKStorageEnclosure\",Tag=\"2-1\"
root/qvq:NRX_ZKStorageEnclosure.CreationClassName=\"NRX_ZKStorageEnclosure\",Tag=\"2-2\"" \
  "$(ask "enum-names root/qvq:NRX_ZKStorageEnclosure" | sed -n 's#^path //[^/]*/##p' | sort)"
check "one post per pass, to the end" 13 "$(posts)"

finish_server() {
  exec 3>&-
  wait "$pid" || { echo "the server failed: $(cat "$dir/errors")"; failed=$((failed + 1)); }
  pid=
}
finish_server
finish
