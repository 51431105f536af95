// The callbacks the management-interface stand-in answers from fixture
// files, one row per (handler family, callback id). A family is the "kind"
// of an API's fixture file (or the API name); see vmkmgmt_standin.h.
//
// The NVMe driver ("nvmeMgmt"):
//   /fixture/vmkmgmt/nvmeMgmt.conf, the driver's global API, lists its
//   adapters; callback 16 answers the list (a 4-byte count, then 64 entries
//   of 80 bytes: name, API name, 64-bit state, 64-bit cookie):
//     adapters = vmhba3 vmhba4       the adapter names, in list order
//     <name>.signature = <api>       the adapter's own API (default
//                                    nvmeMgmt-<name>)
//     <name>.status = <n>            its state (default 1, good)
//   /fixture/vmkmgmt/<api>.conf, one per adapter, with "kind = nvmeAdapter";
//   callback 17 (command 1) carries one admin command (a 120-byte record:
//   the submission entry, the completion entry, the status at byte 84, the
//   buffer length at 88 and its address at 104) and answers it from the
//   keys below. Get Log Page is answered only for the whole SMART / Health
//   log: command dword 10 0x007F0002 into a 512-byte buffer; any other
//   dword or length completes with "invalid field".
//     serial, model, firmware        Identify Controller texts (space-padded)
//     nsze                           namespace 1's size in blocks
//     critical_warning, temperature (kelvin), percent_used, power_on_hours
//                                    the SMART / Health log
//     threshold                      the temperature threshold in kelvin
//                                    (without it Get Features fails)
//     fail.identify_controller, fail.identify_namespace, fail.get_log_page,
//     fail.get_features = <status>   that command completes with the
//                                    status (not 0)
#include "vmkmgmt_standin.h"

#include "standin_text.h"

#include <algorithm>
#include <cstring>

