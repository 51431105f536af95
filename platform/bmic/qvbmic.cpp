// The BMIC command library's calls, answered by the controller simulator.
#include "qvbmic.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <endian.h>
#include <functional>
#include <mutex>

#include "vmkmgmt_standin.h"
#include "zksim_sim.h"

using zksim::Controller;
using zksim::Fault;
using zksim::detail::Sim;
using zksim::detail::Target;
using zksim::detail::Transport;

namespace {

constexpr std::uint32_t kBoxArgument = 0x00010000;  // bmic_sense_bus_parameters: a SAS box index
constexpr std::size_t kStatusReplySize = sizeof(bmic_identify_logical_drive_status_t);

// Command codes reported in the error information.
enum Opcode : std::uint32_t {
    kInquiry = 0x12,
    kIdentifyController = 0x11,
    kIdentifyLogicalDrive = 0x10,
    kSenseConfiguration = 0x15,
    kLogicalDriveStatus = 0x14,
    kPostedWriteStatus = 0xC1,
    kSubsystemInfo = 0x66,
    kControllerParameters = 0x64,
    kEraseProgress = 0xE7,
    kIdentifyPhysical = 0x15B,
    kStatistics = 0x8E,
    kBusParameters = 0x65,
    kParityGroups = 0x57,
};

Transport node(int fd, const std::uint8_t *lun)
{
    Transport t;
    t.fd = fd;
    t.lun = lun;
    return t;
}

Transport native(vmk_MgmtUserHandle handle, int slot)
{
    Transport t;
    t.native = true;
    t.handle = handle;
    t.slot = slot;
    return t;
}

std::string key_of(const Target &target, int item)
{
    if (!target.controller)
        return "?";
    return item < 0 ? target.controller->name : target.controller->name + ":" + std::to_string(item);
}

// The start of a command: its controller, key, fault and log line.
struct Started {
    Target target;
    std::string key;
    std::optional<Fault> fault;
};

Started start(Sim &sim, const char *command, const Target &target, int item, bool present,
              const std::string &extra = std::string())
{
    Started s;
    s.target = target;
    s.key = key_of(target, item);
    std::string line = std::string(command) + " " + target.transport + " " + s.key + extra;
    if (target.controller) {
        s.fault = sim.fault(command, s.key);
        if (!present && !s.fault)
            line += " absent";
        if (s.fault)
            line += " fault " + s.fault->effect_text();
    }
    sim.log_line(line);
    return s;
}

void half_answer(void *reply, std::size_t size, const void *source)
{
    std::memset(reply, 0, size);
    if (source)
        std::memcpy(reply, source, size / 2);
}

enum class Absent { Status1, ZeroReply };

using Source = std::function<const void *(const Controller &)>;
using ItemOf = std::function<int(const Controller &)>;

// A command whose reply is a copy of a scenario record; `item` -1 for the
// controller itself. `itemOf`, when given, names the item of the key
// instead (a drive argument that carries the controller's offset).
int reply_command(const char *command, std::uint32_t opcode, const Transport &t, int item, const Source &source,
                  Absent absent, void *reply, std::size_t size, tesselon_error_info_t *error,
                  const ItemOf &itemOf = nullptr)
{
    if (reply == nullptr || error == nullptr)
        return -1;
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    Target target = sim.resolve(t);
    const void *from = target.controller ? source(*target.controller) : nullptr;
    if (target.controller && itemOf)
        item = itemOf(*target.controller);
    Started s = start(sim, command, target, item, from != nullptr);
    if (!target.controller)
        return -1;
    *error = tesselon_error_info_t{};
    error->command = opcode;
    if (s.fault && s.fault->effect == Fault::Effect::Result)
        return s.fault->value;
    if (s.fault && s.fault->effect == Fault::Effect::Status) {
        error->status = static_cast<std::uint32_t>(s.fault->value);
        if (s.fault->value == 2)
            half_answer(reply, size, from);
        return 0;
    }
    if (!from) {
        if (absent == Absent::Status1)
            error->status = 1;
        else
            std::memset(reply, 0, size);
        return 0;
    }
    std::memcpy(reply, from, size);
    return 0;
}

const zksim::LogicalDrive *logical(const Controller &c, int number)
{
    auto it = c.logical.find(static_cast<std::uint32_t>(number));
    return it == c.logical.end() ? nullptr : &it->second;
}

const zksim::PhysicalDrive *physical(const Controller &c, int number)
{
    if (number < 0 || number > 0xFFFF)
        return nullptr;
    auto it = c.physical.find(static_cast<std::uint16_t>(number));
    return it == c.physical.end() ? nullptr : &it->second;
}

// The physical drive that a drive argument with the controller's offset names.
const zksim::PhysicalDrive *physical_with_offset(const Controller &c, int drive)
{
    unsigned offset = c.identify.drive_number_offset;
    for (const auto &[n, d] : c.physical)
        if ((static_cast<unsigned>(n) | offset) == static_cast<unsigned>(drive))
            return &d;
    return nullptr;
}

// The key item of such an argument: the drive's number, or the argument
// when no drive answers to it.
int drive_item(const Controller &c, int drive)
{
    const zksim::PhysicalDrive *d = physical_with_offset(c, drive);
    return d ? d->number : drive;
}

int box_of(std::uint32_t word)
{
    return (word & 0xFFFFFF00u) == kBoxArgument ? static_cast<int>(word & 0xFF) : -1;
}

int inquiry(const Transport &t, int page, void *reply, int length, tesselon_error_info_t *error)
{
    if (reply == nullptr || page != 0 || length < 0 || length > static_cast<int>(sizeof(bmic_inquiry_t)))
        return -1;
    bmic_inquiry_t full{};
    int r = reply_command(
        "inquiry", kInquiry, t, -1, [](const Controller &c) -> const void * { return &c.inquiry; },
        Absent::Status1, &full, sizeof full, error);
    if (r == 0)
        std::memcpy(reply, &full, static_cast<std::size_t>(length));
    return r;
}

int identify_physical(const Transport &t, int drive, bmic_identify_physical_device_t *reply,
                      tesselon_error_info_t *error)
{
    return reply_command(
        "identify_physical_device", kIdentifyPhysical, t, drive,
        [drive](const Controller &c) -> const void * {
            const zksim::PhysicalDrive *d = physical_with_offset(c, drive);
            return d ? &d->identify : nullptr;
        },
        Absent::Status1, reply, sizeof *reply, error, [drive](const Controller &c) { return drive_item(c, drive); });
}

int statistics(const Transport &t, int drive, int page, bmic_monitor_performance_statistics_t *reply,
               tesselon_error_info_t *error)
{
    if (page != 0)
        return -1;
    return reply_command(
        "sense_statistics", kStatistics, t, drive,
        [drive](const Controller &c) -> const void * {
            const zksim::PhysicalDrive *d = physical(c, drive);
            return d ? &d->statistics : nullptr;
        },
        Absent::Status1, reply, sizeof *reply, error);
}

int bus_parameters(const Transport &t, std::uint32_t word, bmic_sense_bus_parameters_t *reply,
                   tesselon_error_info_t *error)
{
    int box = box_of(word);
    if (box < 0)
        return -1;
    return reply_command(
        "sense_bus_parameters", kBusParameters, t, box,
        [box](const Controller &c) -> const void * {
            auto it = c.boxes.find(static_cast<std::uint32_t>(box));
            return it == c.boxes.end() ? nullptr : &it->second.busParameters;
        },
        Absent::ZeroReply, reply, sizeof *reply, error);
}

// The start of a logical-drive call that hands out a buffer, under the
// lock: its drive, fault and log line. `goOn` false: the call ends with
// `result`.
struct LogicalStart {
    const zksim::LogicalDrive *ld = nullptr;
    std::optional<Fault> fault;
    bool goOn = false;
    int result = -1;
};

LogicalStart start_logical(Sim &sim, const char *command, std::uint32_t opcode, const Transport &t, int number,
                           tesselon_error_info_t *error)
{
    LogicalStart s;
    Target target = sim.resolve(t);
    s.ld = target.controller ? logical(*target.controller, number) : nullptr;
    s.fault = start(sim, command, target, number, s.ld != nullptr).fault;
    if (!target.controller)
        return s;
    *error = tesselon_error_info_t{};
    error->command = opcode;
    if (s.fault && s.fault->effect == Fault::Effect::Result) {
        s.result = s.fault->value;
        return s;
    }
    s.goOn = true;
    return s;
}

int status_alloc(const Transport &t, int number, bmic_identify_logical_drive_status_t **reply,
                 std::uint32_t *size, tesselon_error_info_t *error)
{
    if (reply == nullptr || size == nullptr || error == nullptr)
        return -1;
    *reply = nullptr;
    *size = 0;
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    LogicalStart s = start_logical(sim, "identify_logical_drive_status", kLogicalDriveStatus, t, number, error);
    if (!s.goOn)
        return s.result;
    const zksim::LogicalDrive *ld = s.ld;
    const std::optional<Fault> &fault = s.fault;
    std::size_t bytes = kStatusReplySize;
    if (fault && fault->effect == Fault::Effect::Short)
        bytes = static_cast<std::size_t>(fault->value);
    bmic_identify_logical_drive_status_t answer{};
    if (ld)
        answer = ld->status;
    else
        answer.status = 2;  // not configured
    auto *buffer = static_cast<std::uint8_t *>(std::calloc(std::max<std::size_t>(bytes, 1), 1));
    if (buffer == nullptr)
        return -1;
    if (fault && fault->effect == Fault::Effect::Status) {
        error->status = static_cast<std::uint32_t>(fault->value);
        if (fault->value == 2)
            std::memcpy(buffer, &answer, std::min(bytes, kStatusReplySize) / 2);
    } else {
        std::memcpy(buffer, &answer, std::min(bytes, kStatusReplySize));
    }
    *reply = reinterpret_cast<bmic_identify_logical_drive_status_t *>(buffer);
    *size = static_cast<std::uint32_t>(bytes);
    return 0;
}

int parity_groups(const Transport &t, int number, void **data, std::uint16_t *size, tesselon_error_info_t *error)
{
    if (data == nullptr || size == nullptr || error == nullptr)
        return -1;
    *data = nullptr;
    *size = 0;
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    LogicalStart s = start_logical(sim, "parity_groups", kParityGroups, t, number, error);
    if (!s.goOn)
        return s.result;
    const zksim::LogicalDrive *ld = s.ld;
    const std::optional<Fault> &fault = s.fault;
    if (fault && fault->effect == Fault::Effect::Status) {
        error->status = static_cast<std::uint32_t>(fault->value);
        return 0;
    }
    if (!ld) {
        error->status = 1;
        return 0;
    }
    std::size_t bytes = std::min<std::size_t>(ld->parityGroups.size(), 0xFFFF / 4) * 4;
    if (bytes == 0)
        return 0;
    void *buffer = std::malloc(bytes);
    if (buffer == nullptr)
        return -1;
    std::memcpy(buffer, ld->parityGroups.data(), bytes);
    *data = buffer;
    *size = static_cast<std::uint16_t>(bytes);
    return 0;
}

int pci_info(const Transport &t, bmic_pci_info_t *info)
{
    if (info == nullptr)
        return -1;
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    Started s = start(sim, "get_pci_info", sim.resolve(t), -1, true);
    if (!s.target.controller)
        return -1;
    if (s.fault && s.fault->effect == Fault::Effect::Result)
        return s.fault->value;
    *info = s.target.controller->pci;
    return 0;
}

bmic_controller_list_t *make_list(Sim &sim, zksim::Driver driver, int &count)
{
    bmic_controller_list_t *head = nullptr, **tail = &head;
    count = 0;
    for (const auto &c : sim.scenario().controllers) {
        if (c.driver != driver)
            continue;
        auto *e = static_cast<bmic_controller_list_t *>(std::calloc(1, sizeof(bmic_controller_list_t)));
        if (e == nullptr)
            break;
        // A node as long as the field fills it without a terminating zero,
        // as a driver may hand it out.
        std::memcpy(e->device_node, c.node.data(), std::min(c.node.size(), sizeof e->device_node));
        std::memcpy(e->lun_address, c.lun, 8);
        e->slot = c.slot;
        *tail = e;
        tail = &e->next;
        ++count;
    }
    sim.counts().listEntriesOutstanding += count;
    return head;
}

int discover(const char *list, zksim::Driver driver, bmic_controller_list_t **head)
{
    if (head == nullptr)
        return -1;
    *head = nullptr;
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    std::optional<Fault> fault = sim.fault("discover", list);
    if (fault && fault->effect == Fault::Effect::Result) {
        sim.log_line(std::string("discover ") + list + " 0 fault " + fault->effect_text());
        return fault->value;
    }
    int count = 0;
    *head = make_list(sim, driver, count);
    sim.log_line(std::string("discover ") + list + " " + std::to_string(count));
    return 0;
}

std::string drive_list(const std::uint8_t *set, int size)
{
    std::string out;
    for (int i = 0; i < size; ++i)
        if (set[i]) {
            if (!out.empty())
                out += ",";
            out += std::to_string(i);
        }
    return out.empty() ? "none" : out;
}

void log_handle(const char *what, unsigned number)
{
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.log_line("handle " + std::to_string(number) + " " + what);
}

void fill_driver_info(const Controller *c, char *name, char *version)
{
    std::snprintf(name, 16, "%s", c ? c->driverName.c_str() : "");
    std::snprintf(version, 64, "%s", c ? c->driverVersion.c_str() : "");
}

const std::uint8_t *bitmap_bits(const bmic_drive_bitmap_t *b) { return b->bits; }

}  // namespace

