#!/usr/bin/env bash
# The storage provider's logical-disk classes through the test CIM server's
# command line, over two simulated controllers (logicals.scenario) that the
# zksim tool changes: the volumes, settings, pools, capabilities and
# redundancy set with their links, the cache-volume link of a data LUN,
# the spare taken into use as a worker step, and "Identify" on a volume.
set -euo pipefail
export LC_ALL=C
cimhost=$1 plugin=$2 zksim=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/kesta-tesselon-logicals-XXXXXX)
. "$here/cli_server.sh"
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"
. "$here/storage_steps.sh"
storage_serve logicals --log "$dir/log"
host=$(hostname)

ns="//$host/root/qvq"
sysA=ZKS1A0B00117 sysB=ZKS2B0B00233
ldA=600508b1001c0a1a5a4b4c4400000001
ldB=600508b1001c0b1b5a4b4c4400000001 cacheB=600508b1001c0b1b5a4b4c4400000002
vol() { echo "$ns:NRX_ZKStorageVolume.CreationClassName=\"NRX_ZKStorageVolume\",DeviceID=\"$2\",SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"$1\""; }
setting() { echo "$ns:NRX_ZKStorageSetting.InstanceID=\"NRX_ZKStorageSetting-$1\""; }
# The named properties of one instance, "Name [type] = value", in the
# server's order.
pick() {
  local path=$1
  shift
  ask "get $path" | grep -E "^  ($(IFS='|'; echo "$*")) \[" || true
}
# How many instances of a class, and of them how many name the text.
count() { ask "enum-names root/qvq:$1" | grep -c "^path .*${2:-}" || true; }

check "RAID 5 volume" '  DataRedundancy [uint16] = 1
  ElementName [string] = "Logical Volume 1 (RAID 5)"
  PackageRedundancy [uint16] = 1' \
  "$(pick "$(vol $sysA $ldA)" DataRedundancy ElementName PackageRedundancy)"
check "its protocol-controller link" '  DeviceAccess [uint16] = 2
  DeviceNumber [string] = "0"' \
  "$(ask "references $(vol $sysA $ldA) NRX_ZKSCSIProtocolControllerStorageVolume" |
    grep -E '^  Device(Access|Number) ')"
check "its setting" '  DataRedundancyGoal [uint16] = 1
  DataRedundancyMax [uint16] = 1
  DataRedundancyMin [uint16] = 1
  ElementName [string] = "RAID 5"
  PackageRedundancyGoal [uint16] = 1
  PackageRedundancyMax [uint16] = 1
  PackageRedundancyMin [uint16] = 1' \
  "$(pick "$(setting $ldA)" 'DataRedundancy[A-Za-z]*' ElementName 'PackageRedundancy[A-Za-z]*')"
# The TRV volume has both figures, its setting none of the six.
check "RAID 1 TRV volume" '  DataRedundancy [uint16] = 2
  PackageRedundancy [uint16] = 1' \
  "$(pick "$(vol $sysB $ldB)" DataRedundancy PackageRedundancy)"
check "RAID 1 TRV setting" '  ElementName [string] = "RAID 1 TRV"' \
  "$(pick "$(setting $ldB)" 'DataRedundancy[A-Za-z]*' ElementName 'PackageRedundancy[A-Za-z]*')"

# A's pools: 4294967295 + 2 x 585937500 blocks of 512 bytes in all.
pool="$ns:NRX_ZKStoragePool.InstanceID=\"NRX_ZKStoragePool-1-1\""
primordial="$ns:NRX_ZKPrimordialPool.InstanceID=\"NRX_ZKPrimordialPool-1\""
check "pool" '  ElementName [string] = "Tesselon in Slot 3: Array 1"
  PoolID [string] = "ZKS1A0B00117:1"
  TotalManagedSpace [uint64] = 2799023255040' \
  "$(pick "$pool" ElementName PoolID TotalManagedSpace)"
check "primordial pool" '  ElementName [string] = "Tesselon in Slot 3: Primordial Pool"
  PoolID [string] = "ZKS1A0B00117"
  TotalManagedSpace [uint64] = 2799023255040' \
  "$(pick "$primordial" ElementName PoolID TotalManagedSpace)"
check "pool-extent links: the data disks" 2 \
  "$(ask "references $pool NRX_ZKStoragePoolStorageExtent" | grep -c '^instance ' || true)"
