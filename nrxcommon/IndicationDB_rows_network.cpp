// Alert rows of the network, host bus adapter and management processor
// classes: Ethernet adapters and teams, Fibre Channel HBA ports, SAS HBAs
// with their drives and enclosures, and the management processor with the
// consolidated status of the group collection.
#include "IndicationDB_rows.h"

namespace NRX::IndicationDBRows {
namespace {

// The heartbeat row spells this provider out again as a literal, so a change here must be made
// there too for the class to keep one name. The policy row at key 201 names a different provider,
// set in consolidatedPolicyRow.
constexpr std::string_view kEthernet = "QV Ethernet";
constexpr std::string_view kFchba = "QV FCHBA";
constexpr std::string_view kSas = "QV SAS";
constexpr std::string_view kMp = "QV MP";
// Used by keys 2 to 4 of mpRows. Key 1 gets the same text from consolidatedPolicyRow, which holds
// its own literal, so the two have to be changed together to stay equal.
constexpr std::string_view kConsolidated = "QV Consolidated Status";

// Differs from kNoActionStop by the final full stop alone. Both reach the record as they stand, so
// merging them would alter delivered text: Ethernet key 3, for example, uses this one, while its
// ia64 copy is switched to the other.
constexpr std::string_view kNoAction = "No action is recommended";
constexpr std::string_view kNoActionStop = "No action is recommended.";
// Shared by SAS keys 306, 308 and 309, so an edit changes the advice for a fan failure and for
// both temperature alarms. The pieces are joined into one string at compile time, which is why the
// first ends in a blank: without it the text would read "temperature andinternal".
constexpr std::string_view kVentilate =
    "Ensure that the system is adequately ventilated. Check for proper room temperature and "
    "internal/external airflow. Add or repair fans and air baffling if necessary.";

// key, id text, severity, category, sub-category, alert type, cause, provider,
// summary, description, probable cause description, recommended actions
// [, other event category]
constexpr RowText ethernetRows[] = {
    INDICATIONDB_HEARTBEAT_ROW("Ethernet", "QV Ethernet", 2),
    {2, "2", 6, 9, 0, 2, 7, kEthernet, "The Network interface has lost connectivity.",
     "If the Network Interface is a Ethernet Port, the Ethernet Port has transitioned from OK to "
     "Error.",
     "Network Interface Lost Connectivity",
     "Check the network cables, switches, and hubs and appropriate server hardware logs for "
     "hardware issues and the OS logs for software issues to determine the cause of the lost "
     "network connection."},
    {3, "3", 2, 9, 0, 2, 1, kEthernet, "The interface network connectivity has been restored.",
     "If the Network Interface is a Ethernet Port, the Ethernet Port has transitioned from Error "
     "to OK.",
     "Network Interface Connectivity Restored",
     kNoAction},
    {1, "1", 5, 9, 1, 2, 47, kEthernet, "Event provider fatal error",
     "An Ethernet provider encountered an unrecoverable error.",
     "Event Provider Fatal Error",
     "Contact QV Support."},
    {4, "4", 3, 9, 12, 2, 88, kEthernet, "Ethernet team's redundancy decreased",
     "An Ethernet team's redundancy has decreased. A team member has changed to failed or "
     "degraded state.",
     "Ethernet Team Redundancy Decreased",
     "Check the Ethernet Team and Ethernet Team Member status. View the System Event Log for "
     "additional information."},
    {5, "5", 6, 9, 12, 2, 88, kEthernet, "Ethernet team lost redundancy",
     "An Ethernet team has lost its redundancy because no more than one team member remains "
     "operational.",
     "Ethernet Team Redundancy Lost",
     "Check the Ethernet Team Member status and the network cables, switches and hubs of the "
     "failed members."},
    {6, "6", 2, 9, 12, 2, 1, kEthernet, "Ethernet team redundancy increased",
     "An Ethernet team's redundancy has increased because a team member has returned to OK "
     "state.",
     "Ethernet Team Redundancy Increased",
     kNoActionStop},
    {7, "7", 2, 9, 12, 2, 1, kEthernet, "Ethernet team member added to team",
     "A new team member has been added to an Ethernet team via the QV Network Configuration "
     "Utility (NCU). This is an optional indication that can be disabled via the Ethernet Event "
     "Provider settings.",
     "Ethernet Team Member Added to Team",
     kNoActionStop},
    {8, "8", 2, 9, 12, 2, 1, kEthernet, "Ethernet team member dropped from team",
     "A team member has been dropped from an Ethernet team via the QV Network Configuration "
     "Utility (NCU). This is an optional indication that can be disabled via the Ethernet Event "
     "Provider settings.",
     "Ethernet Team Member Dropped from Team",
     kNoActionStop},
    {9, "9", 2, 9, 12, 2, 1, kEthernet, "Ethernet team member reported role change",
     "An Ethernet team member has changed its role in the team. This is an optional indication "
     "that can be disabled via the Ethernet Event Provider settings.",
     "Ethernet Team Member Role Changed",
     kNoActionStop},
    {10, "10", 2, 9, 12, 2, 1, kEthernet, "Ethernet team member reported status change",
     "An Ethernet team member has changed its status. This is an optional indication that can be "
     "disabled via the Ethernet Event Provider settings.",
     "Ethernet Team Member Status Changed",
     kNoActionStop},
    {11, "11", 2, 9, 12, 2, 1, kEthernet, "New network interface available",
     "A new network interface has become available. This is an optional indication that can be "
     "disabled via the Ethernet Event Provider settings.",
     "New Network Interface Available",
     kNoActionStop},
    {12, "12", 3, 9, 12, 2, 1, kEthernet, "Network interface no longer available",
     "A network interface has been removed or disabled and is no longer available.",
     "Network Interface No Longer Available",
     "Verify that the network interface was removed or disabled intentionally, and check the "
     "adapter if it was not."},
    {13, "13", 2, 9, 12, 2, 1, kEthernet,
     "Ethernet team reported change in number of active members",
     "The number of active members of an Ethernet team has changed. This is an optional "
     "indication that can be disabled via the Ethernet Event Provider settings.",
     "Ethernet Team Active Member Count Changed",
     kNoActionStop},
    {14, "14", 2, 9, 1, 2, 1, kEthernet, "Provider cannot access data source",
     "The event provider encountered a non-fatal error. Some information may not be available.",
     "Provider Cannot Access Data Source",
     "Isolated instances of this event are not a cause for concern. If continued instances of "
     "this event occur, contact QV Support."},
    {15, "15", 2, 9, 12, 2, 1, kEthernet, "Ethernet team redundancy Fully Redundant",
     "An Ethernet team has become fully redundant with all its members in OK state.",
     "Ethernet Team Fully Redundant",
     kNoActionStop},
    consolidatedPolicyRow(201, "1"),
};

// The descriptions of keys 1 to 5 and 7, and the recommended actions of keys
// 5 and 8, begin with a blank.
constexpr RowText fcPortRows[] = {
    INDICATIONDB_HEARTBEAT_ROW("FCHBAFCPort", "QV FCHBA", 5),
    {1, "1", 2, 11, 0, 5, 1, kFchba, "FC HBA port state Unknown",
     " A fibre channel port has changed to an unknown status.",
     "FC HBA Port State Changed to Unknown",
     "Check the fibre channel HBA driver and the WMI providers to ensure that the correct "
     "versions of this software are installed properly"},
    {2, "2", 2, 11, 0, 5, 1, kFchba, "FC HBA port OK",
     " A fibre channel port has changed to an OK status.",
     "FC HBA Port State Changed to OK",
     kNoAction},
    {3, "3", 2, 11, 0, 5, 1, kFchba, "FC HBA port in offine state",
     " A fibre channel port has changed to an offline state.",
     "FC HBA Port State Changed to Offline",
     "Check the FC cabling to this port if the port was not taken offline intentionally."},
    {4, "4", 2, 11, 0, 5, 1, kFchba, "FC HBA port in bypass state",
     " A fibre channel port has changed to a bypass state.",
     "FC HBA Port State Changed to Bypass",
     "Check the FC loop configuration and the devices connected to this port."},
    {5, "5", 2, 11, 0, 5, 1, kFchba, "FC port in diagnostic state",
     " A fibre channel port has changed to a diagnostic state.",
     "FC HBA Port State Changed to Diagnostic",
     " Wait for the diagnostics of this port to complete."},
    {6, "6", 5, 11, 0, 5, 5, kFchba, "FC HBA port in link down state",
     "A fibre channel HBA port has changed to a state of link down.",
     "FC HBA Port State Changed to Link Down",
     "Check the FC cabling to this port. Reinsert the FC GBIC if it has been unplugged. Replace "
     "FC cabling or the FC GBIC if failure continues."},
    {7, "7", 5, 11, 0, 5, 2, kFchba, "FC HBA port Failed",
     " A fibre channel port has changed to a failed status.",
     "FC HBA Port Status Changed to Failed",
     "Replace the fibre channel HBA card."},
    {8, "8", 2, 11, 0, 5, 1, kFchba, "FC HBA port in loopback state",
     "A fibre channel HBA port has changed to a loopback state.",
     "FC HBA Port State Changed to Loopback",
     " Return the port to normal operation when loopback testing has completed."},
    consolidatedPolicyRow(9, "9"),
};

// Keys are grouped by what they report: 1 and 2 the HBA, 101 to 103 logical drives, 201 to 204 and
// 401 to 402 physical drives, 301 to 303 enclosure power, 304 to 306 fans and 307 to 309
// temperature. The seven rows with severity 2 are also the ones with probable cause 1 and
// kNoAction, so a new row of that kind should set all three. There is no heartbeat and no policy
// row, so getRecord(100) returns 4 for this class.
constexpr RowText sasRows[] = {
    {1, "1", 2, 11, 0, 5, 1, kSas, "HBA status OK",
     "A SAS/SATA HBA status has changed to OK.",
     "HBA Status Changed to OK",
     kNoAction},
    {2, "2", 5, 11, 0, 5, 2, "QV SAS HBA", "HBA status Error",
     "A SAS/SATA HBA status has changed to Error.",
     "HBA Status Changed to Error",
     "Replace the HBA"},
    {101, "101", 2, 6, 0, 5, 1, kSas, "Logical Drive status OK",
     "A logical drive status has changed to OK.",
     "Logical Drive Status Changed to OK",
     kNoAction},
    {102, "102", 5, 6, 0, 5, 86, kSas, "Logical drive status Error",
     "A logical drive status has changed to Error.",
     "Logical Drive Status Changed to Error",
     "Check status of physical drives. Failed status may be caused by failed or missing "
     "physical drives."},
    {103, "103", 3, 6, 0, 5, 86, kSas, "Logical drive degraded state",
     "A logical drive is in a degraded state. Device is still servicing I/O, but redundancy may "
     "be degraded or lost.",
     "Logical Drive State Changed to Degraded",
     "Check status of physical drives. Degraded status may be caused by failed or missing "
     "physical drives, or a data recovery operation on one or more physical drives."},
    {201, "201", 2, 6, 0, 5, 1, kSas, "Physical Drive Status is now OK",
     "A physical drive status has changed to OK.",
     "Physical Drive Status Changed to OK",
     kNoAction},
    {202, "202", 5, 6, 0, 5, 86, kSas, "Physical drive status Error",
     "A physical drive status has changed to Error.",
     "Physical Drive Status Changed to Error",
     "Replace the failed or removed physical drives."},
    {203, "203", 2, 6, 0, 5, 1, kSas, "Physical drive rebuilding",
     "A physical drive is being rebuilt from the other drives of its logical drive.",
     "Physical Drive Status Changed to Rebuilding",
     kNoAction},
    {204, "204", 5, 6, 0, 5, 86, kSas, "Physical drive predictive failure",
     "A physical drive status has changed to Predictive Failure.",
     "Physical Drive Status Changed to Predictive Failure",
     "Replace the drive as soon as possible to avoid loss of data."},
    {301, "301", 3, 17, 0, 5, 89, kSas, "Power Supply status Non-Redundant",
     "A Storage Enclosure Power Subsystem status changed to non-redundant.",
     "Redundant Power Supply Status Changed to Non-Redundant",
     "Check status of all enclosure power supplies. Ensure that power supplies have not failed. "
     "Add or replace power supplies as necessary."},
    {302, "302", 2, 17, 0, 5, 1, kSas, "Redundant power supply status OK",
     "A Storage Enclosure Power Subsystem status changed to redundant.",
     "Redundant Power Supply Status Changed to OK",
     kNoAction},
    {303, "303", 3, 17, 0, 5, 89, kSas, "Power supply status Redundant Degraded",
     "A Storage Enclosure Power Subsystem status changed to redundant degraded.",
     "Redundant Power Supply Status Changed to Redundant Degraded",
     "Check status of all enclosure power supplies and replace any power supply that has "
     "failed."},
    {304, "304", 2, 24, 0, 5, 1, kSas, "Fan status OK",
     "A Storage Enclosure Fan Status changed to OK.",
     "Fan Status Changed to OK",
     kNoAction},
    {305, "305", 3, 24, 0, 5, 94, kSas, "Fan status Degraded",
     "A Storage Enclosure Fan Status changed to Degraded. An enclosure fan has failed but the "
     "remaining fans still cool the enclosure adequately.",
     "Fan Status Changed to Degraded",
     "Check the enclosure fans and replace any fan that has failed."},
    {306, "306", 5, 24, 0, 5, 94, kSas, "Fan status Error",
     "A Storage Enclosure Fan Status changed to Failure. An enclosure has detected a failure in "
     "the fan subsystem and there is insufficient fan capability to ensure normal operation.",
     "Fan Failure",
     kVentilate},
    {307, "307", 2, 24, 0, 5, 1, kSas, "Temperature sensor status OK",
     "A Storage Enclosure Temperature sensor status changed to OK.",
     "Temperature Status Changed to OK",
     kNoAction},
    {308, "308", 3, 24, 0, 5, 51, kSas, "Temperature sensor status Warning Condition",
     "A Storage Enclosure Temperature sensor status changed to Warning. An enclosure temperature "
     "has exceeded the normal operating range.",
     "Temperature Status Changed to Warning",
     kVentilate},
    {309, "309", 5, 24, 0, 5, 51, kSas, "Temperature sensor status Critical",
     "A Storage Enclosure Temperature sensor status changed to Critical. An enclosure "
     "temperature is reaching the maximum allowed temperature for normal operation.",
     "Temperature Status Changed to Critical",
     kVentilate},
    {401, "401", 5, 24, 0, 5, 51, kSas, "Physical drive in Predictive Failure  state",
     "The Physical drive status has changed to Predictive Failure due to Solid State drive wear "
     "out",
     "Physical drive status has changed to Predictive Failure ",
     "Replace drive immediately to avoid loss of data."},
    {402, "402", 3, 29, 0, 5, 62, kSas, "Physical drive status authentication failure",
     "A physical drive status has changed to Error due to authentication failure",
     "Physical drive status has changed to authentication failure ",
     "Replace the failed or removed physical drives."},
};

// Fills the last, optional column; rows that leave it out get an empty text from the default in
// RowText. mpBastionRows replaces it for key 2 only, so keys 3 and 4 keep it on both kinds of
// host.
constexpr std::string_view kStatusChanged = "Consolidated Status Changed";

// A key has meaning only within its class: 2 is a status back to OK here but a lost connection in
// ethernetRows, and the policy row is key 1 here, 201 there and 9 in fcPortRows. The heartbeat and
// keys 1 to 4 have alert type 7, keys 5 to 7 have 5. mpBastionRows copies these rows, so an edit
// to a text it does not override reaches both kinds of host.
constexpr RowText mpRows[] = {
    INDICATIONDB_HEARTBEAT_ROW("MP", "QV MP", 7),
    consolidatedPolicyRow(1, "1"),
    {2, "2", 2, 1, 0, 7, 1, kConsolidated,
     "Consolidated Status Collection operational status has transitioned to OK.",
     "Consolidated Status Collection operational status has transitioned to OK or participating "
     "members in the QV_GroupSystemSpeciticCollection have transitioned to OK.",
     "Operational Status of participating members in this collection have transitioned to OK "
     "from Degraded or Error state. These Operational Status changes could have also affected "
     "the QV_GroupSystemSpecificCollections operational status.",
     "None",
     kStatusChanged},
    {3, "3", 3, 1, 0, 7, 1, kConsolidated,
     "Consolidated Status Collection operational status has transitioned to Degraded.",
     "Consolidated Status Collection operational status has transitioned to Degraded or "
     "participating members in the QV_GroupSystemSpeciticCollection are now Degraded  or "
     "Failed.",
     "Operational Status of participating members in this collection have transitioned to "
     "Degraded or Error state. These Operational Status changes could have also affected the "
     "QV_GroupSystemSpecificCollections operational status",
     "Inspect the members of the collection to indict degraded or failing collection members.",
     kStatusChanged},
    {4, "4", 5, 1, 0, 7, 1, kConsolidated,
     "Consolidated Status Collection operational status has transitioned to Error",
     "Consolidated Status Collection operational status has transitioned to error.",
     "Operational Status of participating members in this collection have transitioned to Error "
     "state and caused operational status for the for the collection to transition to Error",
     "Inspect the members of the collection to indict failing collection member",
     kStatusChanged},
    {5, "5", 2, 1, 0, 5, 1, kMp,
     "Remote Vistara/ Lumoline Unauthorized Login Attempts Threshold Reached.",
     "The Remote Vistara/ Lumoline firmware has detected unauthorized login attempts threshold "
     "has been reached.",
     "Remote Vistara/ Lumoline Unauthorized Login Attempts threshold reached",
     "Unauthorized login attempts are made to Lumo. Refer to Lumo log."},
    {6, "6", 3, 1, 0, 5, 1, kMp, "Remote Vistara/ Lumoline Self Test Error.",
     "The Remote Vistara/ Lumoline firmware has reported an error in its self test.",
     "Remote Vistara/ Lumoline Self Test Error",
     "Detected Lumo self test error. Refer to Lumo log."},
    {7, "7", 3, 1, 0, 5, 1, kMp, "Remote Vistara/ Lumoline Interface Error.",
     "The host OS has detected an error in the Remote Vistara/ Lumoline interface.  The firmware "
     "is not responding.",
     "Remote Vistara/ Lumoline Interface Error",
     "Detected Lumo interface error. Refer to Lumo log."},
};

// An "ia64" host appends the Ethernet rows in key order and words two of
// them differently, and two consolidated-status rows of the management
// processor.
constexpr auto ethernetBastionRows = [] {
    // The count is explicit because N cannot be deduced from a braced list, and it has to equal
    // the number of keys. With one key too few the last element would be 0, rowWithKey would find
    // no row 0, and its throw would stop the build. The list order becomes the row order:
    // ethernetRows begins 100, 2, 3, 1, this copy 100, 1, 2, 3. A key listed twice would give two
    // equal rows, of which getRecord reaches only the first.
    auto rows = pickRows<17>(ethernetRows,
                             {100, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 201});
    // Refers into the local array, so the assignments change the copy and leave ethernetRows as it
    // is. Summary and description are replaced; severity 6, probable cause 7, the cause text and
    // the advice stay as copied.
    RowText& lost = rowToChange(rows, 2);
    // The columns are string_views, so an assignment only points them at another literal. Literals
    // live for the whole program and the view stays valid after the lambda ends; a view of a local
    // string would not.
    lost.description =
        "A network interface has failed. An Ethernet adapter's status changed from OK to Error, "
        "or an Ethernet team's status changed to Error from another state.";
    lost.summary = "Network interface lost connectivity";
    // Four texts are replaced here, while the numbers, id text and provider stay. An edit to those
    // four texts of key 3 in ethernetRows therefore shows only on hosts other than ia64.
    RowText& restored = rowToChange(rows, 3);
    restored.description =
        "A failed network interface was restored. An Ethernet port's status changed from an "
        "Error state to a non-Error state.";
    restored.summary = "Network connectivity restored";
    restored.probableCauseDescription = "Network Connectivity now Restored";
    restored.recommendedActions = kNoActionStop;
    // Returned by value into the constexpr variable, whose static storage the span in
    // ethernetBastion refers to. The references lost and restored belong to the local array and
    // end with it.
    return rows;
}();

constexpr auto mpBastionRows = [] {
    // These keys are in the order mpRows has them, so the two tables differ in text alone. Adding
    // a row to mpRows does not add it here: the key list, the 8 and the static_assert on mpRows
    // have to be updated as well.
    auto rows = pickRows<8>(mpRows, {100, 1, 2, 3, 4, 5, 6, 7});
    RowText& ok = rowToChange(rows, 2);
    // Code that filters on this category text has to accept both wordings, since keys 3 and 4
    // still carry kStatusChanged on an ia64 host.
    ok.otherEventCategory = "Consolidated Class Status Changed";
    ok.probableCauseDescription =
        "Operational Status of participating members in this collection have transitioned to OK "
        "from Degraded or Error state. These Operational Status changes could have also affected "
        "the QV_GroupSystemSpecificCollection operational status.";
    // As for key 2, the cause text differs from the copied one only in the collection's name,
    // which mpRows writes with a final s. A single column changes, so the reference is used at
    // once and not named.
    rowToChange(rows, 3).probableCauseDescription =
        "Operational Status of participating members in this collection have transitioned to "
        "Degraded or Error state. These Operational Status changes could have also affected the "
        "QV_GroupSystemSpecificCollection operational status";
    return rows;
}();

// The seventeen rows are keys 1 to 15, the heartbeat at 100 and the policy row at 201. The count
// catches a row dropped or added by accident. Distinct keys matter because getRecord stops at the
// first match, so a second row with the same key could not be reached. Both checks run on the
// source rows; the derived set gets its distinct keys from its own key list.
static_assert(std::size(ethernetRows) == 17 && keysDistinct(ethernetRows));
// Ten rows: the heartbeat at 100, port states 1 to 8, and the policy row at 9.
static_assert(std::size(fcPortRows) == 10 && keysDistinct(fcPortRows));
static_assert(std::size(sasRows) == 20 && keysDistinct(sasRows));
static_assert(std::size(mpRows) == 8 && keysDistinct(mpRows));

}  // namespace

// With constinit the compiler rejects a definition that would need code at start-up, so these are
// filled before any constructor of a global runs, and an IndicationDB made that early finds its
// rows. The names are matched whole and case-sensitively against the class the caller asks for.
// Each span only refers to its array, which lives as long as the program.
constinit ClassRows const ethernet{"NRX_EthernetIndication", ethernetRows};
// Has the same class name as ethernet, so the two must not stand in one class list: the
// constructor takes the first match, and the other would be ignored.
constinit ClassRows const ethernetBastion{"NRX_EthernetIndication", ethernetBastionRows};
constinit ClassRows const fcPort{"NRX_FCHBAFCPortIndication", fcPortRows};
// Listed for hosts other than ia64 only. On an ia64 host a request for NRX_SASIndication matches
// nothing and the table holds the placeholder row, so getRecord(101) returns 4 there.
constinit ClassRows const sas{"NRX_SASIndication", sasRows};
constinit ClassRows const mp{"NRX_MPIndication", mpRows};
// Shares its class name with mp in the same way; kBastionClasses lists this one and
// kNonBastionClasses the other.
constinit ClassRows const mpBastion{"NRX_MPIndication", mpBastionRows};

}  // namespace NRX::IndicationDBRows