extern "C" {

vmk_MgmtUserHandle init_nqvzk(void)
{
    static std::once_flag provided;
    std::call_once(provided, [] {
        vmkmgmt_standin::provide(zksim::detail::kNativeApi, "nqvzk",
                                 {[](unsigned n) { log_handle("opened", n); },
                                  [](unsigned n) { log_handle("released", n); }});
    });
    {
        Sim &sim = Sim::get();
        std::lock_guard<std::mutex> lock(sim.mutex);
        std::optional<Fault> fault = sim.fault("init_nqvzk", "native");
        if (fault && fault->effect == Fault::Effect::Null) {
            sim.log_line("init_nqvzk fault null");
            return nullptr;
        }
        if (!sim.scenario().native_driver_present()) {
            sim.log_line("init_nqvzk absent");
            return nullptr;
        }
        sim.log_line("init_nqvzk");
    }
    vmk_MgmtApiSignature signature{};
    signature.version = 0x1000000;
    std::snprintf(signature.name, sizeof signature.name, "%s", zksim::detail::kNativeApi);
    std::snprintf(signature.vendor, sizeof signature.vendor, "QVQ");
    vmk_MgmtUserHandle handle = nullptr;
    if (vmk_MgmtUserInit(&signature, 0, &handle) != VMK_MGMT_OK)
        return nullptr;
    return handle;
}

int bmic_whitelist_add_board(std::uint32_t board_id, const char *model, int length)
{
    if (model == nullptr || length < 0)
        return -1;
    std::string text(model, strnlen(model, static_cast<std::size_t>(length)));
    char id[16];
    std::snprintf(id, sizeof id, "0x%08x", board_id);
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    ++sim.counts().whitelistBoards;
    sim.log_line(std::string("whitelist ") + id + " \"" + text + "\" " + std::to_string(length));
    return 0;
}

void bmic_free_whitelist(void)
{
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.counts().whitelistBoards = 0;
    sim.log_line("whitelist free");
}

int bmic_discover_controllers(bmic_controller_list_t **head)
{
    return discover("legacy", zksim::Driver::Legacy, head);
}

int bmic_qvdzk_discover_controllers(bmic_controller_list_t **head)
{
    return discover("swraid", zksim::Driver::SoftwareRaid, head);
}

int bmic_nqvzk_discover_controllers(vmk_MgmtUserHandle handle, bmic_controller_list_t **head,
                                    tesselon_error_info_t *error)
{
    if (head == nullptr)
        return -1;
    *head = nullptr;
    if (error)
        *error = tesselon_error_info_t{};
    if (vmkmgmt_standin::handle_api(handle) != zksim::detail::kNativeApi) {
        Sim &sim = Sim::get();
        std::lock_guard<std::mutex> lock(sim.mutex);
        sim.log_line("discover native ? bad handle");
        return -1;
    }
    return discover("native", zksim::Driver::Native, head);
}

void bmic_free_controller_list(bmic_controller_list_t *head)
{
    int freed = 0;
    while (head) {
        bmic_controller_list_t *next = head->next;
        std::free(head);
        head = next;
        ++freed;
    }
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.counts().listEntriesOutstanding -= freed;
}

int bmic_get_pci_info(int fd, bmic_pci_info_t *info) { return pci_info(node(fd, nullptr), info); }

int bmic_nqvzk_get_pci_info(vmk_MgmtUserHandle handle, int slot, bmic_pci_info_t *info)
{
    return pci_info(native(handle, slot), info);
}

#define ZKSIM_CONTROLLER_COMMAND(fn, command, opcode, Type, member)                                          \
    int bmic_##fn(int fd, const std::uint8_t *lun, Type *reply, tesselon_error_info_t *error)                \
    {                                                                                                        \
        return reply_command(                                                                                \
            command, opcode, node(fd, lun), -1, [](const Controller &c) -> const void * { return &c.member; }, \
            Absent::Status1, reply, sizeof(Type), error);                                                    \
    }                                                                                                        \
    int bmic_nqvzk_##fn(vmk_MgmtUserHandle handle, int slot, Type *reply, tesselon_error_info_t *error)      \
    {                                                                                                        \
        return reply_command(                                                                                \
            command, opcode, native(handle, slot), -1,                                                       \
            [](const Controller &c) -> const void * { return &c.member; }, Absent::Status1, reply,           \
            sizeof(Type), error);                                                                            \
    }

ZKSIM_CONTROLLER_COMMAND(identify_controller, "identify_controller", kIdentifyController,
                         bmic_identify_controller_t, identify)
ZKSIM_CONTROLLER_COMMAND(posted_write_status, "posted_write_status", kPostedWriteStatus,
                         bmic_posted_write_status_t, postedWriteStatus)
ZKSIM_CONTROLLER_COMMAND(sense_subsystem_info, "sense_subsystem_info", kSubsystemInfo,
                         bmic_sense_subsystem_info_t, subsystemInfo)
ZKSIM_CONTROLLER_COMMAND(sense_controller_parameters, "sense_controller_parameters", kControllerParameters,
                         bmic_controller_parameters_t, parameters)
ZKSIM_CONTROLLER_COMMAND(sense_erase_progress, "sense_erase_progress", kEraseProgress,
                         bmic_sense_erase_progress_t, eraseProgress)

#undef ZKSIM_CONTROLLER_COMMAND

int bmic_inquiry(int fd, const std::uint8_t *lun, int page, void *reply, int length, tesselon_error_info_t *error)
{
    return inquiry(node(fd, lun), page, reply, length, error);
}

int bmic_nqvzk_inquiry(vmk_MgmtUserHandle handle, int slot, int page, void *reply, int length,
                       tesselon_error_info_t *error)
{
    return inquiry(native(handle, slot), page, reply, length, error);
}

bmic_sense_erase_progress_t *bmic_sense_erase_progress_allocate(void)
{
    return static_cast<bmic_sense_erase_progress_t *>(std::calloc(1, sizeof(bmic_sense_erase_progress_t)));
}

std::size_t bmic_sense_erase_progress_size(void) { return sizeof(bmic_sense_erase_progress_t); }

int bmic_identify_driver_info(std::uint32_t pci_word, char *name, char *version)
{
    if (name == nullptr || version == nullptr)
        return -1;
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    const Controller *found = nullptr;
    for (const auto &c : sim.scenario().controllers)
        if (c.driver != zksim::Driver::Native && c.pci.word == pci_word) {
            found = &c;
            break;
        }
    std::string key = found ? found->name : "?";
    std::optional<Fault> fault = found ? sim.fault("identify_driver_info", key) : std::nullopt;
    sim.log_line("identify_driver_info word " + std::to_string(pci_word) + " " + key +
                 (fault ? " fault " + fault->effect_text() : std::string()));
    fill_driver_info(nullptr, name, version);
    if (!found)
        return -1;
    if (fault && fault->effect == Fault::Effect::Result)
        return fault->value;
    fill_driver_info(found, name, version);
    return 0;
}

int bmic_nqvzk_identify_driver_info(vmk_MgmtUserHandle handle, char *name, char *version)
{
    if (name == nullptr || version == nullptr)
        return -1;
    fill_driver_info(nullptr, name, version);
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    Target target = sim.resolve(native(handle, -1));
    if (target.transport == "handle ?") {
        sim.log_line("identify_driver_info handle ? ?");
        return -1;
    }
    const Controller *found = nullptr;
    for (const auto &c : sim.scenario().controllers)
        if (c.driver == zksim::Driver::Native) {
            found = &c;
            break;
        }
    std::string key = found ? found->name : "native";
    std::optional<Fault> fault = sim.fault("identify_driver_info", key);
    sim.log_line("identify_driver_info " + target.transport + " " + key +
                 (fault ? " fault " + fault->effect_text() : std::string()));
    if (fault && fault->effect == Fault::Effect::Result)
        return fault->value;
    if (found)
        fill_driver_info(found, name, version);
    else
        std::snprintf(name, 16, "nqvzk");
    return 0;
}

// ---- logical drives ---------------------------------------------------------------

#define ZKSIM_LOGICAL_COMMAND(fn, command, opcode, Type, member)                                             \
    int bmic_##fn(int fd, const std::uint8_t *lun, int number, Type *reply, tesselon_error_info_t *error)    \
    {                                                                                                        \
        return reply_command(                                                                                \
            command, opcode, node(fd, lun), number,                                                          \
            [number](const Controller &c) -> const void * {                                                  \
                const zksim::LogicalDrive *d = logical(c, number);                                           \
                return d ? &d->member : nullptr;                                                             \
            },                                                                                               \
            Absent::Status1, reply, sizeof(Type), error);                                                    \
    }                                                                                                        \
    int bmic_nqvzk_##fn(vmk_MgmtUserHandle handle, int slot, int number, Type *reply,                        \
                        tesselon_error_info_t *error)                                                        \
    {                                                                                                        \
        return reply_command(                                                                                \
            command, opcode, native(handle, slot), number,                                                   \
            [number](const Controller &c) -> const void * {                                                  \
                const zksim::LogicalDrive *d = logical(c, number);                                           \
                return d ? &d->member : nullptr;                                                             \
            },                                                                                               \
            Absent::Status1, reply, sizeof(Type), error);                                                    \
    }

