# Shared by the storage provider's command-line scenarios over simulated
# controllers (sourced after cli_server.sh): a copy of the default fixture
# host with the controllers of tests/<NAME>.scenario, the server with the
# plug-in serving every class of root/qvq, readers of chosen properties and
# of the key values of a class, and the scenario step the worker
# runs on. Needs $cimhost, $plugin, $zksim, $here and $dir.

# storage_serve NAME [CIMHOST-ARGUMENTS...]: the host, then the server.
storage_serve() {
  local scenario=$1
  shift
  export KESTA_ROOT=$dir/root KESTA_TIME_SCALE=10
  mkdir -p "$KESTA_ROOT"
  cp -a "$KESTA_FIXTURE_HOSTS/default/." "$KESTA_ROOT/"
  "$zksim" scenario "$here/$scenario.scenario"
  # Every class of root/qvq the plug-in serves (one file pair each).
  qvq=$(cd "$KESTA_SRC/providers/tesselon" && ls NRX_ZK*.h | sed 's/\.h$//' | sort)
  serve "$@" --load "$plugin:NRXTesselon:NRX_AutoStartTesselon,$(echo $qvq | tr ' ' ,)"
}

# Chosen properties of an instance, as the server prints them (by name;
# the host is $host when the script sets it).
props() {  # path, property names...
  local path=$1 pattern
  shift
  pattern=$(printf '%s|' "$@")
  ask "get //${host:-$(hostname)}/root/qvq:$path" | grep -E "^  (${pattern%|}) \[" || true
}
# The values of one key of every instance name of a class, sorted.
keys() {  # class, key
  ask "enum-names root/qvq:$1" | sed -n "s/^path .*[.,]$2=\"\([^\"]*\)\".*/\1/p" | sort
}

autostart="root/qvq:NRX_AutoStartTesselon.ProviderName=\"NRXTesselon\""
perform() { ask "invoke $autostart PerformWork" >/dev/null; }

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

