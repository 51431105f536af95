# Shared by the scripts that drive the base server plug-in in the test CIM
# server's command line: a copy of a fixture host as KESTA_ROOT, the server
# with the plug-in serving all its classes, and the paths its answers name.
bin=$1 plugin=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export KESTA_ROOT=$root
host=$(hostname)
. "$KESTA_SRC/tools/cimhost/tests/cli_lib.sh"

# fixture_host NAME: the host's files, replacing what the root held.
fixture_host() {
  rm -rf "${root:?}"/*
  cp -a "$KESTA_FIXTURE_HOSTS/$1/." "$root/"
  mkdir -p "$root/tmp"
}

classes=NRX_AutoStartBaseServer,NRX_ComputerSystem,NRX_OperatingSystem,NRX_RunningOS
classes+=,NRX_InstalledOS,NRX_ComputerSystemChassis,NRX_ComputerSystemPackage
classes+=,NRX_NRXSoftwareIdentity,NRX_NRXInstalledSoftwareIdentity,NRX_CPLDFirmware
classes+=,NRX_CPLDElementFirmwareIdentity,NRX_CPLDInstalledFirmwareIdentity
classes+=,NRX_SystemFirmware,NRX_SystemElementFirmwareIdentity
classes+=,NRX_SystemInstalledFirmwareIdentity,NRX_AggregateProduct,NRX_ServerProduct
classes+=,NRX_ServerProductPhysicalComponent,NRX_ProductParentChild
run() {  # requests on standard input
  "$bin" --load "$plugin:NRXBaseServer:$classes"
}

ns="//$host/root/qvq"
cs="$ns:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"$host\""
other="$ns:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"other\""
swid="$ns:NRX_NRXSoftwareIdentity.InstanceID=\"QVQ:NRX_NRXSoftwareIdentity-1\""
chassis() {  # the chassis path with a Tag, or none
  echo "$ns:NRX_ComputerSystemChassis.CreationClassName=\"NRX_ComputerSystemChassis\"${1:+,Tag=\"$1\"}"
}
