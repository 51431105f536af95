// The registered management profiles: who registered each, its name and
// version, its central classes and the profiles it references and extends.
#pragma once

#include <string>
#include <vector>

#include "CmpiCpp.h"
#include "Logger.h"

namespace NRX {

// Namespace of every registered-profile path.
extern std::string const PRPNameSpace;

class PRPDBRec {
public:
    PRPDBRec();
    // The string lists are read up to their first null entry, the id lists
    // up to their first 0; the entries are copied.
    PRPDBRec(int id, int organisation, std::string const& otherOrganisation, std::string const& name,
             std::string const& version, char const** classNames, char const** nameSpaces,
             char const** profileNames, int const* referencedProfiles, int const* extendedProfiles);
    PRPDBRec(PRPDBRec const&) = default;
    PRPDBRec& operator=(PRPDBRec const&) = default;
    ~PRPDBRec() = default;

    int id;
    int organisation;  // 2 DMTF, 11 SNIA, 1 other
    std::string otherOrganisation;
    std::string name;
    std::string version;
    std::vector<int> referencedProfiles;
    std::vector<int> extendedProfiles;
    std::vector<std::string> classNames;
    std::vector<std::string> nameSpaces;  // one per class name
    std::vector<std::string> profileNames;
};

class ProfileDB {
public:
    explicit ProfileDB(Logger& logger);
    ~ProfileDB();
    ProfileDB(ProfileDB const&) = delete;
    ProfileDB& operator=(ProfileDB const&) = delete;

    // Appends the 49 rows (a second call appends a second set); returns 0.
    int initialize();
    void make(PRPDBRec const& row);
    unsigned getNumRecords() const;
    // 0 and the row at `index` (0-based); 4 and `out` unchanged past the end.
    int getRecord(unsigned index, PRPDBRec& out) const;

    // The registered-profile instance path of the first row matching the
    // organisation, other organisation, name and version (any version when
    // empty); an empty path when none does.
    CmpiCpp::CmpiObjectPath getECTPpath(int organisation, std::string const& otherOrganisation,
                                        std::string const& name, std::string const& version);
    CmpiCpp::CmpiObjectPath getScopedPathToComputerSystem();
    CmpiCpp::CmpiObjectPath getScopedPathToFCHBAComputerSystem();

private:
    std::vector<PRPDBRec> rows;
    Logger logger;
};

// An empty string list, for every row that has none.
extern char const* emptyString[];
// The profile list of the configuration data collection row.
extern char const* qvCollectionProfile[];

// Central classes of the rows and their namespaces, null-terminated.
extern char const* dmtfSWInvClassNames[];
extern char const* dmtfSWInvNameSpaces[];
extern char const* dmtfEthPortClassNames[];
extern char const* dmtfEthPortNameSpaces[];
extern char const* dmtfIPInterfaceClassNames[];
extern char const* dmtfIPInterfaceNameSpaces[];
extern char const* dmtfOSClassNames[];
extern char const* dmtfOSNameSpaces[];
extern char const* dmtfPCIDeviceClassNames[];
extern char const* dmtfPCIDeviceNameSpaces[];
extern char const* qvCPUConStatClassNames[];
extern char const* qvCPUConStatNameSpaces[];
extern char const* qvCSClassNames[];
extern char const* qvCSNameSpaces[];
extern char const* qvFanClassNames[];
extern char const* qvFanNameSpaces[];
extern char const* qvPowerSupplyClassNames[];
extern char const* qvPowerSupplyNameSpaces[];
extern char const* qvMemoryClassNames[];
extern char const* qvMemoryNameSpaces[];
extern char const* qvCPUClassNames[];
extern char const* qvCPUNameSpaces[];
extern char const* qvPhysFanClassNames[];
extern char const* qvPhysFanNameSpaces[];
extern char const* qvPhysCPUClassNames[];
extern char const* qvPhysCPUNameSpaces[];
extern char const* qvPhysMemoryClassNames[];
extern char const* qvPhysMemoryNameSpaces[];
extern char const* qvPhysPowerSupplyClassNames[];
extern char const* qvPhysPowerSupplyNameSpaces[];
extern char const* qvPhysCSClassNames[];
extern char const* qvPhysCSNameSpaces[];
extern char const* qvSensorClassNames[];
extern char const* qvSensorNameSpaces[];
extern char const* qvRecordLogClassNames[];
extern char const* qvRecordLogNameSpaces[];
extern char const* qvSWInvClassNames[];
extern char const* qvSWInvNameSpaces[];
extern char const* qvBladeLiteClassNames[];
extern char const* qvBladeLiteNameSpaces[];
extern char const* qvMPLiteClassNames[];
extern char const* qvMPLiteNameSpaces[];
extern char const* qvFCHBAClassNames[];
extern char const* qvFCHBANameSpaces[];
extern char const* qvStorageEncClassNames[];
extern char const* qvStorageEncNameSpaces[];
extern char const* qvZKClassNames[];
extern char const* qvZKNameSpaces[];
extern char const* qvSASClassNames[];
extern char const* qvSASNameSpaces[];
extern char const* qvSCSIClassNames[];
extern char const* qvSCSINameSpaces[];
extern char const* qvServerProductClassNames[];
extern char const* qvServerProductNameSpaces[];
extern char const* qvCollectionClassNames[];
extern char const* qvCollectionNameSpaces[];
extern char const* sniaArrayClassNames[];
extern char const* sniaArrayNameSpaces[];
extern char const* sniaHHRCClassNames[];
extern char const* sniaHHRCNameSpaces[];
extern char const* qvEthernetTeamingClassNames[];
extern char const* qvEthernetTeamingNameSpaces[];

}  // namespace NRX
