#!/usr/bin/env bash
# The storage provider plug-in in the test CIM server's command line, over
# two simulated controllers (two_controllers.scenario) that the zksim tool
# drives from outside: the autostart instance before the provider starts,
# the start on the first "PerformWork" (one discovery), the views in
# root/cimv2, the disk views of a controller rebuilt after a rescan (a disk
# removed, a significant event, the reader's idle pass) while the other
# controller's stay, and the answers for paths the provider does not hold.
set -euo pipefail
cimhost=$1 plugin=$2 zksim=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/kesta-tesselon-XXXXXX)
. "$here/cli_server.sh"
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"

export KESTA_ROOT=$dir/root KESTA_TIME_SCALE=10
mkdir -p "$KESTA_ROOT"
cp -a "$KESTA_FIXTURE_HOSTS/default/." "$KESTA_ROOT/"
"$zksim" scenario "$here/two_controllers.scenario"
"$zksim" log clear
host=$(hostname)

classes=NRX_AutoStartTesselon,QVVC_ZKController,QVVC_ZKControllerFirmware,QVVC_ZKBattery
classes+=,QVVC_ZKStorageVolume,QVVC_ZKStorageExtent,NRX_ZKDiskDrive
serve --load "$plugin:NRXTesselon:$classes"
discoveries() { "$zksim" log | grep '^discover ' || true; }
# The keys and element names of a view enumeration.
names() { grep -E '^> |^instance |ElementName|^status '; }

sys="SystemCreationClassName=\"NRX_ComputerSystem\",SystemName=\"$host\""
autostart="root/qvq:NRX_AutoStartTesselon.ProviderName=\"NRXTesselon\""

# Before the provider starts: the autostart instance, and no discovery.
check "autostart" "> enum root/qvq:NRX_AutoStartTesselon
instance //$host/$autostart
  ProviderName [string] = \"NRXTesselon\"
  ProviderStartedHostname [string] = \"$host\"
  WorkerMethodNameSpace [string] = \"root/qvq\"
  WorkerPollInterval [uint16] = 30
  WorkerPollIntervalStagger [uint16] = 18
status 0" "$(ask "enum root/qvq:NRX_AutoStartTesselon")"
check "no discovery before the start" "" "$(discoveries)"

check "first PerformWork" "> invoke $autostart PerformWork
value 0
status 0" "$(ask "invoke $autostart PerformWork")"
want_discoveries="discover swraid 1
discover native 1"
check "one discovery" "$want_discoveries" "$(discoveries)"

# Controller A is degraded by its battery.
check "controllers" "> enum root/cimv2:QVVC_ZKController
instance //$host/root/cimv2:QVVC_ZKController.CreationClassName=\"QVVC_ZKController\",Name=\"vmwControllerQVZK1\"
  CreationClassName [string] = \"QVVC_ZKController\"
  ElementName [string] = \"QVQ     Tesselon T420i Controller : Slot 3 : QVZK1\"
  HealthState [uint16] = 10
  Name [string] = \"vmwControllerQVZK1\"
instance //$host/root/cimv2:QVVC_ZKController.CreationClassName=\"QVVC_ZKController\",Name=\"vmwControllerQVZK2\"
  CreationClassName [string] = \"QVVC_ZKController\"
  ElementName [string] = \"QVQ     Tesselon T442 Controller : Embedded : QVZK2\"
  HealthState [uint16] = 5
  Name [string] = \"vmwControllerQVZK2\"
status 0" "$(ask "enum root/cimv2:QVVC_ZKController")"

check "firmware" "> enum root/cimv2:QVVC_ZKControllerFirmware
instance //$host/root/cimv2:QVVC_ZKControllerFirmware.InstanceID=\"QVQ:Tesselon Controller QVZK1\"
  Caption [string] = \"Tesselon Controller QVZK1 Firmware\"
  ElementName [string] = \"Tesselon Controller QVZK1\"
  InstanceID [string] = \"QVQ:Tesselon Controller QVZK1\"
  Manufacturer [string] = \"QVQ     \"
  Name [string] = \"Tesselon Controller QVZK1 Firmware\"
  VersionString [string] = \"3.52\"
