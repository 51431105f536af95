/*
 * Holds the fixed catalogue of management profiles and builds object paths from it.
 * Null-terminated string tables and 0-terminated id lists are copied by readList into PRPDBRec
 * rows, which initialize() appends through make(). Callers then walk the rows by position with
 * getNumRecords() and getRecord(), or let getECTPpath() search them and name the match by its row
 * id. The rows must be loaded before either use finds anything. The two scoped system paths are
 * built from host data alone and do not depend on the rows.
 */
#include "ProfileDB.h"

#include "NRXNames.h"
#include "NRXProfileNames.h"
#include "NRXUtil.h"
#include "ProfileDBLists.h"

namespace {

// Namespace entry of every class table.
constexpr char kQvqNameSpace[] = "root/qvq";

}  // namespace

namespace NRX {

// A std::string at namespace scope is built during start-up, so initialisers of globals in other
// source files must not count on it being ready. getECTPpath() puts its value into the paths it
// returns.
std::string const PRPNameSpace = "interop";

// The null in first place stops readList at once, so a row given this table gets an empty vector.
// It is a list of strings and differs from the EmptyString passed as the other organisation in
// initialize() by more than its capital letter.
char const* emptyString[] = {nullptr};
char const* qvCollectionProfile[] = {"QV Configuration Data Collection", nullptr};

// Entry i here belongs with entry i of the namespace table that follows. The two tables are read
// separately, each up to its own null, so nothing checks that they are equally long. A class added
// here needs a namespace added there, before the null.
char const* dmtfSWInvClassNames[] = {
    "NRX_BladeEnclosureFW",
    "NRX_EthernetPortControllerSoftwareIdentity",
    "NRX_EthernetPortControllerFirmwareIdentity",
    "NRX_FCHBAFirmwareIdentitiBIOS",
    "NRX_FCHBAFirmwareIdentityFW",
    "NRX_FCHBASoftwareIdentityDrv",
    "NRX_MPFirmware",
    "NRX_SASDiskDriveFirmware",
    "NRX_SASFirmware",
    "NRX_ZKDiskDriveFirmware",
    nullptr};
// Ten entries for the ten class names above. They all have the same value, but the row still
// stores one namespace per class, so the count has to follow the class table.
char const* dmtfSWInvNameSpaces[] = {kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, nullptr};
char const* dmtfEthPortClassNames[] = {
    "NRX_EthernetPort",
    nullptr};
char const* dmtfEthPortNameSpaces[] = {kQvqNameSpace, nullptr};
char const* dmtfIPInterfaceClassNames[] = {
    "NRX_IPProtocolEndpoint",
    nullptr};
char const* dmtfIPInterfaceNameSpaces[] = {kQvqNameSpace, nullptr};
char const* dmtfOSClassNames[] = {
    "NRX_OperatingSystem",
    nullptr};
char const* dmtfOSNameSpaces[] = {kQvqNameSpace, nullptr};
char const* dmtfPCIDeviceClassNames[] = {
    "NRX_PCIDevice",
    nullptr};
char const* dmtfPCIDeviceNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvCPUConStatClassNames[] = {
    "NRX_ProcessorCollection",
    nullptr};
char const* qvCPUConStatNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvCSClassNames[] = {
    "NRX_ComputerSystem",
    nullptr};
char const* qvCSNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvFanClassNames[] = {
    "NRX_Fan",
    nullptr};
char const* qvFanNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvPowerSupplyClassNames[] = {
    "NRX_PowerSupply",
    nullptr};
char const* qvPowerSupplyNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvMemoryClassNames[] = {
    "NRX_Memory",
    nullptr};
char const* qvMemoryNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvCPUClassNames[] = {
    "NRX_Processor",
    nullptr};
char const* qvCPUNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvPhysFanClassNames[] = {
    "NRX_FanModule",
    nullptr};
char const* qvPhysFanNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvPhysCPUClassNames[] = {
    "NRX_ProcessorChip",
    nullptr};
char const* qvPhysCPUNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvPhysMemoryClassNames[] = {
    "NRX_MemoryModule",
    nullptr};
char const* qvPhysMemoryNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvPhysPowerSupplyClassNames[] = {
    "NRX_PowerSupplyModule",
    nullptr};
char const* qvPhysPowerSupplyNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvPhysCSClassNames[] = {
    "NRX_ComputerSystemChassis",
    nullptr};
char const* qvPhysCSNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvSensorClassNames[] = {
    "NRX_NumericSensor",
    nullptr};
char const* qvSensorNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvRecordLogClassNames[] = {
    "NRX_XELRecordLog",
    nullptr};
char const* qvRecordLogNameSpaces[] = {kQvqNameSpace, nullptr};
// These ten classes go to row 38, which extends row 1. Row 1 has its own ten in
// dmtfSWInvClassNames, and no class stands in both tables, so a class belongs to one of the two
// rows.
char const* qvSWInvClassNames[] = {
    "NRX_NRXSoftwareIdentity",
    "NRX_SystemFirmware",
    "NRX_PowerControllerFirmware",
    "NRX_SASEnclosureFirmware",
    "NRX_ZKEnclosureFirmware",
    "NRX_ZKFirmware",
    "NRX_SPSFirmware",
    "NRX_CPLDFirmware",
    "NRX_ZKSoftwareIdentityDriver",
    "NRX_SASSoftwareIdentityDriver",
    nullptr};
char const* qvSWInvNameSpaces[] = {kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, kQvqNameSpace, nullptr};
char const* qvBladeLiteClassNames[] = {
    "NRX_BladeEnclosureCS",
    nullptr};
char const* qvBladeLiteNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvMPLiteClassNames[] = {
    "NRX_ManagementProcessor",
    nullptr};
char const* qvMPLiteNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvFCHBAClassNames[] = {
    "NRX_FCHBAComputerSystem",
    nullptr};
char const* qvFCHBANameSpaces[] = {kQvqNameSpace, nullptr};
// Two classes share one row here, so the namespace table beside it has two entries as well. Rows
// 44 and 45 both reference this row, 43, instead of listing the enclosure classes themselves.
char const* qvStorageEncClassNames[] = {
    "NRX_ZKStorageEnclosure",
    "NRX_SASStorageEnclosure",
    nullptr};
char const* qvStorageEncNameSpaces[] = {kQvqNameSpace, kQvqNameSpace, nullptr};
char const* qvZKClassNames[] = {
    "NRX_ZKArraySystem",
    nullptr};
char const* qvZKNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvSASClassNames[] = {
    "NRX_SASArraySystem",
    nullptr};
char const* qvSASNameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvSCSIClassNames[] = {
    "NRX_SCSIHBAComputerSystem",
    nullptr};
char const* qvSCSINameSpaces[] = {kQvqNameSpace, nullptr};
char const* qvServerProductClassNames[] = {
    "NRX_ServerProduct",
    "NRX_ServerProductPhysicalComponent",
    nullptr};
char const* qvServerProductNameSpaces[] = {kQvqNameSpace, kQvqNameSpace, nullptr};
char const* qvCollectionClassNames[] = {
    "NRX_SIDataCollection",
    nullptr};
char const* qvCollectionNameSpaces[] = {kQvqNameSpace, nullptr};
char const* sniaArrayClassNames[] = {
    "NRX_ZKArraySystem",
    "NRX_SASArraySystem",
    nullptr};
char const* sniaArrayNameSpaces[] = {kQvqNameSpace, kQvqNameSpace, nullptr};
char const* sniaHHRCClassNames[] = {
    "NRX_ZKPortController",
    "NRX_SASPortController",
    nullptr};
char const* sniaHHRCNameSpaces[] = {kQvqNameSpace, kQvqNameSpace, nullptr};
char const* qvEthernetTeamingClassNames[] = {
    "NRX_EthernetPort",
    nullptr};
char const* qvEthernetTeamingNameSpaces[] = {kQvqNameSpace, nullptr};

}  // namespace NRX

