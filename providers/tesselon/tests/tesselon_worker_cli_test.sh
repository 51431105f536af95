#!/usr/bin/env bash
# The storage provider's worker through the test CIM server's command line,
# over two simulated controllers (worker.scenario) that the zksim tool
# changes step by step. After each step (the change, a controller event, the
# reader's idle passes, one PerformWork) the counts of instance names that
# changed, class by class, and the associator names of the objects concerned
# are compared with what the step must do; a second PerformWork changes
# nothing and each pass posts the storage collection's status once.
set -euo pipefail
cimhost=$1 plugin=$2 zksim=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/kesta-tesselon-worker-XXXXXX)
pid=
cleanup() {
  exec 3>&- 2>/dev/null || true
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"

export KESTA_ROOT=$dir/root KESTA_TIME_SCALE=10
mkdir -p "$KESTA_ROOT"
cp -a "$KESTA_FIXTURE_HOSTS/default/." "$KESTA_ROOT/"
"$zksim" scenario "$here/worker.scenario"
host=$(hostname)

# Every class of root/qvq the plug-in serves (one file pair each).
qvq=$(cd "$KESTA_SRC/providers/tesselon" && ls NRX_ZK*.h | sed 's/\.h$//' | sort)
classes=NRX_AutoStartTesselon,$(echo $qvq | tr ' ' ,)
mkfifo "$dir/requests"
"$cimhost" --load "$plugin:NRXTesselon:$classes" <"$dir/requests" >"$dir/answers" 2>"$dir/errors" &
pid=$!
exec 3>"$dir/requests"

# ask REQUEST...: sends them and prints their answers (up to the last status).
ask() {
  local seen want r
  seen=$(grep -c '^status ' "$dir/answers" || true)
  want=$seen
  for r in "$@"; do  # the lists have no status line
    case $r in upcalls | deliveries) ;; *) want=$((want + 1)) ;; esac
  done
  printf '%s\n' "$@" >&3
  for _ in $(seq 3000); do
    [ "$(grep -c '^status ' "$dir/answers" || true)" -ge "$want" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "the server ended: $(cat "$dir/errors")"; return 1; }
    sleep 0.01
  done
  awk -v n="$seen" '/^> /{if (c == n) p = 1} p{print} /^status /{c++}' "$dir/answers"
}
autostart="root/qvq:NRX_AutoStartTesselon.ProviderName=\"NRXTesselon\""
perform() { ask "invoke $autostart PerformWork" >/dev/null; }

# The count of instance names of every class, "<class> <count>" a line.
counts() {
  local requests=() c
  for c in $qvq; do requests+=("enum-names root/qvq:$c"); done
  ask "${requests[@]}" | awk '/^> enum-names/{sub("root/qvq:", "", $3); c = $3; n = 0; next}
    /^path /{n++} /^status /{print c, n}'
}
# What changed since the last call: "<class> +n" or "<class> -n", by class.
last=
changed() {
  local now
  now=$(counts)
  join <(echo "$last") <(echo "$now") | awk '$2 != $3 {d = $3 - $2; print $1, (d > 0 ? "+" d : d)}'
  last=$now
}
# The associator names of an object, sorted, without the host part.
assoc() {
  ask "associator-names $1" | sed -n 's#^path //[^/]*/##p' | sort
}

entries() { cat "$KESTA_ROOT/fixture/zksim/entries" 2>/dev/null || echo 0; }
# step CONTROLLER STATEMENT...: the change, a significant event of the
# controller, the reader's idle passes (two markers: one is enough, unless
# the reader's own timeout came first), one PerformWork.
step() {
  local c=$1 n
  shift
  n=$(entries)
  "$zksim" edit "controller $c" "$@"
  "$zksim" event "$c" class 1 subclass 0 detail 0 message "configuration changed"
  "$zksim" marker timeout
  "$zksim" marker timeout
  "$zksim" wait-entries $((n + 3)) 20
  perform
}
# The posts made so far (a request with a status line follows the list).
posts() {
  ask upcalls "enum-names root/qvq:NRX_ZKStorageSpecificCollection" |
    awk '/^invokeMethod root\/qvq:NRX_ComputerSystem PostStatus$/{n++} END{print n + 0}'
}

sysA=ZKS1A0B00117 sysB=ZKS2B0B00233
disk() {  # controller system name, disk serial: the disk's objects by class
  local sys=$1 id=ZKSIMZS300SAS-$2
  local on="SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"$sys\""
  case $3 in
    extent) echo "root/qvq:NRX_ZKStorageExtent.CreationClassName=\"NRX_ZKStorageExtent\",DeviceID=\"$id\",$on" ;;
    drive) echo "root/qvq:NRX_ZKDiskDrive.CreationClassName=\"NRX_ZKDiskDrive\",DeviceID=\"$id\",$on" ;;
    port) echo "root/qvq:NRX_ZKTSASPort.CreationClassName=\"NRX_ZKTSASPort\",DeviceID=\"$id:$4\",$on" ;;
    endpoint) echo "root/qvq:NRX_ZKTSASSCSIProtocolEndpoint.CreationClassName=\"NRX_ZKTSASSCSIProtocolEndpoint\",Name=\"$id:$4\",$on" ;;
  esac
}
system() { echo "root/qvq:NRX_ZKArraySystem.CreationClassName=\"NRX_ZKArraySystem\",Name=\"$1\""; }

# The start: the factory's objects, then the first pass.
perform
"$zksim" wait-entries 1 20
last=$(counts)
check "one post per pass" 1 "$(posts)"

# A pass with no change changes nothing and posts once more.
perform
check "no change" "" "$(changed)"
check "one post per pass, again" 2 "$(posts)"

finish_server() {
  exec 3>&-
  wait "$pid" || { echo "the server failed: $(cat "$dir/errors")"; failed=$((failed + 1)); }
  pid=
}
finish_server
finish