instance //$host/root/cimv2:QVVC_ZKControllerFirmware.InstanceID=\"QVQ:Tesselon Controller QVZK2\"
  Caption [string] = \"Tesselon Controller QVZK2 Firmware\"
  ElementName [string] = \"Tesselon Controller QVZK2\"
  InstanceID [string] = \"QVQ:Tesselon Controller QVZK2\"
  Manufacturer [string] = \"QVQ     \"
  Name [string] = \"Tesselon Controller QVZK2 Firmware\"
  VersionString [string] = \"5.10\"
status 0" "$(ask "enum root/cimv2:QVVC_ZKControllerFirmware")"

# Only A's cache has a battery: not fully charged.
check "battery" "> enum root/cimv2:QVVC_ZKBattery
instance //$host/root/cimv2:QVVC_ZKBattery.CreationClassName=\"QVVC_ZKBattery\",DeviceID=\"Battery on QVZK1\",$sys
  BatteryStatus [uint16] = 11
  CreationClassName [string] = \"QVVC_ZKBattery\"
  DeviceID [string] = \"Battery on QVZK1\"
  ElementName [string] = \"Battery on QVZK1\"
  HealthState [uint16] = 10
  SystemCreationClassName [string] = \"NRX_ComputerSystem\"
  SystemName [string] = \"$host\"
status 0" "$(ask "enum root/cimv2:QVVC_ZKBattery")"

check "volumes" "> enum root/cimv2:QVVC_ZKStorageVolume
instance //$host/root/cimv2:QVVC_ZKStorageVolume.CreationClassName=\"QVVC_ZKStorageVolume\",DeviceID=\"QVVC_ZKStorageVolume-600508b1001c0a1a5a4b4c4400000001\",$sys
  BlockSize [uint64] = 512
  CreationClassName [string] = \"QVVC_ZKStorageVolume\"
  DeviceID [string] = \"QVVC_ZKStorageVolume-600508b1001c0a1a5a4b4c4400000001\"
  ElementName [string] = \"Logical Volume 1 on QVZK1 : RAID 5 : 837GB : Disk 1,2,3\"
  HealthState [uint16] = 5
  NumberOfBlocks [uint64] = 1755316224
  SystemCreationClassName [string] = \"NRX_ComputerSystem\"
  SystemName [string] = \"$host\"
instance //$host/root/cimv2:QVVC_ZKStorageVolume.CreationClassName=\"QVVC_ZKStorageVolume\",DeviceID=\"QVVC_ZKStorageVolume-600508b1001c0b1b5a4b4c4400000001\",$sys
  BlockSize [uint64] = 512
  CreationClassName [string] = \"QVVC_ZKStorageVolume\"
  DeviceID [string] = \"QVVC_ZKStorageVolume-600508b1001c0b1b5a4b4c4400000001\"
  ElementName [string] = \"Logical Volume 1 on QVZK2 : RAID 1 : 279GB : Disk 1,2\"
  HealthState [uint16] = 5
  NumberOfBlocks [uint64] = 585937500
  SystemCreationClassName [string] = \"NRX_ComputerSystem\"
  SystemName [string] = \"$host\"
status 0" "$(ask "enum root/cimv2:QVVC_ZKStorageVolume")"

key() {  # the path of the extent view of a disk by its serial number
  echo "instance //$host/root/cimv2:QVVC_ZKStorageExtent.CreationClassName=\"QVVC_ZKStorageExtent\",DeviceID=\"QVVC_ZKStorageExtent-ZKSIMZS300SAS-$1\",$sys"
}
extent() {  # controller, position, disk serial, its bay, its role
  key "$3"
  echo "  ElementName [string] = \"Disk $2 on QVZK$1 : Port 1I Box 1 Bay $4 : 279GB : $5 Disk\""
}
extents_b="$(extent 2 1 ZKSBP0 1 Data)
$(extent 2 2 ZKSBP1 2 Data)"
check "extents" "> enum root/cimv2:QVVC_ZKStorageExtent
$(extent 1 1 ZKSAP0 1 Data)
$(extent 1 2 ZKSAP1 2 Data)
$(extent 1 3 ZKSAP2 3 Data)
$(extent 1 4 ZKSAP3 4 Unconfigured)
$extents_b
status 0" "$(ask "enum root/cimv2:QVVC_ZKStorageExtent" | names)"