namespace {

// Profiles referenced and extended, by row id; 0 ends each list.
int const noIds[] = {0};
// The numbers are row ids, not positions in the vector: id 1 sits at index 0. Row 14 thus
// references the thirteen rows defined before it, 1 to 13. The closing 0 can serve as the end mark
// because no row uses 0 as its id.
int const refs14[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0};
// readList keeps the order as written, so row 22 gets 2, 15, 16, 1, 17 and so on, with Physical
// Asset first and Software Inventory fourth. Ids are copied without checking that such a row
// exists.
int const refs22[] = {2, 15, 16, 1, 17, 18, 19, 20, 21, 0};
int const refs24[] = {23, 0};
// Row 26 is the first row with both relations: it references 25, the CPU status profile, and
// extends 14, the general Base Server profile. The two lists land in separate vectors and must not
// be swapped in the constructor call.
int const refs26[] = {25, 0};
int const extends26[] = {14, 0};
int const extends27[] = {3, 0};
int const extends28[] = {4, 0};
int const extends29[] = {5, 0};
int const extends30[] = {6, 0};
// Rows 31 to 35 all extend row 2, Physical Asset. Each has its own list although the contents are
// equal, so one row's parents can be changed without touching the others.
int const extends31[] = {2, 0};
int const extends32[] = {2, 0};
int const extends33[] = {2, 0};
int const extends34[] = {2, 0};
int const extends35[] = {2, 0};
int const extends36[] = {11, 0};
int const extends37[] = {8, 0};
int const extends38[] = {1, 0};
int const extends39[] = {7, 0};
// Rows 40 and 41 reference the QV Base Server row, 26, and not the general row 14 that it extends.
int const refs40[] = {26, 0};
int const refs41[] = {26, 0};
int const extends42[] = {24, 0};
int const refs44[] = {43, 0};
// Rows 44, 45 and 46 all extend row 22, the RAID controller profile, but 46 has no reference list
// because it does not use the storage enclosure row.
int const extends44[] = {22, 0};
int const refs45[] = {43, 0};
int const extends45[] = {22, 0};
int const extends46[] = {22, 0};
// Three references: 26 is the base server, 35 its physical asset and 40 the Rackmere row. Changing
// the id of one of those rows means changing it here too.
int const refs47[] = {26, 35, 40, 0};
int const extends48[] = {7, 0};
// Refers to row 48, the 2.1.0 registration profile, and not to row 39, which has the same name
// with version 2.0.0.
int const refs49[] = {48, 0};

}  // namespace

