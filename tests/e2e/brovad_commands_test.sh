#!/usr/bin/env bash
# brovad's reverse-mode commands against the simulated processor's NVRAM
# flag: -C reports, -D stops and clears, -E sets; what they print, their
# exit status, what reaches the processor, and the supported-server test
# that guards them.
source "$(dirname "$0")/lib.sh"
e2e_begin lumo5
E2E_AGENTX=
e2e_mpsim_start
e2e_spawn "$KESTA_BIN/logsink" "$KESTA_ROOT/dev/log" "$E2E_DIR/syslog"
for _ in $(seq 50); do [ -S "$KESTA_ROOT/dev/log" ] && break; sleep 0.1; done
E2E_SYSLOG=$E2E_DIR/syslog
MARKER=$KESTA_ROOT/opt/kesta/brova_rev.text
STOP=$KESTA_ROOT/opt/kesta/stop_brova_rev.text
flag() { e2e_mpsim_ctl ipmi get RXHVM6; }
set_flag() { e2e_mpsim_ctl ipmi set RXHVM6 "$1" >/dev/null; }
ctl() { e2e_mpsim_ctl "$@" >/dev/null || fail "mpsim: $*"; }
writes() { e2e_count "$E2E_PACKETS" "^nvram write RXHVM6 value=${1:-..} "; }
run() {  # expected status, then the command's arguments; lines expected on stdin
  local want_rc=$1
  shift
  e2e_brovad_cmd "$@"
  expect_eq "$E2E_OUT" "$(cat)" "output of brovad $*"
  expect_eq "$E2E_RC" "$want_rc" "exit status of brovad $*"
}

# The listing is made once from the host's localcli, then used as it is.
set_flag 01
touch "$MARKER"
run 1 -C <<'T'
BROVA Reverse Mode is Enabled.
BROVA Reverse Proxy Service is running.
T
cmp -s "$KESTA_ROOT/tmp/pcihwlist.txt" "$KESTA_ROOT/fixture/cmd/localcli/hardware_pci_list.out" \
  || fail "/tmp/pcihwlist.txt is not the host's PCI listing"

# Already enabled and running: nothing is started.
run 0 -E <<'T'
BROVA Reverse Mode is already enabled.
BROVA Reverse Proxy Service is already running.
T
e2e_wait_log "$E2E_SYSLOG" 'brovad\[[0-9]+\]: esxcli: Enable and start BROVA Reverse Proxy Service\.$' 2 \
  || fail "no -E log line: $(cat "$E2E_SYSLOG")"
[ -e "$KESTA_ROOT/var/agentx" ] && fail "-E started something"

# -D with the reverse proxy up: the stop file, the marker gone, the flag
# cleared.
run 0 -D <<'T'
Stopping BROVA Reverse Proxy Service...
Disabling BROVA Reverse Mode...
T
[ -f "$STOP" ] || fail "no stop file"
[ -e "$MARKER" ] && fail "the marker stays"
expect_eq "$(flag)" "ok 00" "the flag after -D"
e2e_wait_log "$E2E_SYSLOG" 'brovad\[[0-9]+\]: esxcli: Disable and stop BROVA Reverse Proxy Service\.$' 2 \
  || fail "no -D log line"

# -D again: no marker, nothing to clear. The marker does not prove that
# nothing runs, so the stop file is written all the same; the next start
# removes it.
rm -f "$STOP"
before=$(writes)
run 0 -D <<'T'
BROVA Reverse Proxy Service is Not Running.
BROVA Reverse Mode is already disabled.
T
[ -f "$STOP" ] || fail "no stop file from -D without the marker"
expect_eq "$(writes)" "$before" "flag writes of a second -D"

run 0 -C <<'T'
BROVA Reverse Mode is Disabled.
BROVA Reverse Proxy Service is not running.
T

# Status 0x88 on the read: one write of 0, and the flag reads 0.
set_flag 01
ctl ipmi read-status 0x88
before=$(writes 00)
run 0 -C <<'T'
BROVA Reverse Mode is Disabled.
BROVA Reverse Proxy Service is not running.
T
expect_eq "$(($(writes 00) - before))" 1 "writes of 0 after status 0x88"
ctl ipmi read-status 0

