#!/usr/bin/env bash
# The storage provider's array systems and storage collection through the
# test CIM server's command line, over two simulated controllers
# (arrays.scenario) that the zksim tool changes step by step: the whole
# instances of the array systems, the collection and their associations,
# the roll-ups' log lines, the status posted after each pass, "Identify" on
# an array system, and a serial number change reaching every key that names
# the array system.
set -euo pipefail
export LC_ALL=C
cimhost=$1 plugin=$2 zksim=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/kesta-tesselon-arrays-XXXXXX)
. "$here/cli_server.sh"
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"
. "$here/storage_steps.sh"
storage_serve arrays --log "$dir/log"
host=$(hostname)

ns="//$host/root/qvq"
cs="$ns:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"$host\""
coll="$ns:NRX_ZKStorageSpecificCollection.InstanceID=\"NRX_ZKStorageSpecificCollection-1\""
as() { echo "$ns:NRX_ZKArraySystem.CreationClassName=\"NRX_ZKArraySystem\",Name=\"$1\""; }
sysA=ZKS1A0B00117 sysB=ZKS2B0B00233

# One array system's instance: name, ElementName, HealthState, status, text.
array() {
  echo "instance $(as "$1")
  CreationClassName [string] = \"NRX_ZKArraySystem\"
  Dedicated [uint16[]] = {3,15}
  ElementName [string] = \"$2\"
  EnabledDefault [uint16] = 2
  EnabledState [uint16] = 5
  HealthState [uint16] = $3
  IdentifyingDescriptions [string[]] = {\"Other Vendor Specific Name\"}
  Name [string] = \"$1\"
  NameFormat [string] = \"Other\"
  OperationalStatus [uint16[]] = {$4}
  OtherIdentifyingInfo [string[]] = {\"$1\"}
  RequestedState [uint16] = 12
  StatusDescriptions [string[]] = {\"$5\"}"
}
okB=$(array $sysB "Tesselon Embedded" 5 2 "Array is operating properly")
# A's instance with HealthState, status and text; B's OK.
arrays() {
  echo "> enum root/qvq:NRX_ZKArraySystem
$(array $sysA "Tesselon in Slot 3" "$1" "$2" "$3")
$okB
status 0"
}
textOK="Storage Arrays are operating properly"
textDegraded="One or more of the Array Controllers are not OK but not failed, one or more of the Storage Enclosures are not OK but not failed, one or more of the physical drives are not OK or one or more of the logical drives are not OK but not failed"
textFailed="One or more of the Array Controllers have failed, one or more of the Storage Enclosures have failed, one or more of the logical drives have failed"
collection() {  # status, description
  echo "> enum root/qvq:NRX_ZKStorageSpecificCollection
instance $coll
  Caption [string] = \"Storage Array Consolidated Status\"
  Description [string] = \"Storage Array Consolidated Status\"
  ElementName [string] = \"Storage Array Consolidated Status\"
  GroupOperationalStatus [uint16[]] = {$1}
  GroupStatusDescriptions [string[]] = {\"$2\"}
  InstanceID [string] = \"NRX_ZKStorageSpecificCollection-1\"
status 0"
}
# The two classes' log lines since the last call, "<class>: <message>", in
# "$dir/lines" (not in a subshell: it moves `seen` on).
seen=0
logged() {
  local all
  all=$(wc -l <"$dir/log")
  sed -n "$((seen + 1)),${all}p" "$dir/log" |
    sed -n 's/^INFO [^:]*:\(NRX_ZKArraySystem\|NRX_ZKStorageSpecificCollection\): /\1: /p' |
    grep -v -e ': cxtor()$' -e ': dxtor()$' >"$dir/lines" || true
  seen=$all
}
# The Status of the last post.
posted() { ask upcalls | sed -n 's/^  Status \[uint16\] = //p' | tail -1; }
quiet="NRX_ZKArraySystem: manageDynamic()
NRX_ZKArraySystem: manageDynamic()
NRX_ZKStorageSpecificCollection: manageDynamic()"

# Before the first PerformWork both array systems and the collection are OK.
check "array systems at the start" "$(arrays 5 2 "Array is operating properly")" \
  "$(ask "enum root/qvq:NRX_ZKArraySystem")"
check "collection at the start" "$(collection 2 "$textOK")" \
  "$(ask "enum root/qvq:NRX_ZKStorageSpecificCollection")"
check "associations" "> enum root/qvq:NRX_ZKComputerSystemArraySystem
instance $ns:NRX_ZKComputerSystemArraySystem.GroupComponent=\"$cs\",PartComponent=\"$(as $sysA)\"
  GroupComponent [ref] = \"$cs\"
  PartComponent [ref] = \"$(as $sysA)\"
instance $ns:NRX_ZKComputerSystemArraySystem.GroupComponent=\"$cs\",PartComponent=\"$(as $sysB)\"
  GroupComponent [ref] = \"$cs\"
  PartComponent [ref] = \"$(as $sysB)\"
status 0
> enum root/qvq:NRX_ZKStorageSpecificCollectionArraySystem
instance $ns:NRX_ZKStorageSpecificCollectionArraySystem.Collection=\"$coll\",Member=\"$(as $sysA)\"
  Collection [ref] = \"$coll\"
  Member [ref] = \"$(as $sysA)\"
instance $ns:NRX_ZKStorageSpecificCollectionArraySystem.Collection=\"$coll\",Member=\"$(as $sysB)\"
  Collection [ref] = \"$coll\"
  Member [ref] = \"$(as $sysB)\"
status 0
> enum root/qvq:NRX_ZKStorageGroupHostedCollection
instance $ns:NRX_ZKStorageGroupHostedCollection.Antecedent=\"$cs\",Dependent=\"$coll\"
  Antecedent [ref] = \"$cs\"
  Dependent [ref] = \"$coll\"
status 0" "$(ask "enum root/qvq:NRX_ZKComputerSystemArraySystem" \
  "enum root/qvq:NRX_ZKStorageSpecificCollectionArraySystem" \
  "enum root/qvq:NRX_ZKStorageGroupHostedCollection")"
check "the collection's far end" "> associator-names $coll NRX_ZKStorageGroupHostedCollection
path $cs
status 0" "$(ask "associator-names $coll NRX_ZKStorageGroupHostedCollection")"

# The first pass: all OK, nothing logged but the roll-ups' own lines.
perform
logged
perform
logged
check "an OK pass" "$quiet" "$(cat "$dir/lines")"
check "an OK post" 2 "$(posted)"

# A's logical drive fails.
step A "ld 0" "set status.status 1"
check "logical drive failed" "$(arrays 20 6 "Logical Drive Failure")" \
  "$(ask "enum root/qvq:NRX_ZKArraySystem")"
check "collection failed" "$(collection 6 "$textFailed")" \
  "$(ask "enum root/qvq:NRX_ZKStorageSpecificCollection")"
logged
check "failure lines" "NRX_ZKArraySystem: manageDynamic()
NRX_ZKArraySystem: Array System status changed. Old: 2 New 6
NRX_ZKArraySystem: manageDynamic()
NRX_ZKStorageSpecificCollection: manageDynamic()
NRX_ZKStorageSpecificCollection: Controller Operational Status bad, 6" "$(cat "$dir/lines")"
check "failure post" 6 "$(posted)"

# With indications on, it recovers and a physical drive predicts failure:
# the "Send " lines follow, and neither class delivers an indication.
ask enable-indications >/dev/null
step A "ld 0" "set status.status 0" "pd 4" "set ipd.config_flags 7"
check "predictive failure" "$(arrays 10 3 "Physical Drive Non-Failure Problem")" \
  "$(ask "enum root/qvq:NRX_ZKArraySystem")"
check "collection degraded" "$(collection 3 "$textDegraded")" \
  "$(ask "enum root/qvq:NRX_ZKStorageSpecificCollection")"
logged
check "change lines with indications" "NRX_ZKArraySystem: manageDynamic()
NRX_ZKArraySystem: indications enabled
NRX_ZKArraySystem: Array System status changed. Old: 6 New 3
NRX_ZKArraySystem: Send Array System Status changed indication
NRX_ZKArraySystem: manageDynamic()
NRX_ZKArraySystem: indications enabled
NRX_ZKStorageSpecificCollection: manageDynamic()
NRX_ZKStorageSpecificCollection: indications enabled
NRX_ZKStorageSpecificCollection: Controller Operational Status change, Old: 6 New: 3
NRX_ZKStorageSpecificCollection: Send Controller Operational Status change, Old: 6 New: 3" "$(cat "$dir/lines")"
check "nothing delivered of the roll-ups" "" \
  "$(ask deliveries | grep -v '^ ' | grep -e 'ArraySystem' -e 'StorageSpecificCollection' || true)"
ask disable-indications >/dev/null
check "degraded post" 3 "$(posted)"

# Each from all OK: the controller degraded by its batteries, failed by
# them; a logical drive of unknown status, then with a degraded fan too.
ok() {
  step A "$@"
  check "all OK again" "$(arrays 5 2 "Array is operating properly")" \
    "$(ask "enum root/qvq:NRX_ZKArraySystem")"
}
ok "pd 4" "set ipd.config_flags 0"
while IFS='|' read -r name health status text edits; do
  eval "step A $edits"
  check "$name" "$(arrays "$health" "$status" "$text")" "$(ask "enum root/qvq:NRX_ZKArraySystem")"
  case $status in 2) want="2|$textOK" ;; 3) want="3|$textDegraded" ;; *) want="6|$textFailed" ;; esac
  check "$name: collection" "$(collection "${want%%|*}" "${want#*|}")" \
    "$(ask "enum root/qvq:NRX_ZKStorageSpecificCollection")"
  ok "set pws.battery_count 0" "set pws.failed_battery_mask 0" "ld 0" "set status.status 0" "box 1" "set sbp.degraded_flags 0"
done <<'STEPS'
controller degraded|10|3|Controller Non-Failure Problem|"set pws.backup_power_kind 2" "set pws.battery_count 2" "set pws.charged_battery_mask 1"
controller failed|20|6|Controller Failure|"set pws.backup_power_kind 2" "set pws.battery_count 2" "set pws.charged_battery_mask 3" "set pws.failed_battery_mask 3"
logical drive unknown|0|0|Array status is Unknown|"ld 0" "set status.status 200"
and a fan degraded|10|3|Storage Enclosure Non-Failure Problem|"ld 0" "set status.status 200" "box 1" "set sbp.degraded_flags 1"
STEPS

# "Identify" on A's array system: a uint32 Duration of 30 blinks all of A's
# disks for 300; as uint16 it answers 17 without a blink; a refused blink 2.
"$zksim" log clear
identify() { ask "invoke $(as $sysA) Identify Duration=$1" | sed -n 's/^value //p'; }
check "Identify" 0 "$(identify uint32:30)"
check "Identify as uint16" 17 "$(identify uint16:30)"
"$zksim" fault blink A result=-1 >/dev/null
check "Identify refused" 2 "$(identify uint32:30)"
"$zksim" faults clear >/dev/null
check "blinks" "blink node A set 0,1,2,3,4 duration 300
blink node A set 0,1,2,3,4 duration 300 fault result=-1" "$("$zksim" log | grep '^blink ' || true)"

# A new serial number on A: after a step, A's array system and every path
# that named it carry the new name; none keeps the old one.
named() {  # how many instance names of all classes hold the text
  local requests=() c
  for c in $qvq; do requests+=("enum-names root/qvq:$c"); done
  ask "${requests[@]}" | grep '^path ' | grep -c "$1" || true
}
before=$(named "\"$sysA\"")
[ "$before" -gt 0 ] || check "paths naming A's array system" "some" "$before"
step A "set ssi.serial_number ZKS1A0B00999"
check "the old name is gone" 0 "$(named "\"$sysA\"")"
check "the new name in as many paths" "$before" "$(named '"ZKS1A0B00999"')"
check "the new name's member link" "> associator-names $(as ZKS1A0B00999) NRX_ZKStorageSpecificCollectionArraySystem
path $coll
status 0" "$(ask "associator-names $(as ZKS1A0B00999) NRX_ZKStorageSpecificCollectionArraySystem")"
check "the new name's computer system" "> associator-names $(as ZKS1A0B00999) NRX_ZKComputerSystemArraySystem
path $cs
status 0" "$(ask "associator-names $(as ZKS1A0B00999) NRX_ZKComputerSystemArraySystem")"

exec 3>&-
wait "$pid" || { echo "the server failed: $(cat "$dir/errors")"; failed=$((failed + 1)); }
pid=
finish