namespace NRX {

using profileTables::readList;

// Gives an id and organisation of 0 and empty strings and lists, a blank that getRecord() can
// fill. No row made in initialize() has either number as 0.
PRPDBRec::PRPDBRec() : id(0), organisation(0) {}

// readList is given its template arguments explicitly: the element type cannot be deduced from the
// arguments, and a bare nullptr would clash with the pointer type deduced from the table. The
// strings are copied, so the row does not depend on the tables afterwards.
PRPDBRec::PRPDBRec(int id_, int organisation_, std::string const& otherOrganisation_, std::string const& name_,
                   std::string const& version_, char const** classNames_, char const** nameSpaces_,
                   char const** profileNames_, int const* referencedProfiles_, int const* extendedProfiles_)
    : id(id_),
      organisation(organisation_),
      otherOrganisation(otherOrganisation_),
      name(name_),
      version(version_),
      referencedProfiles(readList<int, int>(referencedProfiles_, 0)),
      extendedProfiles(readList<int, int>(extendedProfiles_, 0)),
      classNames(readList<std::string, char const*>(classNames_, nullptr)),
      nameSpaces(readList<std::string, char const*>(nameSpaces_, nullptr)),
      profileNames(readList<std::string, char const*>(profileNames_, nullptr))
{
}

// The member logger is initialised from the caller's, and the source names are appended to the
// member. The row vector starts empty and stays so until initialize() is called.
ProfileDB::ProfileDB(Logger& logger_) : logger(logger_)
{
    logger.appendLogSource(":");
    logger.appendLogSource("ProfileDB");
}

ProfileDB::~ProfileDB()
{
    // Runs before the members are destroyed, so the logger can still be used here.
    logger.info("dxtor()");
}

// Position follows call order, and here it also follows the ids: after the first call, id n is at
// index n - 1, so getRecord(25, ...) gives row 26. Keep new rows at the end, and keep ids unique,
// since the id becomes part of the path that getECTPpath() returns.
int ProfileDB::initialize()
{
    make(PRPDBRec(1, 2, EmptyString, "Software Inventory", "1.0.0", dmtfSWInvClassNames, dmtfSWInvNameSpaces, emptyString, noIds, noIds));
    // Rows without central classes of their own pass the empty table three times, for classes,
    // namespaces and profile names.
    make(PRPDBRec(2, 2, EmptyString, "Physical Asset", "1.0.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(3, 2, EmptyString, "Fan", "1.0.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(4, 2, EmptyString, "Power Supply", "1.1.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(5, 2, EmptyString, "System Memory", "1.0.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(6, 2, EmptyString, "CPU", "1.0.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(7, 2, EmptyString, "Profile Registration", "1.0.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(8, 2, EmptyString, "Record Log", "1.0.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(9, 2, EmptyString, "Ethernet Port", "1.1.0", dmtfEthPortClassNames, dmtfEthPortNameSpaces, emptyString, noIds, noIds));
    make(PRPDBRec(10, 2, EmptyString, "IP Interface", "1.0.1", dmtfIPInterfaceClassNames, dmtfIPInterfaceNameSpaces, emptyString, noIds, noIds));
    make(PRPDBRec(11, 2, EmptyString, "Sensors", "1.0.1", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(12, 2, EmptyString, "OS Status", "1.0.0", dmtfOSClassNames, dmtfOSNameSpaces, emptyString, noIds, noIds));
    make(PRPDBRec(13, 2, EmptyString, "PCI Device", "1.0.0", dmtfPCIDeviceClassNames, dmtfPCIDeviceNameSpaces, emptyString, noIds, noIds));
    make(PRPDBRec(14, 2, EmptyString, "Base Server", "1.0.0", emptyString, emptyString, emptyString, refs14, noIds));
    make(PRPDBRec(15, 11, EmptyString, "Block Services", "1.3.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(16, 11, EmptyString, "Disk Drive Lite", "1.3.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(17, 11, EmptyString, "Extent Composition", "1.2.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(18, 11, EmptyString, "Disk Sparing", "1.3.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(19, 11, EmptyString, "Generic Initiator Ports", "1.3.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(20, 11, EmptyString, "DA Target Ports", "1.3.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(21, 11, EmptyString, "Indication", "1.3.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(22, 11, EmptyString, "Host Hardware RAID Controller", "1.1.0", emptyString, emptyString, emptyString, refs22, noIds));
    make(PRPDBRec(23, 11, EmptyString, "FC Initiator Port", "1.3.0", emptyString, emptyString, emptyString, noIds, noIds));
    make(PRPDBRec(24, 11, EmptyString, "FC HBA", "1.3.0", emptyString, emptyString, emptyString, refs24, noIds));
    // From here on the organisation is 1, so the organisation's name is passed as text.
    // getECTPpath() compares both values, and a caller has to supply this name along with the 1.
    make(PRPDBRec(25, 1, RegisteredOrganizationName, "QV CPU Consolidated Status", "1.0.0", qvCPUConStatClassNames, qvCPUConStatNameSpaces, emptyString, noIds, noIds));
    make(PRPDBRec(26, 1, RegisteredOrganizationName, "QV Base Server", "3.2.0", qvCSClassNames, qvCSNameSpaces, emptyString, refs26, extends26));
    make(PRPDBRec(27, 1, RegisteredOrganizationName, "QV Fan", "1.3.0", qvFanClassNames, qvFanNameSpaces, emptyString, noIds, extends27));
    make(PRPDBRec(28, 1, RegisteredOrganizationName, "QV Power Supply", "1.3.1", qvPowerSupplyClassNames, qvPowerSupplyNameSpaces, emptyString, noIds, extends28));
    make(PRPDBRec(29, 1, RegisteredOrganizationName, "QV Memory", "1.0.0", qvMemoryClassNames, qvMemoryNameSpaces, emptyString, noIds, extends29));
    make(PRPDBRec(30, 1, RegisteredOrganizationName, "QV CPU", "1.1.0", qvCPUClassNames, qvCPUNameSpaces, emptyString, noIds, extends30));
    make(PRPDBRec(31, 1, RegisteredOrganizationName, "QV Fan Physical Asset", "1.1.0", qvPhysFanClassNames, qvPhysFanNameSpaces, emptyString, noIds, extends31));
    make(PRPDBRec(32, 1, RegisteredOrganizationName, "QV CPU Physical Asset", "1.0.0", qvPhysCPUClassNames, qvPhysCPUNameSpaces, emptyString, noIds, extends32));
    make(PRPDBRec(33, 1, RegisteredOrganizationName, "QV Memory Physical Asset", "2.3.0", qvPhysMemoryClassNames, qvPhysMemoryNameSpaces, emptyString, noIds, extends33));
    make(PRPDBRec(34, 1, RegisteredOrganizationName, "QV Power Supply Physical Asset", "1.0.2", qvPhysPowerSupplyClassNames, qvPhysPowerSupplyNameSpaces, emptyString, noIds, extends34));
    make(PRPDBRec(35, 1, RegisteredOrganizationName, "QV Base Server Physical Asset", "1.4.0", qvPhysCSClassNames, qvPhysCSNameSpaces, emptyString, noIds, extends35));
    make(PRPDBRec(36, 1, RegisteredOrganizationName, "QV Sensors", "1.2.0", qvSensorClassNames, qvSensorNameSpaces, emptyString, noIds, extends36));
    make(PRPDBRec(37, 1, RegisteredOrganizationName, "QV Record Log", "1.1.0", qvRecordLogClassNames, qvRecordLogNameSpaces, emptyString, noIds, extends37));
    make(PRPDBRec(38, 1, RegisteredOrganizationName, "QV Software Inventory", "2.0.0", qvSWInvClassNames, qvSWInvNameSpaces, emptyString, noIds, extends38));
    make(PRPDBRec(39, 1, RegisteredOrganizationName, "QV Profile Registration", "2.0.0", emptyString, emptyString, emptyString, noIds, extends39));
    make(PRPDBRec(40, 1, RegisteredOrganizationName, "QV Rackmere Lite", "3.3.0", qvBladeLiteClassNames, qvBladeLiteNameSpaces, emptyString, refs40, noIds));
    make(PRPDBRec(41, 1, RegisteredOrganizationName, "QV Management Processor Lite", "2.3.0", qvMPLiteClassNames, qvMPLiteNameSpaces, emptyString, refs41, noIds));
    make(PRPDBRec(42, 1, RegisteredOrganizationName, "QV FC HBA", "1.0.5", qvFCHBAClassNames, qvFCHBANameSpaces, emptyString, noIds, extends42));
    make(PRPDBRec(43, 1, RegisteredOrganizationName, "QV Storage Enclosure", "1.0.2", qvStorageEncClassNames, qvStorageEncNameSpaces, emptyString, noIds, noIds));
    make(PRPDBRec(44, 1, RegisteredOrganizationName, "QV Tesselon", "2.14.3", qvZKClassNames, qvZKNameSpaces, emptyString, refs44, extends44));
    make(PRPDBRec(45, 1, RegisteredOrganizationName, "QV SAS HBA", "2.1.0", qvSASClassNames, qvSASNameSpaces, emptyString, refs45, extends45));
    make(PRPDBRec(46, 1, RegisteredOrganizationName, "QV SCSI HBA", "1.0.1", qvSCSIClassNames, qvSCSINameSpaces, emptyString, noIds, extends46));
    make(PRPDBRec(47, 1, RegisteredOrganizationName, "QV Server Product", "1.1.1", qvServerProductClassNames, qvServerProductNameSpaces, emptyString, refs47, noIds));
    // Same organisation and name as row 39, with a later version. A search without a version stops
    // at 39, so this row is found only when "2.1.0" is asked for.
    make(PRPDBRec(48, 1, RegisteredOrganizationName, "QV Profile Registration", "2.1.0", emptyString, emptyString, emptyString, noIds, extends48));
    // The only row with a non-empty profile name list; it holds a single name.
    make(PRPDBRec(49, 1, RegisteredOrganizationName, "QV Configuration Data Collection", "3.0.0", qvCollectionClassNames, qvCollectionNameSpaces, qvCollectionProfile, refs49, noIds));
    return 0;
}

void ProfileDB::make(PRPDBRec const& row)
{
    // Stores a copy, so the temporary passed in may go away. No check for a repeated id or name is
    // made, and growth of the vector can invalidate references to earlier rows.
    rows.push_back(row);
}

unsigned ProfileDB::getNumRecords() const
{
    // Gives 0 before initialize() and 49 after one call. Valid indexes for getRecord() run from 0
    // up to one less than this.
    return static_cast<unsigned>(rows.size());
}

int ProfileDB::getRecord(unsigned index, PRPDBRec& out) const
{
    // The index is unsigned, so a -1 passed by mistake becomes a very large value and is refused
    // here. With 49 rows, 48 is the last index accepted.
    if (index >= rows.size())
        return 4;
    // Copies the whole row, including its lists, so the caller can change the result without
    // affecting the stored one.
    out = rows[index];
    return 0;
}

// Linear search in row order that returns at the first match. For organisation 1 and "QV Profile
// Registration", an empty version gives row 39 and the key "QVQ:39", while "2.1.0" skips that row
// and gives "QVQ:48".
CmpiCpp::CmpiObjectPath ProfileDB::getECTPpath(int organisation, std::string const& otherOrganisation,
                                               std::string const& name, std::string const& version)
{
    CmpiCpp::CmpiBroker broker(NRXUtil::getBroker());
    for (auto const& row : rows) {
        // Exact, case-sensitive comparison of all three values; "CPU" does not match "QV CPU".
        if (row.organisation != organisation || row.otherOrganisation != otherOrganisation || row.name != name)
            continue;
        if (!version.empty() && row.version != version)
            continue;
        CmpiCpp::CmpiObjectPath path = CmpiCpp::makeCmpiObjectPath(broker, PRPNameSpace, RegisteredProfileClassName);
        path.setHost(CmpiCpp::CmpiName(NRXUtil::getHostName()));
        // The key comes from the row id and not from its position, so renumbering a row changes
        // the instance that callers are pointed to.
        path.addKey("InstanceID", "QVQ:" + std::to_string(row.id));
        return path;
    }
    // Also reached when the rows have not been loaded yet, so an early call looks the same as an
    // unknown profile.
    return CmpiCpp::makeCmpiObjectPath(broker);
}

namespace {

// Shared by the two public methods below, which differ in the class and in the value of the Name
// key.
CmpiCpp::CmpiObjectPath scopedSystemPath(std::string const& className, std::string const& name)
{
    CmpiCpp::CmpiBroker broker(NRXUtil::getBroker());
    CmpiCpp::CmpiObjectPath path = CmpiCpp::makeCmpiObjectPath(broker, CIMNameSpace, className);
    path.setHost(CmpiCpp::CmpiName(NRXUtil::getHostName()));
    // The class name is used twice, as the class of the path and as this key, and the two must
    // agree for the path to name one instance.
    path.addKey("CreationClassName", className);
    path.addKey("Name", name);
    return path;
}

}  // namespace

CmpiCpp::CmpiObjectPath ProfileDB::getScopedPathToComputerSystem()
{
    // The host name serves both as the host of the path and as the system's Name key.
    return scopedSystemPath(ComputerSystemClassName, NRXUtil::getHostName());
}

CmpiCpp::CmpiObjectPath ProfileDB::getScopedPathToFCHBAComputerSystem()
{
    // Here the Name key is the system UUID while the host part is still the host name. The lookup
    // takes the member logger.
    return scopedSystemPath(FCHBAComputerSystemClassName, NRXUtil::getSystemUUID(logger));
}

}  // namespace NRX
