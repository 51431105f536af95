/*
 * Reads the machine's SMBIOS image and turns the structures it knows into typed records. scan does
 * the work in order: drop the old records, read the image, locate the table, walk it and pass each
 * structure to the decoder for its type. The getters only hand out pointers into the lists scan
 * filled, so they find nothing before a successful scan, and their pointers end with the next scan
 * or with the object.
 */
#include "SmBios.h"

#include "kesta_paths.h"
#include "kesta_smbios.h"

namespace {

using kesta::smbios::Structure;

// The byte at off holds a string number, not the text itself; a string that is not there gives an
// empty text.
std::string text_at(const Structure &s, std::size_t off)
{
    auto t = s.string_at(off);
    return t ? kesta::smbios::printable_text(*t) : std::string();
}

std::unique_ptr<DmiBios> decode_bios(const Structure &s)
{
    auto r = std::make_unique<DmiBios>();
    r->handle = s.handle();
    r->vendor = text_at(s, 4);
    r->version = text_at(s, 5);
    r->startingSegment = s.u16(6);
    r->releaseDate = text_at(s, 8);
    // The byte counts 64 KiB blocks less one: 0x0F gives (15 + 1) * 64 = 1024 KiB. Without the
    // length check a structure too short to hold the byte would still be given a size of at least
    // 64 KiB.
    if (s.has(9))
        r->romSizeKiB = (static_cast<std::uint32_t>(s.u8(9)) + 1) * 64;
    r->characteristics = s.u64(10);
    r->extCharacteristics1 = s.u8(18);
    r->extCharacteristics2 = s.u8(19);
    // Byte 14 lies inside the eight bytes read from offset 10, so this bit is also part of
    // characteristics.
    r->platformGenerationFlag = s.u8(14) & 0x01;
    return r;
}

std::unique_ptr<DmiSystem> decode_system(const Structure &s)
{
    auto r = std::make_unique<DmiSystem>();
    r->handle = s.handle();
    r->manufacturer = text_at(s, 4);
    r->productName = text_at(s, 5);
    r->version = text_at(s, 6);
    r->serialNumber = text_at(s, 7);
    r->uuid = kesta::smbios::uuid_text(s, 8);
    r->wakeupType = s.u8(24);
    r->skuNumber = text_at(s, 25);
    r->family = text_at(s, 26);
    return r;
}

std::unique_ptr<DmiProcessor> decode_processor(const Structure &s)
{
    auto r = std::make_unique<DmiProcessor>();
    r->handle = s.handle();
    r->socketDesignation = text_at(s, 4);
    r->processorType = s.u8(5);
    r->processorFamily = s.u8(6);
    r->manufacturer = text_at(s, 7);
    r->version = text_at(s, 16);
    r->maxSpeed = s.u16(20);
    r->currentSpeed = s.u16(22);
    r->status = s.u8(24);
    // Bit 6 of the status tells whether the socket is filled: 0x41 gives 1 and 0x01 gives 0.
    r->socketPopulated = (r->status & 0x40) ? 1 : 0;
    r->coreCount = s.u8(35);
    r->threadCount = s.u8(37);
    return r;
}

std::unique_ptr<DmiQVQServerSystemId> decode_server_id(const Structure &s)
{
    auto r = std::make_unique<DmiQVQServerSystemId>();
    r->handle = s.handle();
    r->serverSystemId = text_at(s, 4);
    return r;
}

std::unique_ptr<DmiQVQI2CDeviceInfo> decode_i2c(const Structure &s)
{
    auto r = std::make_unique<DmiQVQI2CDeviceInfo>();
    r->handle = s.handle();
    auto f = s.formatted();
    // Copied, because the image the structure was read from is local to scan and gone when it
    // returns.
    r->raw.assign(f.begin(), f.end());
    return r;
}

template <class T>
T *first(const std::vector<std::unique_ptr<T>> &v)
{
    // Ownership stays with the list; when a type occurs more than once the first in table order is
    // returned.
    return v.empty() ? nullptr : v.front().get();
}

// Adds to out without clearing it, so a caller that reuses its vector must empty it first.
template <class T>
void append(const std::vector<std::unique_ptr<T>> &v, std::vector<T *> &out)
{
    for (const auto &p : v)
        out.push_back(p.get());
}

}  // namespace

SmBios::SmBios(Logger &logger) : logger_(logger) { logger_.appendLogSource(":SmBios"); }

SmBios::~SmBios() = default;

void SmBios::clear()
{
    bios_.clear();
    systems_.clear();
    processors_.clear();
    serverIds_.clear();
    i2cDevices_.clear();
}

int SmBios::scan()
{
    // Done before anything can fail, so a failed scan leaves no records from an earlier one.
    // Pointers handed out before are invalid from here on.
    clear();
    std::vector<std::uint8_t> image;
    if (!kesta::smbios::read_image(image)) {
        logger_.warn("SMBIOS image could not be read from %s",
                     kesta::path(kesta::smbios::kDevicePath).c_str());
        return scanFail;
    }
    auto loc = kesta::smbios::locate_table(image);
    if (!loc) {
        logger_.warn("no SMBIOS entry point in the %zu bytes read", image.size());
        return scanFail;
    }
    // The walker works on a view of image, limited to the table, so image must stay unchanged
    // until the loop is done.
    kesta::smbios::Walker walker(
        std::span<const std::uint8_t>(image).subspan(loc->offset, loc->length));
    Structure s;
    while (walker.next(s)) {
        switch (s.type()) {
        case 0: bios_.push_back(decode_bios(s)); break;
        case 1: systems_.push_back(decode_system(s)); break;
        case 4: processors_.push_back(decode_processor(s)); break;
        case kServerSystemIdType: serverIds_.push_back(decode_server_id(s)); break;
        case kI2CDeviceInfoType: i2cDevices_.push_back(decode_i2c(s)); break;
        default: break;
        }
    }
    // Damage is only logged: the records decoded before it are kept and the scan still passes.
    if (walker.damaged())
        logger_.warn("SMBIOS table is damaged; records from the damaged structure on are left out");
    return scanPass;
}

DmiBios *SmBios::getDmiBios() { return first(bios_); }
DmiSystem *SmBios::getDmiSystem() { return first(systems_); }
DmiQVQServerSystemId *SmBios::getQVQServerSystemId() { return first(serverIds_); }
void SmBios::getProcessors(std::vector<DmiProcessor *> &out) { append(processors_, out); }
void SmBios::getQVQI2CDeviceInfo(std::vector<DmiQVQI2CDeviceInfo *> &out)
{
    append(i2cDevices_, out);
}
