#include "KraCli.h"
#include "KraCliStandin.h"

#include <cstring>

namespace {

kracli_standin::Settings settings;
kracli_standin::Calls recorded;

}  // namespace

namespace kracli_standin {

void configure(Settings const &s) { settings = s; }
Calls const &calls() { return recorded; }
void reset()
{
    settings = Settings{};
    recorded = Calls{};
}

}  // namespace kracli_standin

extern "C" {

int BMC_open(BMC_RECORD *bmc, int, int)
{
    ++recorded.opens;
    if (!bmc)
        return -1;
    std::memset(bmc, 0, sizeof *bmc);
    if (settings.openResult != 0)
        return settings.openResult;
    bmc->manufacturerId = settings.manufacturerId;
    bmc->productId = settings.productId;
    std::strncpy(bmc->systemGuid, settings.systemGuid.c_str(), sizeof bmc->systemGuid - 1);
    return 0;
}

char const *BMC_strerror(int error) { return error == 0 ? "no error" : "BMC not reachable"; }

void BMC_close(BMC_RECORD *) { ++recorded.closes; }

int KRA_CLI_Exec(BMC_RECORD *, KRA_CLI_REQUEST *request, std::uint8_t *responseCode,
                 KRA_CLI_BUFFER *out, KRA_CLI_BUFFER *err)
{
    ++recorded.execs;
    if (request) {
        recorded.header.assign(request->header, strnlen(request->header, sizeof request->header));
        recorded.command.assign(request->command,
                                strnlen(request->command, sizeof request->command));
    }
    recorded.outSize = out ? out->size : 0;
    recorded.errSize = err ? err->size : 0;
    if (responseCode)
        *responseCode = settings.responseCode;
    return settings.execResult;
}
}
