/*
 * Builds object paths, reads switch files, translates statuses and parses version texts through
 * static functions that share one stored broker pointer. What setBroker stores is used by the path
 * builders, by stringToUint8Array and by postStatus. The server id and the agentless answer come
 * from an SMBIOS scan and are kept in file-level variables, while isVek9Server scans on each call.
 * postStatus ties several parts together: it asks the agentless check, reduces the instance's
 * group status to one value and passes it to the PostStatus method through the broker.
 */
#include "NRXUtil.h"

#include "ComputerSystemMRA.h"
#include "NRXNames.h"
#include "NRXProfileNames.h"
#include "SmBios.h"
#include "kesta_paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace NRX {

// Null until setBroker runs. It is a borrowed pointer that nothing here releases, so the broker
// has to outlive its use.
_CMPIBroker const *NRXUtil::_broker = nullptr;

namespace {

// Empty doubles as "not found yet", so a scan that yields no id is repeated on the next call.
std::string serverSystemId;
// Separates "not scanned yet" from a settled "no", which agentlessAnswer alone could not express.
bool agentlessKnown = false;
bool agentlessAnswer = false;

// The switch files of the providers, always looked up under the root.
char const *const heartbeatsFile = "/tmp/NRX.heartbeats";
char const *const testFile = "/tmp/NRX.test";
char const *const evConfFile = "/tmp/NRX.EVConf";
char const *const perfmonFile = "/tmp/NRXPerfmon";

bool rootOwned(char const *fixed)
{
    std::string p = kesta::path(fixed);
    return NRXUtil::FileExistsAsRootPerms(p.c_str());
}

// Makes a one-shot switch: the owner is tested first because the file is gone afterwards, and the
// next call answers false until someone creates it again. A file owned by another user answers
// false and is removed as well. The result of unlink is ignored, so a file that cannot be removed
// keeps the switch on.
bool rootOwnedThenRemoved(char const *fixed)
{
    std::string p = kesta::path(fixed);
    bool on = NRXUtil::FileExistsAsRootPerms(p.c_str());
    unlink(p.c_str());
    return on;
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Gives a path with namespace, class and host but no keys; the callers add the keys that identify
// the object.
CmpiCpp::CmpiObjectPath standardPath(std::string const &cls)
{
    CmpiCpp::CmpiObjectPath path =
        CmpiCpp::makeCmpiObjectPath(CmpiCpp::CmpiBroker(NRXUtil::getBroker()), CIMNameSpace, cls);
    path.setHost(CmpiCpp::CmpiName(NRXUtil::getHostName()));
    return path;
}

}  // namespace

std::string NRXUtil::getHostName()
{
    char name[255];
    if (gethostname(name, sizeof name) != 0)
        return "Host Name Not Defined!";
    // gethostname may leave the buffer unterminated when the name is cut, so the length is bounded
    // by the buffer. On failure the fixed text above also ends up in the keys of the paths built
    // from this name.
    return std::string(name, strnlen(name, sizeof name));
}

std::string NRXUtil::getScopedConformingProfileName() { return "Base Server"; }

void NRXUtil::setBroker(CmpiCpp::CmpiBroker const &broker) { _broker = broker.toCMPI(); }

_CMPIBroker const *NRXUtil::getBroker() { return _broker; }

std::string NRXUtil::getSystemUUID(Logger &logger)
{
    std::string uuid;
    ComputerSystemMRADataObject data(logger);
    std::unique_ptr<ComputerSystemMRA> source(computerSystemMRAFactory(logger));
    // A missing source, a failing first read and a missing UUID all end in an empty string; the
    // caller gets no other sign of failure.
    if (source && source->getFirstData(1, data) == 0) {
        std::string text;
        if (data.getSystemUUID(text) == 0)
            uuid = text;
    }
    return uuid;
}

CmpiCpp::CmpiObjectPath NRXUtil::getComputerSystemPath()
{
    CmpiCpp::CmpiObjectPath path = standardPath(ComputerSystemClassName);
    path.addKey("CreationClassName", ComputerSystemClassName);
    path.addKey("Name", getHostName());
    return path;
}

CmpiCpp::CmpiObjectPath NRXUtil::getChassisPath()
{
    CmpiCpp::CmpiObjectPath path = standardPath(ComputerSystemChassisClassName);
    path.addKey("CreationClassName", ComputerSystemChassisClassName);
    path.addKey("Tag", "1");
    return path;
}

CmpiCpp::CmpiObjectPath NRXUtil::getChassisPath(unsigned int tag)
{
    // The tag is printed into four bytes: at most three digits survive.
    char text[4];
    std::snprintf(text, sizeof text, "%u", tag);
    CmpiCpp::CmpiObjectPath path = standardPath(ComputerSystemChassisClassName);
    path.addKey("CreationClassName", ComputerSystemChassisClassName);
    path.addKey("Tag", text);
    return path;
}

CmpiCpp::CmpiObjectPath NRXUtil::getPCIDevicePath(int segment, int bus, int device, int function)
{
    char id[64];
    // Segment and bus are printed in hexadecimal but the device in decimal: 0, 26, 17, 2 give
    // "0000:1a:17.2". The result is part of a key, so a caller passing its own location text must
    // spell it the same way to name the same device.
    std::snprintf(id, sizeof id, "%04x:%02x:%02d.%d", segment, bus, device, function);
    return getPCIDevicePath(std::string(id));
}

CmpiCpp::CmpiObjectPath NRXUtil::getPCIDevicePath(std::string const &location)
{
    CmpiCpp::CmpiObjectPath path = standardPath(PCIDeviceClassName);
    path.addKey("CreationClassName", PCIDeviceClassName);
    path.addKey("SystemCreationClassName", ComputerSystemClassName);
    path.addKey("SystemName", getHostName());
    path.addKey("DeviceID", "QVQ:" + PCIDeviceClassName + ":" + location);
    return path;
}

bool NRXUtil::FileExistsAsRootPerms(char const *path)
{
    struct stat st;
    // The order matters: a null path never reaches stat, and st holds nothing usable unless stat
    // succeeded. Any stat failure counts as "not there".
    return path && stat(path, &st) == 0 && st.st_uid == 0;
}

bool NRXUtil::HeartBeatIndicationsEnabled() { return rootOwned(heartbeatsFile); }
bool NRXUtil::TestIndicationsEnabled() { return rootOwnedThenRemoved(testFile); }
bool NRXUtil::TimeIntervalConfigured() { return rootOwnedThenRemoved(evConfFile); }
bool NRXUtil::PerfmonEnabled() { return rootOwned(perfmonFile); }

unsigned short NRXUtil::opstatusToHealthState(operationalStatus status)
{
    // The results follow the CIM HealthState scale: 5 OK, 10 degraded, 20 major failure, 30
    // non-recoverable. Unknown, Other and No contact reach the default and give 0, unknown. A
    // stopped or in-service status counts as degraded, while starting and stopping count as OK.
    switch (status) {
    case OPSTATUS_OK: case OPSTATUS_STARTING: case OPSTATUS_STOPPING: case OPSTATUS_DORMANT:
    case OPSTATUS_COMPLETED: case OPSTATUS_POWER_MODE:
        return 5;
    case OPSTATUS_DEGRADED: case OPSTATUS_STRESSED: case OPSTATUS_STOPPED:
    case OPSTATUS_IN_SERVICE:
        return 10;
    case OPSTATUS_PREDICTIVE_FAILURE: case OPSTATUS_ERROR: case OPSTATUS_ABORTED:
    case OPSTATUS_SUPPORTING_ENTITY_IN_ERROR:
        return 20;
    case OPSTATUS_NON_RECOVERABLE_ERROR: case OPSTATUS_LOST_COMMUNICATION:
        return 30;
    default:
        return 0;
    }
}

unsigned short NRXUtil::qvLogToCIMSeverity(qvlogAlertLevel level)
{
    // The log levels are not in order of severity, so this cannot become arithmetic: level 1 gives
    // 5 (major) but level 2 gives 2 (information). Levels 4 and 6 have no counterpart and give 0,
    // like any value out of range.
    switch (static_cast<int>(level)) {
    case 0: return 4;
    case 1: return 5;
    case 2: return 2;
    case 3: return 3;
    case 5: case 7: return 6;
    default: return 0;
    }
}

bool NRXUtil::validateVersion(std::string const &text)
{
    // Tests the characters only, not their arrangement, so an empty text passes and so does
    // "1..2".
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == 'T' || c == 'F' || c == 'b' || c == 'v';
    });
}

