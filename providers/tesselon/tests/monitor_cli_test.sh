#!/usr/bin/env bash
# The storage controller change monitor through the test CIM server's
# command line, over two simulated controllers (monitor.scenario) that the
# zksim tool changes from outside: the alerts of the first "PerformWork" with
# indications on, then one change after the other, each followed by a
# controller event, the reader's idle pass and "PerformWork", with the
# indications delivered, the traps the management processor's stand-in
# recorded (the log lines are checked in-process). Last, a fresh
# start with indications off sends nothing, also once they are switched on.
set -euo pipefail
cimhost=$1 plugin=$2 zksim=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/kesta-tesselon-monitor-XXXXXX)
. "$here/cli_server.sh"
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"

export KESTA_ROOT=$dir/root KESTA_TIME_SCALE=1
mkdir -p "$KESTA_ROOT"
cp -a "$KESTA_FIXTURE_HOSTS/default/." "$KESTA_ROOT/"
mkdir -p "$KESTA_ROOT/var/lib/nrx-standin"
echo "TrapResult=0" >"$KESTA_ROOT/var/lib/nrx-standin/mpmra.txt"
traps=$KESTA_ROOT/var/lib/nrx-standin/mpmra-traps.txt
"$zksim" scenario "$here/monitor.scenario"
host=$(hostname)

classes=NRX_AutoStartTesselon,NRX_TesselonIndication,NRX_ZKArrayController

start() { serve --load "$plugin:NRXTesselon:$classes"; }
stop() {
  exec 3>&-
  wait "$pid" || { echo "the server failed: $(cat "$dir/errors")"; failed=$((failed + 1)); }
  pid=
}
autostart="root/qvq:NRX_AutoStartTesselon.ProviderName=\"NRXTesselon\""
work() { ask "invoke $autostart PerformWork" >/dev/null; }

