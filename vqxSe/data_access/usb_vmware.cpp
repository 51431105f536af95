#include "usb_vmware.h"

#include "kesta_clock.h"
#include "kesta_dc.h"
#include "kesta_paths.h"
#include "mibtable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

vqxSeUSBPortTable_entry usb_dev;
int usb_dev_count = 0;
int quillfin_found = 0;
char quillfin_LogFileDev[256];
char events[kUsbMaxEvents][kUsbEventLen];
int lastSession = 0;
char lastTimeStamp[21];
std::time_t trapRefreshUsb = 0;

namespace {

constexpr int kCheckPeriod = 60;
constexpr std::size_t kStampLen = 19;
constexpr std::size_t kMaxUsbDevicesFile = 1u << 20;
constexpr int kTrapReadErrors = 1010;
constexpr int kTrapWriteErrors = 1011;
constexpr int kTrapRedundancyLost = 1012;
constexpr int kTrapRedundancyRegained = 1013;
constexpr int kTrapSyncFailed = 1014;

char log_buffer[kUsbLogSize];

// What the log says of each of the two cards.
struct Card {
    int write_threshold = 0, read_threshold = 0;
    int write_errors = 0, read_errors = 0;
    bool present = false;
};
Card cards[2];

using Lines = std::vector<std::string_view>;

bool contains(std::string_view s, std::string_view w)
{
    return s.find(w) != std::string_view::npos;
}

// `line` from the first `key` on, as a terminated text for sscanf; empty
// when the key is not there.
std::string from_key(std::string_view line, std::string_view key)
{
    std::size_t at = line.find(key);
    return at == std::string_view::npos ? std::string() : std::string(line.substr(at));
}

// The word that `format` ("Key: %255s") reads from the key on; empty when
// the key or the word is missing.
std::string word_after(std::string_view line, const char *key, const char *format)
{
    std::string from = from_key(line, key);
    char word[256] = {};
    if (from.empty() || std::sscanf(from.c_str(), format, word) != 1)
        return {};
    return word;
}

void set(char (&buf)[256], std::size_t &len, std::string_view text)
{
    kesta::set_octets(buf, len, text.substr(0, 255));
}

signed char as_byte(int v)
{
    return static_cast<signed char>(std::clamp(v, -128, 127));
}

// The card columns from the cards' state.
void sync_card_columns()
{
    for (int c = 0; c < 2; ++c) {
        usb_dev.vqxSeUSBPortDeviceReadErrorCount[c] = as_byte(cards[c].read_errors);
        usb_dev.vqxSeUSBPortDeviceWriteErrorCount[c] = as_byte(cards[c].write_errors);
        usb_dev.vqxSeUSBPortDeviceReadThreshold[c] = as_byte(cards[c].read_threshold);
        usb_dev.vqxSeUSBPortDeviceWriteThreshold[c] = as_byte(cards[c].write_threshold);
        usb_dev.vqxSeUSBPortDevicePresent[c] = cards[c].present ? 1 : 0;
    }
    usb_dev.vqxSeUSBPortDeviceReadErrorCount_len = 2;
    usb_dev.vqxSeUSBPortDeviceWriteErrorCount_len = 2;
    usb_dev.vqxSeUSBPortDeviceReadThreshold_len = 2;
    usb_dev.vqxSeUSBPortDeviceWriteThreshold_len = 2;
    usb_dev.vqxSeUSBPortDevicePresent_len = 2;
}

bool is_dual_microsd(std::string_view model)
{
    return contains(model, "Dual 8GB MicroSD") || contains(model, "Dual 32GB MicroS");
}

// A USB block of the device list, from its "Display" line on.
struct Block {
    int size = 0;
    std::string path, vendor, model;
    bool boot = false;
};

Block read_block(const Lines &lines, std::size_t &i)
{
    Block b;
    auto line = [&](std::size_t k) { return k < lines.size() ? lines[k] : std::string_view(); };
    i += 2;  // the "Display" line and the one after it
    std::string size = from_key(line(i), "Size:");
    if (!size.empty() && std::sscanf(size.c_str(), "Size: %d", &b.size) != 1)
        b.size = 0;
    i += 3;
    b.path = word_after(line(i++), "Devfs", "Devfs Path: %255s");
    b.vendor = word_after(line(i++), "Vendor", "Vendor: %255s");
    std::string_view m = line(i++);
    std::size_t at = m.find("Model");
    if (at != std::string_view::npos && at + 7 <= m.size())
        b.model = std::string(m.substr(at + 7, 127));
    for (; i < lines.size(); ++i)
        if (contains(lines[i], "Boot")) {
            b.boot = contains(word_after(lines[i], "Boot", "Boot USB Device: %255s"), "true");
            ++i;
            break;
        }
    return b;
}

// Discovery's pass over the device list: the boot device (and then its log
// disk) or nothing. Returns whether the device was found.
bool find_device(const Lines &lines, std::size_t &i, Block &found)
{
    bool failed_boot_seen = false;
    while (i < lines.size()) {
        if (!contains(lines[i], "Display")) {
            ++i;
            continue;
        }
        if (!contains(lines[i], "USB")) {
            i += 28;  // the line and the 27 after it
            continue;
        }
        Block b = read_block(lines, i);
        if (!b.boot && !failed_boot_seen)
            continue;
        if (contains(b.vendor, "QV") && is_dual_microsd(b.model)) {
            found = std::move(b);
            return true;
        }
        failed_boot_seen = true;
    }
    return false;
}

void find_log_disk(const Lines &lines, std::size_t i)
{
    auto line = [&](std::size_t k) { return k < lines.size() ? lines[k] : std::string_view(); };
    for (; i < lines.size(); ++i) {
        if (!contains(lines[i], "Display") || !contains(lines[i], "USB"))
            continue;
        i += 5;
        std::string path = word_after(line(i++), "Devfs", "Devfs Path: %255s");
        std::string vendor = word_after(line(i++), "Vendor", "Vendor: %255s");
        std::string_view model = line(i);
        if (contains(model, "Model") && is_dual_microsd(model) && contains(vendor, "QV") && !path.empty()) {
            kesta::set_text(quillfin_LogFileDev, path);
            writeUsbDevName();
            return;
        }
    }
}

std::string read_host_file(const char *fixed, std::size_t max)
{
    std::ifstream in(kesta::path(fixed), std::ios::binary);
    std::string text;
    if (!in)
        return text;
    text.resize(max);
    in.read(text.data(), static_cast<std::streamsize>(max));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// The USB device list's model, serial number and part number of the device.
void read_usb_devices()
{
    std::string text = read_host_file(usbdevices, kMaxUsbDevicesFile);
    if (text.empty())
        return;
    const Lines lines = kesta::text_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string from = from_key(lines[i], "Vendor");
        char ven[256] = {}, prod[256] = {}, rev[256] = {};
        if (from.empty() || std::sscanf(from.c_str(), "Vendor=%255s ProdID=%255s Rev= %255s", ven, prod, rev) < 2 ||
            !contains(ven, "03f0") || !contains(prod, "0f51"))
            continue;
        auto line = [&](std::size_t k) { return k < lines.size() ? lines[k] : std::string_view(); };
        std::string maker = word_after(line(i + 1), "Manufacturer", "Manufacturer=%255s");
        std::string_view p = line(i + 2);
        std::size_t at = p.find("Product");
        std::string product = at != std::string_view::npos && at + 8 <= p.size() ? std::string(p.substr(at + 8)) : "";
        std::string model = maker + " " + product;
        set(usb_dev.vqxSeUSBPortDeviceModel, usb_dev.vqxSeUSBPortDeviceModel_len, model);
        set(usb_dev.vqxSeUSBPortDevicePartNumber, usb_dev.vqxSeUSBPortDevicePartNumber_len,
            contains(product, "32") ? "406122-K47" : "319077-016");
        std::string serial = word_after(line(i + 3), "SerialNumber", "SerialNumber=%255s");
        set(usb_dev.vqxSeUSBPortDeviceSerialNumber, usb_dev.vqxSeUSBPortDeviceSerialNumber_len, serial);
        return;
    }
}

std::string stamp_path()
{
    return std::string(lastTStampDir) + "/" + lastTStampFile;
}

// --- the log -------------------------------------------------------------------

bool printable(char c)
{
    return c >= 0x20 && c <= 0x7E;
}

// The session number of a record, or -1 when it does not begin with the
// seven numbers of its time stamp and session.
int session_of(const char *record)
{
    int v[7];
    if (std::sscanf(record, "%d:%d:%d:%d:%d:%d:%d:", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) != 7)
        return -1;
    return v[6];
}

// The event pass may send traps, and a trap carries the device's values:
// the card columns are brought up to date first.
void send(int trap)
{
    sync_card_columns();
    SendUSBTrap(trap, 0);
}

int card_number(char c)
{
    return c == '0' ? 0 : c == '1' ? 1 : -1;
}

void startup_pass(int count)
{
    bool have_fw = false, error_status[2] = {false, false}, state_seen[2] = {false, false};
    int state[2] = {3, 3};
    int system_status = 0;
    for (int k = count - 1; k >= 0; --k) {
        const char *rec = events[k];
        char w[4][kUsbEventLen] = {};
        if (std::strstr(rec, "Active Fw Version")) {
            if (std::sscanf(rec, "%127s %127s %127s %127s", w[0], w[1], w[2], w[3]) == 4) {
                set(usb_dev.vqxSeUSBPortDeviceFWVersion, usb_dev.vqxSeUSBPortDeviceFWVersion_len, w[3]);
                have_fw = true;
            }
        } else if (std::strstr(rec, "System State")) {
            if (std::sscanf(rec, "%127s %127s %127s %127s", w[0], w[1], w[2], w[3]) == 4) {
                usb_dev.vqxSeUSBPortDeviceFaultTolerance = std::strstr(w[2], "Non-redundant") ? 2 : 3;
                system_status = std::strstr(w[3], "Active") ? 2 : 3;
            }
        } else if (std::strstr(rec, "Error Status")) {
            int card = 0;
            if (const char *sd = std::strstr(rec, "SD"); sd && std::sscanf(sd, "SD%d ", &card) != 1)
                card = 0;
            int v[4];
            const char *eq = std::strchr(rec, '=');
            if (card >= 0 && card <= 1 && eq && std::sscanf(eq, "= (%d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3]) == 4) {
                cards[card] = {v[0], v[1], v[2], v[3], cards[card].present};
                error_status[card] = true;
            }
        } else if (std::strstr(rec, "SD0 State") || std::strstr(rec, "SD1 State")) {
            const int card = std::strstr(rec, "SD0 State") ? 0 : 1;
            if (std::sscanf(rec, "%127s %127s %127s", w[0], w[1], w[2]) == 3) {
                state[card] = std::strstr(w[2], "Active") ? 2 : 3;
                state_seen[card] = true;
            }
        }
        if (have_fw && error_status[0] && error_status[1] && state_seen[0] && state_seen[1])
            break;
    }
    if (system_status != 0)
        usb_dev.vqxSeUSBPortDeviceStatus = system_status;
    else
        usb_dev.vqxSeUSBPortDeviceStatus = state[0] == 2 && state[1] == 2 ? 2 : 3;
    usb_dev.vqxSeUSBPortDeviceCount = (error_status[0] ? 1 : 0) + (error_status[1] ? 1 : 0);
    for (int c = 0; c < 2; ++c)
        cards[c].present = error_status[c];
    if (!error_status[0])
        usb_dev.vqxSeUSBPortDeviceFailedSlot = 1;
    if (!error_status[1])
        usb_dev.vqxSeUSBPortDeviceFailedSlot = 2;
    sync_card_columns();
}

// Applies the counted records, oldest first. With `stamp`, records not
// newer than it were reported by an earlier run: they change the state but
// raise no trap.
void event_pass(int count, const char *stamp)
{
    bool comparing = stamp != nullptr;
    for (int k = count - 1; k >= 0; --k) {
        const char *rec = events[k];
        bool traps = true;
        if (comparing) {
            if (std::strncmp(rec, stamp, kStampLen) <= 0)
                traps = false;
            else
                comparing = false;
        }
        char w[5][kUsbEventLen] = {};
        if (std::strstr(rec, "Card Sync Failed")) {
            if (traps)
                send(kTrapSyncFailed);
        } else if (std::strstr(rec, "Transfer Error")) {
            int writes = 0, reads = 0;
            char w6[kUsbEventLen] = {};
            if (std::sscanf(rec, "%127s %127s %127s %127s %127s = %d %127s = %d", w[0], w[1], w[2], w[3], w[4],
                            &writes, w6, &reads) != 8)
                continue;
            const int card = card_number(w[3][1]);
            if (card < 0)
                continue;
            usb_dev.vqxSeUSBPortDeviceLastSlotWithError = card + 1;
            const bool read_rose = reads > cards[card].read_errors;
            const bool write_rose = writes > cards[card].write_errors;
            if (read_rose)
                cards[card].read_errors = reads;
            if (write_rose)
                cards[card].write_errors = writes;
            if (traps && read_rose)
                send(kTrapReadErrors);
            if (traps && write_rose)
                send(kTrapWriteErrors);
        } else if (std::strstr(rec, "Redundancy lost")) {
            if (std::sscanf(rec, "%127s %127s %127s %127s %127s", w[0], w[1], w[2], w[3], w[4]) != 5)
                continue;
            usb_dev.vqxSeUSBPortDeviceStatus = 3;
            usb_dev.vqxSeUSBPortDeviceFailedSlot = card_number(w[4][2]) == 0 ? 2 : 1;
            if (traps)
                send(kTrapRedundancyLost);
        } else if (std::strstr(rec, "Redundancy regained")) {
            usb_dev.vqxSeUSBPortDeviceStatus = 2;
            usb_dev.vqxSeUSBPortDeviceFailedSlot = -1;
            usb_dev.vqxSeUSBPortDeviceCount = 2;
            if (traps)
                send(kTrapRedundancyRegained);
        }
    }
    sync_card_columns();
}

// The stamp an earlier run of the agent reported last, from the time-stamp
// file; false when there is none.
bool reported_stamp(char (&stamp)[21])
{
    std::string text;
    if (kesta::read_work_file(stamp_path(), text, 4096) != kesta::WorkFile::ok)
        return false;
    char word[21] = {};
    if (std::sscanf(text.c_str(), "%20s", word) != 1)
        word[0] = '\0';
    std::memcpy(stamp, word, sizeof stamp);
    return true;
}

}  // namespace

namespace vqxse {

void usb_reset_log_state(void)
{
    std::memset(events, 0, sizeof events);
    lastSession = 0;
    std::memset(lastTimeStamp, 0, sizeof lastTimeStamp);
    for (Card &c : cards)
        c = Card{};
}

}  // namespace vqxse

void writeUsbDevName(void)
{
    // Without a log disk there is nothing for the collector to copy.
    if (quillfin_LogFileDev[0] == '\0')
        return;
    if (!kesta::write_work_file(usbdevname, quillfin_LogFileDev))
        DEBUGMSGTL(("usb_vmware", "cannot write %s\n", usbdevname));
}

int USBdone_wait(void)
{
    return kesta::done_wait(USBdone);
}

void netsnmp_arch_usb_init(void)
{
    std::memset(log_buffer, 0, sizeof log_buffer);
    vqxse::usb_reset_log_state();
    std::memset(quillfin_LogFileDev, 0, sizeof quillfin_LogFileDev);
    std::memset(&usb_dev, 0, sizeof usb_dev);
    quillfin_found = 0;
    usb_dev_count = 0;

    std::string list;
    if (kesta::read_work_file(usbfile1, list) != kesta::WorkFile::ok) {
        DEBUGMSGTL(("usb_vmware", "no device list in %s\n", usbfile1));
        return;
    }
    const Lines lines = kesta::text_lines(list);
    std::size_t i = 0;
    Block boot;
    if (!find_device(lines, i, boot)) {
        DEBUGMSGTL(("usb_vmware", "no dual microSD boot device\n"));
        return;
    }
    quillfin_found = 1;
    usb_dev_count = 1;
    usb_dev.vqxSeUSBPortIndex = 1;
    usb_dev.vqxSeUSBPortType = 2;
    usb_dev.vqxSeUSBPortStatus = 3;
    usb_dev.vqxSeUSBPortDeviceFeature = 1;
    usb_dev.vqxSeUSBPortDeviceStatus = 2;
    usb_dev.vqxSeUSBPortDeviceCount = 2;
    usb_dev.vqxSeUSBPortDeviceFailedSlot = -1;
    usb_dev.vqxSeUSBPortDeviceLastSlotWithError = -1;
    usb_dev.vqxSeUSBPortDeviceFaultTolerance = 3;
    usb_dev.vqxSeUSBPortHwLocation_len = 0;
    set(usb_dev.vqxSeUSBPortDeviceName, usb_dev.vqxSeUSBPortDeviceName_len, boot.path);
    usb_dev.vqxSeUSBPortDeviceCapacity = boot.size;
    set(usb_dev.vqxSeUSBPortDeviceManufacturer, usb_dev.vqxSeUSBPortDeviceManufacturer_len, boot.vendor);
    find_log_disk(lines, i);
    sync_card_columns();
    read_usb_devices();
    DEBUGMSGTL(("usb_vmware", "boot device %s, log disk %s\n", boot.path.c_str(), quillfin_LogFileDev));
}

void get_latest_events(const char *buffer, std::size_t length)
{
    std::memset(events, 0, sizeof events);
    int previous = lastSession;
    int count = 0;
    bool newEvents = false;

    // The records, newest first.
    int found = 0;
    std::size_t i = std::min(length, kUsbLogSize);
    while (found < kUsbMaxEvents) {
        while (i > 0 && !printable(buffer[i - 1]))
            --i;
        if (i == 0)
            break;
        std::size_t end = i;
        while (i > 0 && printable(buffer[i - 1]))
            --i;
        char rec[kUsbEventLen] = {};
        std::memcpy(rec, buffer + i, std::min(end - i, kUsbEventLen - 1));
        // Text that does not begin with a time stamp and session is no
        // record (a torn write, padding).
        if (session_of(rec) < 0)
            continue;
        std::memcpy(events[found++], rec, sizeof rec);
    }

    for (int k = 0; k < found; ++k) {
        const int session = session_of(events[k]);
        if (previous == 0) {
            kesta::set_text(lastTimeStamp, std::string_view(events[k], strnlen(events[k], 20)));
        } else if (k == 0 && lastSession != 0 && session != lastSession) {
            // The newest record opens a session the last scan did not see:
            // that session's records are all new.
            newEvents = true;
        } else {
            if (session != previous)
                break;
            if (lastSession != 0 && std::strncmp(events[k], lastTimeStamp, kStampLen) == 0)
                break;
            newEvents = true;
        }
        ++count;
        previous = session;
    }

    if (lastSession == 0) {
        startup_pass(count);
        char stamp[21] = {};
        const bool restart = reported_stamp(stamp);
        event_pass(count, restart ? stamp : nullptr);
    } else if (newEvents) {
        event_pass(count, nullptr);
    }
    // A copy without any record (a failed read of the log disk) tells
    // nothing: what was seen last stays.
    if (found == 0)
        return;
    lastSession = previous;
    kesta::set_text(lastTimeStamp, std::string_view(events[0], strnlen(events[0], 20)));
    if (!kesta::write_work_file(stamp_path(), lastTimeStamp))
        DEBUGMSGTL(("usb_vmware", "cannot write %s\n", stamp_path().c_str()));
}

void read_Quillfin_error_log(void)
{
    if (!quillfin_found)
        netsnmp_arch_usb_init();
    std::memset(log_buffer, 0, sizeof log_buffer);
    if (USBdone_wait() != 0)
        return;
    std::string copy;
    if (kesta::read_work_file(usbfile3, copy, kUsbLogSize) != kesta::WorkFile::ok) {
        // The collector makes a new copy only once the marker is gone.
        kesta::remove_file(USBdone);
        return;
    }
    std::memcpy(log_buffer, copy.data(), copy.size());
    get_latest_events(log_buffer, copy.size());
    writeUsbDevName();
    kesta::remove_file(usbfile3);
    kesta::remove_file(USBdone);
}

int check_usb_device_events(void)
{
    const std::time_t now = kesta::clock_now();
    if (now < trapRefreshUsb)
        return 0;
    trapRefreshUsb = now + kCheckPeriod;
    read_Quillfin_error_log();
    return 0;
}

void SendUSBTrap(int trapID, int)
{
    using kesta::ColumnValue;
    const vqxSeUSBPortTable_entry &d = usb_dev;
    std::vector<std::pair<oid, ColumnValue>> columns = {
        {1, ColumnValue::Integer(1)},
        {5, kesta::octets_column(d.vqxSeUSBPortDeviceName, d.vqxSeUSBPortDeviceName_len)},
        {8, kesta::octets_column(d.vqxSeUSBPortDeviceModel, d.vqxSeUSBPortDeviceModel_len)},
        {9, kesta::octets_column(d.vqxSeUSBPortDeviceFWVersion, d.vqxSeUSBPortDeviceFWVersion_len)},
        {10, kesta::octets_column(d.vqxSeUSBPortDeviceSerialNumber, d.vqxSeUSBPortDeviceSerialNumber_len)},
        {11, kesta::octets_column(d.vqxSeUSBPortDevicePartNumber, d.vqxSeUSBPortDevicePartNumber_len)},
    };
    auto two = [](const char (&b)[2]) { return ColumnValue::Octets(b, 2); };
    switch (trapID) {
    case kTrapReadErrors:
        columns.push_back({13, two(d.vqxSeUSBPortDeviceReadErrorCount)});
        columns.push_back({15, two(d.vqxSeUSBPortDeviceReadThreshold)});
        columns.push_back({20, ColumnValue::Integer(d.vqxSeUSBPortDeviceLastSlotWithError)});
        break;
    case kTrapWriteErrors:
        columns.push_back({14, two(d.vqxSeUSBPortDeviceWriteErrorCount)});
        columns.push_back({16, two(d.vqxSeUSBPortDeviceWriteThreshold)});
        columns.push_back({20, ColumnValue::Integer(d.vqxSeUSBPortDeviceLastSlotWithError)});
        break;
    case kTrapRedundancyLost:
        columns.push_back({19, ColumnValue::Integer(d.vqxSeUSBPortDeviceFailedSlot)});
        break;
    default:
        break;
    }
    constexpr std::size_t len = OID_LENGTH(vqxSeUSBPortTable_oid) + 2;
    kesta::EnterpriseTrap trap(d.vqxSeUSBPortDeviceStatus);
    for (const auto &[column, value] : columns) {
        oid name[len];
        std::copy(std::begin(vqxSeUSBPortTable_oid), std::end(vqxSeUSBPortTable_oid), name);
        name[len - 2] = 1;
        name[len - 1] = column;
        trap.add(name, len, {1}, value);
    }
    DEBUGMSGTL(("usb_vmware", "trap %d, device status %d\n", trapID, d.vqxSeUSBPortDeviceStatus));
    trap.send(trapID);
}

int netsnmp_arch_usbport_container_load(netsnmp_container *container)
{
    if (container == nullptr)
        return -1;
    if (usb_dev_count == 0)
        return 0;
    auto *row = static_cast<vqxSeUSBPortTable_entry *>(kesta::find_row(container, {1}));
    const bool fresh = row == nullptr;
    if (fresh) {
        row = vqxSeUSBPortTable_createEntry(container, 1);
        if (row == nullptr)
            return -1;
        // A new row (each load: the cache emptied the table) takes in what
        // the newest log copy says first.
        read_Quillfin_error_log();
    }
    netsnmp_index index = row->oid_index;
    *row = usb_dev;
    row->vqxSeUSBPortIndex = 1;
    row->oid_index = index;
    kesta::set_row_index(row->oid_index, &row->vqxSeUSBPortIndex, 1);
    if (fresh && CONTAINER_INSERT(container, row) != 0) {
        vqxSeUSBPortTable_freeEntry(row);
        return -1;
    }
    return 0;
}