bool NRXUtil::stringVersionGetPart(std::string const &text, unsigned short &out, int part)
{
    // 65535 is what the caller finds in out whenever the part is missing.
    out = 65535;
    if (part < 0)
        return false;
    std::vector<std::string> fields;
    size_t start = 0;
    // Empty fields are dropped, so "1..2" has the two parts 1 and 2. With <= a trailing dot leads
    // to one last pass over an empty field, which is dropped too.
    while (start <= text.size()) {
        size_t dot = text.find('.', start);
        std::string field = text.substr(start, dot == std::string::npos ? dot : dot - start);
        if (!field.empty())
            fields.push_back(field);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // A lone leading letter is not counted as a part. For "T.1.20.3" and part 1 the index moves to
    // 2 and gives 20. In "v1.2" the letter is not a field of its own, so the index stays.
    if (!fields.empty() && fields[0].size() == 1 &&
        (fields[0][0] == 'T' || fields[0][0] == 'F' || fields[0][0] == 'v'))
        ++part;
    if (static_cast<size_t>(part) >= fields.size())
        return false;
    // strtol sets errno only on error, so an old ERANGE would be mistaken for one of this call. A
    // number too large for long leaves out at 65535, yet the answer is still true because the part
    // exists.
    errno = 0;
    long value = std::strtol(fields[static_cast<size_t>(part)].c_str(), nullptr, 10);
    if (errno != ERANGE)
        out = static_cast<unsigned short>(value);
    return true;
}

bool NRXUtil::stringVersionToMajor(std::string const &t, unsigned short &o) { return stringVersionGetPart(t, o, 0); }
bool NRXUtil::stringVersionToMinor(std::string const &t, unsigned short &o) { return stringVersionGetPart(t, o, 1); }
bool NRXUtil::stringVersionToRevision(std::string const &t, unsigned short &o) { return stringVersionGetPart(t, o, 2); }
bool NRXUtil::stringVersionToBuild(std::string const &t, unsigned short &o) { return stringVersionGetPart(t, o, 3); }

CmpiCpp::CmpiArray NRXUtil::stringToUint8Array(std::string const &text)
{
    CmpiCpp::CmpiArray array = CmpiCpp::makeCmpiArray(CmpiCpp::CmpiBroker(getBroker()),
                                                      static_cast<unsigned int>(text.size()),
                                                      CMPI_uint8);
    // One element per byte, without a terminator. The cast keeps bytes above 127 positive and
    // matches the array's uint8 type.
    for (size_t i = 0; i < text.size(); ++i)
        array.setElementAt(static_cast<unsigned int>(i),
                           CmpiCpp::CmpiData(static_cast<unsigned char>(text[i])));
    return array;
}

// Accepts a path only if InstanceID is its single key and holds a non-null string. On false, out
// keeps its old value.
bool NRXUtil::getInstanceID(CmpiCpp::CmpiObjectPath const &path, std::string &out)
{
    if (path.getKeyCount() != 1)
        return false;
    CmpiCpp::CmpiData value;
    try {
        value = path.getKey("InstanceID");
    } catch (CmpiCpp::CmpiStatus const &s) {
        // A differently named key is an ordinary "no"; any other status is a real failure and goes
        // on to the caller.
        if (s.getRC() == CMPI_RC_ERR_NO_SUCH_PROPERTY)
            return false;
        throw;
    }
    if (value.isNull() || value.isArray() || value.getType() != CMPI_string)
        return false;
    out = value.getString();
    return true;
}

CmpiCpp::CmpiData NRXUtil::getArg(CmpiCpp::CmpiArgs const &args, CmpiCpp::CmpiName const &name,
                                  unsigned short type)
{
    CmpiCpp::CmpiData value;
    try {
        value = args.getArg(name);
    } catch (CmpiCpp::CmpiStatus const &) {
        // Whatever status the lookup raised is replaced by an invalid-parameter one that names the
        // argument.
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_INVALID_PARAMETER,
                                  "Argument '" + name.str() + "' not present");
    }
    // The type must match exactly; nothing is converted, so a uint32 is refused where a uint16 is
    // expected.
    if (value.getType() != type)
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_INVALID_PARAMETER,
                                  "Argument '" + name.str() + "' has bad type " +
                                      CmpiCpp::CmpiData::typeToString(value.getType()) +
                                      ", expecting " + CmpiCpp::CmpiData::typeToString(type));
    return value;
}

