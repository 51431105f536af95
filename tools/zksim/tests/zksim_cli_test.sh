#!/usr/bin/env bash
# The control tool drives a process that has the simulator loaded: while
# the process waits for a controller event, the tool changes a drive's
# status and queues an event; the process gets the event and then reads the
# new status; the tool prints the process's command log.
set -euo pipefail
zksim=$1 reader=$2
root=$(mktemp -d /tmp/kesta-zksim-XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
cp -a "$KESTA_FIXTURE_HOSTS/default/." "$root/"
export KESTA_ROOT=$root KESTA_TIME_SCALE=10
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "$3: expected [$2], got [$1]"; }

"$zksim" check "$root/fixture/zksim/scenario" >/dev/null || fail "the default scenario does not hold"

"$reader" 4 >"$root/reader.out" 2>"$root/reader.err" &
pid=$!
"$zksim" wait-entries 1 20 || fail "the reader never waited for an event"
"$zksim" edit "controller A" "pd 4" "set ipd.status_flags 0x00"
"$zksim" event A class 1 subclass 0 detail 0 message "Physical drive 4 failed"
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
wait "$pid" || fail "the reader failed: $(cat "$root/reader.err")"
pid=
expect_eq "$(cat "$root/reader.out")" "before status_flags=0x01
event 1/0/0 ld 0 'Physical drive 4 failed'
after status_flags=0x00" "reader output"
expect_eq "$("$zksim" log)" "discover swraid 1
identify_physical_device node A:4
identify_physical_device node A:4" "command log"

# A statement that does not hold leaves the scenario as it was.
before=$("$zksim" show)
if "$zksim" edit "set ipd.bogus 1" 2>"$root/edit.err"; then fail "a bad edit was taken"; fi
grep -q "reply ipd has no field bogus" "$root/edit.err" || fail "bad edit message: $(cat "$root/edit.err")"
expect_eq "$("$zksim" show)" "$before" "scenario after a bad edit"

# Faults get ids of their own and can be cleared.
id1=$("$zksim" fault identify_controller A status=1 once)
id2=$("$zksim" fault init_nqvzk native null)
[ "$id1" != "$id2" ] || fail "two faults with one id"
expect_eq "$("$zksim" faults)" "fault $id1 identify_controller A status=1 once
fault $id2 init_nqvzk native null always" "faults"
if "$zksim" fault identify_controller A sideways 2>/dev/null; then fail "a bad fault was taken"; fi
"$zksim" faults clear
expect_eq "$("$zksim" faults)" "" "faults after clear"

"$zksim" log clear
expect_eq "$("$zksim" log)" "" "log after clear"
if "$zksim" event Z class 1 2>/dev/null; then fail "an event for no controller was queued"; fi
"$zksim" marker no-more
ls "$root/fixture/zksim/events/"*.ev >/dev/null || fail "the marker was not queued"
echo PASS
