// Alert rows of the server platform classes: fans, power supplies, the base
// server, processors, memory, temperature sensors, the configuration record
// log and the SC installer.
#include "IndicationDB_rows.h"

namespace NRX::IndicationDBRows {
namespace {

// Provider names for the provider column of the rows below. Each view points at a string literal,
// which lives as long as the program, so a row can use it without owning any text. The heartbeat
// macro is given its name as a separate literal, so "QV Cooling" and several others are spelled
// twice, and a rename has to reach both places.
constexpr std::string_view kCooling = "QV Cooling";
constexpr std::string_view kPower = "QV Power";
constexpr std::string_view kWbem = "QV WBEM";
constexpr std::string_view kTest = "QV Test";
constexpr std::string_view kRecovery = "QV Recovery";
constexpr std::string_view kProcessor = "QV Processor";
constexpr std::string_view kMemory = "QV Memory";
// The two temperature rows use this name, while the heartbeat row of the same class is given "QV
// Sensor", so the two names have to be changed separately.
constexpr std::string_view kTemperature = "QV Temperature";
constexpr std::string_view kConfigLog = "QV Configuration Record Log";

// Differs from the next constant only by the final full stop. The base server, sensor and
// configuration log rows use this form; the fan, power supply and memory rows use the one with the
// stop. Merging the two would alter the text of the rows on one side.
constexpr std::string_view kNoAction = "No action is recommended";
constexpr std::string_view kNoActionStop = "No action is recommended.";

// key, id text, severity, category, sub-category, alert type, cause, provider,
// summary, description, probable cause description, recommended actions
constexpr RowText fanRows[] = {
    {1, "1", 2, 23, 0, 5, 1, kCooling, "Fan removed",
     "A fan has been removed. Fan ",
     "Fan Removed",
     "Check the system fan configuration.  Verify that this fan was removed intentionally"},
    {2, "2", 2, 23, 0, 5, 1, kCooling, "Fan inserted",
     "A fan has been inserted. Fan ",
     "Fan Inserted",
     kNoActionStop},
    {3, "3", 5, 23, 0, 5, 94, kCooling, "Fan failed",
     "A fan has failed. Fan ",
     "Fan Failed",
     "Please check the failed fan and replace if necessary."},
    {4, "4", 2, 23, 0, 5, 1, kCooling, "Fan repaired",
     "A failed fan has been repaired. Fan ",
     "Fan Repaired",
     kNoActionStop},
    {5, "5", 2, 23, 0, 5, 88, kCooling, "Cooling redundancy reduced",
     "Cooling redundancy has been reduced. Cooling Redundancy Set ",
     "Cooling Redundancy has been Reduced",
     kNoActionStop},
    {6, "6", 4, 23, 0, 5, 88, kCooling, "Cooling redundancy lost",
     "Cooling redundancy has been lost. Cooling Redundancy Set ",
     "Cooling Redundancy has been Lost",
     "Check the fan configuration and check the status of the cooling redundancy.  Ensure the "
     "system is being cooled adequately.  Add or replace fans if necessary."},
    {8, "8", 2, 23, 0, 5, 1, kCooling, "Cooling redundancy restored",
     "Cooling redundancy has been restored. Cooling Redundancy Set ",
     "Cooling Redundancy has been Restored",
     kNoActionStop},
    {9, "9", 4, 23, 0, 5, 1, kCooling, "Fan degraded.",
     "A fan is operating in a degraded state. Fan ",
     "Fan Degraded",
     "Please check the degraded fan and replace if necessary."},
    {10, "10", 5, 23, 0, 5, 88, kCooling, "Cooling redundancy set failed",
     "The cooling redundancy set has failed and can no longer cool the system. Cooling "
     "Redundancy Set ",
     "Cooling Redundancy Set has Failed",
     "Replace the failed fans of the cooling redundancy set immediately."},
    INDICATIONDB_HEARTBEAT_ROW("Fan", "QV Cooling", 5),
};

// Keys 1 to 4, 9 and 20 concern a single supply; 5, 6, 8 and 21 concern the redundancy set. A key
// has a meaning only within its own table: 9 is a degraded fan in fanRows but lost input power
// here, where the degraded state is key 20. Descriptions of both groups end in an open label and a
// blank, such as "Power Supply ", and that blank is part of the text.
constexpr RowText powerSupplyRows[] = {
    {1, "1", 2, 16, 0, 5, 1, kPower, "Power supply removed",
     "A power supply has been removed. Power Supply ",
     "Power Supply Removed",
     "Check the system power supply configuration. Verify that this power supply was removed "
     "intentionally."},
    {2, "2", 2, 16, 0, 5, 1, kPower, "Power supply inserted",
     "A power supply has been inserted. Power Supply ",
     "Power Supply Inserted",
     kNoActionStop},
    {3, "3", 5, 16, 0, 5, 89, kPower, "Power supply failed",
     "A power supply has failed. Power Supply ",
     "Power Supply Failed",
     "Please check the failed power supply and replace if necessary."},
    {4, "4", 2, 16, 0, 5, 1, kPower, "Power supply repaired",
     "A failed power supply has been repaired. Power Supply ",
     "Power Supply Repaired",
     kNoActionStop},
    {5, "5", 2, 16, 0, 5, 88, kPower, "Power redundancy reduced",
     "Power redundancy has been reduced. Power Redundancy Set ",
     "Power Redundancy has been Reduced",
     kNoActionStop},
    {6, "6", 4, 16, 0, 5, 88, kPower, "Power redundancy lost",
     "Power redundancy has been lost. Power Redundancy Set ",
     "Power Redundancy has been Lost",
     "Check the power supply configuration and the status of the power redundancy, and add or "
     "replace power supplies if necessary."},
    {8, "8", 2, 16, 0, 5, 1, kPower, "Power redundancy restored",
     "Power redundancy has been restored. Power Redundancy Set ",
     "Power Redundancy has been Restored",
     kNoActionStop},
    {9, "9", 5, 16, 0, 5, 89, kPower, "Power supply failed - input power lost",
     "A power supply has failed - input power lost. Power Supply ",
     "Power Supply failed due to input power loss",
     "Check the input power being supplied to the failed power supply and reconnect power."},
    {20, "20", 4, 16, 0, 5, 1, kPower, "Power supply degraded.",
     "A power supply is operating in a degraded state. Power Supply ",
     "Power Supply Degraded",
     "Please check the degraded power supply and replace if necessary."},
    {21, "21", 5, 16, 0, 5, 88, kPower, "Power redundancy set failed",
     "The power redundancy set has failed and can no longer power the system. Power "
     "Redundancy Set ",
     "Power Redundancy Set has Failed",
     "Replace the failed power supplies of the power redundancy set immediately."},
    INDICATIONDB_HEARTBEAT_ROW("Power Supply", "QV Power", 5),
    consolidatedPolicyRow(201, "1",
                          "This group status policy change is caused by one activation or "
                          "deactivation of State Propagation Filtering for existing managed "
                          "elements in QV_GroupSystemSpecificCollection"),
};

// The id text follows the provider, not the key. It starts again at "1" for each of the test,
// recovery and POST providers, so key 101, key 200 and key 202 all have id text "1" and only the
// key tells them apart. The reboot rows take category and cause from the matching hardware event:
// 203 has 23 and 94 like a failed fan, and 204 has 16 and 89 like a failed power supply.
constexpr RowText baseServerRows[] = {
    {1, "1", 2, 1, 0, 5, 1, kWbem, "WBEM Providers started ",
     "QV Management WBEM Providers have started.",
     "WBEM Providers Started",
     kNoAction},
    {4, "4", 2, 1, 0, 5, 1, kWbem, "OS boot completed",
     "OS boot has been completed.",
     "This event indicates the operating system has completed its initialization and ready for "
     "use.  This is an informational message.  No action is needed.",
     "No action required"},
    INDICATIONDB_HEARTBEAT_ROW("Base Server", "QV Server", 5),
    {101, "1", 2, 1, 0, 5, 1, kTest, "Test Event Id: ",
     "This is an Informational Test Event. ",
     "Test Indication",
     kNoAction},
    {102, "2", 3, 1, 0, 5, 1, kTest, "Test Event Id: ",
     "This is a Warning Test Event. ",
     "Test Indication",
     kNoAction},
    {103, "3", 6, 1, 0, 5, 1, kTest, "Test Event Id: ",
     "This is a Critical Test Event. ",
     "Test Indication",
     kNoAction},
    {200, "1", 5, 16, 0, 5, 111, kRecovery, "OSL reboot occurred",
     "The system has rebooted from an Ostrell (OSL) event",
     "OSL Reboot Occurred",
     "Determine the nature of the OSL event and take corrective action."},
    {201, "2", 5, 23, 0, 5, 51, kRecovery, "Thermal reboot occurred",
     "The system has rebooted from thermal shutdown event",
     "Thermal Reboot Occurred",
     "Replace any failed or removed fans.  Insure the air flow into; out of; and within the "
     "system chassis is not obstructed."},
    {202, "1", 5, 4, 0, 5, 8, "QV POST", "POST errors occurred",
     "Power-On-Self-Test errors occurred during the last system startup",
     "POST Errors Occurred",
     "Determine the nature of the POST error and take corrective action."},
    {203, "3", 5, 23, 0, 5, 94, kRecovery, "Fan failure reboot occurred",
     "The system has rebooted from fan failure shutdown event",
     "Fan Failure Reboot Occurred",
     "Replace any failed or removed fans."},
    {204, "4", 5, 16, 0, 5, 89, kRecovery, "VRM failure reboot occurred",
     "The system has rebooted from VRM failure shutdown event",
     "VRM Failure Reboot Occurred",
     "Replace any failed or removed power supplies."},
};

// The three fault rows share severity 4 and cause 1 and differ in text alone. No row reports a
// processor as recovered, unlike the fan and power supply tables, which have a repaired row.
constexpr RowText cpuRows[] = {
    {1, "1", 4, 2, 0, 5, 1, kProcessor, "CPU Failed Power on Self Test (POST)",
     "CPU Failed Power on Self Test (POST)",
     "CPU Failed Power on Self Test (POST)",
     "Replace the failed processor."},
    {2, "2", 4, 2, 0, 5, 1, kProcessor, "CPU has been disabled by BIOS or EFI",
     "A CPU has been disabled by the BIOS or EFI.",
     "CPU Disabled by BIOS or EFI",
     "Check the system event log for the reason the processor was disabled and replace the "
     "processor if necessary."},
    {3, "3", 4, 2, 0, 5, 1, kProcessor, "CPU Predictive failure detected",
     "A predictive failure has been detected on a CPU.",
     "CPU Predictive Failure Detected",
     "Replace the processor before it fails."},
    INDICATIONDB_HEARTBEAT_ROW("CPU", "QV Processor", 5),
};

// Keys 3 and 4 are a pair: 3 reports degraded redundancy with severity 5 and cause 88, and 4
// reports full redundancy with severity 2 and cause 1. Keys 1 and 2 have no such counterpart.
constexpr RowText memoryRows[] = {
    {1, "1", 5, 3, 0, 5, 1, kMemory, "Memory module has failed or is predicted to fail",
     "A memory module has failed or is predicted to fail.",
     "Memory Module Failed or Predicted to Fail",
     "Replace the failed memory module."},
    {2, "2", 5, 3, 0, 5, 1, kMemory, "Memory board error",
     "A memory board has an error. ",
     "Memory Board Error",
     "Check the memory configuration and replace the memory board and memory modules as "
     "necessary. "},
    {3, "3", 5, 3, 0, 5, 88, kMemory, "Venmark degraded",
     "The Venmark (VNK) system is operating with degraded redundancy. The targeted "
     "configuration has degraded or is operating with memory modules that have failed or "
     "predicted to fail.",
     "Venmark Degraded",
     "Check the Venmark configuration and replace the memory board and memory modules as "
     "necessary."},
    {4, "4", 2, 3, 0, 5, 1, kMemory, "Venmark redundancy is fully operational",
     "The Venmark (VNK) system is operating with full redundancy.",
     "Venmark Redundancy Fully Operational",
     kNoActionStop},
    INDICATIONDB_HEARTBEAT_ROW("Memory", "QV Memory", 5),
};

// Key 1 reports the limit being exceeded and key 2 the return to normal. Both keep category 23,
// but the severity drops from 5 to 2 and the cause moves from 51 to 52, so the recovery does not
// use the cause 1 seen in other recovery rows.
constexpr RowText sensorRows[] = {
    {1, "1", 5, 23, 0, 5, 51, kTemperature, "Temperature threshhold exceeded detected",
     "A temperature sensor has detected that the temperature has exceeded the normal operating "
     "range. Temperature Sensor ",
     "Temperature threshold exceeded detected",
     "Ensure that the system is adequately ventilated. Check for proper room temperature and "
     "internal/external airflow. Add or repair fans and air baffling if necessary."},
    {2, "2", 2, 23, 0, 5, 52, kTemperature, "Threshold exceeded condition has recovered",
     "A temperature sensor has detected that the temperature has returned to the normal "
     "operating range. Temperature Sensor ",
     "Threshold exceeded condition has recovered",
     kNoAction},
    INDICATIONDB_HEARTBEAT_ROW("Sensor", "QV Sensor", 5),
};

// Here key and id text differ: key 201 has id text "20". The power supply and base server tables
// also have a key 201 with other contents, so a row is identified by its class together with its
// key.
constexpr RowText configRecordLogRows[] = {
    INDICATIONDB_HEARTBEAT_ROW("Config Record Log", "QV Configuration Record Log", 5),
    {201, "20", 2, 6, 0, 5, 1, kConfigLog, "Record added to the Configuration Record Log.",
     "Record added to the Configuration Record Log",
     "Record Added",
     kNoAction},
};

// This class has a heartbeat row and no events of its own. A one-row table lets it be wrapped in a
// ClassRows object in the same way as the other classes.
constexpr RowText scInstallerRows[] = {
    INDICATIONDB_HEARTBEAT_ROW("SC Installer", "QV SC Installer", 5),
};

// An "ia64" host keeps only the heartbeat, start and test rows of these
// classes; its test rows read without the final full stop and blank.
constexpr auto fanBastionRows = pickRows<1>(fanRows, {100});
// Besides the heartbeat, key 100, this set keeps key 201, the group status policy row. The
// template argument is the number of keys listed, so both must change together when a row is added
// or dropped.
constexpr auto powerSupplyBastionRows = pickRows<2>(powerSupplyRows, {100, 201});
// The lambda is called on the spot and its result initializes a constexpr variable, so the picking
// and rewording happen entirely during compilation.
constexpr auto baseServerBastionRows = [] {
    // These are picked copies. The source table is const, so the changes below cannot reach the
    // rows of baseServerRows. Key 4, OS boot completed, and the reboot and POST rows 200 to 204
    // are left out.
    auto rows = pickRows<5>(baseServerRows, {1, 100, 101, 102, 103});
    // Rows are addressed by key, not by position. Key 101 changes from "This is an Informational
    // Test Event. " to the same words without the stop and the blank; its other columns stay as
    // picked.
    rowToChange(rows, 101).description = "This is an Informational Test Event";
    rowToChange(rows, 102).description = "This is a Warning Test Event";
    rowToChange(rows, 103).description = "This is a Critical Test Event";
    return rows;
}();
// From here on the sets hold the heartbeat alone. A row added to the full table does not appear in
// such a set until its key is listed here and the count is raised.
constexpr auto cpuBastionRows = pickRows<1>(cpuRows, {100});
constexpr auto memoryBastionRows = pickRows<1>(memoryRows, {100});
constexpr auto sensorBastionRows = pickRows<1>(sensorRows, {100});

// The row counts include rows made by macros and functions: nine fan events plus the heartbeat
// give 10. Adding or removing a row stops the build until the number is updated. Distinct keys
// matter because rows are picked and changed by key, and a duplicate would make that choice
// ambiguous.
static_assert(std::size(fanRows) == 10 && keysDistinct(fanRows));
// Ten events, the heartbeat and the policy row make 12.
static_assert(std::size(powerSupplyRows) == 12 && keysDistinct(powerSupplyRows));
// Only keys are compared here; the id texts of this table repeat by design of its numbering, as
// with "1" under keys 1, 101, 200 and 202.
static_assert(std::size(baseServerRows) == 11 && keysDistinct(baseServerRows));
static_assert(std::size(cpuRows) == 4 && keysDistinct(cpuRows));
static_assert(std::size(memoryRows) == 5 && keysDistinct(memoryRows));
static_assert(std::size(sensorRows) == 3 && keysDistinct(sensorRows));
static_assert(std::size(configRecordLogRows) == 2 && keysDistinct(configRecordLogRows));
// A single row cannot clash with another, so the count is the whole check.
static_assert(std::size(scInstallerRows) == 1);

}  // namespace

// With constinit the build fails unless the object can be initialized at compile time, so code
// running during the start-up of other files cannot find it half built. It does not imply const,
// which is why const is written as well.
constinit ClassRows const fan{"NRX_FanIndication", fanRows};
// Has the same class name as the full set above. The name therefore does not tell which of the two
// is in use; that depends on the host, and both have to be renamed together.
constinit ClassRows const fanBastion{"NRX_FanIndication", fanBastionRows};
constinit ClassRows const powerSupply{"NRX_PowerSupplyIndication", powerSupplyRows};
constinit ClassRows const powerSupplyBastion{"NRX_PowerSupplyIndication", powerSupplyBastionRows};
constinit ClassRows const baseServer{"NRX_BaseServerIndication", baseServerRows};
// Five rows against eleven in the full set, with the three test descriptions reworded.
constinit ClassRows const baseServerBastion{"NRX_BaseServerIndication", baseServerBastionRows};
constinit ClassRows const cpu{"NRX_CPUIndication", cpuRows};
constinit ClassRows const cpuBastion{"NRX_CPUIndication", cpuBastionRows};
constinit ClassRows const memory{"NRX_MemoryIndication", memoryRows};
constinit ClassRows const memoryBastion{"NRX_MemoryIndication", memoryBastionRows};
constinit ClassRows const sensor{"NRX_SensorIndication", sensorRows};
constinit ClassRows const sensorBastion{"NRX_SensorIndication", sensorBastionRows};
// This class and the next have one set each, with no reduced variant beside it.
constinit ClassRows const configRecordLog{"NRX_ConfigRecordLogIndication", configRecordLogRows};
constinit ClassRows const scInstaller{"NRX_SCInstallerIndication", scInstallerRows};

}  // namespace NRX::IndicationDBRows
