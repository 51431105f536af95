// platcheck: answers by its exit status alone whether this server is of the
// maker's tenth server generation or newer (1), older or of another maker
// (0), or could not be told (255: SMBIOS unreadable, 254: BIOS or system
// record missing).
#include "Logger.h"
#include "SmBios.h"

#include <cctype>
#include <string>

namespace {

enum Result {
    PLATCHECK = 1,
    NOTPLATCHECK = 0,
    SMBIOS_SCAN_ERROR = -1,
    BAD_ADDRESS_ERROR = -2,
};

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

int run()
{
    Logger logger("platcheck");
    SmBios smbios(logger);
    if (smbios.scan() != SmBios::scanPass)
        return SMBIOS_SCAN_ERROR;
    const DmiBios *bios = smbios.getDmiBios();
    if (bios == nullptr)
        return BAD_ADDRESS_ERROR;
    if (bios->platformGenerationFlag != 0)
        return PLATCHECK;
    const DmiSystem *system = smbios.getDmiSystem();
    if (system == nullptr)
        return BAD_ADDRESS_ERROR;
    const std::string maker = upper(system->manufacturer);
    if (maker != "QV" && maker != "QVE")
        return NOTPLATCHECK;
    return upper(system->productName).find("VEK10") != std::string::npos ? PLATCHECK
                                                                          : NOTPLATCHECK;
}

}  // namespace

int main() { return run(); }
