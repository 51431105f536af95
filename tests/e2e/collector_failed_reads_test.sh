#!/usr/bin/env bash
# A collector pass whose command fails, or writes what is not its listing,
# is no data: what the consumers last read stands. On the default host one
# command is replaced by a wrapper that answers as the word in
# $KESTA_ROOT/<command>.mode says and appends that word to
# $KESTA_ROOT/<command>.calls, so the scenario knows how often each answer
# was given (the host's own answer is the fixture's, from sbin/<command>).
#   collector_failed_reads_test.sh [usage]: after good samples, esxtop
#     exits 1 after a whole sample, exits 1 writing nothing, and writes
#     garbage with exit 0, each for two samples: the host memory scalars keep
#     the good sample's values and the processor gets no usage record but
#     those of the good samples;
#   collector_failed_reads_test.sh dd: the USB log disk's copy fails from
#     the start (dd exits 1 writing nothing, exits 0 after a copy cut short
#     that holds a "Redundancy lost" record, exits 1 after a whole copy, two
#     copies each): the boot device's row shows its discovery values and no
#     USB trap is sent; then a good copy is read, then the copy fails the
#     same ways again: the row shows the good copy's values, still no trap;
#   collector_failed_reads_test.sh usblist: the USB device list fails at the
#     collector's start and when it is tried again: once a later try reads,
#     the boot device is found and its row is served with its log's values.
source "$(dirname "$0")/lib.sh"
MODE=${1:-usage}
e2e_begin default

ROW=1.3.6.1.4.1.232.1.2.15.1.1
USB_TRAPS='232\.0\.101[0-4]'
# A constant of the NIC MIB: the agent runs its checks (the USB one among
# them) between the requests it serves, so waits keep asking for it.
POKE=1.3.6.1.4.1.232.18.1.1.0

# wrap NAME <<'CASES': bin/NAME becomes the wrapper; CASES are the case
# branches of the answers other than "good", which is the fixture's.
wrap() {
  local name=$1
  [ -e "$KESTA_ROOT/sbin/$name" ] || ln -s ../bin/_fakecmd "$KESTA_ROOT/sbin/$name"
  rm -f "$KESTA_ROOT/bin/$name"
  {
    printf '#!/bin/sh\nread -r mode <"$KESTA_ROOT/%s.mode"\n' "$name"
    printf 'echo "$mode" >>"$KESTA_ROOT/%s.calls"\ncase $mode in\n' "$name"
    cat
    printf 'esac\nexec "$KESTA_ROOT/sbin/%s" "$@"\n' "$name"
  } >"$KESTA_ROOT/bin/$name"
  chmod 755 "$KESTA_ROOT/bin/$name"
  answer "$name" good
}
answer() { echo "$2" >"$KESTA_ROOT/$1.mode"; }  # name mode
calls() { e2e_count "$KESTA_ROOT/$1.calls" "^$2\$"; }  # name mode
called() { [ "$(calls "$1" "$2")" -ge "$3" ]; }  # name mode count

# poke_until SECONDS COMMAND...: until COMMAND succeeds, asking the agent
# meanwhile.
poke_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    e2e_snmpget "$POKE" >/dev/null 2>&1 || true
    sleep 0.1
  done
}

