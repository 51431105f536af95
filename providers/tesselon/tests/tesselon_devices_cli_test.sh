#!/usr/bin/env bash
# The storage controllers' devices through the test CIM server's command
# line, over the two simulated controllers of arrays.scenario (A in PCI
# slot 3 at 0000:0b:00.0, B embedded at 0000:5c:00.0): the whole instances
# of the DA ports, SCSI endpoints, protocol controllers and port
# controllers, the array controllers' main properties, the links to the
# host's PCI devices with their far ends fetched by upcall (A's canned, B's
# missing), and the controllers' status after steps that degrade and fail A.
set -euo pipefail
export LC_ALL=C
cimhost=$1 plugin=$2 zksim=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/kesta-tesselon-devices-XXXXXX)
. "$here/cli_server.sh"
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"
. "$here/storage_steps.sh"
host=$(hostname)
ns="//$host/root/qvq"
pci() { echo "$ns:NRX_PCIDevice.CreationClassName=\"NRX_PCIDevice\",DeviceID=\"QVQ:NRX_PCIDevice:$1\",SystemCreationClassName=\"NRX_ComputerSystem\",SystemName=\"$host\""; }
# A's PCI function as the other provider would answer for it.
cannedA="root/qvq:NRX_PCIDevice.CreationClassName=\"NRX_PCIDevice\",DeviceID=\"QVQ:NRX_PCIDevice:0000:0b:00.0\",SystemCreationClassName=\"NRX_ComputerSystem\",SystemName=\"$host\""
storage_serve arrays --log "$dir/log" --canned "$cannedA" \
  --property ElementName=string:"A's PCI function"

