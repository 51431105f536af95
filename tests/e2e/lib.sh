# Shared functions of the end-to-end scenarios (sourced, not run).
# Each scenario runs in its own temporary directory, started by
# e2e_begin, and everything it started is stopped by the EXIT trap.
set -euo pipefail

: "${KESTA_BIN:?KESTA_BIN must name the bin folder of the build}"
: "${KESTA_SRC:?KESTA_SRC must name the source tree}"
: "${KESTA_FIXTURE_HOSTS:=$KESTA_SRC/tests/hosts}"

E2E_PIDS=()

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]:-}"; do
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]:-}"; do
    [ -n "$pid" ] || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  [ -n "${E2E_DIR:-}" ] && [ -z "${E2E_KEEP:-}" ] && rm -rf "$E2E_DIR"
  return 0
}

# e2e_begin [host]: a fresh directory with a copy of the fixture host as
# KESTA_ROOT (default host "default").
e2e_begin() {
  local host=${1:-default}
  E2E_DIR=$(mktemp -d /tmp/kesta-e2e-XXXXXX)
  trap e2e_cleanup EXIT
  export KESTA_ROOT=$E2E_DIR/root
  mkdir -p "$KESTA_ROOT"
  # A variant host names the host it differs from in BASE; its own files
  # are laid over a copy of that one.
  if [ -e "$KESTA_FIXTURE_HOSTS/$host/BASE" ]; then
    cp -a "$KESTA_FIXTURE_HOSTS/$(cat "$KESTA_FIXTURE_HOSTS/$host/BASE")/." "$KESTA_ROOT/"
  fi
  cp -a "$KESTA_FIXTURE_HOSTS/$host/." "$KESTA_ROOT/"
  rm -f "$KESTA_ROOT/BASE"
  mkdir -p "$KESTA_ROOT/tmp" "$KESTA_ROOT/opt/kesta" "$KESTA_ROOT/etc"
}

# e2e_spawn <cmd...>: starts a background process that cleanup will stop.
e2e_spawn() {
  "$@" &
  E2E_PIDS+=($!)
}

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "${3:-value}: expected [$2], got [$1]"; }
