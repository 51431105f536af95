# Shared by the storage provider's command-line scenarios: the test CIM
# server reading requests from a fifo in "$dir" (its answers and errors
# there too), one request at a time, and the cleanup that stops it and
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

# ask REQUEST: sends it and prints its answer (up to its status line).
ask() {
  local seen
  seen=$(grep -c '^status ' "$dir/answers" || true)
  echo "$1" >&3
  for _ in $(seq 600); do
    [ "$(grep -c '^status ' "$dir/answers" || true)" -gt "$seen" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "the server ended: $(cat "$dir/errors")"; return 1; }
    sleep 0.05
  done
  awk -v n="$seen" '/^> /{if (c == n) p = 1} p{print} /^status /{c++; if (p) exit}' "$dir/answers"
}
