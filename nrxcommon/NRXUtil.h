// Small shared operations of the framework and both providers: the
// process-wide broker, this host's name, the standard object paths, the
// switch files, status and severity maps, version parsing, argument and
// key readers, platform checks over SMBIOS and the PostStatus upcall.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"
#include "OperationalStatus.h"

#include <string>

namespace NRX {

class NRXUtil {
public:
    static std::string getHostName();
    static std::string getScopedConformingProfileName();

    static void setBroker(CmpiCpp::CmpiBroker const &broker);
    static _CMPIBroker const *getBroker();

    static std::string getSystemUUID(Logger &logger);

    static CmpiCpp::CmpiObjectPath getComputerSystemPath();
    static CmpiCpp::CmpiObjectPath getChassisPath();
    static CmpiCpp::CmpiObjectPath getChassisPath(unsigned int tag);
    // DeviceID "QVQ:NRX_PCIDevice:" and the location: "%04x:%02x:%02d.%d"
    // of segment, bus, device and function, or a text of the caller's.
    static CmpiCpp::CmpiObjectPath getPCIDevicePath(int segment, int bus, int device,
                                                    int function);
    static CmpiCpp::CmpiObjectPath getPCIDevicePath(std::string const &location);

    // The file exists and belongs to user id 0 (permission bits aside).
    static bool FileExistsAsRootPerms(char const *path);
    static bool HeartBeatIndicationsEnabled();
    // These two remove their switch file whatever the answer.
    static bool TestIndicationsEnabled();
    static bool TimeIntervalConfigured();
    static bool PerfmonEnabled();

    static unsigned short opstatusToHealthState(operationalStatus status);
    static unsigned short qvLogToCIMSeverity(qvlogAlertLevel level);

    static bool validateVersion(std::string const &text);
    static bool stringVersionGetPart(std::string const &text, unsigned short &out, int part);
    static bool stringVersionToMajor(std::string const &text, unsigned short &out);
    static bool stringVersionToMinor(std::string const &text, unsigned short &out);
    static bool stringVersionToRevision(std::string const &text, unsigned short &out);
    static bool stringVersionToBuild(std::string const &text, unsigned short &out);

    static CmpiCpp::CmpiArray stringToUint8Array(std::string const &text);
    static bool getInstanceID(CmpiCpp::CmpiObjectPath const &path, std::string &out);
    static CmpiCpp::CmpiData getArg(CmpiCpp::CmpiArgs const &args, CmpiCpp::CmpiName const &name,
                                    unsigned short type);

    static std::string getServerSystemId(Logger &logger);
    static void postStatus(Logger &logger, CmpiCpp::CmpiContext const &context,
                           CmpiCpp::CmpiInstance const &instance);
    static bool isVek9Server(Logger &logger);
    static bool isAgentlessOnlyServer(Logger &logger);

    // Forgets what the platform checks and the server id scan learnt, so
    // a test can present another SMBIOS image.
    static void resetCachesForTest();

    static _CMPIBroker const *_broker;
};

}  // namespace NRX
