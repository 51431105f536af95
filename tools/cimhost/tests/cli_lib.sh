# Shared by the scripts that drive the test CIM server's command line:
# compare what it printed with what was wanted, and end with the count.
failed=0
check() {  # name, wanted, got
  if [ "$2" != "$3" ]; then
    echo "$1:"
    diff <(echo "$2") <(echo "$3") || true
    failed=$((failed + 1))
  fi
}
finish() {
  if [ "$failed" != 0 ]; then
    echo "0 passed, $failed failed"
    exit 1
  fi
  echo "1 passed, 0 failed"
}