std::string NRXUtil::getServerSystemId(Logger &logger)
{
    if (serverSystemId.empty()) {
        logger.info("serverSystemIdString is empty.  Scanning from SmBios....");
        SmBios smbios(logger);
        if (smbios.scan() == 0) {
            DmiQVQServerSystemId *id = smbios.getQVQServerSystemId();
            // The text is stored in the file-level string while the scanner that supplied the
            // element is still in scope.
            if (id)
                serverSystemId = id->serverSystemId;
        }
    } else {
        logger.info("serverSystemIdstring already set. Skipped SmBios Scan.");
    }
    return serverSystemId;
}

bool NRXUtil::isVek9Server(Logger &logger)
{
    SmBios smbios(logger);
    if (smbios.scan() != 0) {
        logger.warn("Could not find SMBios, ensure root permission");
        return false;
    }
    DmiSystem *system = smbios.getDmiSystem();
    if (!system) {
        logger.warn("Could not find SMBios DMISystem Element");
        return false;
    }
    std::string name = upper(system->productName);
    // Only a 9 after the first "VEK" counts, in upper or lower case: "Vek9" matches because the
    // search starts behind the three letters, "9 Vek" does not.
    size_t at = name.find("VEK");
    return at != std::string::npos && name.find('9', at + 3) != std::string::npos;
}

