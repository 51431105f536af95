#!/usr/bin/env bash
# The data library needs only the kernel-management and physical-location
# libraries and the system's runtime; the command library, the event
# broker, the logger and the SMBIOS and BMC libraries resolve from the
# program that loads it. Argument: the library file.
set -euo pipefail
library=$1
mapfile -t needed < <(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
status=0
for want in libvmkmgmt.so libNRXPhysloc.so; do
  if ! printf '%s\n' "${needed[@]}" | grep -qx "$want"; then
    echo "missing: $want"; status=1
  fi
done
for lib in "${needed[@]}"; do
  case $lib in
    libvmkmgmt.so | libNRXPhysloc.so) ;;
    libstdc++.so.* | libm.so.* | libgcc_s.so.* | libc.so.* | ld-linux*.so.* | libpthread.so.* | libdl.so.*) ;;
    libasan.so.* | libubsan.so.* | libtsan.so.*) ;;  # sanitizer builds
    *) echo "not expected: $lib"; status=1 ;;
  esac
done
[ "$status" = 0 ] && echo "needed: ${needed[*]}"
exit "$status"
