#!/usr/bin/env bash
# The storage provider's instance factory through the test CIM server's
# command line, over two simulated controllers (factory.scenario): how many
# objects of each class the factory made, what chosen objects are linked
# to (paths only), and "Identify" on disks and array systems with the blinks
# the simulator saw.
set -euo pipefail
cimhost=$1 plugin=$2 zksim=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/kesta-tesselon-factory-XXXXXX)
trap 'rm -rf "$dir"' EXIT
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"

export KESTA_ROOT=$dir/root KESTA_TIME_SCALE=10
mkdir -p "$KESTA_ROOT"
cp -a "$KESTA_FIXTURE_HOSTS/default/." "$KESTA_ROOT/"
"$zksim" scenario "$here/factory.scenario"
"$zksim" log clear
host=$(hostname)
autostart="root/qvq:NRX_AutoStartTesselon.ProviderName=\"NRXTesselon\""
sys="SystemCreationClassName=\"NRX_ComputerSystem\",SystemName=\"$host\""

# The far ends of other providers, answered by the server itself.
run() {  # requests on standard input
  "$cimhost" --load "$plugin:NRXTesselon:@$here/tesselon_classes.txt" \
    --canned "root/qvq:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"$host\"" \
    --canned "root/qvq:NRX_PCIDevice.CreationClassName=\"NRX_PCIDevice\",DeviceID=\"QVQ:NRX_PCIDevice:0000:0b:00.0\",$sys" \
    --canned "root/qvq:NRX_PCIDevice.CreationClassName=\"NRX_PCIDevice\",DeviceID=\"QVQ:NRX_PCIDevice:0000:5c:00.0\",$sys"
}
# Paths without this host and namespace, sorted within each answer.
short() {
  local line block=
  flush() { [ -z "$block" ] || printf '%s' "$block" | LC_ALL=C sort; block=; }
  sed "s|//$host/root/qvq:||g" | while IFS= read -r line; do
    case "$line" in
      'path '*) block+="  ${line#path }"$'\n' ;;
      *) flush; echo "$line" ;;
    esac
  done
  flush
}

# ---------------------------------------------------------------- counts
requests="invoke $autostart PerformWork"
while read -r class; do
  case "$class" in '' | '#'* | NRX_AutoStartTesselon | QVVC_*) continue ;; esac
  requests+=$'\n'"enum-names root/qvq:$class"