bool NRXUtil::isAgentlessOnlyServer(Logger &logger)
{
    if (agentlessKnown)
        return agentlessAnswer;
    SmBios smbios(logger);
    if (smbios.scan() != 0) {
        logger.warn("Could not find SMBios, ensure root permission");
        // A failed scan is not remembered, so the next call tries again; until then the answer is
        // no.
        return agentlessAnswer;
    }
    // From here the answer is final, even if the BIOS or system element turns out to be missing.
    agentlessKnown = true;
    DmiBios *bios = smbios.getDmiBios();
    if (!bios)
        logger.warn("Could not find SMBios DMIBios Element");
    else if (bios->platformGenerationFlag != 0)
        agentlessAnswer = true;
    // The names are consulted only if the BIOS flag did not already decide. The maker must match
    // in full, while "VEK10" may stand anywhere in the product name.
    if (!agentlessAnswer) {
        DmiSystem *system = smbios.getDmiSystem();
        if (!system) {
            logger.warn("Could not find SMBios DMISystem Element");
        } else {
            std::string maker = upper(system->manufacturer);
            if ((maker == "QV" || maker == "QVE") &&
                upper(system->productName).find("VEK10") != std::string::npos)
                agentlessAnswer = true;
        }
    }
    return agentlessAnswer;
}

void NRXUtil::resetCachesForTest()
{
    serverSystemId.clear();
    agentlessKnown = false;
    // Has to be cleared along with agentlessKnown: the check only ever raises this flag, so an old
    // yes would survive a new scan.
    agentlessAnswer = false;
}

// Best effort: an unusable status group, a missing broker or a failing upcall is logged and
// swallowed. A CmpiStatus other than "not found" raised while reading the property still reaches
// the caller.
void NRXUtil::postStatus(Logger &logger, CmpiCpp::CmpiContext const &context,
                         CmpiCpp::CmpiInstance const &instance)
{
    if (isAgentlessOnlyServer(logger)) {
        logger.info("skipping post as server is agentless in NRXUtil::postStatus()");
        return;
    }
    operationalStatus status = OPSTATUS_UNKNOWN;
    try {
        CmpiCpp::CmpiData group = instance.getProperty("GroupOperationalStatus");
        if (!group.isArray() || group.isNull()) {
            logger.error("Bad type for GroupOperationalStatus in NRXUtil::postStatus()");
            return;
        }
        CmpiCpp::CmpiArray values = group.getArray();
        if (values.getSize() == 0) {
            logger.error("No elements in GroupOperationalStatus in NRXUtil::postStatus()");
            return;
        }
        // Only the first element is posted, and a value outside 1 to 18 becomes OPSTATUS_UNKNOWN.
        status = opstatusFromUint16(values.getElementAt(0).getUint16());
    } catch (CmpiCpp::CmpiStatus const &s) {
        if (s.getRC() != CMPI_RC_ERR_NOT_FOUND)
            throw;
        logger.error("GroupOperationalStatus not found in collection in NRXUtil::postStatus()");
        return;
    }

    CMPIBroker const *broker = getBroker();
    // Both function tables are used below, eft for the argument lists and bft for the call, so
    // they are checked before anything is created.
    if (!broker || !broker->eft || !broker->bft) {
        logger.info("ignoring exception thrown in invokeMethod() upcall in "
                    "NRXUtil::postStatus(): %s",
                    CmpiCpp::CmpiStatus(CMPI_RC_ERR_INVALID_HANDLE, "no broker").str().c_str());
        return;
    }
    CmpiCpp::CmpiObjectPath path =
        CmpiCpp::makeCmpiObjectPath(CmpiCpp::CmpiBroker(broker), CIMNameSpace,
                                    ComputerSystemClassName);
    CMPIStatus rc{CMPI_RC_OK, nullptr};
    CmpiCpp::CmpiArgs in = CmpiCpp::CmpiArgs::adopt(broker->eft->newArgs(broker, &rc));
    CmpiCpp::CmpiArgs out = CmpiCpp::CmpiArgs::adopt(broker->eft->newArgs(broker, &rc));
    in.addArg("ClassName", instance.getClassName().str());
    // The cast passes the status as a 16-bit value instead of an enum.
    in.addArg("Status", CmpiCpp::CmpiData(static_cast<unsigned short>(status)));

    CMPIStatus record{CMPI_RC_OK, nullptr};
    broker->bft->invokeMethod(broker, context.toCMPI(), path.toCMPI(), "PostStatus",
                              in.toCMPI(), out.toCMPI(), &record);
    if (record.rc != CMPI_RC_OK) {
        logger.info("ignoring exception thrown in invokeMethod() upcall in "
                    "NRXUtil::postStatus(): %s",
                    CmpiCpp::CmpiStatus(record).str().c_str());
    }
    // Released only after the log line above has read the record, and on success as well, since a
    // message may come with either result.
    if (record.msg)
        record.msg->ft->release(record.msg);
}

}  // namespace NRX