ZKSIM_LOGICAL_COMMAND(sense_configuration, "sense_configuration", kSenseConfiguration, bmic_sense_configuration_t,
                      configuration)
ZKSIM_LOGICAL_COMMAND(identify_logical_drive, "identify_logical_drive", kIdentifyLogicalDrive,
                      bmic_identify_logical_drive_t, identify)

#undef ZKSIM_LOGICAL_COMMAND

int bmic_identify_logical_drive_status_alloc(int fd, const std::uint8_t *lun, int number,
                                             bmic_identify_logical_drive_status_t **reply, std::uint32_t *size,
                                             tesselon_error_info_t *error)
{
    return status_alloc(node(fd, lun), number, reply, size, error);
}

int bmic_nqvzk_identify_logical_drive_status_alloc(vmk_MgmtUserHandle handle, int slot, int number,
                                                   bmic_identify_logical_drive_status_t **reply,
                                                   std::uint32_t *size, tesselon_error_info_t *error)
{
    return status_alloc(native(handle, slot), number, reply, size, error);
}

int bmic_allocate_and_get_mirror_drive_pairs_and_parity_drive_groups(int fd, const std::uint8_t *lun,
                                                                     int number, void **data,
                                                                     std::uint16_t *size,
                                                                     tesselon_error_info_t *error)
{
    return parity_groups(node(fd, lun), number, data, size, error);
}