# What was delivered since the last call: one line per indication, its
# class, EventID, alerting element and operational statuses (previous,
# current), "-" for one it lacks.
deliveries() {
  local from
  from=$(cat "$dir/delivered" 2>/dev/null || echo 0)
  echo "deliveries" >&3
  ask "enum-names root/qvq:NRX_AutoStartTesselon" >/dev/null
  # The last answer to "deliveries" holds them all.
  awk '/^> deliveries/{n = split("", block); d = 1; next} /^> /{d = 0} d{block[++n] = $0}
       END{for (i = 1; i <= n; i++) print block[i]}' "$dir/answers" >"$dir/delivered.txt"
  grep -c '^root/qvq instance ' "$dir/delivered.txt" >"$dir/delivered" || true
  awk -v from="$from" '
    /^root\/qvq instance / {
      if (cls != "" && k > from) print cls, ev, el, pr, cu
      k++
      cls = $0; sub(/^root\/qvq instance .*\/root\/qvq:/, "", cls)
      ev = "-"; el = "-"; pr = "-"; cu = "-"
    }
    /^  EventID / { ev = $0; sub(/.* = /, "", ev); gsub(/"/, "", ev) }
    /^  AlertingManagedElement / { el = $0; sub(/.* = /, "", el); gsub(/"/, "", el) }
    /^  DeviceOperationalStatusPrevious / { pr = $0; sub(/.* = /, "", pr) }
    /^  DeviceOperationalStatus / { cu = $0; sub(/.* = /, "", cu) }
    END { if (cls != "" && k > from) print cls, ev, el, pr, cu }' "$dir/delivered.txt"
}
# The trap numbers recorded since the last call.
new_traps() {
  local from
  from=$(cat "$dir/trapped" 2>/dev/null || echo 0)
  [ -f "$traps" ] || return 0
  grep '^trap ' "$traps" | tail -n +$((from + 1)) | awk '{print $2}'
  grep -c '^trap ' "$traps" >"$dir/trapped" || true
}
# The variables of the last trap recorded.
last_trap() {
  awk '/^trap /{n = split("", lines)} {lines[++n] = $0} END{for (i = 1; i <= n; i++) print lines[i]}' \
    "$traps"
}

# change CONTROLLER STATEMENT...: the scenario edited, a significant event
# for the controller and the reader's idle pass (two markers: one is
# enough, unless the reader's own timeout came first), then PerformWork.
change() {
  local controller=$1 entries
  entries=$(cat "$KESTA_ROOT/fixture/zksim/entries")
  "$zksim" edit "controller $controller" "${@:2}"
  "$zksim" event "$controller" class 1 subclass 0 detail 0 message "changed"
  "$zksim" marker timeout
  "$zksim" marker timeout
  "$zksim" wait-entries $((entries + 3)) 20
  work
}

sysA="SystemCreationClassName=NRX_ZKArraySystem,SystemName=ZKS1A0B00117"
sysB="SystemCreationClassName=NRX_ZKArraySystem,SystemName=ZKS2B0B00233"
volume() {  # system, device id
  echo "//$host/root/qvq:NRX_ZKStorageVolume.CreationClassName=NRX_ZKStorageVolume,DeviceID=$2,$1"
}
controllerA="//$host/root/qvq:NRX_ZKArrayController.CreationClassName=NRX_ZKArrayController,Name=ZKS1A0B00117"

# ---- the first PerformWork, indications on

start
ask "enable-indications" >/dev/null
work
# The library reads every controller's own status as OK: A's degraded state
# comes from its cache and batteries, so no controller alert.
check "first pass: alerts" "NRX_TesselonIndication 10 $controllerA - -
NRX_TesselonIndication 7 $controllerA - -
NRX_TesselonStorageEnclosureIndication 306 //$host/root/qvq:NRX_ZKStorageEnclosureProcessor.CreationClassName=NRX_ZKStorageEnclosureProcessor,Name=1-1 - -
NRX_TesselonStorageVolumeIndication 102 $(volume "$sysA" af63fc4c860222ec5a4b4c4400000000) - {6}
NRX_TesselonStorageVolumeIndication 102 $(volume "$sysA" af63fc4c860222ec5a4b4c4400000001) - {6}
NRX_TesselonDiskDriveIndication 206 //$host/root/qvq:NRX_ZKDiskDrive.CreationClassName=NRX_ZKDiskDrive,DeviceID=ZKSIMZS300SAS-ZKSAP3,$sysA - -" \
  "$(deliveries)"
check "first pass: traps" "3038
8029
3034
3034
3049" "$(new_traps)"

# ---- changes, one after the other

step() {  # name, wanted deliveries, wanted traps
  check "$1: alerts" "$2" "$(deliveries)"
  check "$1: traps" "$3" "$(new_traps)"
}
ld0B=$(volume "$sysB" af63ff4c860228055a4b4c4400000000)
ld1B=$(volume "$sysB" af63ff4c860228055a4b4c4400000001)
disk4B="//$host/root/qvq:NRX_ZKDiskDrive.CreationClassName=NRX_ZKDiskDrive,DeviceID=ZKSIMZS300SAS-ZKSBP4,$sysB"
box1B="//$host/root/qvq:NRX_ZKStorageEnclosureProcessor.CreationClassName=NRX_ZKStorageEnclosureProcessor,Name=2-1"

# B's logical drive 1 fails on every path (drives 2 and 3 lose theirs; the
# disks' own change to a path in error sends nothing), then comes back but
# for drive 3's path.
change B "pd 2" "set ipd.path_failed 0x01" "pd 3" "set ipd.path_failed 0x01" "ld 1" "set status.status 1"
step "logical drive 1 to failed on all paths" "NRX_TesselonStorageVolumeIndication 102 $ld1B {2} {6,4}" "3034"
change B "pd 2" "set ipd.path_failed 0x00" "ld 1" "set status.status 0"
step "logical drive 1 from 4 to a path in error" \
  "NRX_TesselonStorageVolumeIndication 104 $ld1B {6,32781} {3,32781}" "3034"
# Its drive status is 15 (controller 2, logical drive 2).
check "logical drive 1: trap drive status" "  2 1.3.6.1.4.1.232.3.2.3.1.1.4.2.2 (15) length 4 15" \
  "$(last_trap | grep ' 1.3.6.1.4.1.232.3.2.3.1.1.4.2.2 ')"
change B "ld 0" "set status.status 1"
step "logical drive 0 from OK to failed" "NRX_TesselonStorageVolumeIndication 102 $ld0B {2} {6}" "3034"
change B "pd 4" "set ipd.carrier_auth_result 2"
step "disk 4 not authenticated" "NRX_TesselonDiskDriveIndication 205 $disk4B - -" "3046"
change B "pd 4" "set ipd.percent_endurance_used 0x80"
step "disk 4 worn out" "NRX_TesselonDiskDriveIndication 206 $disk4B - -" "3049"
change B "pd 4" "set ipd.percent_endurance_used 0"
step "disk 4's wear OK" "NRX_TesselonDiskDriveIndication 208 $disk4B - -" "3049"
check "disk 4's wear OK: failure description" "DiskDriveSSDStatusChange" \
  "$(grep '^  VariableValues ' "$dir/delivered.txt" | tail -1 | grep -o DiskDriveSSDStatusChange)"
change B "box 1" "set sbp.fault_flags 0x01"
step "box 1's fan failed" "NRX_TesselonStorageEnclosureIndication 306 $box1B - -" "8029"
change B "box 1" "set sbp.fault_flags 0x00"
step "box 1's fan OK" "NRX_TesselonStorageEnclosureIndication 304 $box1B - -" "8029"
# Battery alerts go out whatever the indication switch says.
ask "disable-indications" >/dev/null
change A "set pws.charged_battery_mask 3"
step "A's batteries charged, indications off" "NRX_TesselonIndication 6 $controllerA - -" ""
ask "enable-indications" >/dev/null
# What comes and goes only changes the lists: no alert.
change B "remove pd 0" "pd 5" "box 3" "set sbp.port 2E" "set sbp.path_ports 2E" "remove ld 1"
step "disks, boxes and logical drives come and go" "" ""
work
step "no refresh since the last pass" "" ""
stop

# ---- a fresh start with indications off: nothing, also once they are on

rm -f "$dir/delivered"
start
work
ask "enable-indications" >/dev/null
work
step "a start with indications off" "" ""
stop
finish