# The processor refuses the write: three tries, then the message.
set_flag 00
ctl ipmi write-status 0x81
before=$(writes 01)
run 0 -E <<'T'
Unable to enable BROVA Reverse Mode.  Please try again later.
T
expect_eq "$(($(writes 01) - before))" 3 "tries to set the flag"
ctl ipmi write-status 0

# Every device held by others: the flag reads 0 and cannot be written.
set_flag 01
ctl busy on
run 0 -C <<'T'
BROVA Reverse Mode is Disabled.
BROVA Reverse Proxy Service is not running.
T
run 0 -E <<'T'
Unable to enable BROVA Reverse Mode.  Please try again later.
T
ctl busy off
expect_eq "$(flag)" "ok 01" "the flag while the devices were busy"

# The flag set: -E goes on to start the reverse mode; its first process
# says so, and -C then reports it running. (A host has /var.)
set_flag 00
mkdir -p "$KESTA_ROOT/var"
run 0 -E <<'T'
BROVA Reverse Mode is Enabled.
Starting BROVA Reverse Proxy Service...
T
expect_eq "$(flag)" "ok 01" "the flag after -E"
[ -e "$STOP" ] && fail "the stop file of the earlier -D stays after -E"
for _ in $(seq 100); do [ -e "$MARKER" ] && break; sleep 0.1; done
mapfile -t rev < <(e2e_procs_named brovad_rev)
E2E_PIDS+=("${rev[@]}")
expect_eq "${#rev[@]}" 2 "reverse-mode processes after -E"
run 1 -C <<'T'
BROVA Reverse Mode is Enabled.
BROVA Reverse Proxy Service is running.
T

# -D ends both, the listener waiting for the agent included.
run 0 -D <<'T'
Stopping BROVA Reverse Proxy Service...
Disabling BROVA Reverse Mode...
T
for _ in $(seq 30); do [ -z "$(e2e_procs_named brovad_rev)" ] && break; sleep 0.1; done
expect_eq "$(e2e_procs_named brovad_rev)" "" "reverse-mode processes after -D"

# Another server (an existing listing is trusted as it is): the three
# commands refuse.
cp "$KESTA_FIXTURE_HOSTS/default/fixture/cmd/localcli/hardware_pci_list.out" "$KESTA_ROOT/tmp/pcihwlist.txt"
for opt in -C -D -E; do
  run 0 "$opt" <<'T'
BROVA is not supported on this system.
T
done
[ "$(e2e_count "$E2E_SYSLOG" 'brovad\[[0-9]+\]: BROVA is not supported on this system\.$')" -eq 3 ] \
  || fail "not-supported log lines: $(cat "$E2E_SYSLOG")"

# A listing that failed is not kept: -C says not supported and leaves no
# listing behind; with localcli working again the next -C lists anew. An
# empty listing, which such a failure once left, is listed anew too.
ANSWER=$KESTA_ROOT/fixture/cmd/localcli/hardware_pci_list
rm "$KESTA_ROOT/tmp/pcihwlist.txt"
mv "$ANSWER.out" "$E2E_DIR/pci_list.out"
echo 1 > "$ANSWER.rc"
run 0 -C <<'T'
BROVA is not supported on this system.
T
[ -e "$KESTA_ROOT/tmp/pcihwlist.txt" ] && fail "a failed listing was kept"
mv "$E2E_DIR/pci_list.out" "$ANSWER.out"
rm "$ANSWER.rc"
for left in none empty; do
  [ "$left" = empty ] && : > "$KESTA_ROOT/tmp/pcihwlist.txt"
  run 0 -C <<'T'
BROVA Reverse Mode is Disabled.
BROVA Reverse Proxy Service is not running.
T
  cmp -s "$KESTA_ROOT/tmp/pcihwlist.txt" "$ANSWER.out" || fail "no listing made with $left left"
done
echo "1 passed, 0 failed"