int bmic_nqvzk_allocate_and_get_mirror_drive_pairs_and_parity_drive_groups(vmk_MgmtUserHandle handle,
                                                                           int slot, int number,
                                                                           void **data, std::uint16_t *size,
                                                                           tesselon_error_info_t *error)
{
    return parity_groups(native(handle, slot), number, data, size, error);
}

int bmic_logical_drive_os_name(int fd, const char *, const std::uint8_t *lun, int number, char *name)
{
    if (name == nullptr)
        return -1;
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    Target target = sim.resolve(node(fd, lun));
    const zksim::LogicalDrive *ld = target.controller ? logical(*target.controller, number) : nullptr;
    std::optional<Fault> fault = start(sim, "logical_drive_os_name", target, number, ld != nullptr).fault;
    if (!target.controller)
        return -1;
    if (fault && fault->effect == Fault::Effect::Result)
        return fault->value;
    if (ld && !ld->osName.empty())
        std::snprintf(name, 4097, "%s", ld->osName.c_str());
    return 0;
}

// ---- physical drives and enclosures ------------------------------------------------------

int bmic_identify_physical_device(int fd, const std::uint8_t *lun, int drive,
                                  bmic_identify_physical_device_t *reply, tesselon_error_info_t *error)
{
    return identify_physical(node(fd, lun), drive, reply, error);
}

