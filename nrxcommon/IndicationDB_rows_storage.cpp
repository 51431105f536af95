// Alert rows of the six storage controller classes: array-level controller
// events, controller status, logical drives, physical drives, enclosure
// power and fans, and enclosure temperature.
#include "IndicationDB_rows.h"

namespace NRX::IndicationDBRows {
namespace {

// Every row written out in this half of the tables names this provider, whether it concerns a
// controller, a drive or an enclosure. The provider column therefore cannot tell these classes
// apart; the class name and the id text do that. The heartbeat row is given the same name as a
// literal of its own, so a rename has to be made there too.
constexpr std::string_view kTesselon = "QV Tesselon";
// The platform tables define a constant with this same name. Both sit in an unnamed namespace,
// which makes each one private to its own translation unit. Including or merging the two sources
// into one unit would turn them into a redefinition and stop the build.
constexpr std::string_view kNoAction = "No action is recommended";
// Shared text: an edit here changes all rows that name it, among them the solid state wear rows 6
// and 9 to 11, and also the "ia64" wording of row 6. The ordinary predictive failure, key 4, has
// its own milder text, "as soon as possible" in place of "immediately".
constexpr std::string_view kReplaceNow = "Replace drive immediately to avoid loss of data.";
// Used for the enclosure fan failure, key 6, and for the temperature warning and critical rows,
// keys 8 and 9. The server sensor table holds the same sentences as its own literal, so a change
// meant for both has to be made twice. Adjacent literals are joined with nothing between them, so
// the blank after "and" at the end of the first piece is what keeps the words apart.
constexpr std::string_view kVentilate =
    "Ensure that the system is adequately ventilated. Check for proper room temperature and "
    "internal/external airflow. Add or repair fans and air baffling if necessary.";

// key, id text, severity, category, sub-category, alert type, cause, provider,
// summary, description, probable cause description, recommended actions
constexpr RowText tesselonRows[] = {
    {6, "6", 2, 6, 0, 5, 1, kTesselon, "Controller battery status OK",
     "A Tesselon controller battery status has changed to OK",
     "Controller Battery Status Changed to OK",
     kNoAction},
    {7, "7", 3, 6, 0, 5, 99, kTesselon, "Controller Battery Status set to Not Fully Charged",
     "A Tesselon controller battery status has changed to Not Fully Charged",
     "Controller Battery Status Changed to Not Fully Charged",
     "Allow the battery to charge, and check the battery connection if the status persists."},
    {8, "8", 5, 6, 0, 5, 92, kTesselon, "Controller Battery status Failed",
     "A Tesselon controller battery status has changed to Failed",
     "Controller Battery Status Changed to Failed",
     "Check battery connection and replace if necessary."},
    {9, "9", 2, 6, 0, 5, 1, kTesselon, "Controller cache status OK",
     "A Tesselon controller Cache status has changed to OK.",
     "Array Controller Cache Status Changed to OK",
     kNoAction},
    {10, "10", 2, 6, 0, 5, 35, kTesselon, "Controller cache status temporarily disabled",
     "A Tesselon controller Cache status has changed to Temporarily Disabled.  This may be "
     "caused by a rebuild or configuration change. Normal operation will return after "
     "background operations have completed.",
     "Array Controller Cache Status Changed to Temporarily Disabled",
     kNoAction},
    {11, "11", 3, 6, 0, 5, 35, kTesselon, "Array controller cache status permanently disabled",
     "A Tesselon controller Cache status has changed to Permanently Disabled.",
     "Array Controller Cache Status Changed to Permanently Disabled",
     "Check the cache module and its battery and replace them if necessary."},
    {12, "12", 3, 6, 0, 5, 35, kTesselon, "Array controller cache status not configured",
     "A Tesselon controller Cache status has changed to Not Configured.",
     "Array Controller Cache Status Changed to Not Configured",
     "Configure the controller cache to restore the write performance of the array."},
    {13, "13", 2, 6, 0, 5, 35, kTesselon, "Array controller ASIC encryption self test status OK",
     "A Tesselon controller ASIC encryption self test status has changed to OK.",
     "Array Controller ASIC Encryption Self Test Status Changed to OK",
     kNoAction},
    {14, "14", 5, 6, 0, 5, 35, kTesselon,
     "Array controller ASIC encryption self test status failed",
     "A Tesselon controller ASIC encryption self test status has changed to Failed.",
     "Array Controller ASIC Encryption Self Test Status Changed to Failed",
     "Run controller diagnostics and replace the controller if the self test keeps failing."},
    {15, "15", 2, 6, 0, 5, 35, kTesselon, "Array controller encryption CSP NVRAM status OK",
     "A Tesselon controller encryption CSP NVRAM status has changed to OK.",
     "Array Controller Encryption CSP NVRAM Status Changed to OK",
     kNoAction},
    {16, "16", 5, 6, 0, 5, 35, kTesselon, "Array controller encryption CSP NVRAM status failed",
     "A Tesselon controller encryption CSP NVRAM status has changed to Failed.",
     "Array Controller Encryption CSP NVRAM Status Changed to Failed",
     "Run controller diagnostics and replace the controller if the CSP NVRAM keeps failing."},
    INDICATIONDB_HEARTBEAT_ROW("Tesselon", "QV Tesselon", 5),
};

// Holds the overall controller state, apart from the battery, cache and encryption events of
// tesselonRows. The numbering does not overlap: the ids here are "1" and "2", while the event rows
// above start at "6". This table has no heartbeat row, and neither do the volume, drive and
// enclosure tables that follow; within this group the heartbeat belongs to tesselonRows alone.
constexpr RowText tesselonCntlrRows[] = {
    {1, "1", 2, 6, 0, 5, 1, kTesselon, "Controller status OK",
     "A Tesselon controller status has changed to OK",
     "Array Controller Status Changed to OK",
     kNoAction},
    {2, "2", 5, 6, 0, 5, 24, kTesselon, "Controller status Error",
     "A Tesselon controller status has changed Error",
     "Array Controller Status Changed to Error",
     "Check controller status and run diagnostics."},
};

// The descriptions and recommended actions of keys 4 to 7, 9 and 11 to 13
// begin with a blank.
constexpr RowText storageVolumeRows[] = {
    {1, "101", 2, 6, 0, 5, 1, kTesselon, "Logical drive status OK",
     "A logical drive status has changed from non-OK state to OK",
     "Logical Drive Status Changed to OK",
     kNoAction},
    {2, "102", 5, 6, 0, 5, 86, kTesselon, "Logical drive status error",
     "A logical drive status has changed to Error.",
     "Logical Drive Status Changed to Error",
     "Check status of physical drives. Failed status may be caused by failed or missing "
     "physical drives."},
    {3, "103", 3, 6, 0, 5, 86, kTesselon, "Logical drive in degraded state",
     "A logical drive is in a degraded state. Device is still servicing I/O but redundancy may "
     "be degraded or lost.",
     "Logical Drive Status Changed to Degraded",
     "Check status of physical drives. Degraded status may be caused by failed or missing "
     "physical drives, or a data recovery operation on one or more physical drives."},
    {4, "104", 3, 6, 0, 5, 86, kTesselon, "Logical drive in degraded state - multipath failure",
     " A logical drive is in a degraded state. Multipath support is Lost. Either cable is "
     "removed or not configured.",
     "Logical State Changed to Degraded",
     " Check status of Logical drives. Degraded status may be caused by multipath failure."},
    {5, "105", 3, 6, 0, 5, 86, kTesselon, "Logical drive in expanding state.",
     " A logical drive is being expanded onto added physical drive capacity.",
     "Logical State Changed to Expanding",
     " Wait for the expansion to complete before changing the configuration again."},
    {6, "106", 3, 6, 0, 5, 86, kTesselon, "Logical drive in queued for expansion state.",
     " A logical drive is queued for expansion and waits for earlier operations to complete.",
     "Logical State Changed to Queued for Expansion",
     " Wait for the queued expansion to start and complete."},
    {7, "107", 3, 6, 0, 5, 86, kTesselon, "Logical drive in not yet available state.",
     " A logical drive has been configured but is not yet available for I/O.",
     "Logical State Changed to Not Yet Available",
     " Wait for the logical drive to become available, and check the controller configuration "
     "if it does not."},
    {8, "108", 5, 6, 0, 5, 86, kTesselon,
     "Logical drive in No Access- Encrypted with No Controller Key.",
     "A logical drive status has changed to No Access- Encrypted with No Controller Key.",
     "Logical State Changed to No Access- Encrypted with No Controller Key state",
     "Check status of Logical drives. Failed status may be caused by Encrypted volume which can "
     "not be accessed because the controller has not received key yet."},
    {9, "109", 3, 6, 0, 5, 86, kTesselon,
     "Logical drive in transforming from Unencrypted to Encrypted state.",
     " A logical drive is being transformed from Unencrypted to Encrypted while it keeps "
     "servicing I/O.",
     "Logical State Changed to Transforming from Unencrypted to Encrypted",
     " Wait for the encryption of the logical drive to complete."},
    {10, "110", 5, 6, 0, 5, 86, kTesselon,
     "Logical drive in No Access - Encrypted with Controller Encryption Not Enabled state.",
     "A logical drive status has changed to No Access - Encrypted with Controller Encryption Not "
     "Enabled.",
     "Logical State Changed to No Access - Encrypted with Controller Encryption Not Enabled state",
     "Check status of Logical drives. Failed status may be caused by Encrypted volume which can "
     "not be accessed because encryption is not enabled on the controller."},
    {11, "111", 3, 6, 0, 5, 86, kTesselon,
     "Logical drive in Rapid Parity Initialization in progress state.",
     " A logical drive is running Rapid Parity Initialization and is not available until it "
     "completes.",
     "Logical State Changed to Rapid Parity Initialization In Progress",
     " Wait for the Rapid Parity Initialization to complete."},
    {12, "112", 3, 6, 0, 5, 86, kTesselon,
     "Logical drive in Rapid Parity Initialization Queued state.",
     " A logical drive is queued for Rapid Parity Initialization and waits for earlier "
     "operations to complete.",
     "Logical State Changed to Rapid Parity Initialization Queued",
     " Wait for the queued Rapid Parity Initialization to start and complete."},
    {13, "113", 3, 6, 0, 5, 86, kTesselon,
     "Logical drive in New Logical Drive Key Rekey In Progress.",
     " A logical drive is being rekeyed with a new logical drive key while it keeps servicing "
     "I/O.",
     "Logical State Changed to New Logical Drive Key Rekey In Progress",
     " Wait for the rekey of the logical drive to complete."},
};

// Description of key 6, wear without a stated threshold. Keys 9, 10 and 11 begin with the same
// words and go on with "2 Percent Threshold", "5 Percent Threshold" and "56 Day Threshold", but
// they are separate literals, so rewording this constant leaves them as they are. The severities
// differ too: 5 for key 6 and 2 for the three threshold rows.
constexpr std::string_view kWearDescription =
    "The Physical drive status has changed to Predictive Failure due to Solid State drive wear out";
// Probable cause shared by the threshold rows 9 to 11, which leave the exact threshold to their
// descriptions. The blank at the end is part of the text. Key 6 does not use this constant and
// names the wear-out in its own cause text.
constexpr std::string_view kWearCause = "Physical drive status has changed to Predictive Failure ";

// There is no key 12; keys 13 and 14 publish 212 and 213.
constexpr RowText diskDriveRows[] = {
    {1, "201", 2, 6, 0, 5, 1, kTesselon, "Physical drive status OK",
     "A physical drive status has changed from non-OK state to OK",
     "Physical Drive Status Changed to OK",
     kNoAction},
    {2, "202", 5, 6, 0, 5, 86, kTesselon, "Physical drive status error",
     "A physical drive status has changed to Error",
     "Physical Drive Status Changed to Error",
     "Check for failed or removed physical drives"},
    {3, "203", 2, 6, 0, 5, 1, kTesselon, "Physical drive is now rebuilding.",
     "A physical drive is being rebuilt from the other drives of its array.",
     "Physical Drive Status Changed to Rebuilding",
     kNoAction},
    {4, "204", 5, 6, 0, 5, 86, kTesselon, "Physical drive status Predictive Failure.",
     "A physical drive status has changed to Predictive Failure.",
     "Physical Drive Status Changed to Predictive Failure",
     "Replace the drive as soon as possible to avoid loss of data."},
    {5, "205", 2, 6, 0, 5, 86, kTesselon, "Physical drive in degraded state",
     "A physical drive status has changed to Degraded.",
     "Physical Drive Status Changed to Degraded",
     "Check the physical drive and its connection, and replace the drive if necessary."},
    {6, "206", 5, 6, 0, 5, 86, kTesselon, "Physical drive in Predictive Failure  state",
     kWearDescription,
     "Physical Drive Status Changed to Predictive Failure due to Solid State Wear Out",
     kReplaceNow},
    {7, "207", 3, 6, 0, 5, 86, kTesselon, "Physical drive status Degraded",
     "The physical drive was not able to be authenticated and could not be validated to be a "
     "genuine QV hard drive. The array controller will no longer control the drive LEDs.",
     "Indicates that the physical drive was not able to be authenticated and could not be "
     "validated to be a genuine QV hard drive.",
     "Please replace the hard drive with a genuine QV hard drive"},
    {8, "208", 2, 6, 0, 5, 1, kTesselon, "Physical drive SSD status OK",
     "A solid state physical drive status has changed to OK.",
     "Physical Drive SSD Status Changed to OK",
     kNoAction},
    {9, "209", 2, 6, 0, 5, 86, kTesselon, "Physical drive in Predictive Failure  state",
     "The Physical drive status has changed to Predictive Failure due to Solid State drive wear "
     "out 2 Percent Threshold",
     kWearCause,
     kReplaceNow},
    {10, "210", 2, 6, 0, 5, 86, kTesselon, "Physical drive in Predictive Failure  state",
     "The Physical drive status has changed to Predictive Failure due to Solid State drive wear "
     "out 5 Percent Threshold",
     kWearCause,
     kReplaceNow},
    {11, "211", 2, 6, 0, 5, 86, kTesselon, "Physical drive in Predictive Failure  state",
     "The Physical drive status has changed to Predictive Failure due to Solid State drive wear "
     "out 56 Day Threshold",
     kWearCause,
     kReplaceNow},
    {13, "212", 3, 6, 0, 5, 86, kTesselon, "Physical drive status Secure Erase.",
     "A Physical Drive is Currently Offline but operational, Secure Erase is in Progress. Once "
     "the Secure Erase is Complete, please reinsert the same disk or new disk for the disk to be "
     "operational.",
     "Physical Drive is in Secure Erase State.",
     kReplaceNow},
    {14, "213", 2, 6, 0, 5, 1, kTesselon, "Physical Drive status Online",
     "A physical drive status has changed to Online.",
     "Physical Drive Status Changed to Online",
     kNoAction},
};

// Keys 1 to 3 cover the power supplies with category 17, and keys 4 to 6 the fans with category
// 24. The id text is the key plus 300, so key 5 gives "305". The causes match those of the server
// tables, 89 for a power supply fault and 94 for a fan fault, but the categories do not: a server
// power supply has 16 and a server fan 23. Rows copied between the two groups need their category
// changed.
constexpr RowText storageEnclosureRows[] = {
    {1, "301", 3, 17, 0, 5, 89, kTesselon, "Power Supply status Non-Redundant",
     "A Storage Enclosure Power Subsystem status has changed to non-redundant.",
     "Redundant Power Supply Status Changed to Non-Redundant",
     "Check status of all enclosure power supplies. Ensure that power supplies have not failed. "
     "Add or replace power supplies as necessary."},
    {2, "302", 2, 17, 0, 5, 1, kTesselon, "Redundant Power Supply status OK",
     "A Storage Enclosure Power Subsystem status has changed to redundant.",
     "Redundant Power Supply Status Changed to OK",
     kNoAction},
    {3, "303", 3, 17, 0, 5, 89, kTesselon, "Redundant Power Supply status Redundant Degraded",
     "A Storage Enclosure Power Subsystem status has changed to redundant degraded.",
     "Redundant Power Supply Status Changed to Redundant Degraded",
     "Check status of all enclosure power supplies and replace any power supply that has "
     "failed."},
    {4, "304", 2, 24, 0, 5, 1, kTesselon, "Fan Status OK",
     "A Storage Enclosure Fan status has changed to OK.",
     "Fan Status Changed to OK",
     kNoAction},
    {5, "305", 3, 24, 0, 5, 94, kTesselon, "Fan status Degraded",
     "A Storage Enclosure Fan status has changed to Degraded. An enclosure fan has failed but "
     "the remaining fans still cool the enclosure adequately.",
     "Fan Status Changed to Degraded",
     "Check the enclosure fans and replace any fan that has failed."},
    {6, "306", 5, 24, 0, 5, 94, kTesselon, "Fan status Error",
     "A Storage Enclosure Fan status has changed to Failure. An enclosure has detected a failure "
     "in the fan subsystem and there is insufficient fan capability to ensure normal operation.",
     "Fan Failure",
     kVentilate},
};

// The numbering carries on from storageEnclosureRows, with keys 7 to 9 and ids "307" to "309", so
// the two classes together form one run without a clash. A new row in either table should avoid
// the numbers of the other to keep it so. The category is 24, as for the enclosure fans. The
// return to OK has cause 1, whereas the server sensor reports its recovery with cause 52.
constexpr RowText storageEnclosureTempRows[] = {
    {7, "307", 2, 24, 0, 5, 1, kTesselon, "Temperature sensor status OK",
     "A Storage Enclosure Temperature sensor status has changed to OK.",
     "Temperature Status Changed to OK",
     kNoAction},
    {8, "308", 3, 24, 0, 5, 51, kTesselon, "Temperature sensor status Warning Condition",
     "A Storage Enclosure Temperature sensor status has changed to Warning. An enclosure "
     "temperature has exceeded the normal operating range.",
     "Temperature Status Changed to Warning",
     kVentilate},
    {9, "309", 5, 24, 0, 5, 51, kTesselon, "Temperature sensor status Critical",
     "A Storage Enclosure Temperature sensor status has changed to Critical. An enclosure "
     "temperature is reaching the maximum allowed temperature for normal operation. A shutdown "
     "is imminent. Action is required before loss of data occurs.",
     "Temperature Status Changed to Critical",
     kVentilate},
};

// An "ia64" host words two physical drive rows differently.
constexpr auto diskDriveBastionRows = [] {
    // All thirteen keys are listed, so this set drops nothing and differs from the full one in
    // wording only. The list goes from 11 to 13 because the table has no key 12. A drive row added
    // later has to be entered in the table, in this list and in the count, or an "ia64" host will
    // not have it.
    auto rows = pickRows<13>(diskDriveRows, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14});
    // The reference is essential: with a plain RowText the assignments below would change a local
    // copy and the returned rows would keep the old text. The 6 is a key, not an index; that row
    // stands at position 5 of the source table, and key 13 stands at position 11.
    RowText& wear = rowToChange(rows, 6);
    // Replaces the cause text of key 6 only. Summary, description and the numeric columns remain
    // those of the full table, so later edits to them in diskDriveRows carry over to this set,
    // while edits to the cause text there do not.
    wear.probableCauseDescription =
        "Physical drive status has changed to Predictive Failure  due to Solid State wear out.";
    wear.recommendedActions = kReplaceNow;
    // Key 7 is the row for a drive that could not be authenticated. Its description and
    // recommended action still come from the full table. The text assigned here is a literal and
    // so outlives the lambda, which matters because the rows are used long after it has returned.
    rowToChange(rows, 7).probableCauseDescription =
        "Indicates that the physical drive was notable to be authenticated and could not be "
        "validated to be a genuine QV hard drive.";
    // Returned by value into a constexpr variable, so the finished rows are a compile-time
    // constant and no rewording takes place while the program runs.
    return rows;
}();

// Eleven events, keys 6 to 16, plus the heartbeat make 12. The number has to be changed together
// with the table, which makes a lost or accidentally added row show up as a build error.
static_assert(std::size(tesselonRows) == 12 && keysDistinct(tesselonRows));
static_assert(std::size(tesselonCntlrRows) == 2 && keysDistinct(tesselonCntlrRows));
static_assert(std::size(storageVolumeRows) == 13 && keysDistinct(storageVolumeRows));
// Thirteen rows although the highest key is 14, since key 12 is absent; the count cannot be read
// off the last key. The "ia64" set takes the same number of rows from this table.
static_assert(std::size(diskDriveRows) == 13 && keysDistinct(diskDriveRows));
static_assert(std::size(storageEnclosureRows) == 6 && keysDistinct(storageEnclosureRows));
// The check covers one table at a time. It would not notice a key or id that also occurs in
// storageEnclosureRows, so the joint numbering of the two enclosure tables has to be kept by hand.
static_assert(std::size(storageEnclosureTempRows) == 3 && keysDistinct(storageEnclosureTempRows));

}  // namespace

