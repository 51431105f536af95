#!/usr/bin/env bash
# The command line loads the framework's test provider and answers in its
# stable sorted form: names, instances, associations, queries, methods,
# delivered indications and the upcalls the provider made.
set -euo pipefail
bin=$1 plugin=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export KESTA_ROOT=$root
mkdir -p "$root/tmp" "$root/etc/cim"
host=$(hostname)
a="//$host/root/qvq:NRX_TestThing.CreationClassName=\"NRX_TestThing\",Name=\"a\""
b="//$host/root/qvq:NRX_TestThing.CreationClassName=\"NRX_TestThing\",Name=\"b\""
cs="//$host/root/qvq:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"$host\""
. "$(dirname "$0")/cli_lib.sh"

# run <request lines...>: the answers (without time stamps) in $out and
# cimhost's own exit status in $rc.
run() {
  local raw
  set +e
  raw=$(printf '%s\n' "$@" |
    "$bin" --class CIM_Dependency::Antecedent,Dependent --class CIM_Component::GroupComponent,PartComponent \
      --class NRX_TestThing:CIM_ManagedElement --class NRX_TestLink:CIM_Dependency \
      --class NRX_TestGroup:CIM_Component \
      --load "$plugin:NRXTestCli:NRX_TestThing,NRX_TestLink,NRX_TestGroup")
  rc=$?
  set -e
  out=$(grep -v '\[datetime\]' <<<"$raw" || true)
}

run 'enum-names root/qvq:NRX_TestThing' \
  'get root/qvq:NRX_TestThing.CreationClassName="NRX_TestThing",Name="zz"' \
  "associator-names $a NRX_TestLink" \
  "reference-names $a NRX_TestGroup" \
  "associators $a NRX_TestLink NRX_TestThing" \
  'query root/qvq:NRX_TestThing WQL select * from NRX_TestThing' \
  'query root/qvq:NRX_TestThing WQL select * from NRX_TestThing where Value = 2' \
  "invoke $a Other Level=uint16:7" \
  "invoke $a SendAlert" \
  'deliveries' \
  'upcalls'
want="> enum-names root/qvq:NRX_TestThing
path $a
path $b
status 0
> get root/qvq:NRX_TestThing.CreationClassName=\"NRX_TestThing\",Name=\"zz\"
status 6
> associator-names $a NRX_TestLink
path $cs
path $b
status 0
> reference-names $a NRX_TestGroup
path //$host/root/qvq:NRX_TestGroup.GroupComponent=\"$a\",PartComponent=\"$b\"
status 0
> associators $a NRX_TestLink NRX_TestThing
instance $b
  Name [string] = \"b\"
  Value [uint16] = 2
status 0
> query root/qvq:NRX_TestThing WQL select * from NRX_TestThing
instance $a
  Name [string] = \"a\"
  Value [uint16] = 1
instance $b
  Name [string] = \"b\"
  Value [uint16] = 2
status 0
> query root/qvq:NRX_TestThing WQL select * from NRX_TestThing where Value = 2
instance $b
  Name [string] = \"b\"
  Value [uint16] = 2
status 0
> invoke $a Other Level=uint16:7
value 1
out Echo [string] = \"Other\"
status 0
> invoke $a SendAlert
value 1
status 0
> deliveries
root/qvq instance //$host/root/qvq:NRX_TestAlertIndication
  AlertingElementFormat [uint16] = 0
  AlertingManagedElement [string] = \"\"
  AlertType [uint16] = 1
  Description [string] = \"unknown\"
  EventCategory [uint32] = 0
  EventID [string] = \"0\"
  ImpactedDomain [uint16] = 4
  IndicationIdentifier [string] = \"NRX:NRX_TestAlertIndication:1\"
  PerceivedSeverity [uint16] = 3
  ProbableCause [uint16] = 0
  ProbableCauseDescription [string] = \"unknown\"
  ProviderName [string] = \"QV Test\"
  ProviderVersion [string] = \"03.12.50\"
  RecommendedActions [string[]] = {\"none\"}
  Summary [string] = \"unknown\"
  SystemCreationClassName [string] = \"unknown\"
  SystemName [string] = \"$host\"
> upcalls
getInstance $cs
enumInstances root/qvq:QV_IPProtocolEndpoint"
check "requests" "$want" "$out"
check "status after the requests" 0 "$rc"

# A request cimhost does not know is answered and counted as failed.
run 'bogus x:Y'
check "unknown request" "> bogus x:Y
error: unknown request bogus" "$out"
check "status after an unknown request" 1 "$rc"

# An instance given on the command line answers the provider's upcalls for
# its class, with the properties given after it.
out=$(printf '%s\n' "associators $a NRX_TestLink NRX_ComputerSystem" |
  "$bin" --class NRX_TestThing:CIM_ManagedElement --class NRX_TestLink:CIM_Dependency \
    --class NRX_ComputerSystem:CIM_ComputerSystem \
    --load "$plugin:NRXTestCli:NRX_TestThing,NRX_TestLink" \
    --canned "root/qvq:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"$host\"" \
    --property 'Caption=string:Test server 7' \
    --property 'Booted=datetime:20240301013000.000250+060' \
    --property 'Up=datetime:00000002030405.000006:000' \
    --property 'Cores=uint16:12')
want="> associators $a NRX_TestLink NRX_ComputerSystem
instance root/qvq:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"$host\"
  Booted [datetime] = 20240301003000.000250+000
  Caption [string] = \"Test server 7\"
  Cores [uint16] = 12
  Up [datetime] = 00000002030405.000006:000
status 0"
check "canned" "$want" "$out"

# A failing delivery reaches the provider as its CMPI status until it is
# let through again; a bad request is refused.
out=$(printf '%s\n' \
  'fail-upcalls NRX_TestAlertIndication 1 queue is full' \
  "invoke $a SendAlert" \
  'deliveries' \
  'fail-upcalls NRX_TestAlertIndication 0' \
  "invoke $a SendAlert" \
  'fail-upcalls NRX_TestAlertIndication' \
  'fail-upcalls NRX_TestAlertIndication -1' |
  "$bin" --class NRX_TestThing:CIM_ManagedElement \
    --load "$plugin:NRXTestCli:NRX_TestThing" | grep -v '^  ' || true)
want="> fail-upcalls NRX_TestAlertIndication 1 queue is full
> invoke $a SendAlert
status 1 queue is full
> deliveries
> fail-upcalls NRX_TestAlertIndication 0
> invoke $a SendAlert
value 2
status 0
> fail-upcalls NRX_TestAlertIndication
error: fail-upcalls CLASS RC [MESSAGE...]
> fail-upcalls NRX_TestAlertIndication -1
error: fail-upcalls CLASS RC [MESSAGE...]"
check "failing deliveries" "$want" "$out"

# Bad options end the tool with status 2 and a message, never a crash.
for args in "--class ''" "--load nothing" "--load /no/such/lib.so:P:C" "--frob" \
  "--property Name=string:x" "--canned nopath" "--canned root/qvq:C --property Name" \
  "--canned root/qvq:C --property When=datetime:2024"; do
  set +e
  msg=$(eval "\"$bin\" $args" </dev/null 2>&1)
  rc=$?
  set -e
  if [ "$rc" != 2 ] || [ -z "$msg" ]; then
    echo "options $args: status $rc, message '$msg'"
    failed=$((failed + 1))
  fi
done

finish