# Drive 1 of A leaves; after a significant event for A and the reader's
# idle passes (two markers: one is enough, unless the reader's own timeout
# came first), A is rescanned.
"$zksim" wait-entries 1 20
entries=$(cat "$KESTA_ROOT/fixture/zksim/entries")
"$zksim" edit "controller A" "remove pd 1"
"$zksim" event A class 1 subclass 0 detail 0 message "Physical drive 1 removed"
"$zksim" marker timeout
"$zksim" marker timeout
"$zksim" wait-entries $((entries + 3)) 20

# Until the worker runs, A's extents stay: each keeps its key and reads the
# disk now at its position, the last one finds none.
check "extents before the worker" "> enum root/cimv2:QVVC_ZKStorageExtent
$(extent 1 1 ZKSAP0 1 Data)
$(key ZKSAP1)
  ElementName [string] = \"Disk 2 on QVZK1 : Port 1I Box 1 Bay 3 : 279GB : Data Disk\"
$(key ZKSAP2)
  ElementName [string] = \"Disk 3 on QVZK1 : Port 1I Box 1 Bay 4 : 279GB : Unconfigured Disk\"
$(key ZKSAP3)
  ElementName [string] = \"Disk 4 on QVZK1\"
$extents_b
status 0" "$(ask "enum root/cimv2:QVVC_ZKStorageExtent" | names)"

# The worker rebuilds A's extents from its current disk list; B's stay, and
# a second pass rebuilds nothing.
after="> enum root/cimv2:QVVC_ZKStorageExtent
$(extent 1 1 ZKSAP0 1 Data)
$(extent 1 2 ZKSAP2 3 Data)
$(extent 1 3 ZKSAP3 4 Unconfigured)
$extents_b
status 0"
for pass in 1 2; do
  check "PerformWork $pass after the rescan" "> invoke $autostart PerformWork
value 0
status 0" "$(ask "invoke $autostart PerformWork")"
  check "extents after pass $pass" "$after" "$(ask "enum root/cimv2:QVVC_ZKStorageExtent" | names)"
done
check "still one discovery" "$want_discoveries" "$(discoveries)"

# Paths the provider does not hold.
check "get of a path not held" "> get root/cimv2:QVVC_ZKController.CreationClassName=\"QVVC_ZKController\",Name=\"vmwControllerQVZK3\"
status 6" "$(ask "get root/cimv2:QVVC_ZKController.CreationClassName=\"QVVC_ZKController\",Name=\"vmwControllerQVZK3\"")"
drive="root/qvq:NRX_ZKDiskDrive.CreationClassName=\"NRX_ZKDiskDrive\",DeviceID=\"ZKSIMZS300SAS-ZKSAP9\",SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"ZKS1A0B00117\""
check "Identify on a disk drive not held" "> invoke $drive Identify Duration=uint32:5
value 17
status 0" "$(ask "invoke $drive Identify Duration=uint32:5")"
# A held disk drive named without a host, as a method call names it.
drive="root/qvq:NRX_ZKDiskDrive.CreationClassName=\"NRX_ZKDiskDrive\",DeviceID=\"ZKSIMZS300SAS-ZKSAP0\",SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"ZKS1A0B00117\""
check "Identify on a held disk drive without a host" "> invoke $drive Identify Duration=uint32:5
value 0
status 0" "$(ask "invoke $drive Identify Duration=uint32:5")"

exec 3>&-
wait "$pid" || { echo "the server failed: $(cat "$dir/errors")"; failed=$((failed + 1)); }
pid=
finish