namespace vmkmgmt_standin {

namespace {

constexpr std::size_t kMaxAdapters = 64;
constexpr std::size_t kAdapterEntry = 80;
constexpr std::size_t kNameLen = 32;
constexpr std::size_t kUsrIo = 120;
constexpr std::uint64_t kSmartLogDword = 0x007F0002;
constexpr std::uint64_t kSmartLogLen = 512;

// NVMe status codes of the commands the stand-in refuses.
constexpr std::uint32_t kInvalidOpcode = 0x01;
constexpr std::uint32_t kInvalidField = 0x02;
constexpr std::uint32_t kInvalidNamespace = 0x0B;

void put_le(std::uint8_t *at, std::uint64_t v, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t get_le(const std::uint8_t *at, std::size_t bytes)
{
    std::uint64_t v = 0;
    for (std::size_t i = bytes; i-- > 0;)
        v = (v << 8) | at[i];
    return v;
}

std::string value(const std::map<std::string, std::string> &conf, const std::string &key,
                  const std::string &fallback = {})
{
    auto it = conf.find(key);
    return it == conf.end() ? fallback : it->second;
}

std::uint64_t number(const std::map<std::string, std::string> &conf, const std::string &key,
                     std::uint64_t fallback = 0)
{
    std::uint64_t v = fallback;
    auto it = conf.find(key);
    if (it != conf.end() && !standin_text::parse_u64(it->second, v))
        v = fallback;
    return v;
}

// An ASCII field of Identify data: the text, space-padded to its width.
void put_text(std::uint8_t *at, std::size_t width, const std::string &text)
{
    std::memset(at, ' ', width);
    std::memcpy(at, text.data(), std::min(width, text.size()));
}

// The adapter list of the driver's global API.
int nvme_adapter_list(Invocation &inv)
{
    if (inv.params.size() != 2 || inv.params[0].size < 4 || inv.params[1].size < kMaxAdapters * kAdapterEntry)
        return VMK_MGMT_BAD_PARAM;
    auto *entries = static_cast<std::uint8_t *>(inv.params[1].data);
    std::memset(entries, 0, kMaxAdapters * kAdapterEntry);
    std::uint32_t count = 0;
    for (const std::string &name : standin_text::words(value(inv.conf, "adapters"))) {
        if (count == kMaxAdapters)
            break;
        std::uint8_t *e = entries + count * kAdapterEntry;
        std::string api = value(inv.conf, name + ".signature", "nvmeMgmt-" + name);
        std::memcpy(e, name.data(), std::min(kNameLen, name.size()));
        std::memcpy(e + kNameLen, api.data(), std::min(kNameLen, api.size()));
        put_le(e + 64, number(inv.conf, name + ".status", 1), 8);
        ++count;
    }
    std::memcpy(inv.params[0].data, &count, 4);
    return VMK_MGMT_OK;
}

// One admin command of an adapter's API, answered from its fixture keys.
int nvme_admin_command(Invocation &inv)
{
    if (inv.params.size() != 2 || inv.params[0].size < 4 || inv.params[1].size < kUsrIo)
        return VMK_MGMT_BAD_PARAM;
    std::int32_t code = 0;
    std::memcpy(&code, inv.params[0].data, 4);
    if (code != 1)
        return VMK_MGMT_NOT_SUPPORTED;
    auto *uio = static_cast<std::uint8_t *>(inv.params[1].data);
    const std::uint8_t opcode = uio[0];
    const std::uint64_t nsid = get_le(uio + 4, 4);
    const std::uint64_t cdw10 = get_le(uio + 40, 4);
    const std::uint64_t length = get_le(uio + 88, 4);
    auto *data = reinterpret_cast<std::uint8_t *>(static_cast<std::uintptr_t>(get_le(uio + 104, 8)));
    const auto &conf = inv.conf;
    auto complete = [&](std::uint32_t status, std::uint32_t dword0 = 0) {
        put_le(uio + 64, dword0, 4);
        put_le(uio + 84, status, 4);
        return VMK_MGMT_OK;
    };
    auto failed = [&](const char *command) {
        return static_cast<std::uint32_t>(number(conf, std::string("fail.") + command));
    };

    switch (opcode) {
    case 0x06: {  // Identify
        if (data == nullptr || length < 4096)
            return complete(kInvalidField);
        const bool controller = (cdw10 & 0xFF) == 1;
        if (std::uint32_t st = failed(controller ? "identify_controller" : "identify_namespace"))
            return complete(st);
        std::memset(data, 0, 4096);
        if (controller) {
            put_text(data + 4, 20, value(conf, "serial"));
            put_text(data + 24, 40, value(conf, "model"));
            put_text(data + 64, 8, value(conf, "firmware"));
            return complete(0);
        }
        if ((cdw10 & 0xFF) != 0 || nsid != 1)
            return complete(kInvalidNamespace);
        const std::uint64_t blocks = number(conf, "nsze");
        put_le(data, blocks, 8);       // size
        put_le(data + 8, blocks, 8);   // capacity
        put_le(data + 16, blocks, 8);  // utilisation
        return complete(0);
    }
    case 0x02: {  // Get Log Page: only the SMART / Health log, whole
        // Log page 2 in bits 0-15 and 128 dwords (less one) in bits 16-27,
        // into a buffer of that size. The whole dword and the length are
        // compared: another page, more or less of it, or a buffer of
        // another size is refused.
        if (cdw10 != kSmartLogDword || data == nullptr || length != kSmartLogLen)
            return complete(kInvalidField);
        if (std::uint32_t st = failed("get_log_page"))
            return complete(st);
        std::memset(data, 0, kSmartLogLen);
        data[0] = static_cast<std::uint8_t>(number(conf, "critical_warning"));
        put_le(data + 1, number(conf, "temperature"), 2);
        data[3] = 100;  // available spare
        data[4] = 10;   // its threshold
        data[5] = static_cast<std::uint8_t>(std::min<std::uint64_t>(number(conf, "percent_used"), 255));
        put_le(data + 128, number(conf, "power_on_hours"), 8);
        return complete(0);
    }
    case 0x0A: {  // Get Features: only the temperature threshold
        if ((cdw10 & 0xFF) != 4 || conf.count("threshold") == 0)
            return complete(kInvalidField);
        if (std::uint32_t st = failed("get_features"))
            return complete(st);
        return complete(0, static_cast<std::uint32_t>(number(conf, "threshold") & 0xFFFF));
    }
    default:
        return complete(kInvalidOpcode);
    }
}

}  // namespace

const std::vector<BuiltinHandler> &builtin_handlers()
{
    static const std::vector<BuiltinHandler> table = {
        {"nvmeMgmt", 16, nvme_adapter_list},
        {"nvmeAdapter", 17, nvme_admin_command},
    };
    return table;
}

}  // namespace vmkmgmt_standin
