#!/usr/bin/env bash
# The base server plug-in's methods and worker through the test CIM
# server's command line: status reports and the computer system's roll-up,
# the test-event queue, the indications a run delivers and the traps the
# management processor's stand-in received, the boot event of the
# multi-partition platform across two processes on one host tree, cleanup,
# and a host name longer than a trap record holds.
set -euo pipefail
bin=$1 plugin=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export KESTA_ROOT=$root
mkdir -p "$root/tmp" "$root/var/lib/nrx-standin"
host=$(hostname)
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"

cs="//$host/root/qvq:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"$host\""
run() {  # requests on standard input; the indications' own time stamps left out
  "$bin" --load "$plugin:NRXBaseServer:NRX_ComputerSystem,NRX_BaseServerIndication" "$@" |
    grep -v 'IndicationTime \[datetime\]'
}
rollup() {  # the roll-up lines of a printed computer system
  grep -E '^> |^  (OperationalStatus|OperationalStatusClassNames|StatusDescriptions|HealthState|Status|TimeOfLastStateChange) |^(status|value) '
}
traps=$root/var/lib/nrx-standin/mpmra-traps.txt

cat >"$root/var/lib/nrx-standin/computersystem.txt" <<'DATA'
HostOSName=TestVisor
IsStormkite=0
SystemProductName=Kestrel DL9 Gen3
DATA
echo 'HostNameResult=0' >"$root/var/lib/nrx-standin/mpmra.txt"

# Status reports: the roll-up in key order.
out=$(printf '%s\n' "get $cs" \
  "invoke $cs PostStatus ClassName=string:B Status=uint16:2" \
  "invoke $cs PostStatus ClassName=string:A Status=uint16:6" \
  "get $cs" \
  "invoke $cs PostStatus ClassName=string:A" | run | rollup)