# The boot device's row as its discovery leaves it (no log read yet), and
# after the fixture's log (tools/usblog: the current session 3 has both
# cards active, card 0 with a read error, card 1 with two write errors).
discovery_row() {
  cat <<'T'
1.1 = INTEGER: 1
2.1 = INTEGER: 2
3.1 = STRING: ""
4.1 = INTEGER: 3
5.1 = STRING: "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L0"
6.1 = INTEGER: 7624
7.1 = STRING: "QV"
8.1 = STRING: "QV Dual 8GB MicroSD"
9.1 = STRING: ""
10.1 = STRING: "QVSD8G00A1234"
11.1 = STRING: "319077-016"
12.1 = INTEGER: 2
13.1 = Hex-STRING: 00 00
14.1 = Hex-STRING: 00 00
15.1 = Hex-STRING: 00 00
16.1 = Hex-STRING: 00 00
17.1 = INTEGER: 2
18.1 = INTEGER: 1
19.1 = INTEGER: -1
20.1 = INTEGER: -1
21.1 = INTEGER: 3
22.1 = Hex-STRING: 00 00
T
}
log_row() {
  cat <<'T'
1.1 = INTEGER: 1
2.1 = INTEGER: 2
3.1 = STRING: ""
4.1 = INTEGER: 3
5.1 = STRING: "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L0"
6.1 = INTEGER: 7624
7.1 = STRING: "QV"
8.1 = STRING: "QV Dual 8GB MicroSD"
9.1 = STRING: "1.04"
10.1 = STRING: "QVSD8G00A1234"
11.1 = STRING: "319077-016"
12.1 = INTEGER: 2
13.1 = Hex-STRING: 01 00
14.1 = Hex-STRING: 00 02
15.1 = STRING: "dd"
16.1 = STRING: "dd"
17.1 = INTEGER: 2
18.1 = INTEGER: 1
19.1 = INTEGER: -1
20.1 = INTEGER: -1
21.1 = INTEGER: 3
22.1 = Hex-STRING: 01 01
T
}
no_usb_trap() {  # when
  if grep -qE "$USB_TRAPS" "$E2E_TRAPS"; then fail "$1: a USB trap: $(grep -E "$USB_TRAPS" "$E2E_TRAPS")"; fi
  return 0
}

case $MODE in
usage)
  DHX=$E2E_DIR/dhx.jsonl
  wrap esxtop <<'CASES'
whole1) "$KESTA_ROOT/sbin/esxtop" "$@"; exit 1 ;;
exit1) exit 1 ;;
garbage) echo 'garbage'; exit 0 ;;
CASES
  E2E_MPSIM_ARGS="--dhx-log=$DHX" e2e_snmp_begin
  MEM=1.3.6.1.4.1.232.11.2.13
  memory() {  # when
    e2e_expect_lines "memory scalars $1" "$(e2e_snmpget $MEM.1.0 $MEM.2.0 $MEM.3.0 $MEM.4.0 2>&1)" <<EOF
.$MEM.1.0 = INTEGER: 65439
.$MEM.2.0 = INTEGER: 43442
.$MEM.3.0 = INTEGER: 2934
.$MEM.4.0 = INTEGER: 59105
EOF
  }
  # The load averages of each OS-usage record (three 32-bit numbers in
  # hundredths after the process and thread counts), as hex.
  loads() { { grep '"op":"log",.*"code":11,' "$DHX" || true; } | sed -E 's/.*"data":"([0-9a-f]*)".*/\1/' | cut -c17-40; }
  GOOD_LOADS=05000000fa00000096000000  # 5, 250, 150
  # Every record carries the good sample's loads, and there are no more
  # records than good samples: a failed sample never reaches the processor.
  usage_records() {  # when
    local l n
    n=0
    while read -r l; do
      [ "$l" = "$GOOD_LOADS" ] || fail "$1: an OS-usage record with the loads $l"
      n=$((n + 1))
    done < <(loads)
    [ "$n" -le "$(calls esxtop good)" ] ||
      fail "$1: $n OS-usage records from $(calls esxtop good) good samples"
  }

  has_usage() { [ -n "$(loads)" ]; }
  poke_until 60 has_usage || fail "no OS-usage record: $(tail -5 "$E2E_AGENT_LOG")"
  usage_records "of the good samples"
  memory "from the good samples"
  for kind in whole1 exit1 garbage; do
    answer esxtop "$kind"
    e2e_wait_count "$KESTA_ROOT/esxtop.calls" "^$kind\$" 2 30 ||
      fail "esxtop was not run twice as $kind: $(calls esxtop "$kind")"
    memory "while esxtop answers $kind"
    usage_records "while esxtop answers $kind"
  done
  ;;

