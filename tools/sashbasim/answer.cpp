/*
 * Plays the driver side of one control call on a simulated SAS adapter: the request in the
 * caller's buffer is checked against the described topology and the reply is written over it in
 * place. run() picks a handler from the device name and code; a handler checks sizes, looks up a
 * configured fault, builds the true answer and then lets the fault distort it. Failure has three
 * levels: an errno for the call, a ReturnCode in the header, and the connection, SMP or SCSI
 * status inside a reply. The handlers share buf_, hba_ and r_.
 */
#include "answer.h"

#include "csmi.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>

namespace sashbasim {
namespace {

constexpr ULONG kStatusInvalidParameter = 3;  // the driver's answer to a malformed buffer
constexpr BYTE kOpenRejectNoDestination = 0x0A;  // connection status: nobody at that address
constexpr BYTE kCheckCondition = 0x02;
constexpr BYTE kSmpUnknownFunction = 0x01;
constexpr BYTE kSmpPhyDoesNotExist = 0x10;
constexpr std::size_t kWorkloadBytes = 128;

std::string hexbytes(const uint8_t *p, std::size_t n)
{
    std::string s;
    char b[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s;
}

Address address_of(const BYTE *p)
{
    // Copies the eight raw bytes into a value that can be compared and used as a key in the
    // topology's lookups and in the reachable set.
    Address a;
    std::memcpy(a.data(), p, 8);
    return a;
}

const Fault *fault(const Faults &f, const std::string &command)
{
    // The result points into the topology's own map, so it stays valid for the whole call, and
    // nullptr means the command behaves normally.
    auto it = f.find(command);
    return it == f.end() ? nullptr : &it->second;
}

// The device a phy reaches, as its far end presents itself.
struct FarEnd {
    BYTE csmi_type = CSMI_SAS_NO_DEVICE_ATTACHED;
    BYTE smp_type = 0;  // DISCOVER's attached device type
    BYTE initiator = 0;
    BYTE target = 0;
};

FarEnd far_end(const Topology &t, const std::optional<Address> &a)
{
    // The defaults of FarEnd mean an empty phy. They are returned both for a phy with no attached
    // address and for an address the topology does not describe, so callers need to test only
    // csmi_type.
    FarEnd f;
    if (!a)
        return f;
    // HBAs are tested before devices and present themselves as initiators with no target protocol;
    // the devices below are the reverse, with target protocols and no initiator bits.
    if (t.is_hba(*a)) {
        f = {CSMI_SAS_END_DEVICE, 1, 0x0E, 0};
        return f;
    }
    const Device *d = t.device(*a);
    if (d == nullptr)
        return f;  // described nowhere: nothing there
    if (d->kind == Kind::Expander) {
        f = {d->fanout ? CSMI_SAS_FANOUT_EXPANDER_DEVICE : CSMI_SAS_EDGE_EXPANDER_DEVICE,
             static_cast<BYTE>(d->fanout ? 3 : 2), 0, CSMI_SAS_PROTOCOL_SMP};
        return f;
    }
    // Disks and enclosures both end up here as end devices. An enclosure speaks SSP unless it is
    // marked as SATA.
    f = {CSMI_SAS_END_DEVICE, 1, 0, d->sata ? CSMI_SAS_PROTOCOL_SATA : CSMI_SAS_PROTOCOL_SSP};
    return f;
}

// Every address an HBA's phys lead to, through any expanders.
std::set<Address> reachable(const Topology &t, const Hba &h)
{
    // A depth-first walk with an explicit stack. seen is both the result and the guard against
    // loops: two expanders that list each other would otherwise be pushed for ever.
    std::set<Address> seen;
    std::vector<Address> todo;
    // Phys with an own_type of 0 lead nowhere; phy_info() leaves the same phys out of its count.
    for (const auto &[id, p] : h.phys)
        if (p.attached && p.own_type != 0)
            todo.push_back(*p.attached);
    while (!todo.empty()) {
        Address a = todo.back();
        todo.pop_back();
        if (!seen.insert(a).second)
            continue;
        // An address that is an HBA or is not described stays in the result but leads no further.
        // Callers that need a device must look it up themselves, as target() does.
        const Device *d = t.device(a);
        if (d != nullptr && d->kind == Kind::Expander)
            for (const auto &[id, p] : d->phys)
                if (p.attached)
                    todo.push_back(*p.attached);
        // Disks in an enclosure's slots count as reachable through it, even when no expander phy
        // names them.
        if (d != nullptr && d->kind == Kind::Enclosure)
            for (const auto &[n, slot] : d->slots)
                if (slot.device)
                    todo.push_back(*slot.device);
    }
    return seen;
}

void put_be16(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void put_be32(uint8_t *p, uint32_t v)
{
    // Most significant byte first: 0x12345678 is stored as 12 34 56 78. SCSI fields use this
    // order.
    put_be16(p, v >> 16);
    put_be16(p + 2, v & 0xFFFF);
}

void put_le16(uint8_t *p, uint32_t v)
{
    // Least significant byte first, the order of ATA data words; word n of a sector lies at byte 2
    // * n.
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A text field padded with blanks, as drives report them.
void put_padded(uint8_t *p, std::size_t width, const std::string &s)
{
    // Text longer than the field is cut and no NUL is written, so a reader has to go by the width.
    for (std::size_t i = 0; i < width; ++i)
        p[i] = i < s.size() ? static_cast<uint8_t>(s[i]) : ' ';
}

// A drive carrier's registers: I2C address, type, application firmware,
// ..., boot-loader firmware at byte 12.
std::vector<uint8_t> carrier_registers(const Carrier &c)
{
    std::vector<uint8_t> r(16, 0);
    r[0] = 0xA0;
    r[1] = 0x01;
    r[2] = static_cast<uint8_t>(c.app);
    // Byte 6 carries the same authentication value that cadrel_info() reports. Registers not set
    // here read as zero.
    r[6] = static_cast<uint8_t>(c.auth);
    r[12] = static_cast<uint8_t>(c.boot);
    return r;
}

// The slot elements of an enclosure: the overall element, then slots 1 to
// the highest described.
std::vector<int> slot_codes(const Device &d)
{
    // The slots are ordered by number, so the last key is the highest. Without slots n is 0, and
    // the loop still gives the overall element, so the result is not empty.
    const int n = d.slots.empty() ? 0 : std::max(0, d.slots.rbegin()->first);
    std::vector<int> codes;
    for (int k = 0; k <= n; ++k) {
        auto it = d.slots.find(k);
        // A given status wins. Otherwise the overall element and filled slots get 1 and empty or
        // undescribed ones get 5: with disks in slots 1 and 3 and no status given, the codes are
        // 1, 1, 5, 1.
        if (it != d.slots.end() && it->second.status)
            codes.push_back(*it->second.status);
        else
            codes.push_back(k == 0 || (it != d.slots.end() && it->second.device) ? 1 : 5);
    }
    return codes;
}

std::vector<uint8_t> ses_configuration(const Device &d)
{
    // The fixed part is 8 bytes of page header, 4 bytes of descriptor header and the 36 bytes
    // counted in p[11]: 8 for the identifier at 12 and 28 of vendor, product and revision at 20,
    // taken from bytes 8 to 35 of the INQUIRY data.
    std::vector<uint8_t> p(48, 0);
    p[0] = 0x01;
    p[8] = 0x11;
    p[10] = static_cast<uint8_t>(d.elements.size());
    p[11] = 36;  // logical identifier, vendor, product, revision
    std::memcpy(&p[12], d.address.data(), 8);
    std::memcpy(&p[20], d.inquiry.data() + 8, 28);
    for (const ElementType &e : d.elements) {
        // Slot elements take their number from slot_codes(), as in ses_status(), because a reader
        // walks the status page by the counts given here. The overall element is not counted: four
        // codes are announced as three elements.
        const std::size_t n = e.type == 0x17 ? slot_codes(d).size() : e.codes.size();
        p.push_back(static_cast<uint8_t>(e.type));
        p.push_back(static_cast<uint8_t>(n > 0 ? n - 1 : 0));
        p.push_back(0);
        p.push_back(0);
    }
    // The page length leaves out the four bytes up to and including the length field. With two
    // element types the page has 48 + 8 = 56 bytes and the field says 52.
    put_be16(&p[2], static_cast<uint32_t>(p.size() - 4));
    return p;
}

std::vector<uint8_t> ses_status(const Device &d)
{
    std::vector<uint8_t> p(8, 0);
    p[0] = 0x02;
    for (const ElementType &e : d.elements) {
        std::vector<int> codes = e.type == 0x17 ? slot_codes(d) : e.codes;
        // A type with no codes still has its overall element on this page, which agrees with the
        // count of 0 that ses_configuration() gives it.
        if (codes.empty())
            codes.push_back(0);
        // Each element takes four bytes with the code in the low four bits of the first. The codes
        // 1, 1, 5, 1 add 16 bytes to the 8 of the header, so the page length becomes 20.
        for (int c : codes) {
            p.push_back(static_cast<uint8_t>(c & 0x0F));
            p.insert(p.end(), 3, 0);
        }
    }
    put_be16(&p[2], static_cast<uint32_t>(p.size() - 4));
    return p;
}

std::vector<uint8_t> ses_additional(const Topology &t, const Device &d)
{
    std::vector<uint8_t> p(8, 0);
    p[0] = 0x0A;
    for (const auto &[n, slot] : d.slots) {
        // Slot 0 stands for the overall element in slot_codes() and has no descriptor on this
        // page.
        if (n == 0)
            continue;
        // An empty slot keeps its descriptor with an all-zero phy part, so the descriptors still
        // line up with the slots described.
        std::vector<uint8_t> phy(28, 0);
        if (slot.device) {
            const Device *dev = t.device(*slot.device);
            phy[0] = 0x10;  // end device
            phy[3] = dev != nullptr && dev->sata ? 0x01 : 0x08;
            // Bytes 4 to 11 hold the address the phy is attached to, here the enclosure's own, and
            // bytes 12 to 19 the address of the device in the slot.
            std::memcpy(&phy[4], d.address.data(), 8);
            std::memcpy(&phy[12], slot.device->data(), 8);
        }
        std::vector<uint8_t> desc;
        // With an index the descriptor starts with 8 bytes and names the element, counted from 0,
        // so slot 1 has index 0; the slot number shown may be set apart from it. Without one it
        // starts with 4 bytes and the reader has to go by the order.
        if (slot.index_present) {
            desc = {0x16, 0, 0, static_cast<uint8_t>(n - 1), 1, 0, 0,
                    static_cast<uint8_t>(slot.slot_number.value_or(n))};
        } else {
            desc = {0x06, 0, 1, 0};  // the slot number falls in the phy descriptor's reserved byte
        }
        desc.insert(desc.end(), phy.begin(), phy.end());
        // The descriptor length does not count its own first two bytes: 8 + 28 = 36 bytes give 34,
        // and the short form of 32 bytes gives 30.
        desc[1] = static_cast<uint8_t>(desc.size() - 2);
        p.insert(p.end(), desc.begin(), desc.end());
    }
    put_be16(&p[2], static_cast<uint32_t>(p.size() - 4));
    return p;
}

// The allocation length a CDB gives, by its operation code.
std::size_t allocation_length(const BYTE *cdb)
{
    // deliver() uses this as an upper limit beside the data length of the request. INQUIRY with 00
    // 24 in bytes 3 and 4 allows 36 bytes. READ CAPACITY (10) has no such field and gets its fixed
    // reply size; an unlisted command gets 0 and so no data.
    switch (cdb[0]) {
    case 0x12:  // INQUIRY
    case 0x1C:  // RECEIVE DIAGNOSTIC RESULTS
        return (std::size_t{cdb[3]} << 8) | cdb[4];
    case 0x1A:  // MODE SENSE (6)
        return cdb[4];
    case 0x4D:  // LOG SENSE
    case 0x37:  // READ DEFECT DATA (10)
    case 0x26:  // the enclosure's carrier registers
        return (std::size_t{cdb[7]} << 8) | cdb[8];
    case 0x25:  // READ CAPACITY (10)
        return 8;
    case 0x9E:  // READ CAPACITY (16)
        return (std::size_t{cdb[10]} << 24) | (std::size_t{cdb[11]} << 16) | (std::size_t{cdb[12]} << 8) | cdb[13];
    default:
        return 0;
    }
}

std::string scsi_command(const BYTE *cdb)
{
    // The name is the key under which a fault for the command is configured and also goes into the
    // log, so changing a name here disconnects the faults that use it. Serial number page 0x80
    // becomes vpd-80.
    auto page = [&](const char *name, BYTE code) { return std::string(name) + "-" + hexbytes(&code, 1); };
    switch (cdb[0]) {
    case 0x12:
        return (cdb[1] & 1) != 0 ? page("vpd", cdb[2]) : "inquiry";
    case 0x25:
        return "read-capacity";
    case 0x9E:
        return cdb[1] == 0x10 ? "read-capacity-16" : "scsi-9e";
    case 0x1A:
        // The mask takes off the two page control bits, so current, changeable, default and saved
        // values of a page share one fault: 0x04 and 0x44 both give mode-04.
        return page("mode", static_cast<BYTE>(cdb[2] & 0x3F));
    case 0x4D:
        return page("log", static_cast<BYTE>(cdb[2] & 0x3F));
    case 0x37:
        return "defects";
    case 0x1C:
        return page("diag", cdb[2]);
    case 0x26:
        return "carrier-regs";
    default:
        return page("scsi", cdb[0]);
    }
}

void copy_text(char *dst, std::size_t size, const std::string &s)
{
    // Unlike put_padded(), this leaves a terminated string with zeros behind it. size must be at
    // least 1, since one byte is kept for the NUL.
    std::memset(dst, 0, size);
    std::memcpy(dst, s.data(), std::min(s.size(), size - 1));
}

// Serves one call and is then discarded. It holds references to the caller's topology, device name
// and buffer, so it must not outlive the call to answer() that creates it.
class Answer {
public:
    Answer(const Topology &t, const std::string &dev, uint32_t code, std::vector<uint8_t> &buf, uint32_t number)
        : t_(t), dev_(dev), code_(code), buf_(buf), number_(number)
    {
    }

    Reply run()
    {
        char head[160];
        // The sg devices and the host information request come before the header check because
        // their structures do not begin with an IOCTL_HEADER; read as one, their bytes would be
        // taken for a length and a timeout.
        if (dev_.rfind("sg", 0) == 0)
            return sg_id();
        if (code_ == kMptHostInfoRequest)
            return host_info();
        if (buf_.size() < sizeof(IOCTL_HEADER)) {
            std::snprintf(head, sizeof head, "%s code=0x%08X short buffer of %zu bytes", dev_.c_str(), code_,
                          buf_.size());
            return refuse(EINVAL, head);
        }
        auto *h = reinterpret_cast<IOCTL_HEADER *>(buf_.data());
        std::snprintf(head, sizeof head, "%s ctl=%u code=0x%08X length=%u timeout=%u", dev_.c_str(),
                      h->IOControllerNumber, code_, h->Length, h->Timeout);
        r_.log = head;
        // The handlers below use hba_ without testing it, so a controller that is not found has to
        // end the call here. host_info() comes in earlier and does its own lookup.
        hba_ = t_.hba(dev_, h->IOControllerNumber);
        if (hba_ == nullptr)
            return refuse(ENODEV, r_.log + " no such controller");
        // Length counts the bytes after the header, so it must equal the buffer size less the
        // header. A mismatch is reported through ReturnCode, as a driver would for a malformed
        // request, and not as an errno.
        if (h->Length != buf_.size() - sizeof(IOCTL_HEADER) || h->Timeout != kCsmiTimeoutSeconds ||
            h->Direction != 0)
            return bad("header");
        switch (code_) {
        case CC_CSMI_SAS_GET_DRIVER_INFO:
            return fixed<CSMI_SAS_DRIVER_INFO_BUFFER>("driver-info", [this](auto &b) { driver_info(b); });
        case CC_CSMI_SAS_GET_CNTLR_CONFIG:
            return fixed<CSMI_SAS_CNTLR_CONFIG_BUFFER>("config", [this](auto &b) { config(b); });
        case CC_CSMI_SAS_GET_CNTLR_STATUS:
            return fixed<CSMI_SAS_CNTLR_STATUS_BUFFER>("status",
                                                       [this](auto &b) { b.Status.uStatus = hba_->status; });
        case CC_CSMI_SAS_GET_PHY_INFO:
            return fixed<CSMI_SAS_PHY_INFO_BUFFER>("phy-info", [this](auto &b) { phy_info(b); });
        case CC_CSMI_SAS_GET_CONNECTOR_INFO:
            return fixed<CSMI_SAS_CONNECTOR_INFO_BUFFER>("connector-info", [this](auto &b) { connectors(b); });
        case CC_CSMI_SAS_GET_RAID_INFO:
            return fixed<CSMI_SAS_RAID_INFO_BUFFER>("raid-info", [this](auto &b) { raid_info(b); });
        case CC_CSMI_SAS_GET_RAID_CONFIG:
            return raid_config();
        case CC_CSMI_SAS_GET_SCSI_ADDRESS:
            return fixed<CSMI_SAS_GET_SCSI_ADDRESS_BUFFER>("scsi-address", [this](auto &b) { scsi_address(b); });
        case CC_CSMI_SAS_GET_LOCATION:
            return location();
        case CC_CSMI_SAS_GET_CADREL_INFO:
            return fixed<CSMI_SAS_CADREL_INFO_BUFFER>("cadrel-info", [this](auto &b) { cadrel_info(b); });
        case CC_CSMI_SAS_READ_I2C:
            return fixed<CSMI_SAS_I2C_TRANSFER_BUFFER>("i2c", [this](auto &b) { read_i2c(b); });
        case CC_CSMI_SAS_SMP_PASSTHRU:
            return smp();
        case CC_CSMI_SAS_SSP_PASSTHRU:
            return ssp();
        case CC_CSMI_SAS_STP_PASSTHRU:
            return stp();
        default:
            return refuse(ENOTTY, r_.log + " not served");
        }
    }

private:
    Reply refuse(int e, const std::string &line)
    {
        // For calls that fail as a whole. The line given replaces the log, so callers pass r_.log
        // with their reason added when they want to keep the text so far.
        r_.result = -1;
        r_.error = e;
        r_.touched = false;
        r_.log = line;
        return r_;
    }

    Reply bad(const char *what)
    {
        // Writes into the header, so the buffer must be known to hold one; run() has checked that
        // before any handler can get here. result and error are left alone.
        reinterpret_cast<IOCTL_HEADER *>(buf_.data())->ReturnCode = kStatusInvalidParameter;
        r_.log += std::string(" bad ") + what;
        return r_;
    }

    // The command's fault, if any: true when the control itself fails.
    bool control_fault(const Fault *f)
    {
        if (f == nullptr)
            return false;
        // An errno fault stops the handler before it has written anything. An rc fault only plants
        // the code and returns false, so the reply is still built behind it. Other kinds are left
        // for the handler to apply at the end.
        if (f->kind == "errno") {
            r_.result = -1;
            r_.error = static_cast<int>(f->value);
            r_.touched = false;
            r_.log += " -> errno " + std::to_string(f->value);
            return true;
        }
        if (f->kind == "rc") {
            reinterpret_cast<IOCTL_HEADER *>(buf_.data())->ReturnCode = static_cast<ULONG>(f->value);
            r_.log += " -> rc " + std::to_string(f->value);
        }
        return false;
    }

    // Random bytes from the fault's seed and this control's number.
    std::mt19937 noise(const Fault *f)
    {
        r_.log += " -> noise";
        // The same fault value and call number give the same bytes, which makes a noisy run
        // repeatable, while successive calls differ. Value 2 at call 3 seeds with 2 * 7919 + 3 =
        // 15841; the unsigned sum may wrap without harm.
        return std::mt19937(static_cast<uint32_t>(f->value) * 7919u + number_);
    }

    static void scramble(std::mt19937 &rng, void *p, std::size_t n)
    {
        // One draw is spent per byte and the generator is passed by reference, so a length drawn
        // afterwards continues the same sequence.
        auto *b = static_cast<uint8_t *>(p);
        for (std::size_t i = 0; i < n; ++i)
            b[i] = static_cast<uint8_t>(rng());
    }

    template <typename B, typename Fill>
    Reply fixed(const char *name, Fill fill)
    {
        // B must be the structure that belongs to the code, since the exact size is all that is
        // checked before the cast. name serves as log text and as fault key.
        if (buf_.size() != sizeof(B))
            return bad("size");
        r_.log += std::string(" ") + name;
        const Fault *f = fault(hba_->faults, name);
        if (control_fault(f))
            return r_;
        // Request and reply share the buffer: a fill function finds its inputs, such as an address
        // or a handle, in the structure it is about to complete.
        fill(*reinterpret_cast<B *>(buf_.data()));
        if (f != nullptr && f->kind == "noise") {
            // The noise starts behind the header, so ReturnCode survives and the caller sees a
            // reply that claims success with senseless contents.
            std::mt19937 rng = noise(f);
            scramble(rng, buf_.data() + sizeof(IOCTL_HEADER), buf_.size() - sizeof(IOCTL_HEADER));
        }
        // For these two commands the bytes fault changes one count and nothing else, so the reply
        // announces more or fewer entries than it describes. For the other commands served here it
        // has no effect.
        if (f != nullptr && f->kind == "bytes" && std::strcmp(name, "phy-info") == 0) {
            reinterpret_cast<CSMI_SAS_PHY_INFO_BUFFER *>(buf_.data())->Information.bNumberOfPhys =
                static_cast<BYTE>(f->value);
            r_.log += " -> phys " + std::to_string(f->value);
        }
        if (f != nullptr && f->kind == "bytes" && std::strcmp(name, "raid-info") == 0) {
            reinterpret_cast<CSMI_SAS_RAID_INFO_BUFFER *>(buf_.data())->Information.uMaxDrivesPerSet =
                static_cast<ULONG>(f->value);
            r_.log += " -> max drives " + std::to_string(f->value);
        }
        return r_;
    }

    // A disk or enclosure this HBA reaches, by its address.
    const Device *target(const BYTE *address) const
    {
        const Address a = address_of(address);
        const Device *d = t_.device(a);
        // Expanders are left out because they answer SMP and no SCSI or ATA commands. A device
        // that is described but not connected to this HBA counts as absent too.
        if (d == nullptr || d->kind == Kind::Expander || reachable(t_, *hba_).count(a) == 0)
            return nullptr;
        return d;
    }

    // The reachable disk holding a drive carrier with that I2C handle.
    const Device *carrier_of(int handle) const
    {
        // Collected once before the loop, as the walk is the same for each candidate. The carrier
        // found may still be marked as not present, which the callers test themselves.
        const std::set<Address> seen = reachable(t_, *hba_);
        for (const auto &[a, d] : t_.devices)
            if (d.kind == Kind::Disk && d.carrier && d.i2c_handle == handle && seen.count(a) != 0)
                return &d;
        return nullptr;
    }

    void fail_rc(ULONG rc, const std::string &why)
    {
        // The call itself goes through and the buffer goes back with this code in its header, in
        // contrast to refuse(). It also overwrites a code planted by an rc fault.
        reinterpret_cast<IOCTL_HEADER *>(buf_.data())->ReturnCode = rc;
        r_.log += " -> " + why;
    }

    // --- the MPT driver's host information and the SCSI generic devices ---

    Reply host_info()
    {
        char head[160];
        std::snprintf(head, sizeof head, "%s code=0x%08X host-info", dev_.c_str(), code_);
        r_.log = head;
        if (buf_.size() != sizeof(qv_host_info_t))
            return refuse(EINVAL, r_.log + " bad size");
        auto &info = *reinterpret_cast<qv_host_info_t *>(buf_.data());
        r_.log += " ioc=" + std::to_string(info.hdr.iocnum);
        hba_ = t_.hba(dev_, info.hdr.iocnum);
        if (hba_ == nullptr)
            return refuse(ENODEV, r_.log + " no such controller");
        const Fault *f = fault(hba_->faults, "host-info");
        if (control_fault(f))
            return r_;
        info.vendor = 0x1000;
        info.device = 0x0087;
        info.host_no = static_cast<uint16_t>(hba_->host);
        // This noise covers the whole structure, its header included. The host number in the log
        // line is read back from the buffer and so shows what the caller will see.
        if (f != nullptr && f->kind == "noise") {
            std::mt19937 rng = noise(f);
            scramble(rng, buf_.data(), buf_.size());
        }
        r_.log += " -> host " + std::to_string(info.host_no);
        return r_;
    }

    Reply sg_id()
    {
        char head[160];
        std::snprintf(head, sizeof head, "%s code=0x%08X sg-id", dev_.c_str(), code_);
        r_.log = head;
        if (code_ != kSgGetScsiIdRequest)
            return refuse(ENOTTY, r_.log + " not served");
        if (buf_.size() != sizeof(sas_sg_scsi_id))
            return refuse(EINVAL, r_.log + " bad size");
        // The number after sg picks the entry: sg3 looks up 3. The faults belong to that entry,
        // since no HBA is looked up on this path.
        auto it = t_.sgs.find(std::atoi(dev_.c_str() + 2));
        if (it == t_.sgs.end())
            return refuse(ENODEV, r_.log + " no such device");
        const Sg &g = it->second;
        const Fault *f = fault(g.faults, "sg-id");
        // Only an errno fault is passed on, because control_fault() would store an rc in an
        // IOCTL_HEADER, which this structure does not have.
        if (f != nullptr && f->kind == "errno") {
            control_fault(f);
            return r_;
        }
        auto &id = *reinterpret_cast<sas_sg_scsi_id *>(buf_.data());
        std::memset(&id, 0, sizeof id);
        id.host_no = g.host;
        id.channel = g.channel;
        id.scsi_id = g.target;
        id.lun = g.lun;
        id.scsi_type = g.type;
        id.h_cmd_per_lun = 7;
        id.d_queue_depth = 32;
        if (f != nullptr && f->kind == "noise") {
            std::mt19937 rng = noise(f);
            scramble(rng, buf_.data(), buf_.size());
        }
        return r_;
    }

    // --- RAID sets ---

    void raid_info(CSMI_SAS_RAID_INFO_BUFFER &b)
    {
        // Sets of 2 and 5 drives give 5, the number of entries a raid-config buffer needs to suit
        // either. Values from the description take precedence over both computed ones.
        ULONG most = 0;
        for (const RaidSet &r : hba_->raids)
            most = std::max<ULONG>(most, static_cast<ULONG>(r.drives.size()));
        b.Information.uNumRaidSets = hba_->raid_sets.value_or(static_cast<ULONG>(hba_->raids.size()));
        b.Information.uMaxDrivesPerSet = hba_->raid_max_drives.value_or(most);
    }

    // The entry a drive of a set gets: its texts as given, else the disk's.
    void raid_drive(CSMI_SAS_RAID_DRIVES &e, const RaidDrive &r)
    {
        const Device *d = t_.device(r.address);
        std::string model, firmware, serial;
        if (d != nullptr) {
            // INQUIRY text has fixed widths and no NUL, so the lengths are given: 24 bytes of
            // vendor and product from 8 on, and 4 of firmware from 32. A drive whose disk is not
            // described gets blanks unless the set names its texts.
            model.assign(reinterpret_cast<const char *>(d->inquiry.data() + 8), 24);
            firmware.assign(reinterpret_cast<const char *>(d->inquiry.data() + 32), 4);
            serial = d->serial.value_or("");
        }
        put_padded(e.bModel, sizeof e.bModel, r.model.value_or(model));
        put_padded(e.bFirmware, sizeof e.bFirmware, r.firmware.value_or(firmware));
        put_padded(e.bSerialNumber, sizeof e.bSerialNumber, r.serial.value_or(serial));
        std::memcpy(e.bSASAddress, r.address.data(), 8);
        e.bDriveStatus = static_cast<BYTE>(r.status);
        e.bDriveUsage = static_cast<BYTE>(r.usage);
    }

    Reply raid_config()
    {
        if (buf_.size() < sizeof(CSMI_SAS_RAID_CONFIG_BUFFER))
            return bad("size");
        auto &c = reinterpret_cast<CSMI_SAS_RAID_CONFIG_BUFFER *>(buf_.data())->Configuration;
        r_.log += " raid-config set=" + std::to_string(c.uRaidSetIndex);
        const RaidSet *set = nullptr;
        for (const RaidSet &r : hba_->raids)
            if (static_cast<ULONG>(r.index) == c.uRaidSetIndex)
                set = &r;
        // A fault of the set itself goes before one of the HBA. It is applied before the missing
        // set is reported, so an HBA fault also hits requests for sets that do not exist.
        const Fault *f = set != nullptr ? fault(set->faults, "raid-config") : nullptr;
        if (f == nullptr)
            f = fault(hba_->faults, "raid-config");
        if (control_fault(f))
            return r_;
        if (set == nullptr) {
            fail_rc(kStatusInvalidParameter, "no such set");
            return r_;
        }
        // Whole entries that fit behind the fixed part; a remainder is ignored, so space for two
        // and a half entries holds two. Nothing of the set is written when its drives do not fit.
        const std::size_t room = (buf_.size() - kRaidConfigFixedBytes) / sizeof(CSMI_SAS_RAID_DRIVES);
        if (set->drives.size() > room) {
            fail_rc(kStatusInvalidParameter, "buffer too small");
            return r_;
        }
        c.uCapacity = set->capacity;
        c.uStripeSize = set->stripe;
        c.bRaidType = static_cast<BYTE>(set->type);
        c.bStatus = static_cast<BYTE>(set->status);
        c.bInformation = static_cast<BYTE>(set->information);
        c.bDriveCount = static_cast<BYTE>(set->drives.size());
        auto *entries = reinterpret_cast<CSMI_SAS_RAID_DRIVES *>(buf_.data() + kRaidConfigFixedBytes);
        for (std::size_t i = 0; i < set->drives.size(); ++i)
            raid_drive(entries[i], set->drives[i]);
        // The noise leaves the header and the four bytes after it as they are.
        built_fault(f, sizeof(IOCTL_HEADER) + 4, c.bDriveCount);
        return r_;
    }

    // A variable-length reply's fault once it is built: noise for all from
    // byte `from` on, or a count that claims the fault's value.
    void built_fault(const Fault *f, std::size_t from, BYTE &count)
    {
        if (f != nullptr && f->kind == "noise") {
            std::mt19937 rng = noise(f);
            scramble(rng, buf_.data() + from, buf_.size() - from);
        } else if (f != nullptr && f->kind == "bytes") {
            // count refers to a byte inside the reply, and the entries stay as built: with a value
            // of 9 a set of two drives claims nine while two were filled in.
            count = static_cast<BYTE>(f->value);
            r_.log += " -> claims " + std::to_string(f->value);
        }
    }

    // --- SCSI addresses and locations ---

    void scsi_address(CSMI_SAS_GET_SCSI_ADDRESS_BUFFER &b)
    {
        r_.log += " of=" + hex(address_of(b.bSASAddress));
        const Device *d = target(b.bSASAddress);
        // scsi_target is optional, so target 0 is an ordinary address and only a device without
        // one is refused.
        if (d == nullptr || !d->scsi_target) {
            fail_rc(kStatusInvalidParameter, "no SCSI address");
            return;
        }
        b.bHostIndex = static_cast<BYTE>(hba_->host);
        b.bPathId = static_cast<BYTE>(d->scsi_path);
        b.bTargetId = static_cast<BYTE>(*d->scsi_target);
        b.bLun = 0;
    }

    void identifier(CSMI_SAS_LOCATION_IDENTIFIER &id, const Address &a)
    {
        // The address is given for each identifier, while the bay is added with its own flag when
        // known. The I2C handle has no flag here and stays 0 for a disk without one.
        std::memset(&id, 0, sizeof id);
        id.bLocationFlags = CSMI_SAS_LOCATE_SAS_ADDRESS_VALID;
        std::memcpy(id.bSASAddress, a.data(), 8);
        const Device *d = t_.device(a);
        if (d != nullptr && d->bay) {
            id.bLocationFlags |= CSMI_SAS_LOCATE_BAY_IDENTIFIER_VALID;
            id.bBayIdentifier = static_cast<BYTE>(*d->bay);
        }
        if (d != nullptr && d->i2c_handle)
            id.bI2cDeviceHandle = static_cast<BYTE>(*d->i2c_handle);
    }

    Reply location()
    {
        if (buf_.size() < kLocationFixedBytes)
            return bad("size");
        auto &b = *reinterpret_cast<CSMI_SAS_GET_LOCATION_BUFFER *>(buf_.data());
        r_.log += " location of=" + std::to_string(b.bHostIndex) + ":" + std::to_string(b.bPathId) + ":" +
                  std::to_string(b.bTargetId) + ":" + std::to_string(b.bLun);
        // The caller states the size of one identifier, and it must match the structure used here,
        // or the entries would be read at wrong offsets.
        if (b.bLengthOfLocationIdentifier != sizeof(CSMI_SAS_LOCATION_IDENTIFIER) || b.bIdentify != 0)
            return bad("request");
        const Fault *f = fault(hba_->faults, "location");
        if (control_fault(f))
            return r_;
        // What sits at that address: a disk, or a RAID set's drives.
        std::vector<Address> found;
        if (b.bHostIndex == hba_->host && b.bLun == 0) {
            const std::set<Address> seen = reachable(t_, *hba_);
            for (const auto &[a, d] : t_.devices)
                if (d.kind == Kind::Disk && d.scsi_target == int{b.bTargetId} && d.scsi_path == b.bPathId &&
                    seen.count(a) != 0)
                    found.push_back(a);
            // A RAID set takes up one SCSI address but is several disks: if target 4 is a set of
            // two drives, the reply has two identifiers. A set without a target compares unequal
            // to any number and is passed over.
            for (const RaidSet &r : hba_->raids)
                if (r.scsi_target == int{b.bTargetId} && b.bPathId == 0)
                    for (const RaidDrive &d : r.drives)
                        found.push_back(d.address);
        }
        if (found.empty()) {
            fail_rc(kStatusInvalidParameter, "nothing there");
            return r_;
        }
        const std::size_t room = (buf_.size() - kLocationFixedBytes) / sizeof(CSMI_SAS_LOCATION_IDENTIFIER);
        // The count goes into a single byte, hence the limit of 255 beside the space in the
        // buffer.
        if (found.size() > room || found.size() > 255) {
            fail_rc(kStatusInvalidParameter, "buffer too small");
            return r_;
        }
        auto *ids = reinterpret_cast<CSMI_SAS_LOCATION_IDENTIFIER *>(buf_.data() + kLocationFixedBytes);
        for (std::size_t i = 0; i < found.size(); ++i)
            identifier(ids[i], found[i]);
        b.bNumberOfLocationIdentifiers = static_cast<BYTE>(found.size());
        r_.log += " -> " + std::to_string(found.size()) + " identifiers";
        built_fault(f, sizeof(IOCTL_HEADER) + 5, b.bNumberOfLocationIdentifiers);
        return r_;
    }

    // --- drive carriers ---

    void cadrel_info(CSMI_SAS_CADREL_INFO_BUFFER &b)
    {
        r_.log += " handle=" + std::to_string(b.bI2cDeviceHandle);
        std::memset(&b.CadrelInfo, 0, sizeof b.CadrelInfo);
        const Device *d = carrier_of(b.bI2cDeviceHandle);
        // A missing carrier is a valid answer here: the cleared structure says not present and
        // ReturnCode is left alone. read_i2c() treats the same case as a failure.
        if (d == nullptr || !d->carrier->present)
            return;
        b.CadrelInfo.bDevicePresent = 1;
        b.CadrelInfo.bAuthenticationStatus = static_cast<BYTE>(d->carrier->auth);
    }

    void read_i2c(CSMI_SAS_I2C_TRANSFER_BUFFER &b)
    {
        auto &x = b.I2cDataBuffer;
        r_.log += " handle=" + std::to_string(b.bI2cDeviceHandle) + " offset=" + std::to_string(x.uOffset) +
                  " length=" + std::to_string(x.uTransferLength);
        const Device *d = carrier_of(b.bI2cDeviceHandle);
        // The length is checked before the copy below, because it comes from the caller and bounds
        // the writes into bDataBuffer.
        if (d == nullptr || !d->carrier->present || x.uTransferLength > sizeof x.bDataBuffer) {
            fail_rc(kStatusInvalidParameter, "no carrier");
            return;
        }
        const std::vector<uint8_t> regs = carrier_registers(*d->carrier);
        // Reading past the 16 registers gives zeros. With offset 12 and length 8, the first byte
        // is the boot-loader firmware and the last four lie beyond the end.
        std::memset(x.bDataBuffer, 0, sizeof x.bDataBuffer);
        for (std::size_t i = 0; i < x.uTransferLength; ++i)
            x.bDataBuffer[i] = x.uOffset + i < regs.size() ? regs[x.uOffset + i] : 0;
    }

    void driver_info(CSMI_SAS_DRIVER_INFO_BUFFER &b)
    {
        auto &i = b.Information;
        copy_text(i.szName, sizeof i.szName, hba_->driver_name);
        copy_text(i.szDescription, sizeof i.szDescription, hba_->driver_desc);
        i.usMajorRevision = hba_->driver_version[0];
        i.usMinorRevision = hba_->driver_version[1];
        i.usBuildRevision = hba_->driver_version[2];
        i.usReleaseRevision = hba_->driver_version[3];
        i.usCSMIMajorRevision = 0;
        i.usCSMIMinorRevision = 82;
    }

    void config(CSMI_SAS_CNTLR_CONFIG_BUFFER &b)
    {
        auto &c = b.Configuration;
        c.uBoardID = hba_->board;
        c.usSlotNumber = hba_->slot_number;
        c.bIoBusType = hba_->bus_type;
        c.BusAddress.PciAddress.bBusNumber = hba_->pci[0];
        c.BusAddress.PciAddress.bDeviceNumber = hba_->pci[1];
        c.BusAddress.PciAddress.bFunctionNumber = hba_->pci[2];
        copy_text(c.szSerialNumber, sizeof c.szSerialNumber, hba_->serial);
        c.usMajorRevision = hba_->firmware[0];
        c.usMinorRevision = hba_->firmware[1];
        c.usBuildRevision = hba_->firmware[2];
        c.usReleaseRevision = hba_->firmware[3];
        c.usBIOSMajorRevision = hba_->bios[0];
        c.usBIOSMinorRevision = hba_->bios[1];
        c.usBIOSBuildRevision = hba_->bios[2];
        c.usBIOSReleaseRevision = hba_->bios[3];
    }

    void phy_info(CSMI_SAS_PHY_INFO_BUFFER &b)
    {
        auto &info = b.Information;
        std::memset(&info, 0, sizeof info);
        int count = 0;
        for (const auto &[id, p] : hba_->phys) {
            if (id >= CSMI_SAS_MAX_PHYS)
                continue;
            // Entries are placed by phy number and not packed. Phys 0, 1 and 4 fill those three
            // places and are counted as 3, so a reader must not stop at the count as an index.
            CSMI_SAS_PHY_ENTITY &e = info.Phy[id];
            e.Identify.bDeviceType = static_cast<BYTE>(p.own_type);
            e.Identify.bInitiatorPortProtocol = CSMI_SAS_PROTOCOL_SSP | CSMI_SAS_PROTOCOL_STP | CSMI_SAS_PROTOCOL_SMP;
            std::memcpy(e.Identify.bSASAddress, hba_->address.data(), 8);
            e.Identify.bPhyIdentifier = static_cast<BYTE>(id);
            // Without a port number the phy forms a port of its own, numbered like the phy. The
            // rate works alike: a given one is used, otherwise it depends on whether anything is
            // attached.
            e.bPortIdentifier = static_cast<BYTE>(p.port >= 0 ? p.port : id);
            const FarEnd far = far_end(t_, p.attached);
            e.bNegotiatedLinkRate =
                static_cast<BYTE>(p.rate >= 0 ? p.rate : far.csmi_type != CSMI_SAS_NO_DEVICE_ATTACHED ? 0x09 : 0);
            e.Attached.bDeviceType = far.csmi_type;
            e.Attached.bInitiatorPortProtocol = far.initiator;
            e.Attached.bTargetPortProtocol = far.target;
            // far_end() reports a device only when attached holds a value, so this test also
            // guards the access to it.
            if (far.csmi_type != CSMI_SAS_NO_DEVICE_ATTACHED)
                std::memcpy(e.Attached.bSASAddress, p.attached->data(), 8);
            if (p.own_type != 0)
                ++count;
        }
        info.bNumberOfPhys = static_cast<BYTE>(count);
    }

    void connectors(CSMI_SAS_CONNECTOR_INFO_BUFFER &b)
    {
        for (const auto &[phy, name] : hba_->connectors) {
            CSMI_SAS_CONNECTOR_INFO &c = b.Reference[phy];
            // The name is padded with blanks and has no NUL when it fills the field. Phys without
            // a name keep what the caller sent.
            std::memset(c.bConnector, ' ', sizeof c.bConnector);
            std::memcpy(c.bConnector, name.data(), std::min(name.size(), sizeof c.bConnector));
        }
    }

    // A pass-through's fault of the HBA (for all of its kind) or of the
    // device (for that command). Applied after the answer is built.
    const Fault *pass_fault(const char *kind, const Device *d, const std::string &command)
    {
        // The narrowest fault wins: for discover-5 the device's discover-5, then its discover for
        // any phy, then the HBA's fault for the kind of pass-through. With no device the last one
        // alone is tried.
        const Fault *f = d != nullptr ? fault(d->faults, command) : nullptr;
        if (f == nullptr && d != nullptr && command.rfind("discover-", 0) == 0)
            f = fault(d->faults, "discover");
        return f != nullptr ? f : fault(hba_->faults, kind);
    }

    Reply smp()
    {
        if (buf_.size() != sizeof(CSMI_SAS_SMP_PASSTHRU_BUFFER))
            return bad("size");
        auto &p = reinterpret_cast<CSMI_SAS_SMP_PASSTHRU_BUFFER *>(buf_.data())->Parameters;
        const Address dest = address_of(p.bDestinationSASAddress);
        const BYTE function = p.Request.bFunction;
        const BYTE phy = p.Request.bAdditionalRequestBytes[5];  // request byte 9
        std::string command = function == 0x00   ? "report-general"
                              : function == 0x01 ? "manufacturer"
                              : function == 0x10 ? "discover-" + std::to_string(phy)
                                                 : "smp-" + hexbytes(&function, 1);
        r_.log += " smp dest=" + hex(dest) + " phy=" + std::to_string(p.bPhyIdentifier) +
                  " port=" + std::to_string(p.bPortIdentifier) + " " + command;
        // Four bytes are the fixed start of an SMP request, and the length may not claim more than
        // the request structure holds.
        if (p.Request.bFrameType != 0x40 || p.uRequestLength < 4 || p.uRequestLength > sizeof p.Request ||
            p.bConnectionRate != 0)
            return bad("request");
        // Expanders and enclosures answer SMP. A disk at that address, or a device this HBA does
        // not reach, is treated like an empty address and gets the rejected connection below.
        const Device *d = t_.device(dest);
        if (d == nullptr || (d->kind != Kind::Expander && d->kind != Kind::Enclosure) ||
            reachable(t_, *hba_).count(dest) == 0)
            d = nullptr;
        const Fault *f = pass_fault("smp", d, command);
        if (control_fault(f))
            return r_;
        std::memset(&p.Response, 0, sizeof p.Response);
        p.uResponseBytes = 0;
        if (d == nullptr) {
            p.bConnectionStatus = kOpenRejectNoDestination;
            r_.log += " -> no destination";
            return r_;
        }
        BYTE *resp = reinterpret_cast<BYTE *>(&p.Response);
        resp[0] = 0x41;
        resp[1] = function;
        // The described count wins; otherwise it is the highest phy number plus one, so phys 0 and
        // 5 give 6. Numbers in between exist but have nothing attached.
        const int phys = d->phy_count ? *d->phy_count : d->phys.empty() ? 0 : d->phys.rbegin()->first + 1;
        if (function == 0x00) {
            resp[9] = static_cast<BYTE>(phys);
            p.uResponseBytes = 32;
        } else if (function == 0x01) {
            // The INQUIRY data supplies the texts: vendor goes to byte 12, product to 20 and
            // revision to 36, so SMP and SCSI show the same identity.
            std::memcpy(resp + 12, d->inquiry.data() + 8, 8);
            std::memcpy(resp + 20, d->inquiry.data() + 16, 16);
            std::memcpy(resp + 36, d->inquiry.data() + 32, 4);
            p.uResponseBytes = 64;
        } else if (function == 0x10 && p.uRequestLength >= 12) {
            // Discover needs a request long enough to contain the phy number at byte 9; a shorter
            // one ends in the last branch as an unknown function. A phy inside the count but not
            // described is answered as present and unattached.
            if (phy >= phys) {
                resp[2] = kSmpPhyDoesNotExist;
            } else {
                resp[9] = phy;
                std::memcpy(resp + 16, d->address.data(), 8);
                auto it = d->phys.find(phy);
                if (it != d->phys.end()) {
                    const Phy &q = it->second;
                    const FarEnd far = far_end(t_, q.attached);
                    const int type = q.device_type.value_or(far.smp_type);
                    // The attached type sits in bits 4 to 6 of its byte, so an edge expander, type
                    // 2, is stored as 0x20.
                    resp[12] = static_cast<BYTE>((type & 0x07) << 4);
                    resp[14] = far.initiator;
                    resp[15] = static_cast<BYTE>(q.target.value_or(far.target));
                    // The description can force type 0 on a phy that has a device, and then the
                    // address is withheld as well.
                    if (type != 0 && q.attached)
                        std::memcpy(resp + 24, q.attached->data(), 8);
                    if (q.virtual_phy)
                        resp[43] |= 0x80;
                }
            }
            p.uResponseBytes = 64;
        } else {
            resp[2] = kSmpUnknownFunction;
        }
        if (f != nullptr && f->kind == "noise") {
            std::mt19937 rng = noise(f);
            scramble(rng, resp, sizeof p.Response);
            // A result of 0 means the function was accepted, so the caller goes on to read the
            // noise. The length drawn next can exceed the response structure by up to 63 bytes.
            resp[2] = 0;
            p.uResponseBytes = static_cast<ULONG>(rng() % (sizeof p.Response + 64));
        } else if (f != nullptr) {
            if (f->kind == "connection")
                p.bConnectionStatus = static_cast<BYTE>(f->value);
            else if (f->kind == "result")
                resp[2] = static_cast<BYTE>(f->value);
            else if (f->kind == "bytes")
                p.uResponseBytes = static_cast<ULONG>(f->value);
            r_.log += " -> " + f->kind + " " + std::to_string(f->value);
        }
        return r_;
    }

    Reply ssp()
    {
        if (buf_.size() < kSspBufferBytes)
            return bad("size");
        auto *b = reinterpret_cast<CSMI_SAS_SSP_PASSTHRU_BUFFER *>(buf_.data());
        auto &p = b->Parameters;
        auto &s = b->Status;
        const Address dest = address_of(p.bDestinationSASAddress);
        const BYTE *cdb = p.bCDB;
        const std::string command = scsi_command(cdb);
        // The CDB length is not checked until below, so the log limits it to the 16 bytes the
        // field holds.
        r_.log += " ssp dest=" + hex(dest) + " phy=" + std::to_string(p.bPhyIdentifier) +
                  " port=" + std::to_string(p.bPortIdentifier) +
                  " cdb=" + hexbytes(cdb, std::min<std::size_t>(p.bCDBLength, 16)) + " " + command;
        // The size is tested twice because uDataLength can be read only once the fixed part is
        // known to be there. After this test the data area matches it exactly, which reached() and
        // deliver() rely on.
        if (buf_.size() != kSspBufferBytes + p.uDataLength || p.bCDBLength == 0 || p.bCDBLength > 16)
            return bad("size");
        static const BYTE zero_lun[8] = {};
        if (p.uFlags != CSMI_SAS_SSP_READ || p.bConnectionRate != 0 || std::memcmp(p.bLun, zero_lun, 8) != 0)
            return bad("parameters");
        const Device *d = target(p.bDestinationSASAddress);
        const Fault *f = pass_fault("ssp", d, command);
        // The order matters: an errno fault returns with the buffer as it came, and reached() then
        // clears the status and data before anything is written to them.
        if (control_fault(f) || !reached(*b, d))
            return r_;
        std::vector<uint8_t> reply;
        if (!scsi_reply(*d, cdb, reply)) {
            s.bStatus = kCheckCondition;
            s.bDataPresent = 2;  // sense data: illegal request, invalid field in CDB
            s.bResponse[0] = 0x70;
            s.bResponse[2] = 0x05;
            s.bResponse[12] = 0x24;
            r_.log += " -> check condition";
        }
        // The transport has done its work even when the command was rejected, so this is set
        // beside a check condition too. reply is then empty and deliver() reports no data.
        s.bSSPStatus = 1;  // completed
        deliver(*b, reply, allocation_length(cdb), f);
        return r_;
    }

    // A pass-through's far end: its status and data area cleared, or, when
    // nobody is at the address, the connection rejected (false).
    template <typename Buffer>
    bool reached(Buffer &b, const Device *d)
    {
        std::memset(&b.Status, 0, sizeof b.Status);
        // Clearing the whole data area makes the bytes behind a short reply zero, so none of the
        // caller's own data looks like an answer.
        std::memset(b.bDataBuffer, 0, b.Parameters.uDataLength);
        if (d != nullptr)
            return true;
        b.Status.bConnectionStatus = kOpenRejectNoDestination;
        r_.log += " -> no destination";
        return false;
    }

    // A pass-through's data: at most what was asked and `most`; then the
    // command's fault, if any.
    template <typename Buffer>
    void deliver(Buffer &b, const std::vector<uint8_t> &reply, std::size_t most, const Fault *f)
    {
        auto &s = b.Status;
        const ULONG asked = b.Parameters.uDataLength;
        // The smallest of three limits: 96 bytes of reply, 36 asked for and an allocation length
        // of 64 give 36. The handlers build replies at full length and leave the cutting to this
        // place.
        const std::size_t n = std::min({reply.size(), std::size_t{asked}, most});
        if (n != 0)
            std::memcpy(b.bDataBuffer, reply.data(), n);
        s.uDataBytes = static_cast<ULONG>(n);
        if (f == nullptr)
            return;
        if (f->kind == "noise") {
            std::mt19937 rng = noise(f);
            // The SSP and STP status structures differ, and the test lets one template serve both:
            // the line is compiled only where bStatus exists. A good status makes the caller look
            // at the noise.
            if constexpr (requires { s.bStatus; })
                s.bStatus = 0;
            scramble(rng, b.bDataBuffer, asked);
            // Up to 63 bytes more than asked may be claimed, while the noise itself stays inside
            // the data area.
            s.uDataBytes = static_cast<ULONG>(rng() % (asked + 64));
            return;
        }
        if (f->kind == "connection")
            s.bConnectionStatus = static_cast<BYTE>(f->value);
        else if (f->kind == "bytes")
            s.uDataBytes = static_cast<ULONG>(f->value);
        if constexpr (requires { s.bStatus; })
            if (f->kind == "status")
                s.bStatus = static_cast<BYTE>(f->value);
        r_.log += " -> " + f->kind + " " + std::to_string(f->value);
    }

    // A disk's or enclosure's answer to one SCSI command; false for a
    // command it does not take (CHECK CONDITION).
    bool scsi_reply(const Device &d, const BYTE *cdb, std::vector<uint8_t> &reply) const
    {
        const bool disk = d.kind == Kind::Disk;
        const bool enclosure = d.kind == Kind::Enclosure;
        switch (cdb[0]) {
        case 0x12:
            if ((cdb[1] & 1) == 0) {
                reply.assign(d.inquiry.begin(), d.inquiry.end());
            } else if (cdb[2] == 0x80 && d.serial) {
                // The length has one byte, and 251 keeps the page with its four-byte header at
                // 255. A serial number goes before a page 0x80 given in the description, which is
                // used when there is none.
                const std::size_t n = std::min<std::size_t>(d.serial->size(), 251);
                reply = {d.inquiry[0], 0x80, 0, static_cast<uint8_t>(n)};
                reply.insert(reply.end(), d.serial->begin(), d.serial->begin() + static_cast<std::ptrdiff_t>(n));
            } else if (d.pages.count(cdb[2]) != 0) {
                const auto &page = d.pages.at(cdb[2]);
                reply.assign(page.begin(), page.end());
            } else {
                return false;
            }
            return true;
        case 0x25:
            if (!disk)
                return false;
            reply.assign(8, 0);
            // The field has 32 bits, so a larger last block is given as 0xFFFFFFFF, the sign to
            // ask with READ CAPACITY (16), where the next case stores both halves of the number.
            put_be32(&reply[0], static_cast<uint32_t>(std::min<uint64_t>(d.last_lba, 0xFFFFFFFF)));
            put_be32(&reply[4], d.block_size);
            return true;
        case 0x9E:
            if (!disk || cdb[1] != 0x10)
                return false;
            reply.assign(32, 0);
            put_be32(&reply[0], static_cast<uint32_t>(d.last_lba >> 32));
            put_be32(&reply[4], static_cast<uint32_t>(d.last_lba));
            put_be32(&reply[8], d.block_size);
            return true;
        case 0x1A:
            if (!disk)
                return false;
            if ((cdb[2] & 0x3F) == 0x04) {
                // Four bytes of mode header and a page of 24, whose length byte says 22 as it
                // leaves out its first two. The rotation rate lies at byte 20 of the page, so at
                // 24 here.
                reply.assign(28, 0);
                reply[4] = 0x04;
                reply[5] = 22;
                put_be16(&reply[24], static_cast<uint32_t>(d.rpm));
            } else if ((cdb[2] & 0x3F) == 0x1C) {
                reply.assign(16, 0);
                reply[4] = 0x1C;
                reply[5] = 10;
                reply[6] = d.smart_enabled ? 0x00 : 0x08;
                reply[7] = 4;  // report on request
            } else {
                return false;
            }
            // The first byte counts what follows it, so 28 bytes give 27 and 16 bytes give 15.
            reply[0] = static_cast<uint8_t>(reply.size() - 1);
            return true;
        case 0x4D:
            if (!disk)
                return false;
            switch (cdb[2] & 0x3F) {
            case 0x2F:
                reply = {0x2F, 0, 0, 8, 0, 0, 0x03, 4, d.smart_asc, d.smart_ascq, 38, 0};
                return true;
            case 0x00:
                reply = {0x00, 0, 0, 0, 0x00, 0x02, 0x03, 0x05, 0x06, 0x0D, 0x0E, 0x0F, 0x10};
                if (d.ssd)
                    reply.push_back(0x11);
                // The optional pages are inserted at their places so that the list stays in
                // ascending order. With neither of them it has 13 pages and the length field says
                // 13.
                reply.insert(reply.end(), {0x15, 0x18, 0x1A, 0x2F});
                if (d.workload)
                    reply.push_back(0x36);
                put_be16(&reply[2], static_cast<uint32_t>(reply.size() - 4));
                return true;
            case 0x36:
                if (!d.workload)
                    return false;
                // workload_log() starts by filling all 128 bytes anew and leaves the first four
                // zero, so the page header is written after it; the length is 124.
                workload_log(*d.workload, reply);
                reply[0] = 0x36;
                put_be16(&reply[2], static_cast<uint32_t>(reply.size() - 4));
                return true;
            default:
                return false;
            }
        case 0x37:
            if (!disk)
                return false;
            reply = {0, static_cast<uint8_t>(0x08 | (d.defect_format & 0x07)), 0, 0};
            put_be16(&reply[2], static_cast<uint32_t>(d.defect_length));
            return true;
        case 0x1C:
            // The low bit of byte 1 says that the page code in byte 2 is valid; without it there
            // is no page to choose.
            if (!enclosure || (cdb[1] & 0x01) == 0)
                return false;
            if (cdb[2] == 0x01)
                reply = ses_configuration(d);
            else if (cdb[2] == 0x02)
                reply = ses_status(d);
            else if (cdb[2] == 0x0A)
                reply = ses_additional(t_, d);
            else
                return false;
            return true;
        case 0x26: {
            if (!enclosure || cdb[6] != 0x23)
                return false;
            // Byte 2 of the CDB is the slot number. An unknown slot, an empty one and a disk
            // without a present carrier are all rejected alike.
            auto it = d.slots.find(cdb[2]);
            const Device *in = it != d.slots.end() && it->second.device ? t_.device(*it->second.device) : nullptr;
            if (in == nullptr || !in->carrier || !in->carrier->present)
                return false;
            reply = carrier_registers(*in->carrier);
            return true;
        }
        default:
            return false;
        }
    }

    static void workload_log(const Workload &w, std::vector<uint8_t> &out)
    {
        // The SCSI log page and the ATA log share these bytes, so the numbers are big-endian in
        // the ATA log as well. Hours and endurance keep their low 16 bits.
        out.assign(kWorkloadBytes, 0);
        if (w.smart)
            out[14] |= 0x08;
        put_be16(&out[18], w.hours);
        put_be16(&out[26], w.endurance);
        for (std::size_t i = 0; i < 4; ++i)
            out[64 + i] = i < w.version.size() ? static_cast<uint8_t>(w.version[i]) : ' ';
    }

    // --- STP: the ATA commands a SATA drive answers ---

    Reply stp()
    {
        if (buf_.size() < kStpBufferBytes)
            return bad("size");
        auto *b = reinterpret_cast<CSMI_SAS_STP_PASSTHRU_BUFFER *>(buf_.data());
        auto &p = b->Parameters;
        auto &s = b->Status;
        const Address dest = address_of(p.bDestinationSASAddress);
        const BYTE *fis = p.bCommandFIS;
        // Byte 2 of the FIS is the command and byte 4 the low address byte, which for command 0x2F
        // is the log number. The text built here is the fault key and also selects the reply
        // below.
        std::string command = fis[2] == 0xEC   ? "identify"
                              : fis[2] == 0x2F ? "log-ext-" + hexbytes(&fis[4], 1)
                                               : "ata-" + hexbytes(&fis[2], 1);
        r_.log += " stp dest=" + hex(dest) + " phy=" + std::to_string(p.bPhyIdentifier) +
                  " port=" + std::to_string(p.bPortIdentifier) + " fis=" + hexbytes(fis, 16) + " " + command;
        if (buf_.size() != kStpBufferBytes + p.uDataLength)
            return bad("size");
        // A host-to-device register FIS begins with 0x27, and bit 7 of the next byte marks it as
        // carrying a command.
        if (p.uFlags != CSMI_SAS_STP_READ_PIO || p.bConnectionRate != 0 || fis[0] != 0x27 || (fis[1] & 0x80) == 0)
            return bad("parameters");
        const Device *d = target(p.bDestinationSASAddress);
        if (d != nullptr && (d->kind != Kind::Disk || !d->sata))
            d = nullptr;
        const Fault *f = pass_fault("stp", d, command);
        if (control_fault(f) || !reached(*b, d))
            return r_;
        std::vector<uint8_t> reply;
        if (command == "identify") {
            reply.assign(512, 0);
            put_le16(&reply[0], 0x0040);
            // Word 217 is the rotation rate, at byte 434; the value 1 means a medium that does not
            // rotate.
            put_le16(&reply[217 * 2], d->ssd ? 1 : static_cast<uint32_t>(d->rpm));
        } else if (command == "log-ext-00") {
            reply.assign(512, 0);
            put_le16(&reply[0], 1);
            // In log 0, the directory, word n tells how many sectors log n has. The entry for 0xB6
            // is 1 or 0, in step with whether the next branch serves that log.
            put_le16(&reply[0xB6 * 2], d->workload ? 1 : 0);
        } else if (command == "log-ext-b6" && d->workload) {
            workload_log(*d->workload, reply);
            // Logs are read in whole sectors, so the 128 bytes are filled up with zeros to 512.
            reply.resize(512, 0);
        }
        s.bStatusFIS[0] = 0x34;  // device to host
        if (reply.empty()) {
            s.bStatusFIS[2] = 0x51;  // error, aborted
            s.bStatusFIS[3] = 0x04;
            r_.log += " -> aborted";
        } else {
            s.bStatusFIS[2] = 0x50;
        }
        // Identify has no sector count and sends one sector. For the other commands byte 12 holds
        // the count, so a request for one sector gets at most 512 bytes even when the data area is
        // larger.
        const std::size_t sectors = command == "identify" ? 1 : fis[12];
        deliver(*b, reply, sectors * 512, f);
        return r_;
    }

    const Topology &t_;
    const std::string &dev_;
    uint32_t code_;
    std::vector<uint8_t> &buf_;
    // Goes into the seed in noise(), so that repeated calls with one fault do not return the same
    // bytes.
    uint32_t number_;
    const Hba *hba_ = nullptr;
    Reply r_;
};

}  // namespace

Reply answer(const Topology &topo, const std::string &device, uint32_t code, std::vector<uint8_t> &buf,
             uint32_t number)
{
    // Nothing is kept between calls: the reply depends on the arguments alone, and number is what
    // tells two equal requests apart.
    return Answer(topo, device, code, buf, number).run();
}

}  // namespace sashbasim