done <"$here/tesselon_classes.txt"
got=$(echo "$requests" | run | awk '
  /^> enum-names/ { sub(/.*:/, ""); class = $0; n = 0; next }
  /^path / { n++; next }
  /^status / { if (class != "") print class, n; class = "" }')
check "objects per class" "$(grep -v '^#' "$here/factory_counts.txt")" "$got"

# --------------------------------------------------------------- links
# Paths as this script writes them: ID is a controller's serial number.
A=ZKS1A0B00117 B=ZKS2B0B00233
as() { echo "NRX_ZKArraySystem.CreationClassName=\"NRX_ZKArraySystem\",Name=\"$1\""; }
device() {  # class, id key, system, id
  echo "$1.CreationClassName=\"$1\",$2=\"$4\",SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"$3\""
}
disk() { device NRX_ZKDiskDrive DeviceID "$1" "$2"; }
extent() { device NRX_ZKStorageExtent DeviceID "$1" "$2"; }
target() { device NRX_ZKTSASSCSIProtocolEndpoint Name "$1" "$2"; }
initiator() { device NRX_ZKISASSCSIProtocolEndpoint Name "$1" "$1:$2"; }
isasport() { device NRX_ZKISASPort DeviceID "$1" "$1:$2"; }
volume() { device NRX_ZKStorageVolume DeviceID $A "$1"; }
instance() { echo "$1.InstanceID=\"$2\""; }
tagged() { echo "$1.CreationClassName=\"$1\",Tag=\"$2\""; }
processor() { echo "NRX_ZKStorageEnclosureProcessor.CreationClassName=\"NRX_ZKStorageEnclosureProcessor\",Name=\"$1\""; }
model=ZKSIMZS300SAS
lun=af63fc4c860222ec5a4b4c440000000
collection=$(instance NRX_ZKStorageSpecificCollection NRX_ZKStorageSpecificCollection-1)
pool1=$(instance NRX_ZKStoragePool NRX_ZKStoragePool-1-1)
pool2=$(instance NRX_ZKStoragePool NRX_ZKStoragePool-2-1)
primordial2=$(instance NRX_ZKPrimordialPool NRX_ZKPrimordialPool-2)
cage21=$(tagged NRX_ZKDriveCage NRX_ZKDriveCage-2-1)
portController2=$(device NRX_ZKPortController DeviceID $B $B)
objects=("$collection" "$pool1" "$pool2" "$primordial2" "$cage21" "$(processor 1-1)"
  "$(processor 1-2)" "$(initiator $B 1I)" "$(extent $B $model-ZKSBP0)" "$(disk $A 1-1:5)"
  "$(disk $A $model-ZKSAP5)" "$(disk $A $model-ZKSAP6)" "$(target $A $model-ZKSAP6:0)"
  "$(target $A $model-ZKSAP6:1)" "$(volume ${lun}0)"
  "$(volume ${lun}2)" "$(volume ${lun}4)" "$portController2")
# Each object's far ends, sorted.
links() {  # object, far ends...
  echo "> associator-names root/qvq:$1"
  shift
  printf '  %s\n' "$@" | LC_ALL=C sort
  echo "status 0"
}
want=$(
  links "$collection" "NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"$host\"" \
    "$(as $A)" "$(as $B)"
  # A's pool: its data drives (0-2 and 5-10, not the spare 3 nor drive 4)
  # and all five volumes.
  links "$pool1" "$(as $A)" "$(instance NRX_ZKPrimordialPool NRX_ZKPrimordialPool-1)" \
    "$(instance NRX_ZKStorageCapabilities NRX_ZKStorageCapabilities-1-1)" \
    $(for d in 0 1 2 5 6 7 8 9 10; do extent $A $model-ZKSAP$d; done) \
    $(for v in 0 1 2 3 4; do volume $lun$v; done)
  # B has no data drive and no volume.
  links "$pool2" "$(as $B)" "$primordial2" \
    "$(instance NRX_ZKStorageCapabilities NRX_ZKStorageCapabilities-2-1)"
  links "$primordial2" "$(as $B)" "$(instance NRX_ZKStorageCapabilities NRX_ZKStorageCapabilities-2)" \
    "$pool2"
  # B's box 1 holds B's drives 0 and 1, not A's drives of A's box 1.
  links "$cage21" "$(tagged NRX_ZKDiskPhysicalPackage NRX_ZKDiskPhysicalPackage-$model-ZKSBP0)" \
    "$(tagged NRX_ZKDiskPhysicalPackage NRX_ZKDiskPhysicalPackage-$model-ZKSBP1)" \
    "NRX_ZKDriveCageLocation.Name=\"NRX_ZKDriveCageLocation\",PhysicalPosition=\"2-1\"" \
    "$(tagged NRX_ZKStorageEnclosure 2-1)"
  links "$(processor 1-1)" "$(as $A)" "$(instance NRX_ZKEnclosureFirmware QVQ:NRX_ZKEnclosureFirmware-1-1)" \
    "$(tagged NRX_ZKStorageEnclosure 1-1)"
  # Box 2 of A reports no firmware version.
  links "$(processor 1-2)" "$(as $A)" "$(tagged NRX_ZKStorageEnclosure 1-2)"
  # B's port 1I reaches B's drives only, through their initiator-target paths.
  links "$(initiator $B 1I)" "$(as $B)" "$(isasport $B 1I)" \
    $(for d in 0 1 2; do extent $B $model-ZKSBP$d; target $B $model-ZKSBP$d:0; done)
  links "$(extent $B $model-ZKSBP0)" "$(as $B)" "$(disk $B $model-ZKSBP0)" "$(initiator $B 1I)" \
    "$(target $B $model-ZKSBP0:0)"
  # Drive 4 has no serial number: no firmware; its keys name box 1, bay 5 (with the
  # controller where the extent's lacks it).
  links "$(disk $A 1-1:5)" "$(as $A)" "$(tagged NRX_ZKDiskPhysicalPackage NRX_ZKDiskPhysicalPackage-1-1:5)" \
    "$(instance NRX_ZKMediaAccessStatData NRX_ZKMediaAccessStatData-1-1:5)" "$(extent $A 1:5)" \
    "$(target $A 1I:1:5:0)"
  # Drive 5's carrier passed its authentication.
  links "$(disk $A $model-ZKSAP5)" "$(as $A)" "$(instance NRX_ZKDiskDriveFirmware QVQ:NRX_ZKDiskDriveFirmware-ZKSAP5)" \
    "$(tagged NRX_ZKDiskPhysicalPackage NRX_ZKDiskPhysicalPackage-$model-ZKSAP5)" \
    "$(instance NRX_ZKMediaAccessStatData NRX_ZKMediaAccessStatData-$model-ZKSAP5)" \
    "$(instance NRX_ZKPellanCarrierAppFirmware QVQ:NRX_ZKPellanCarrierAppFirmware-ZKSAP5)" \
    "$(instance NRX_ZKPellanCarrierBootldrFirmware QVQ:NRX_ZKPellanCarrierBootldrFirmware-ZKSAP5)" \
    "$(extent $A $model-ZKSAP5)" "$(target $A $model-ZKSAP5:0)"
  # Drive 6 has two paths.
  links "$(disk $A $model-ZKSAP6)" "$(as $A)" "$(instance NRX_ZKDiskDriveFirmware QVQ:NRX_ZKDiskDriveFirmware-ZKSAP6)" \
    "$(tagged NRX_ZKDiskPhysicalPackage NRX_ZKDiskPhysicalPackage-$model-ZKSAP6)" \
    "$(instance NRX_ZKMediaAccessStatData NRX_ZKMediaAccessStatData-$model-ZKSAP6)" \
    "$(extent $A $model-ZKSAP6)" "$(target $A $model-ZKSAP6:0)" "$(target $A $model-ZKSAP6:1)"
  # Its two paths, each reached through the controller port of its own.
  for p in 0:1I 1:2I; do
    links "$(target $A $model-ZKSAP6:${p%:*})" "$(as $A)" "$(disk $A $model-ZKSAP6)" \
      "$(device NRX_ZKTSASPort DeviceID $A $model-ZKSAP6:${p%:*})" "$(extent $A $model-ZKSAP6)" \
      "$(initiator $A ${p#*:})"
  done
  protocolController=$(device NRX_ZKSCSIProtocolController DeviceID $A $A)
  links "$(volume ${lun}0)" "$(as $A)" "$protocolController" "$pool1" \
    "$(instance NRX_ZKStorageSetting NRX_ZKStorageSetting-${lun}0)" \
    $(for d in 0 1 2; do extent $A $model-ZKSAP$d; done)
  # The cache volume of logical drive 2 serves logical drive 3.
  links "$(volume ${lun}2)" "$(as $A)" "$protocolController" "$pool1" \
    "$(instance NRX_ZKStorageSetting NRX_ZKStorageSetting-${lun}2)" "$(volume ${lun}3)"
  # Logical drive 4's cache volume does not exist.
  links "$(volume ${lun}4)" "$(as $A)" "$protocolController" "$pool1" \
    "$(instance NRX_ZKStorageSetting NRX_ZKStorageSetting-${lun}4)"
  links "$portController2" "NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"$host\"" \
    "NRX_PCIDevice.CreationClassName=\"NRX_PCIDevice\",DeviceID=\"QVQ:NRX_PCIDevice:0000:5c:00.0\",$sys" \
    "$(as $B)" $(for p in 1E 1I 2E 2I 3I 4I; do isasport $B $p; done) "$(tagged NRX_ZKPhysicalPackage $B)"
)
requests="invoke $autostart PerformWork"
for o in "${objects[@]}"; do requests+=$'\n'"associator-names root/qvq:$o"; done
check "links of chosen objects" "$want" "$(echo "$requests" | run | short | sed 1,3d)"

# -------------------------------------------------------------- Identify
"$zksim" log clear
here_path() { echo "//$host/root/qvq:$1"; }  # as the server names its own objects
drive1=$(here_path "$(disk $A $model-ZKSAP1)")
out=$(printf '%s\n' "invoke $autostart PerformWork" \
  "invoke $drive1 Identify Duration=uint32:5" \
  "invoke $(here_path "$(as $B)") Identify Duration=uint32:3" \
  "invoke $(here_path "$(disk $A $model-ZKSAP99)") Identify Duration=uint32:5" \
  "invoke $drive1 Blink Duration=uint32:5" \
  "invoke $drive1 Identify Duration=uint16:5" | run | grep -E '^(value|status) ')
check "Identify" "value 0
status 0
value 0
status 0
value 0
status 0
value 17
status 0
value 17
status 0
value 17
status 0" "$out"
check "blinks" "blink node A set 1 duration 50
blink node B set 0,1,2 duration 30" "$("$zksim" log | grep '^blink ' || true)"
finish
