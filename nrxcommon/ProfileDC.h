// The maker's profiles with every CIM class that implements each of them:
// namespace, class names, the kind of each class and a code per class.
#pragma once

#include <string>
#include <vector>

#include "Logger.h"

namespace NRX {

class PRPDCRec {
public:
    PRPDCRec();
    // The name and type lists are read up to their first null entry, the
    // code list up to its first -1; the entries are copied.
    PRPDCRec(int id, std::string const& name, std::string const& nameSpace, char const** classNames,
             char const** classTypes, int const* classCodes);
    // A copy takes the first six fields; the three further lists stay empty.
    PRPDCRec(PRPDCRec const& other);
    PRPDCRec& operator=(PRPDCRec const& other);
    ~PRPDCRec() = default;

    int id;
    std::string name;
    std::string nameSpace;
    std::vector<std::string> classNames;
    std::vector<std::string> classTypes;  // "Instance" or "Association"
    std::vector<int> classCodes;
    // Kept for the row layout; nothing fills them.
    std::vector<std::string> extraNames;
    std::vector<std::string> extraTypes;
    std::vector<int> extraCodes;
};

class ProfileDC {
public:
    explicit ProfileDC(Logger& logger);
    ~ProfileDC();
    ProfileDC(ProfileDC const&) = delete;
    ProfileDC& operator=(ProfileDC const&) = delete;

    // Appends the 18 rows (a second call appends a second set); returns 0.
    int initialize();
    void make(PRPDCRec const& row);
    unsigned getNumRecords() const;
    // 0 and the row at `index` (0-based); 4 and `out` unchanged past the end.
    int getRecord(unsigned index, PRPDCRec& out) const;

private:
    std::vector<PRPDCRec> rows;
    Logger logger;
};

// Class tables of the rows, null-terminated.
extern char const* BaseServerClassNames[];
extern char const* BaseServerClassTypes[];
extern char const* MemoryClassNames[];
extern char const* MemoryClassTypes[];
extern char const* CPUClassNames[];
extern char const* CPUClassTypes[];
extern char const* CPUPhysicalAssetClassNames[];
extern char const* CPUPhysicalAssetClassTypes[];
extern char const* MemoryPhysicalClassNames[];
extern char const* MemoryPhysicalClassTypes[];
extern char const* BaseServerPhysicalAssetClassNames[];
extern char const* BaseServerPhysicalAssetClassTypes[];
extern char const* RecordLogClassNames[];
extern char const* RecordLogClassTypes[];
extern char const* SoftwareInventoryClassNames[];
extern char const* SoftwareInventoryClassTypes[];
extern char const* ProfileRegistrationClassNames[];
extern char const* ProfileRegistrationClassTypes[];
extern char const* RackmereLiteClassNames[];
extern char const* RackmereLiteClassTypes[];
extern char const* MPLiteClassNames[];
extern char const* MPLiteClassTypes[];
extern char const* FCHBAClassNames[];
extern char const* FCHBAClassTypes[];
extern char const* TesselonClassNames[];
extern char const* TesselonClassTypes[];
extern char const* EthernetTeamingClassNames[];
extern char const* EthernetTeamingClassTypes[];
extern char const* LocationClassNames[];
extern char const* LocationClassTypes[];
extern char const* ConsolidatedStatusClassNames[];
extern char const* ConsolidatedStatusClassTypes[];
extern char const* SASHBAClassNames[];
extern char const* SASHBAClassTypes[];
extern char const* PCIClassNames[];
extern char const* PCIClassTypes[];

// Tables that belong to no row.
extern char const* LocalFileClassNames[];
extern char const* LocalFileClassTypes[];
extern char const* ConfigurationDataClassNames[];
extern char const* ConfigurationDataClassTypes[];
extern char const* SCSIHBAClassNames[];
extern char const* SCSIHBAClassTypes[];

}  // namespace NRX
