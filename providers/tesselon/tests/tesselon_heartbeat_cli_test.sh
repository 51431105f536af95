#!/usr/bin/env bash
# The storage provider's heartbeat through the test CIM server's command
# line: with a root-owned heartbeat switch file and indications enabled,
# each "PerformWork" delivers one heartbeat indication (its running number
# in the summary, no alerting element, no variables) and passes no trap;
# without the switch file, or after indications are disabled, nothing is
# delivered.
set -euo pipefail
cimhost=$1 plugin=$2 zksim=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/kesta-tesselon-hb-XXXXXX)
trap 'rm -rf "$dir"' EXIT
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: the heartbeat switch file must be owned by root"
  exit 0
fi

export KESTA_ROOT=$dir/root KESTA_TIME_SCALE=10
mkdir -p "$KESTA_ROOT/tmp" "$KESTA_ROOT/var/lib/nrx-standin"
# Both batteries charged: the first pass with indications on then raises
# no controller alert beside the heartbeats.
sed 's/^set pws.charged_battery_mask 1$/set pws.charged_battery_mask 3/' \
  "$here/two_controllers.scenario" >"$dir/charged.scenario"
"$zksim" scenario "$dir/charged.scenario"
host=$(hostname)
traps=$KESTA_ROOT/var/lib/nrx-standin/mpmra-traps.txt
autostart="root/qvq:NRX_AutoStartTesselon.ProviderName=\"NRXTesselon\""
classes=NRX_AutoStartTesselon,NRX_TesselonIndication

run() {  # requests on standard input; the heartbeat's own lines only
  "$cimhost" --load "$plugin:NRXTesselon:$classes" |
    grep -E '^> |^(value|status) |^root|  (EventID|PerceivedSeverity|Summary|IndicationOIDs|AlertingManagedElement|AlertingElementFormat|Variable[A-Za-z]*|TrapID|vqxHoTrapFlags) '
}

# The switch file is read when the provider starts, on the first request.
touch "$KESTA_ROOT/tmp/NRX.heartbeats"
out=$(printf '%s\n' \
  "invoke $autostart PerformWork" \
  'deliveries' \
  'enable-indications' \
  "invoke $autostart PerformWork" \
  "invoke $autostart PerformWork" \
  'deliveries' \
  'disable-indications' \
  "invoke $autostart PerformWork" \
  'deliveries' | run)
# The two running numbers, one apart.
first=$(echo "$out" | sed -n 's/.*Summary \[string\] = "Tesselon Heart Beat indication Id:\([0-9]*\)"$/\1/p' | head -1)
case "$first" in
  '' | *[!0-9]*) first=0 ;;
esac
second=$((first + 1))
heartbeat() {  # running number
  echo "root/qvq instance //$host/root/qvq:NRX_TesselonIndication
  AlertingElementFormat [uint16] = 0
  AlertingManagedElement [string] = \"\"
  EventID [string] = \"100\"
  IndicationOIDs [string[]] = {\"-1\",NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL}
  PerceivedSeverity [uint16] = 2
  Summary [string] = \"Tesselon Heart Beat indication Id:$1\""
}
perform="> invoke $autostart PerformWork
value 0
status 0"
want="$perform
> deliveries
> enable-indications
status 0
$perform
$perform
> deliveries
$(heartbeat "$first")
$(heartbeat "$second")
> disable-indications
status 0
$perform
> deliveries
$(heartbeat "$first")
$(heartbeat "$second")"
check "heartbeats with the switch file" "$want" "$out"
check "no trap passed for a heartbeat" "" "$(cat "$traps" 2>/dev/null || true)"

# Without the switch file enabled indications send no heartbeat.
rm "$KESTA_ROOT/tmp/NRX.heartbeats"
# The first pass, with indications still off, uses up the change monitor's
# report of what starts in bad state (controller A's batteries).
out=$(printf '%s\n' "invoke $autostart PerformWork" 'enable-indications' \
  "invoke $autostart PerformWork" "invoke $autostart PerformWork" 'deliveries' | run)
check "no heartbeat without the switch file" "$perform
> enable-indications
status 0
$perform
$perform
> deliveries" "$out"
finish
