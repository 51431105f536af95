# Shared by the storage provider's command-line scenarios: the test CIM
# server reading requests from a fifo in "$dir" (its answers and errors
# there too), requests sent and their answers read, and the cleanup that stops it and
# removes "$dir". Needs $cimhost and $dir.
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

# serve CIMHOST-ARGUMENTS...: a fresh server; its answers go on after the
# answers of the one before.
serve() {
  rm -f "$dir/requests"
  mkfifo "$dir/requests"
  "$cimhost" "$@" <"$dir/requests" >>"$dir/answers" 2>"$dir/errors" &
  pid=$!
  exec 3>"$dir/requests"
}

# ask REQUEST...: sends them and prints their answers (up to the last
# status line; the lists "deliveries" and "upcalls" have none).
ask() {
  local seen want r
  seen=$(grep -c '^status ' "$dir/answers" || true)
  want=$seen
  for r in "$@"; do
    case $r in deliveries | upcalls) ;; *) want=$((want + 1)) ;; esac
  done
  printf '%s\n' "$@" >&3
  for _ in $(seq 3000); do
    [ "$(grep -c '^status ' "$dir/answers" || true)" -ge "$want" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "the server ended: $(cat "$dir/errors")"; return 1; }
    sleep 0.01
  done
  awk -v n="$seen" -v m="$want" '/^> /{if (c == n) p = 1} p{print} /^status /{c++; if (p && c == m) exit}' "$dir/answers"
}
