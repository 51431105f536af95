#!/usr/bin/env bash
# The command line loads the framework's test provider and answers in its
# stable sorted form.
set -euo pipefail
bin=$1 plugin=$2
host=$(hostname)
out=$(printf 'enum-names root/qvq:NRX_TestThing\nget root/qvq:NRX_TestThing.CreationClassName="NRX_TestThing",Name="zz"\nbogus x:Y\n' |
  "$bin" --class NRX_TestThing:CIM_ManagedElement --load "$plugin:NRXTestCli:NRX_TestThing" || true)
want="> enum-names root/qvq:NRX_TestThing
path //$host/root/qvq:NRX_TestThing.CreationClassName=\"NRX_TestThing\",Name=\"a\"
path //$host/root/qvq:NRX_TestThing.CreationClassName=\"NRX_TestThing\",Name=\"b\"
status 0
> get root/qvq:NRX_TestThing.CreationClassName=\"NRX_TestThing\",Name=\"zz\"
status 6
> bogus x:Y
error: unknown request bogus"
if [ "$out" != "$want" ]; then
  diff <(echo "$want") <(echo "$out") || true
  echo "0 passed, 1 failed"
  exit 1
fi
echo "1 passed, 0 failed"