dd)
  COPY_STAMP=$KESTA_ROOT/opt/kesta/kestausb-tstamp.txt
  KINDS="exit1 short whole1"
  # The short copy holds one record newer than the log's, of its session.
  wrap dd <<'CASES'
exit1) exit 1 ;;
short) printf '2019:10:22:09:00:00:3:Redundancy lost, running on SD0\000'; exit 0 ;;
whole1) "$KESTA_ROOT/sbin/dd" "$@"; exit 1 ;;
CASES
  answer dd exit1
  e2e_snmp_begin
  # Each kind twice: the copy is due again a USB-log period after a failed
  # one, and were a copy kept, after the agent had taken it.
  failing_copies() {
    local kind want
    for kind in $KINDS; do
      want=$(($(calls dd "$kind") + 2))
      answer dd "$kind"
      poke_until 30 called dd "$kind" "$want" || fail "dd was not run twice as $kind: $(calls dd "$kind")"
    done
  }
  failing_copies
  e2e_expect_subtree "the row while the copy fails from the start" $ROW < <(discovery_row)
  no_usb_trap "while the copy fails from the start"
  [ -e "$COPY_STAMP" ] && fail "a failed copy was scanned: $(cat "$COPY_STAMP")"

  answer dd good
  poke_until 30 test -s "$COPY_STAMP" || fail "the good copy was not read"
  expect_eq "$(cat "$COPY_STAMP")" "2019:10:21:08:15:03:" "the newest record seen"
  failing_copies
  # The table serves the rows of its last load until its cache (60 real
  # seconds) runs out.
  end=$((SECONDS + 90))
  until e2e_snmpwalk $ROW.9 2>/dev/null | grep -q '"1\.04"'; do
    [ "$SECONDS" -lt "$end" ] || fail "the row was not loaded again: $(e2e_snmpwalk $ROW 2>&1)"
    sleep 1
  done
  e2e_expect_subtree "the row after the good copy, the copy failing again" $ROW < <(log_row)
  expect_eq "$(cat "$COPY_STAMP")" "2019:10:21:08:15:03:" "the newest record seen"
  no_usb_trap "after the good copy"
  ;;

usblist)
  # The IDE/SATA source lists the devices too, in passes of its own at the
  # same period as the USB list's tries: of the first three listings the
  # USB list asks for two (at the start and at its first try again, or
  # further ones when the IDE/SATA pass comes late).
  rm -f "$KESTA_ROOT/bin/localcli"
  echo 0 >"$KESTA_ROOT/devlist.calls"
  cat >"$KESTA_ROOT/bin/localcli" <<'SH'
#!/bin/sh
if [ "$*" = "storage core device list" ]; then
  read -r n <"$KESTA_ROOT/devlist.calls"
  n=$((n + 1))
  echo "$n" >"$KESTA_ROOT/devlist.calls"
  [ "$n" -le 3 ] && exit 1
fi
exec "$KESTA_ROOT/sbin/localcli" "$@"
SH
  chmod 755 "$KESTA_ROOT/bin/localcli"
  e2e_snmp_begin
  # The log's newest record is seen once the device was found and a copy of
  # its log disk read; only then is the table asked for, so that its first
  # load (kept 60 real seconds) has the device.
  poke_until 60 test -s "$KESTA_ROOT/opt/kesta/kestausb-tstamp.txt" ||
    fail "the boot device's log was never read ($(cat "$KESTA_ROOT/devlist.calls") device listings)"
  e2e_expect_subtree "the row once the device list reads" $ROW < <(log_row)
  no_usb_trap "once the device list reads"
  ;;

*) fail "unknown mode $MODE" ;;
esac
echo "1 passed, 0 failed"