sysA=ZKS1A0B00117 sysB=ZKS2B0B00233
# dev CLASS SERIAL [IDKEY]: a device's path.
dev() {
  echo "$ns:$1.CreationClassName=\"$1\",${3:-DeviceID}=\"$2\",SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"$2\""
}
tail_keys() {  # SERIAL
  echo "  SystemCreationClassName [string] = \"NRX_ZKArraySystem\"
  SystemName [string] = \"$1\""
}
daport() {  # serial, caption, port type
  echo "instance $(dev NRX_ZKDAPort "$1")
  CreationClassName [string] = \"NRX_ZKDAPort\"
  DeviceID [string] = \"$1\"
  ElementName [string] = \"$2\"
  EnabledDefault [uint16] = 2
  EnabledState [uint16] = 5
  HealthState [uint16] = 5
  OperationalStatus [uint16[]] = {2}
  PortType [uint16] = $3
  RequestedState [uint16] = 12
  StatusDescriptions [string[]] = {\"Array port is operating properly\"}
$(tail_keys "$1")
  UsageRestriction [uint16] = 2"
}
endpoint() {  # serial, caption
  echo "instance $(dev NRX_ZKSCSIProtocolEndpoint "$1" Name)
  ConnectionType [uint16] = 1
  CreationClassName [string] = \"NRX_ZKSCSIProtocolEndpoint\"
  ElementName [string] = \"$2\"
  EnabledDefault [uint16] = 2
  EnabledState [uint16] = 5
  HealthState [uint16] = 5
  Name [string] = \"$1\"
  OperationalStatus [uint16[]] = {2}
  OtherConnectionType [string] = \"PCI\"
  OtherTypeDescription [string] = \"SCSI\"
  ProtocolIFType [uint16] = 1
  RequestedState [uint16] = 12
  Role [uint16] = 3
  StatusDescriptions [string[]] = {\"Endpoint is operating properly\"}
$(tail_keys "$1")"
}
protocol() {  # serial, caption
  echo "instance $(dev NRX_ZKSCSIProtocolController "$1")
  CreationClassName [string] = \"NRX_ZKSCSIProtocolController\"
  DeviceID [string] = \"$1\"
  ElementName [string] = \"$2\"
  EnabledDefault [uint16] = 2
  EnabledState [uint16] = 5
  HealthState [uint16] = 5
  MaxUnitsControlled [uint32] = 32
  OperationalStatus [uint16[]] = {2}
  RequestedState [uint16] = 12
  StatusDescriptions [string[]] = {\"Array protocol controller is operating properly\"}
$(tail_keys "$1")"
}
portcontroller() {  # serial, caption, health, status, state text
  echo "instance $(dev NRX_ZKPortController "$1")
  ControllerType [uint16] = 1
  CreationClassName [string] = \"NRX_ZKPortController\"
  DeviceID [string] = \"$1\"
  ElementName [string] = \"$2\"
  EnabledDefault [uint16] = 2
  EnabledState [uint16] = 5
  HealthState [uint16] = $3
  OperationalStatus [uint16[]] = {$4}
  OtherControllerType [string] = \"SAS/SATA\"
  RequestedState [uint16] = 12
  StatusDescriptions [string[]] = {\"Port controller$5\"}
$(tail_keys "$1")"
}
# The array controllers' naming and status lines and their cache and HBA
# lines, in "$dir/controllers".
controllers() {
  ask "enum root/qvq:NRX_ZKArrayController" >"$dir/all"
  grep -e '^instance ' -e ' ElementName ' -e ' Name ' -e ' HealthState ' -e ' OperationalStatus ' \
    -e ' StatusDescriptions ' -e ' Dedicated ' -e ' OtherIdentifyingInfo ' -e ' NameFormat ' \
    "$dir/all" >"$dir/controllers"
}
arrayController() {  # name, caption, health, status, state text
  echo "instance $ns:NRX_ZKArrayController.CreationClassName=\"NRX_ZKArrayController\",Name=\"$1\"
  Dedicated [uint16[]] = {0}
  ElementName [string] = \"$2\"
  HealthState [uint16] = $3
  Name [string] = \"$1\"
  NameFormat [string] = \"Other\"
  OperationalStatus [uint16[]] = {$4}
  OtherIdentifyingInfo [string[]] = {\"$2\"}
  StatusDescriptions [string[]] = {\"Array controller$5\"}"
}
okArrayB=$(arrayController $sysB "Tesselon Embedded" 5 2 " is operating properly")
count() { grep -c -- "$1" "$dir/all" || true; }

check "DA ports" "> enum root/qvq:NRX_ZKDAPort
$(daport $sysA "Tesselon in Slot 3" 82)
$(daport $sysB "Tesselon Embedded" 81)
status 0" "$(ask "enum root/qvq:NRX_ZKDAPort")"
check "SCSI endpoints" "> enum root/qvq:NRX_ZKSCSIProtocolEndpoint
$(endpoint $sysA "Tesselon in Slot 3")
$(endpoint $sysB "Tesselon Embedded")
status 0" "$(ask "enum root/qvq:NRX_ZKSCSIProtocolEndpoint")"
check "protocol controllers" "> enum root/qvq:NRX_ZKSCSIProtocolController
$(protocol $sysA "Tesselon in Slot 3")
$(protocol $sysB "Tesselon Embedded")
status 0" "$(ask "enum root/qvq:NRX_ZKSCSIProtocolController")"
okB=$(portcontroller $sysB "Tesselon Embedded" 5 2 " is operating properly")
check "port controllers" "> enum root/qvq:NRX_ZKPortController
$(portcontroller $sysA "Tesselon in Slot 3" 5 2 " is operating properly")
$okB
status 0" "$(ask "enum root/qvq:NRX_ZKPortController")"
controllers
check "array controllers" "$(arrayController $sysA "Tesselon in Slot 3" 5 2 " is operating properly")
$okArrayB" "$(cat "$dir/controllers")"
check "no split cache, no HBA mode" "2 0 2 0" \
  "$(count ' CacheSizeTotal \[uint32\]') $(count IsSplitCacheSupported) $(count 'IsHBAModeSupported \[boolean\] = false') $(count IsHBAModeEnabled)"

# The PCI-device links: A's and B's PCI function as SystemElement, each
# logged when its link was made.
pcA=$(dev NRX_ZKPortController $sysA) pcB=$(dev NRX_ZKPortController $sysB)
check "PCI-device links" "> enum-names root/qvq:NRX_ZKPortControllerPCIDevice
path $ns:NRX_ZKPortControllerPCIDevice.SameElement=\"$pcA\",SystemElement=\"$(pci 0000:0b:00.0)\"
path $ns:NRX_ZKPortControllerPCIDevice.SameElement=\"$pcB\",SystemElement=\"$(pci 0000:5c:00.0)\"
status 0" "$(ask "enum-names root/qvq:NRX_ZKPortControllerPCIDevice")"
for at in 0000:0b:00.0 0000:5c:00.0; do
  check "the link to $at logged" 1 \
    "$(grep -c ":NRX_ZKPortControllerPCIDevice: creating association to PCI Device path .*QVQ:NRX_PCIDevice:$at" "$dir/log" || true)"
done
check "A's PCI device by upcall" "> associators $pcA NRX_ZKPortControllerPCIDevice
instance $cannedA
  ElementName [string] = \"A's PCI function\"
status 0" "$(ask "associators $pcA NRX_ZKPortControllerPCIDevice")"
before=$(grep -c 'upcall failed!' "$dir/log" || true)
check "B's PCI device missing" "> associators $pcB NRX_ZKPortControllerPCIDevice
status 0" "$(ask "associators $pcB NRX_ZKPortControllerPCIDevice")"
check "the failed upcall logged" $((before + 1)) "$(grep -c 'upcall failed!' "$dir/log" || true)"
check "back from the PCI device" "> associator-names $(pci 0000:5c:00.0) NRX_ZKPortControllerPCIDevice
path $pcB
status 0" "$(ask "associator-names $(pci 0000:5c:00.0) NRX_ZKPortControllerPCIDevice")"

# Both ends of the DA port's link to its endpoint, keyed endpoint first.
daA=$(dev NRX_ZKDAPort $sysA) epA=$(dev NRX_ZKSCSIProtocolEndpoint $sysA Name)
check "DA port to endpoint" "> associator-names $daA NRX_ZKDAPortSCSIProtocolEndpoint
path $epA
status 0
> associator-names $epA NRX_ZKDAPortSCSIProtocolEndpoint
path $daA
status 0
> reference-names $daA NRX_ZKDAPortSCSIProtocolEndpoint
path $ns:NRX_ZKDAPortSCSIProtocolEndpoint.Antecedent=\"$daA\",Dependent=\"$epA\"
status 0" "$(ask "associator-names $daA NRX_ZKDAPortSCSIProtocolEndpoint" \
  "associator-names $epA NRX_ZKDAPortSCSIProtocolEndpoint" \
  "reference-names $daA NRX_ZKDAPortSCSIProtocolEndpoint")"

# A degraded, then failed, by its batteries: the array and port controllers
# follow, the DA port, endpoint and protocol controller stay OK.
while IFS='|' read -r name health status state edits; do
  eval "step A $edits"
  check "$name: port controllers" "> enum root/qvq:NRX_ZKPortController
$(portcontroller $sysA "Tesselon in Slot 3" "$health" "$status" "$state")
$okB
status 0" "$(ask "enum root/qvq:NRX_ZKPortController")"
  controllers
  check "$name: array controllers" "$(arrayController $sysA "Tesselon in Slot 3" "$health" "$status" "$state")
$okArrayB" "$(cat "$dir/controllers")"
  check "$name: DA ports" "> enum root/qvq:NRX_ZKDAPort
$(daport $sysA "Tesselon in Slot 3" 82)
$(daport $sysB "Tesselon Embedded" 81)
status 0" "$(ask "enum root/qvq:NRX_ZKDAPort")"
done <<'STEPS'
degraded|10|3| Degraded|"set pws.backup_power_kind 2" "set pws.battery_count 2" "set pws.charged_battery_mask 1"
failed|20|6| Failed|"set pws.backup_power_kind 2" "set pws.battery_count 2" "set pws.charged_battery_mask 3" "set pws.failed_battery_mask 3"
STEPS

# A split cache on A: its flag and its one total.
step A "set ic.extended_flags 8192"
controllers
check "split cache on A" "2 1 true" \
  "$(count ' CacheSizeTotal \[uint32\]') $(count IsSplitCacheSupported) $(sed -n 's/^  IsSplitCacheSupported \[boolean\] = //p' "$dir/all")"

exec 3>&-
wait "$pid" || { echo "the server failed: $(cat "$dir/errors")"; failed=$((failed + 1)); }
pid=
finish