// Cause 1 is no reliable sign of a good state in this set. Battery and cache OK, keys 6 and 9,
// have it, but the encryption rows 13 and 15 report OK with cause 35, the same cause as their
// failed counterparts 14 and 16. There the severity makes the difference, 2 against 5.
constinit ClassRows const tesselon{"NRX_TesselonIndication", tesselonRows};
constinit ClassRows const tesselonCntlr{"NRX_TesselonCntlrIndication", tesselonCntlrRows};
// The id text is the key plus 100, from "101" for key 1 to "113" for key 13. Apart from the OK
// row, every row has cause 86, so the severity separates the states: 5 for the error row and the
// two encrypted volumes without access, keys 2, 8 and 10, and 3 for degraded, queued or running
// operations.
constinit ClassRows const storageVolume{"NRX_TesselonStorageVolumeIndication", storageVolumeRows};
// Up to key 11 the id text is the key plus 200; after the gap the ids run on without one, so key
// 13 has "212" and not "213". Deriving the id from the key would therefore give wrong results for
// the last two rows.
constinit ClassRows const diskDrive{"NRX_TesselonDiskDriveIndication", diskDriveRows};
// Among the storage classes only the physical drives have a second set. It uses the same class
// name as the full set, so the choice between them cannot be made by name and has to rest on the
// host.
constinit ClassRows const diskDriveBastion{"NRX_TesselonDiskDriveIndication", diskDriveBastionRows};
// Power supply and fan events of the enclosure share this class, so the category, 17 or 24, tells
// which part a row is about.
constinit ClassRows const storageEnclosure{"NRX_TesselonStorageEnclosureIndication",
                                           storageEnclosureRows};
// Temperature has a class name of its own, although its ids continue those of the class above.
// Moving a row from one table to the other would keep its id but change the class it is listed
// under.
constinit ClassRows const storageEnclosureTemp{"NRX_TesselonStorageEnclosureTempIndication",
                                               storageEnclosureTempRows};

}  // namespace NRX::IndicationDBRows