caps() { echo "$ns:NRX_ZKStorageCapabilities.InstanceID=\"NRX_ZKStorageCapabilities-$1\""; }
capabilities() {  # the element name
  echo "  DataRedundancyDefault [uint16] = 2
  DataRedundancyMax [uint16] = 2
  DataRedundancyMin [uint16] = 1
  ElementName [string] = \"$1\"
  NoSinglePointOfFailure [boolean] = true
  PackageRedundancyDefault [uint16] = 1
  PackageRedundancyMax [uint16] = 1
  PackageRedundancyMin [uint16] = 0"
}
capNames='DataRedundancy[A-Za-z]*|ElementName|NoSinglePointOfFailure|PackageRedundancy[A-Za-z]*'
check "primordial capabilities" "$(capabilities "Tesselon in Slot 3")" "$(pick "$(caps 1)" "$capNames")"
check "pool capabilities" "$(capabilities "Tesselon in Slot 3: Array 1")" \
  "$(pick "$(caps 1-1)" "$capNames")"

# One redundancy set (A's), its two members and its spare.
set="$ns:NRX_ZKStorageRedundancySet.InstanceID=\"NRX_ZKStorageRedundancySet-$ldA\""
check "one redundancy set" 1 "$(count NRX_ZKStorageRedundancySet)"
check "member links" 2 "$(count NRX_ZKStorageRedundancySetStorageExtent)"
check "spare links" 1 "$(count NRX_ZKSpareExtentStorageRedundancySet)"
# B's cache-volume link, whose ends are B's served volumes.
check "cache-volume link" 1 "$(count NRX_ZKCacheVolumeStorageVolume)"
check "its far end" "> associator-names $(vol $sysB $ldB) NRX_ZKCacheVolumeStorageVolume
path $(vol $sysB $cacheB)
status 0" "$(ask "associator-names $(vol $sysB $ldB) NRX_ZKCacheVolumeStorageVolume")"
check "the cache volume served" 1 \
  "$(ask "get $(vol $sysB $cacheB)" | grep -c '^  ElementName \[string\] = "Logical Volume 2 (RAID 0)"$' || true)"
# No pool, volume or extent link crosses controllers: every link of A's
# pool and of A's volume names A alone.
crossing() { ask "references $1 $2" | grep '^instance ' | grep -c "$sysB" || true; }
check "A's pool-volume links" 0 "$(crossing "$pool" NRX_ZKStoragePoolStorageVolume)"
check "A's pool-extent links" 0 "$(crossing "$pool" NRX_ZKStoragePoolStorageExtent)"
check "A's volume-extent links" 0 "$(crossing "$(vol $sysA $ldA)" NRX_ZKStorageExtentStorageVolume)"
check "A's volume-extent links, both data disks" 2 \
  "$(ask "references $(vol $sysA $ldA) NRX_ZKStorageExtentStorageVolume" | grep -c '^instance ' || true)"

# The spare taken into use: the set shows 4 after the step, with its lines
# and, with indications on, the "Send " twin; nothing is delivered.
perform
ask enable-indications >/dev/null
step A "ld 0" "set status.spare_flags 0"
check "redundancy lost" '  RedundancyStatus [uint16] = 4' "$(pick "$set" RedundancyStatus)"
check "redundancy lines" "Redundancy State change, Old: 2 New: 4
Send Redundancy State change, Old: 2 New: 4" \
  "$(sed -n 's/^INFO [^:]*:NRX_ZKStorageRedundancySet: \(.*State change.*\)$/\1/p' "$dir/log")"
check "nothing delivered of the set" "" \
  "$(ask deliveries | grep -v '^ ' | grep 'RedundancySet' || true)"
ask disable-indications >/dev/null

# "Identify" on A's volume blinks its data disks and spare for ten times
# the Duration; as uint16 it answers 17.
"$zksim" log clear
identify() { ask "invoke $(vol $sysA $ldA) Identify Duration=$1" | sed -n 's/^value //p'; }
check "Identify" 0 "$(identify uint32:5)"
check "Identify as uint16" 17 "$(identify uint16:5)"
check "blinks" "blink node A set 0,1,2 duration 50" "$("$zksim" log | grep '^blink ' || true)"

finish
