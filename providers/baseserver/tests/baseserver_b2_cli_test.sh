#!/usr/bin/env bash
# The base server plug-in on the multi-partition platform with two blades
# (fixture host B2) in the test CIM server's command line: a chassis and a
# package per blade tagged with its bay, the aggregate product, a server
# product per blade and their associations.
set -euo pipefail
. "$KESTA_SRC/providers/baseserver/tests/baseserver_cli_lib.sh"
fixture_host B2

ch5=$(chassis 5)
ch6=$(chassis 6)
aggregate="$ns:NRX_AggregateProduct.IdentifyingNumber=\"PYSN0900\",Name=\"PRODY-Frame\",Vendor=\"CMEC\",Version=\"RevC\""
product5="$ns:NRX_ServerProduct.IdentifyingNumber=\"PYB0005\",Name=\"PRODY-Blade-v1\",Vendor=\"CMEC\",Version=\"PRODY-Blade-v1\""
product6="$ns:NRX_ServerProduct.IdentifyingNumber=\"PYB0006\",Name=\"PRODY-Blade-v2\",Version=\"PRODY-Blade-v2\""
package() {  # chassis path
  echo "instance $ns:NRX_ComputerSystemPackage.Antecedent=\"$1\",Dependent=\"$cs\"
  Antecedent [ref] = \"$1\"
  Dependent [ref] = \"$cs\"
  PlatformGUID [string] = \"30313233-1111-2222-3333-444455556666\""
}
component() {  # product path, chassis path
  echo "instance $ns:NRX_ServerProductPhysicalComponent.GroupComponent=\"$1\",PartComponent=\"$2\"
  GroupComponent [ref] = \"$1\"
  PartComponent [ref] = \"$2\""
}
parentChild() {  # product path
  echo "instance $ns:NRX_ProductParentChild.Child=\"$1\",Parent=\"$aggregate\"
  Child [ref] = \"$1\"
  Parent [ref] = \"$aggregate\""
}

out=$(printf '%s\n' \
  'enum root/qvq:NRX_ComputerSystemChassis' 'enum root/qvq:NRX_ComputerSystemPackage' \
  'enum root/qvq:NRX_AggregateProduct' 'enum root/qvq:NRX_ServerProduct' \
  'enum root/qvq:NRX_ServerProductPhysicalComponent' 'enum root/qvq:NRX_ProductParentChild' \
  'enum-names root/qvq:NRX_NRXSoftwareIdentity' 'enum-names root/qvq:NRX_CPLDFirmware' \
  'enum-names root/qvq:NRX_SystemFirmware' | run)
want="> enum root/qvq:NRX_ComputerSystemChassis
instance $ch5
  ChassisPackageType [uint16] = 28
  Description [string] = \"PRODY Blade\"
  ElementName [string] = \"PRODY Blade\"
  Manufacturer [string] = \"CMEC\"
  Model [string] = \"PRODY-Blade-v1\"
  Name [string] = \"PRODY Blade\"
  ProductID [string] = \"PYB-SKU-5\"
  SerialNumber [string] = \"PYB0005\"
  Tag [string] = \"5\"
instance $ch6
  ChassisPackageType [uint16] = 28
  Description [string] = \"PRODY Blade\"
  ElementName [string] = \"PRODY Blade\"
  Model [string] = \"PRODY-Blade-v2\"
  Name [string] = \"PRODY Blade\"
  ProductID [string] = \"PYB-SKU-6\"
  SerialNumber [string] = \"PYB0006\"
  Tag [string] = \"6\"
status 0
> enum root/qvq:NRX_ComputerSystemPackage
$(package "$ch5")
$(package "$ch6")
status 0
> enum root/qvq:NRX_AggregateProduct
instance $aggregate
  IdentifyingNumber [string] = \"PYSN0900\"
  Name [string] = \"PRODY-Frame\"
  SKUNumber [string] = \"PY-900-SKU\"
  Vendor [string] = \"CMEC\"
  Version [string] = \"RevC\"
status 0
> enum root/qvq:NRX_ServerProduct
instance $product5
  IdentifyingNumber [string] = \"PYB0005\"
  Name [string] = \"PRODY-Blade-v1\"
  SKUNumber [string] = \"PYB-SKU-5\"
  Vendor [string] = \"CMEC\"
  Version [string] = \"PRODY-Blade-v1\"
instance $product6
  IdentifyingNumber [string] = \"PYB0006\"
  Name [string] = \"PRODY-Blade-v2\"
  SKUNumber [string] = \"PYB-SKU-6\"
  Version [string] = \"PRODY-Blade-v2\"
status 0
> enum root/qvq:NRX_ServerProductPhysicalComponent
$(component "$product5" "$ch5")
$(component "$product6" "$ch6")
status 0
> enum root/qvq:NRX_ProductParentChild
$(parentChild "$product5")
$(parentChild "$product6")
status 0
> enum-names root/qvq:NRX_NRXSoftwareIdentity
path $swid
status 0
> enum-names root/qvq:NRX_CPLDFirmware
status 0
> enum-names root/qvq:NRX_SystemFirmware
status 0"
check "B2 enumerations" "$want" "$out"

# Each association from both ends; the aggregate product is no end of a
# physical-component association.
out=$(printf '%s\n' \
  "associator-names $ch6 NRX_ComputerSystemPackage" \
  "associator-names $cs NRX_ComputerSystemPackage" \
  "associator-names $ch5 NRX_ServerProductPhysicalComponent" \
  "associator-names $product5 NRX_ServerProductPhysicalComponent" \
  "associator-names $aggregate NRX_ServerProductPhysicalComponent" \
  "associator-names $aggregate NRX_ProductParentChild" \
  "associator-names $product6 NRX_ProductParentChild" | run)
want="> associator-names $ch6 NRX_ComputerSystemPackage
path $cs
status 0
> associator-names $cs NRX_ComputerSystemPackage
path $ch5
path $ch6
status 0
> associator-names $ch5 NRX_ServerProductPhysicalComponent
path $product5
status 0
> associator-names $product5 NRX_ServerProductPhysicalComponent
path $ch5
status 0
> associator-names $aggregate NRX_ServerProductPhysicalComponent
status 0
> associator-names $aggregate NRX_ProductParentChild
path $product5
path $product6
status 0
> associator-names $product6 NRX_ProductParentChild
path $aggregate
status 0"
check "B2 associations" "$want" "$out"

finish
