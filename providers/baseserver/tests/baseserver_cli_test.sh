#!/usr/bin/env bash
# The base server plug-in in the test CIM server's command line: the
# autostart instance, the computer system and operating system built from
# the data stand-ins and a hypervisor instance given on the command line,
# their associations, and a host without computer-system data.
set -euo pipefail
bin=$1 plugin=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export KESTA_ROOT=$root
mkdir -p "$root/tmp" "$root/var/lib/nrx-standin"
host=$(hostname)
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"

cs="//$host/root/qvq:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"$host\""
os="//$host/root/qvq:NRX_OperatingSystem.CreationClassName=\"NRX_OperatingSystem\",CSCreationClassName=\"NRX_ComputerSystem\",CSName=\"$host\",Name=\"TestVisor\""
run() {  # requests on standard input
  "$bin" --class NRX_RunningOS:CIM_Dependency --class NRX_InstalledOS:CIM_Component \
    --load "$plugin:NRXBaseServer:NRX_ComputerSystem,NRX_OperatingSystem,NRX_RunningOS,NRX_InstalledOS,NRX_AutoStartBaseServer" \
    --canned 'root/cimv2:VMware_HypervisorSoftwareIdentity.InstanceID="alt"' \
    --property 'ElementName=string:TestVisor 6.7.0 (Alt Boot Bank)' \
    --property 'LastStartTime=string:20200101000000.000000+000' \
    --canned 'root/cimv2:VMware_HypervisorSoftwareIdentity.InstanceID="main"' \
    --property 'ElementName=string:TestVisor 7.0.3 build-1000' \
    --property 'LastStartTime=string:20240301013000.000000+060' |
    grep -v 'LocalDateTime \[datetime\]'
}

cat >"$root/var/lib/nrx-standin/computersystem.txt" <<'DATA'
HostOSName=TestVisor
HostOSVersion=7.0.3
OSType=2
IsStormkite=1
SystemUUID=31323334-0000-1111-2222-333344445555
SystemProductName=Kestrel DL9 Gen3
SystemSerialNumber=KSN0042
DATA
printf '4 1\n1 3\n' >"$root/var/lib/nrx-standin/computersystem-leds.txt"
echo 'HostNameResult=0' >"$root/var/lib/nrx-standin/mpmra.txt"

out=$(printf '%s\n' \
  'enum root/qvq:NRX_AutoStartBaseServer' \
  "get $cs" \
  'enum root/qvq:NRX_OperatingSystem' \
  "associator-names $cs NRX_RunningOS" \
  "reference-names $cs" \
  'get root/qvq:NRX_ComputerSystem.CreationClassName="NRX_ComputerSystem",Name="other"' | run)
want="> enum root/qvq:NRX_AutoStartBaseServer
instance //$host/root/qvq:NRX_AutoStartBaseServer.ProviderName=\"NRXBaseServer\"
  ProviderName [string] = \"NRXBaseServer\"
  ProviderStartedHostname [string] = \"$host\"
  WorkerMethodNameSpace [string] = \"root/qvq\"
  WorkerPollInterval [uint16] = 30
  WorkerPollIntervalStagger [uint16] = 0
status 0
> get $cs
instance $cs
  Caption [string] = \"$host\"
  CreationClassName [string] = \"NRX_ComputerSystem\"
  Dedicated [uint16[]] = {2,32569,32572}
  Description [string] = \"$host\"
  ElementName [string] = \"$host\"
  EnabledState [uint16] = 5
  HealthState [uint16] = 0
  IdentifyingDescriptions [string[]] = {\"CIM:GUID\",\"CIM:MAC\",\"CIM:Model:SerialNumber\",\"CIM:Tag\",\"CIM:CorrelatableID\",\"QVQ:ProductID\",\"QVQ:NRXTarget\"}
  IdentifyingNumber [string] = \"31323334-0000-1111-2222-333344445555\"
  LocationIndicator [uint16] = 5
  Model [string] = \"Kestrel DL9 Gen3\"
  Name [string] = \"$host\"
  NameFormat [string] = \"DNSName\"
  OperationalStatus [uint16[]] = {2}
  OperationalStatusClassNames [string[]] = {\"NRX_ComputerSystem\"}
  OtherIdentifyingInfo [string[]] = {\"31323334-0000-1111-2222-333344445555\",\"\",\"Kestrel DL9 Gen3:KSN0042\",\"1\",\"\",\"\",\"x86-vmwarehost\"}
  PartitionNumber [string] = \"None\"
  RequestedState [uint16] = 12
  Roles [string[]] = {\"not set\"}
  SerialNumber [string] = \"KSN0042\"
  Status [string] = \"OK\"
  StatusDescriptions [string[]] = {\"OK\"}
  TimeOfLastStateChange [datetime] = 19700101000000.000000+000
status 0
> enum root/qvq:NRX_OperatingSystem
instance $os
  Caption [string] = \"TestVisor 7.0.3 build-1000\"
  CreationClassName [string] = \"NRX_OperatingSystem\"
  CSCreationClassName [string] = \"NRX_ComputerSystem\"
  CSName [string] = \"$host\"
  ElementName [string] = \"TestVisor\"
  EnabledState [uint16] = 2
  HealthState [uint16] = 5
  LastBootUpTime [datetime] = 20240301003000.000000+000
  Name [string] = \"TestVisor\"
  OperationalStatus [uint16[]] = {2}
  OSType [uint16] = 36
  PrimaryStatus [uint16] = 1
  RequestedState [uint16] = 0
  Status [string] = \"OK\"
  StatusDescriptions [string[]] = {\"Operating System is operating properly\"}
  Version [string] = \"7.0.3\"
status 0
> associator-names $cs NRX_RunningOS
path $os
status 0
> reference-names $cs
path //$host/root/qvq:NRX_InstalledOS.GroupComponent=\"$cs\",PartComponent=\"$os\"
path //$host/root/qvq:NRX_NRXInstalledSoftwareIdentity.InstalledSoftware=\"//$host/root/qvq:NRX_NRXSoftwareIdentity.InstanceID=\"QVQ:NRX_NRXSoftwareIdentity-1\"\",System=\"$cs\"
path //$host/root/qvq:NRX_RunningOS.Antecedent=\"$os\",Dependent=\"$cs\"
status 0
> get root/qvq:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"other\"
status 6"
check "requests" "$want" "$out"
check "host name in the management processor" "$host" \
  "$(cat "$root/var/lib/nrx-standin/mpmra-hostname.txt")"

# Without computer-system data every request still answers, with nothing.
rm "$root/var/lib/nrx-standin/computersystem.txt"
out=$(printf '%s\n' 'enum-names root/qvq:NRX_ComputerSystem' "get $cs" \
  "reference-names $cs" 'enum-names root/qvq:NRX_ComputerSystem' | run)
want="> enum-names root/qvq:NRX_ComputerSystem
status 0
> get $cs
status 6
> reference-names $cs
status 0
> enum-names root/qvq:NRX_ComputerSystem
status 0"
check "no data" "$want" "$out"

finish