int bmic_nqvzk_identify_physical_device(vmk_MgmtUserHandle handle, int slot, int drive,
                                        bmic_identify_physical_device_t *reply, tesselon_error_info_t *error)
{
    return identify_physical(native(handle, slot), drive, reply, error);
}

int bmic_sense_monitor_and_performance_statistics(int fd, const std::uint8_t *lun, int drive, int page,
                                                  bmic_monitor_performance_statistics_t *reply,
                                                  tesselon_error_info_t *error)
{
    return statistics(node(fd, lun), drive, page, reply, error);
}

int bmic_nqvzk_sense_monitor_and_performance_statistics(vmk_MgmtUserHandle handle, int slot, int drive,
                                                        int page, bmic_monitor_performance_statistics_t *reply,
                                                        tesselon_error_info_t *error)
{
    return statistics(native(handle, slot), drive, page, reply, error);
}

int bmic_sense_bus_parameters_init_sas_box_index(std::uint32_t *word, int box)
{
    if (word == nullptr || box < 0 || box > 255)
        return -1;
    *word = kBoxArgument | static_cast<std::uint32_t>(box);
    return 0;
}

int bmic_sense_bus_parameters(int fd, const std::uint8_t *lun, std::uint32_t word,
                              bmic_sense_bus_parameters_t *reply, tesselon_error_info_t *error)
{
    return bus_parameters(node(fd, lun), word, reply, error);
}

