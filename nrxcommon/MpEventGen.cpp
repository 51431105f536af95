// Forwarding of the base server provider's alerts to the blade enclosure
// manager, as one command line through the BMC.
#include "CIMIndication.h"

#include "KraCli.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace NRX {

namespace {

// Only the qualification test uses this number; the command line carries the original text of
// eventID. strtol stops at the first non-digit, so "4x" gives 4, and text with no leading number
// gives 0, which matches none of the listed event ids.
int eventNumber(std::string const &text)
{
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// A value for the command line, kept to one option argument: white space
// in it would start a new argument, and a following "--" a new option.
std::string oneArgument(std::string value)
{
    // Replaces each character one for one, so "QV WBEM" becomes "QV_WBEM" with its length
    // unchanged. The cast matters because isspace is undefined for a negative char.
    for (char &c : value)
        if (std::isspace(static_cast<unsigned char>(c)))
            c = '_';
    return value;
}

struct Outcome {
    int code;
    char const *text;
};

char const *responseText(unsigned int code)
{
    // Asked only for a non-zero code, since the caller treats 0 as success. Codes 2 and 6 share
    // one text.
    switch (code) {
    case 1: return "Provided command input data is not complete.";
    case 2:
    case 6: return "Internal error - internal error detected - memory could not be allocated, etc.";
    case 3: return "Error in index - given handle number does not match any currently outstanding requests.";
    case 4: return "Cli entries full - maximum number of outstanding ipmi cli entries has been reached.";
    case 5: return "Invalid command - provided command is not supported via the ipmi cli interface.";
    case 7: return "Response does not fit into cli response message - output data > excess data lost.";
    case 8: return "Length exceeded - argument or environment variable length exceeded limit.";
    }
    return "Unknown response error.";
}

}  // namespace

// Returns 0 when the alert was delivered and also when it was not meant to be sent, 1 for a local
// failure or a non-zero response code, and otherwise the interface code of KRA_CLI_Exec. A caller
// therefore cannot tell a skipped alert from a delivered one by the result; the log tells them
// apart.
int QVAlertIndication::mp_event_gen()
{
    int event = eventNumber(eventID);
    // A severity above 2 qualifies whoever the provider is. At 2 or below, only the listed pairs
    // pass: event 4 from "QV WBEM" does, event 4 from "QV FCHBA" does not.
    bool qualifies = perceivedSeverity > 2 ||
                     (providerName == "QV WBEM" && (event == 1 || event == 4)) ||
                     (providerName == "QV FCHBA" && event == 1) ||
                     (providerName == "QV Test" && event == 1);
    if (!qualifies) {
        logger.info("Not forwarded to KRA since unsupported eventID %d Providername %s to "
                    "forward to KRA",
                    event, providerName.c_str());
        return 0;
    }

    BMC_RECORD bmc;
    std::memset(&bmc, 0, sizeof bmc);
    int opened = BMC_open(&bmc, 0, 1);
    if (opened != 0) {
        char const *why = BMC_strerror(opened);
        logger.info("BMC_open() failed: %s", why ? why : "");
        return 1;
    }
    // Another machine is no error, so the result is 0, but the BMC is already open here and has to
    // be closed before leaving.
    if (bmc.manufacturerId != 11 || bmc.productId != 0x1002) {
        logger.info("not forwarded to KRA since not a Pyramax server");
        BMC_close(&bmc);
        return 0;
    }

    int result = 0;
    auto request = std::make_unique<KRA_CLI_REQUEST>();
    std::memset(request.get(), 0, sizeof *request);
    std::unique_ptr<char[]> out(new (std::nothrow) char[200000]);
    // The second buffer is requested only if the first was obtained, so the tests below can name
    // the one that failed.
    std::unique_ptr<char[]> err(out ? new (std::nothrow) char[15000] : nullptr);
    if (!out) {
        logger.info("Unable to malloc enough memory for stdout.");
        result = 1;
    } else if (!err) {
        logger.info("Unable to malloc enough memory for stderr.");
        result = 1;
    } else {
        std::ostringstream line;
        line << "--PNAM ";
        if (providerName == "QV FCHBA")
            line << "QV_Fibre_Channel";
        else
            line << oneArgument(providerName);
        // Compares the first four characters only, so "NULL" and any longer text starting with it
        // leave the option out, as an empty part number does.
        if (!hwPartNumber.empty() && hwPartNumber.compare(0, 4, "NULL") != 0)
            line << " --HPART " << oneArgument(hwPartNumber);
        line << " --EID " << oneArgument(eventID);
        line << " --PVER " << "03.12.50";
        line << " --OSTYP " << 39;
        struct utsname uts;
        // If uname fails the option is left out and the rest of the line is still sent.
        if (uname(&uts) == 0)
            line << " --OSVER " << oneArgument(uts.release);
        line << " --EVTTYP "
             << ((providerName == "QV FCHBA" || providerName == "QV Ethernet") ? 1 : 2);
        line << " --IMD " << 5;
        // Ends the field in place before it is read as a string, in case all its bytes are filled.
        // An empty id drops the option.
        bmc.systemGuid[sizeof bmc.systemGuid - 1] = '\0';
        if (bmc.systemGuid[0] != '\0')
            line << " --SGUID " << oneArgument(bmc.systemGuid);
        if (!hwPhysicalLocation.empty()) {
            std::string location;
            // Dashes are removed rather than replaced: "A-1--2" becomes "A12".
            for (char c : hwPhysicalLocation)
                if (c != '-')
                    location += c;
            line << " --HPHYL " << oneArgument(location);
        }
        line << " --SFWVER " << oneArgument(systemFirmwareVersion);
        if (!networkAddresses.empty()) {
            line << " --NWADD ";
            // The addresses form one argument, joined by two underscores: "a" and "b" give "a__b".
            for (size_t i = 0; i < networkAddresses.size(); ++i)
                line << (i ? "__" : "") << oneArgument(networkAddresses[i]);
        }
        char host[255];
        if (gethostname(host, sizeof host) == 0) {
            host[sizeof host - 1] = '\0';
            line << " --SNAM " << oneArgument(host);
        } else {
            logger.info("gethostname Error=%s ", std::strerror(errno));
        }

        std::string command = line.str();
        // The test uses >= because the terminator needs a byte too; this is what lets the copy
        // below take size() + 1 bytes.
        if (command.size() >= sizeof request->command) {
            // A line that does not fit is refused rather than cut: a cut
            // line would send a wrong value for its last option.
            logger.info("command line of %u characters does not fit; not forwarded to KRA",
                        static_cast<unsigned int>(command.size()));
            result = 1;
        } else {
            // Eleven bytes are the ten letters and the terminator.
            std::memcpy(request->header, "MPEventGen", 11);
            std::memcpy(request->command, command.c_str(), command.size() + 1);
            logger.info("calling KRA_CLI_Exec with arg %s", request->command);
            std::uint8_t responseCode = 0;
            KRA_CLI_BUFFER outBuf{200000, out.get()};
            KRA_CLI_BUFFER errBuf{15000, err.get()};
            // The return code tells whether the exchange itself worked, and responseCode is looked
            // at only when it is 0. The sizes given in the two buffer records must match the
            // allocations above. The text that comes back is not read.
            int rc = KRA_CLI_Exec(&bmc, request.get(), &responseCode, &outBuf, &errBuf);
            if (rc == 221) {
                logger.info("Command time out.");
                result = 221;
            } else if (rc == 238) {
                logger.info("The size of stdout or stderr is not enough.");
                result = 238;
            } else if (rc == 170) {
                logger.info("The pointer to the stdout or stderr is NULL.");
                result = 170;
            } else if (rc != 0) {
                logger.info("Unknown interface error(%x).", static_cast<unsigned int>(rc));
                result = rc;
            } else if (responseCode != 0) {
                logger.info("%s", responseText(responseCode));
                result = 1;
            }
        }
    }
    BMC_close(&bmc);
    return result;
}

}  // namespace NRX