want="> get $cs
  HealthState [uint16] = 0
  OperationalStatus [uint16[]] = {2}
  OperationalStatusClassNames [string[]] = {\"NRX_ComputerSystem\"}
  Status [string] = \"OK\"
  StatusDescriptions [string[]] = {\"OK\"}
  TimeOfLastStateChange [datetime] = 19700101000000.000000+000
status 0
> invoke $cs PostStatus ClassName=string:B Status=uint16:2
value 0
status 0
> invoke $cs PostStatus ClassName=string:A Status=uint16:6
value 0
status 0
> get $cs
  HealthState [uint16] = 20
  OperationalStatus [uint16[]] = {6,6,2}
  OperationalStatusClassNames [string[]] = {\"NRX_ComputerSystem\",\"A\",\"B\"}
  Status [string] = \"Error\"
  StatusDescriptions [string[]] = {\"One or more of the subsystems that make up this computer system have an Operational status value of Error\",\"Error\",\"OK\"}
  TimeOfLastStateChange [datetime] = 19700101000000.000000+000
status 0
> invoke $cs PostStatus ClassName=string:A
status 4 Status"
check "status reports" "$want" "$out"

# Test events are queued one at a time; nothing goes out before indications
# are switched on; the first active run sends the start event and the
# queued one, the next run neither.
out=$(printf '%s\n' \
  "invoke $cs SendTestIndication EventID=uint32:104" \
  "invoke $cs SendTestIndication EventID=uint32:102 TestIndicationID=uint32:102" \
  "invoke $cs Identify" \
  "invoke $cs SendTestIndication EventID=uint32:102" \
  "invoke $cs SendTestIndication TestIndicationID=uint32:103" \
  "invoke $cs PerformWork" \
  'deliveries' \
  'enable-indications' \
  "invoke $cs PerformWork" \
  "invoke $cs PerformWork" \
  'deliveries' | run | grep -v 'EventTime \[datetime\]')
want="> invoke $cs SendTestIndication EventID=uint32:104
status 4 Invalid value for EventID parameter in SendTestEvent()
> invoke $cs SendTestIndication EventID=uint32:102 TestIndicationID=uint32:102
status 4
> invoke $cs Identify
status 17
> invoke $cs SendTestIndication EventID=uint32:102
value 0
status 0
> invoke $cs SendTestIndication TestIndicationID=uint32:103
value 3
status 0
> invoke $cs PerformWork
value 0
status 0
> deliveries
> enable-indications
status 0
> invoke $cs PerformWork
value 0
status 0
> invoke $cs PerformWork
value 0
status 0
> deliveries
root/qvq instance //$host/root/qvq:NRX_BaseServerIndication
  AlertingElementFormat [uint16] = 2
  AlertingManagedElement [string] = \"\"
  AlertType [uint16] = 5
  Description [string] = \"QV Management WBEM Providers have started.\"
  EventCategory [uint32] = 1
  EventID [string] = \"1\"
  ImpactedDomain [uint16] = 4
  IndicationIdentifier [string] = \"NRX:NRX_BaseServerIndication:1\"
  IndicationOIDs [string[]] = {\"-1\",NULL,NULL,NULL}
  OSType [uint16] = 0
  PerceivedSeverity [uint16] = 2
  ProbableCause [uint16] = 1
  ProbableCauseDescription [string] = \"WBEM Providers Started\"
  ProviderName [string] = \"QV WBEM\"
  ProviderVersion [string] = \"03.12.50\"
  RecommendedActions [string[]] = {\"No action is recommended\"}
  Summary [string] = \"WBEM Providers started \"
  SystemCreationClassName [string] = \"NRX_ComputerSystem\"
  SystemModel [string] = \"Kestrel DL9 Gen3\"
  SystemName [string] = \"$host\"
root/qvq instance //$host/root/qvq:NRX_BaseServerIndication
  AlertingElementFormat [uint16] = 2
  AlertingManagedElement [string] = \"\"
  AlertType [uint16] = 5
  Description [string] = \"This is a Warning Test Event. \"
  EventCategory [uint32] = 1
  EventID [string] = \"2\"
  ImpactedDomain [uint16] = 4
  IndicationIdentifier [string] = \"NRX:NRX_BaseServerIndication:2\"
  IndicationOIDs [string[]] = {\"1.3.6.1.4.1.232.0.11003\",\"\",\"\",\"\"}
  OSType [uint16] = 0
  PerceivedSeverity [uint16] = 3
  ProbableCause [uint16] = 1
  ProbableCauseDescription [string] = \"Test Indication\"
  ProviderName [string] = \"QV Test\"
  ProviderVersion [string] = \"03.12.50\"
  RecommendedActions [string[]] = {\"No action is recommended\"}
  Summary [string] = \"Test Event Id: 2\"
  sysName [string] = \"$host\"
  SystemCreationClassName [string] = \"NRX_ComputerSystem\"
  SystemModel [string] = \"Kestrel DL9 Gen3\"
  SystemName [string] = \"$host\"
  TrapID [sint32] = 11003
  vqxHoGenericData [string] = \"QV Test Trap\"
  vqxHoTrapFlags [sint32] = 12"
check "test event" "$want" "$out"
want="trap 11003 result 0
  4 1.3.6.1.2.1.1.5 (8) length ${#host} \"$host\"
  2 1.3.6.1.4.1.232.11.2.11.1 (11) length 4 12
  4 1.3.6.1.4.1.232.11.2.8.1.0 (12) length 12 \"QV Test Trap\""
check "test trap" "$want" "$(cat "$traps")"

# Deactivating a filter leaves the worker sending; disabling stops it;
# cleanup while active sends nothing (event 2 has no alert text).
rm -f "$traps"
out=$(printf '%s\n' \
  'activate-filter root/qvq:NRX_BaseServerIndication' \
  "invoke $cs PerformWork" \
  'deactivate-filter root/qvq:NRX_BaseServerIndication' \
  "invoke $cs SendTestIndication EventID=uint32:101" \
  "invoke $cs PerformWork" \
  'disable-indications' \
  "invoke $cs SendTestIndication EventID=uint32:103" \
  "invoke $cs PerformWork" \
  'enable-indications' \
  'cleanup' \
  'deliveries' | run | grep -E '^> |^status|^root|EventID|vqxHoTrapFlags')
want="> activate-filter root/qvq:NRX_BaseServerIndication
status 0
> invoke $cs PerformWork
status 0
> deactivate-filter root/qvq:NRX_BaseServerIndication
status 0
> invoke $cs SendTestIndication EventID=uint32:101
status 0
> invoke $cs PerformWork
status 0
> disable-indications
status 0
> invoke $cs SendTestIndication EventID=uint32:103
status 0
> invoke $cs PerformWork
status 0
> enable-indications
status 0
> cleanup
status 0
> deliveries
root/qvq instance //$host/root/qvq:NRX_BaseServerIndication
  EventID [string] = \"1\"
root/qvq instance //$host/root/qvq:NRX_BaseServerIndication
  EventID [string] = \"1\"
  vqxHoTrapFlags [sint32] = 8"
check "switching" "$want" "$out"

# Multi-partition platform: the first process reports the hypervisor's boot
# at its last start time and leaves the marker; a second process on the
# same host tree does not report it again.
mkdir -p "$root/fixture/physloc" "$root/opt/nrx"
echo 'stormkite yes' >"$root/fixture/physloc/physloc.conf"
kite() {  # one process: the event ids, and the boot time where an event carries it
  printf '%s\n' 'enable-indications' "invoke $cs PerformWork" 'deliveries' |
    run --canned 'root/cimv2:VMware_HypervisorSoftwareIdentity.InstanceID="main"' \
      --property 'ElementName=string:TestVisor 7.0.3 build-1000' \
      --property 'LastStartTime=string:20240301013000.000000+060' |
    grep -E '^  EventID |^  EventTime \[datetime\] = 20240301003000\.000000\+000$' || true
}
want="  EventID [string] = \"4\"
  EventTime [datetime] = 20240301003000.000000+000
  EventID [string] = \"1\""
check "boot event" "$want" "$(kite)"
want="OS boot completed Indication is sent.
 This file is used for sending boot up indication. Do not delete this file manually. 
20240301013000.000000+060"
check "boot marker" "$want" "$(cat "$root/opt/nrx/os-start-up.txt")"
check "OS status update" "update_os_status" \
  "$(cat "$root/var/lib/nrx-standin/computersystem-calls.txt")"
check "second process" '  EventID [string] = "1"' "$(kite)"
check "OS status update once" "update_os_status" \
  "$(cat "$root/var/lib/nrx-standin/computersystem-calls.txt")"
rm -rf "$root/fixture/physloc"

# A host name longer than a trap record's 48 bytes: the record carries its
# first 47 bytes and the NUL, the indication the whole name.
long=kestrel-test-host-with-a-name-longer-than-the-room.example
if unshare -u true 2>/dev/null; then
  rm -f "$traps"
  out=$(printf '%s\n' 'enable-indications' \
    'invoke root/qvq:NRX_ComputerSystem SendTestIndication EventID=uint32:101' \
    'invoke root/qvq:NRX_ComputerSystem PerformWork' 'deliveries' |
    unshare -u bash -c 'hostname "$0" && exec "$@"' "$long" \
      "$bin" --load "$plugin:NRXBaseServer:NRX_ComputerSystem,NRX_BaseServerIndication" |
    grep 'sysName')
  check "long host name, indication" "  sysName [string] = \"$long\"" "$out"
  check "long host name, trap record" \
    "  4 1.3.6.1.2.1.1.5 (8) length 47 \"${long:0:47}\"" "$(grep '^  4 1.3.6.1.2.1.1.5 ' "$traps")"
else
  echo "long host name: no UTS namespace here, not checked"
fi

finish