int bmic_nqvzk_sense_bus_parameters(vmk_MgmtUserHandle handle, int slot, std::uint32_t word,
                                    bmic_sense_bus_parameters_t *reply, tesselon_error_info_t *error)
{
    return bus_parameters(native(handle, slot), word, reply, error);
}

// ---- drive LEDs ------------------------------------------------------------------------------

int bmic_stop_blinking_drives(int fd, const std::uint8_t *lun)
{
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    Started s = start(sim, "stop_blinking", sim.resolve(node(fd, lun)), -1, true);
    if (!s.target.controller)
        return -1;
    return s.fault && s.fault->effect == Fault::Effect::Result ? s.fault->value : 0;
}

int bmic_blink_physical_drive_set(int fd, const std::uint8_t *lun, const std::uint8_t *set, int set_size,
                                  unsigned duration)
{
    if (set == nullptr || set_size < 0)
        return -1;
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    Started s = start(sim, "blink", sim.resolve(node(fd, lun)), -1, true,
                      " set " + drive_list(set, set_size) + " duration " + std::to_string(duration));
    if (!s.target.controller)
        return -1;
    return s.fault && s.fault->effect == Fault::Effect::Result ? s.fault->value : 0;
}

// ---- values and decoder helpers ------------------------------------------------------------

