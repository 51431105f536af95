#!/usr/bin/env bash
# kestad through brovad: snmpd, the master behind the simulated processor,
# answers for kestad's groups through the processor's AgentX relay, the
# channel, brovad's forward proxy (daemonised) and /var/agentx/bmc; a
# second client holds a device of its own; kestad's stop ends its child with a
# goodbye, and stopping brovad leaves no process behind.
source "$(dirname "$0")/lib.sh"
e2e_begin lumo5
e2e_brovad_begin

# The devices of the children, in the order they greeted the processor on
# service 13. Each takes the highest free one; kestad's health-log feeder
# takes devices from the top as well (on service 17) and gives them back,
# so a child may find 15, or even 14, just taken.
children() { awk '/^agentx dev=[0-9]+ hello svc=13 flags=4$/ && !seen[$2]++ {sub("dev=", "", $2); print $2}' "$E2E_PACKETS"; }

# brovad's first process exited 0, its daemon serves: kestad's child
# greeted the processor on service 13 from a device at the top.
expect_eq "$(cat "$E2E_DIR/brovad.status")" 0 "exit status of brovad's first process"
e2e_wait_log "$E2E_SYSLOG" 'brovad\[[0-9]+\]: BMC Proxy Connected\.$' 10 || fail "no proxy connect: $(cat "$E2E_SYSLOG")"
dev=$(children)
[ "$dev" -ge 13 ] || fail "kestad's child on device $dev"
expect_eq "$(stat -c %a "$KESTA_ROOT/var/agentx")" 700 "mode of /var/agentx"

# kestad's groups through snmpd: the revisions, whole walks in order, the
# health array of 256 octets.
e2e_wait_answer 1.3.6.1.4.1.232.18.1.1 'INTEGER: 1' || fail "the NIC group is not served"
e2e_expect_walk "revisions" "$(e2e_snmpbulkwalk 1.3.6.1.4.1.232.11.1; e2e_snmpbulkwalk 1.3.6.1.4.1.232.18.1)" <<'T'
1.3.6.1.4.1.232.11.1.1.0|INTEGER: 1
1.3.6.1.4.1.232.11.1.2.0|INTEGER: 35
1.3.6.1.4.1.232.11.1.3.0|INTEGER: 2
1.3.6.1.4.1.232.18.1.1.0|INTEGER: 1
1.3.6.1.4.1.232.18.1.2.0|INTEGER: 45
1.3.6.1.4.1.232.18.1.3.0|INTEGER: 2
T
e2e_snmpbulkwalk 1.3.6.1.4.1.232.11 >/dev/null || fail "walk of 232.11"
e2e_snmpbulkwalk 1.3.6.1.4.1.232.18 >/dev/null || fail "walk of 232.18"
health=$(e2e_snmpget -Oqv 1.3.6.1.4.1.232.11.2.10.7.0 | tr -d '"' | tr -s ' \n' ' ')
read -ra bytes <<<"$health"
expect_eq "${#bytes[@]}" 256 "octets of the health array"

# vmnic0 loses its link: trap 18012 reaches snmptrapd.
sed -i 's/^linkStatus = .*/linkStatus = Down/' "$KESTA_ROOT/fixture/nicmgmt/vmnic0.conf"
e2e_kestad_wait_poking "$E2E_TRAPS" '232\.0\.18012' 1 60 || fail "no link-lost trap: $(tail -3 "$E2E_TRAPS")"

# Every packet of the proxy's connections on service 13 (the feeder's are
# its own), padded with zeros.
bad=$(grep -E '^rx dev=[0-9]+ cmd=0x(0093|0094|8094|8095) ' "$E2E_PACKETS" | grep -v ' svc=13 ' || true)
expect_eq "$bad" "" "proxy packets on another service"
grep -q ' pad=dirty$' "$E2E_PACKETS" && fail "a packet padded with something else"

# A second client: a child of its own, on another device at the top.
e2e_spawn "$KESTA_BIN/agentxclient" "$KESTA_ROOT/var/agentx/bmc" >"$E2E_DIR/client.out"
client=$!
for _ in $(seq 100); do [ "$(children | wc -l)" -ge 2 ] && break; sleep 0.1; done
want=$(children | sed -n 2p)
[ -n "$want" ] && [ "$want" != "$dev" ] && [ "$want" -ge 12 ] || fail "the second child: $(children)"
for _ in $(seq 100); do [ "$(e2e_count "$E2E_SYSLOG" 'BMC Proxy Connected\.$')" -ge 2 ] && break; sleep 0.1; done
[ "$(e2e_count "$E2E_SYSLOG" 'BMC Proxy Connected\.$')" -ge 2 ] || fail "the second child did not connect"
kill -TERM "$client"
wait "$client" 2>/dev/null || true
e2e_wait_log "$E2E_PACKETS" "^close dev=$want\$" 10 || fail "device $want stays held"
grep -q "^agentx dev=$want goodbye svc=13 flags=4\$" "$E2E_PACKETS" || fail "no goodbye from the second child"

# kestad stops: its Close goes through, then the goodbye, and the child
# exits; the server stays.
kill -TERM "$E2E_AGENT_PID"
wait "$E2E_AGENT_PID" 2>/dev/null || true
e2e_wait_log "$E2E_PACKETS" "^close dev=$dev\$" 10 || fail "device $dev stays held"
tail_log=$(grep -E "^agentx dev=$dev (host type=2 |goodbye)" "$E2E_PACKETS" | sed 's/ packet=.*//')
expect_eq "$tail_log" "agentx dev=$dev host type=2"$'\n'"agentx dev=$dev goodbye svc=13 flags=4" "the Close, then the goodbye"
for _ in $(seq 50); do [ "$(e2e_brovad_procs | wc -l)" -eq 1 ] && break; sleep 0.1; done
expect_eq "$(e2e_brovad_procs | wc -l)" 1 "brovad processes after the clients left"

left=$(e2e_brovad_procs | awk '{print $1}')
e2e_brovad_stop
for pid in $left; do kill -0 "$pid" 2>/dev/null && fail "brovad process $pid is left"; done
echo "1 passed, 0 failed"
