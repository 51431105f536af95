# Shared by the storage provider's command-line scenarios: the test CIM
# server with the real plug-in reading requests from a fifo in "$dir", over
# the simulated controllers of tests/<NAME>.scenario on a copy of the default
# fixture host, and the scenario step the worker runs on (a change, a
# controller event, the reader's idle passes, one PerformWork). Needs
# $cimhost, $plugin, $zksim, $here and $dir; sourced with the scenario's
# NAME. The plug-in's log lines go to "$dir/log".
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
"$zksim" scenario "$here/$1.scenario"
host=$(hostname)

# Every class of root/qvq the plug-in serves (one file pair each).
qvq=$(cd "$KESTA_SRC/providers/tesselon" && ls NRX_ZK*.h | sed 's/\.h$//' | sort)
classes=NRX_AutoStartTesselon,$(echo $qvq | tr ' ' ,)
mkfifo "$dir/requests"
"$cimhost" --log "$dir/log" --load "$plugin:NRXTesselon:$classes" <"$dir/requests" >"$dir/answers" 2>"$dir/errors" &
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

# The associator names of an object, sorted, without the host part.
assoc() {  # path [association class]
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

system() { echo "root/qvq:NRX_ZKArraySystem.CreationClassName=\"NRX_ZKArraySystem\",Name=\"$1\""; }