std::uint16_t bmic16_to_cpu(std::uint16_t v) { return le16toh(v); }
std::uint32_t bmic32_to_cpu(std::uint32_t v) { return le32toh(v); }
std::uint64_t bmic64_to_cpu(std::uint64_t v) { return le64toh(v); }

int bmic_supports_phy_disk_hotplug(const bmic_identify_controller_t *ic)
{
    return ic && (ic->hotplug_support & 1) ? 1 : 0;
}

void bmic_get_phy_disk_bitmap(const bmic_identify_controller_t *ic, bmic_drive_bitmap_t *out)
{
    if (out)
        *out = ic ? ic->physical_drives : bmic_drive_bitmap_t{};
}

int bmic_drive_number_offset(const bmic_identify_controller_t *ic) { return ic ? ic->drive_number_offset : 0; }

int bmic_logical_drive_cache_enabled(const bmic_posted_write_status_t *pws, int number)
{
    if (pws == nullptr || number < 0 || number > 1023)
        return -1;
    return (pws->cache_enabled_drives[number / 8] >> (number % 8)) & 1;
}

int bmic_logical_drive_erase_status(const bmic_sense_erase_progress_t *progress, int number)
{
    return progress && number >= 0 && number <= 1023 ? progress->logical_drives[number] : 0;
}

int bmic_physical_drive_erase_status(const bmic_sense_erase_progress_t *progress, int number)
{
    return progress && number >= 0 && number <= 1023 ? progress->physical_drives[number] : 0;
}

void bmic_get_data_disk_bitmap(const bmic_sense_configuration_t *config, bmic_drive_bitmap_t *out)
{
    if (out)
        *out = config ? config->data_drives : bmic_drive_bitmap_t{};
}

void bmic_get_spare_disk_bitmap(const bmic_sense_configuration_t *config, bmic_drive_bitmap_t *out)
{
    if (out)
        *out = config ? config->spare_drives : bmic_drive_bitmap_t{};
}

std::uint32_t bmic_compute_stripe_size_in_blocks(const bmic_sense_configuration_t *config)
{
    return config ? config->stripe_size_blocks.value() : 0;
}

int bmic_logical_drive_has_mirror_info(const bmic_sense_configuration_t *config)
{
    return config && (config->mirror_info_flags & 1) ? 1 : 0;
}

void bmic_get_active_spare_disk_bitmap(const bmic_identify_logical_drive_status_t *status,
                                       bmic_drive_bitmap_t *out)
{
    if (out)
        *out = status ? status->active_spares : bmic_drive_bitmap_t{};
}

void bmic_get_rebuilding_disk_bitmap(const bmic_identify_logical_drive_status_t *status, bmic_drive_bitmap_t *out)
{
    if (out)
        *out = status ? status->rebuilding_drives : bmic_drive_bitmap_t{};
}

int bmic_replaced_phy_drive(const bmic_identify_logical_drive_status_t *status, int drive)
{
    if (status == nullptr)
        return -1;
    int n = std::min<int>(status->replaced_count, 64);
    for (int i = 0; i < n; ++i)
        if (status->replaced[i].spare.value() == drive)
            return status->replaced[i].replaced.value();
    return -1;
}

void *bmic_copy_var_struct_pointer(const void *source, std::uint32_t size)
{
    if (source == nullptr)
        return nullptr;
    void *copy = std::malloc(std::max<std::uint32_t>(size, 1));
    if (copy)
        std::memcpy(copy, source, size);
    return copy;
}

int bmic_get_mirror_drive_pair_or_drive_group(const void *data, std::uint16_t size, int drive, int *group)
{
    if (data == nullptr || group == nullptr)
        return -1;
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    for (std::size_t at = 0; at + sizeof(bmic_parity_group_entry_t) <= size; at += sizeof(bmic_parity_group_entry_t)) {
        bmic_parity_group_entry_t e;
        std::memcpy(&e, bytes + at, sizeof e);
        if (e.drive.value() == drive) {
            *group = e.group.value();
            return 0;
        }
    }
    return -1;
}

std::uint64_t bmic_xfer_speed_bits_per_sec(const bmic_identify_physical_device_t *ipd)
{
    return ipd ? std::uint64_t(ipd->negotiated_speed_mbps.value()) * 1000000u : 0;
}

void bmic_bitmap_set_bit(bmic_drive_bitmap_t *bitmap, int drive)
{
    if (bitmap && drive >= 0 && drive <= 1023)
        bitmap->bits[drive / 8] |= static_cast<std::uint8_t>(1u << (drive % 8));
}

int bmic_disk_in_bitmap(const bmic_drive_bitmap_t *bitmap, int drive)
{
    if (bitmap == nullptr || drive < 0 || drive > 1023)
        return 0;
    return (bitmap_bits(bitmap)[drive / 8] >> (drive % 8)) & 1;
}

void bmic_or_disk_bitmaps(bmic_drive_bitmap_t *into, const bmic_drive_bitmap_t *from)
{
    if (into == nullptr || from == nullptr)
        return;
    for (std::size_t i = 0; i < sizeof into->bits; ++i)
        into->bits[i] |= from->bits[i];
}

int bmic_next_disk(const bmic_drive_bitmap_t *bitmap, int previous)
{
    if (bitmap == nullptr)
        return -1;
    for (int d = std::max(previous + 1, 0); d <= 1023; ++d)
        if (bmic_disk_in_bitmap(bitmap, d))
            return d;
    return -1;
}

char *bmic_drive_bitmap_to_str(const bmic_drive_bitmap_t *bitmap)
{
    std::string text;
    for (int d = bmic_next_disk(bitmap, -1); d >= 0; d = bmic_next_disk(bitmap, d)) {
        if (!text.empty())
            text += ",";
        text += std::to_string(d);
    }
    if (text.empty())
        return nullptr;
    char *out = static_cast<char *>(std::malloc(text.size() + 1));
    if (out)
        std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}
}
