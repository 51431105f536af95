#include "answer.h"

#include "csmi.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
    Address a;
    std::memcpy(a.data(), p, 8);
    return a;
}

const Fault *fault(const Faults &f, const std::string &command)
{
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
    FarEnd f;
    if (!a)
        return f;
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
    f = {CSMI_SAS_END_DEVICE, 1, 0, d->sata ? CSMI_SAS_PROTOCOL_SATA : CSMI_SAS_PROTOCOL_SSP};
    return f;
}

// Every address an HBA's phys lead to, through any expanders.
std::set<Address> reachable(const Topology &t, const Hba &h)
{
    std::set<Address> seen;
    std::vector<Address> todo;
    for (const auto &[id, p] : h.phys)
        if (p.attached && p.own_type != 0)
            todo.push_back(*p.attached);
    while (!todo.empty()) {
        Address a = todo.back();
        todo.pop_back();
        if (!seen.insert(a).second)
            continue;
        const Device *d = t.device(a);
        if (d != nullptr && d->kind == Kind::Expander)
            for (const auto &[id, p] : d->phys)
                if (p.attached)
                    todo.push_back(*p.attached);
    }
    return seen;
}

void copy_text(char *dst, std::size_t size, const std::string &s)
{
    std::memset(dst, 0, size);
    std::memcpy(dst, s.data(), std::min(s.size(), size - 1));
}

class Answer {
public:
    Answer(const Topology &t, const std::string &dev, uint32_t code, std::vector<uint8_t> &buf, uint32_t number)
        : t_(t), dev_(dev), code_(code), buf_(buf), number_(number)
    {
    }

    Reply run()
    {
        char head[160];
        if (buf_.size() < sizeof(IOCTL_HEADER)) {
            std::snprintf(head, sizeof head, "%s code=0x%08X short buffer of %zu bytes", dev_.c_str(), code_,
                          buf_.size());
            return refuse(EINVAL, head);
        }
        auto *h = reinterpret_cast<IOCTL_HEADER *>(buf_.data());
        std::snprintf(head, sizeof head, "%s ctl=%u code=0x%08X length=%u timeout=%u", dev_.c_str(),
                      h->IOControllerNumber, code_, h->Length, h->Timeout);
        r_.log = head;
        hba_ = t_.hba(dev_, h->IOControllerNumber);
        if (hba_ == nullptr)
            return refuse(ENODEV, r_.log + " no such controller");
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
        case CC_CSMI_SAS_SMP_PASSTHRU:
            return smp();
        case CC_CSMI_SAS_SSP_PASSTHRU:
            return ssp();
        default:
            return refuse(ENOTTY, r_.log + " not served");
        }
    }

private:
    Reply refuse(int e, const std::string &line)
    {
        r_.result = -1;
        r_.error = e;
        r_.touched = false;
        r_.log = line;
        return r_;
    }

    Reply bad(const char *what)
    {
        reinterpret_cast<IOCTL_HEADER *>(buf_.data())->ReturnCode = kStatusInvalidParameter;
        r_.log += std::string(" bad ") + what;
        return r_;
    }

    // The command's fault, if any: true when the control itself fails.
    bool control_fault(const Fault *f)
    {
        if (f == nullptr)
            return false;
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
        return std::mt19937(static_cast<uint32_t>(f->value) * 7919u + number_);
    }

    static void scramble(std::mt19937 &rng, void *p, std::size_t n)
    {
        auto *b = static_cast<uint8_t *>(p);
        for (std::size_t i = 0; i < n; ++i)
            b[i] = static_cast<uint8_t>(rng());
    }

    template <typename B, typename Fill>
    Reply fixed(const char *name, Fill fill)
    {
        if (buf_.size() != sizeof(B))
            return bad("size");
        r_.log += std::string(" ") + name;
        const Fault *f = fault(hba_->faults, name);
        if (control_fault(f))
            return r_;
        fill(*reinterpret_cast<B *>(buf_.data()));
        if (f != nullptr && f->kind == "noise") {
            std::mt19937 rng = noise(f);
            scramble(rng, buf_.data() + sizeof(IOCTL_HEADER), buf_.size() - sizeof(IOCTL_HEADER));
        }
        if (f != nullptr && f->kind == "bytes" && std::strcmp(name, "phy-info") == 0) {
            reinterpret_cast<CSMI_SAS_PHY_INFO_BUFFER *>(buf_.data())->Information.bNumberOfPhys =
                static_cast<BYTE>(f->value);
            r_.log += " -> phys " + std::to_string(f->value);
        }
        return r_;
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
            CSMI_SAS_PHY_ENTITY &e = info.Phy[id];
            e.Identify.bDeviceType = static_cast<BYTE>(p.own_type);
            e.Identify.bInitiatorPortProtocol = CSMI_SAS_PROTOCOL_SSP | CSMI_SAS_PROTOCOL_STP | CSMI_SAS_PROTOCOL_SMP;
            std::memcpy(e.Identify.bSASAddress, hba_->address.data(), 8);
            e.Identify.bPhyIdentifier = static_cast<BYTE>(id);
            e.bPortIdentifier = static_cast<BYTE>(p.port >= 0 ? p.port : id);
            const FarEnd far = far_end(t_, p.attached);
            e.bNegotiatedLinkRate =
                static_cast<BYTE>(p.rate >= 0 ? p.rate : far.csmi_type != CSMI_SAS_NO_DEVICE_ATTACHED ? 0x09 : 0);
            e.Attached.bDeviceType = far.csmi_type;
            e.Attached.bInitiatorPortProtocol = far.initiator;
            e.Attached.bTargetPortProtocol = far.target;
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
            std::memset(c.bConnector, ' ', sizeof c.bConnector);
            std::memcpy(c.bConnector, name.data(), std::min(name.size(), sizeof c.bConnector));
        }
    }

    // A pass-through's fault of the HBA (for all of its kind) or of the
    // device (for that command). Applied after the answer is built.
    const Fault *pass_fault(const char *kind, const Device *d, const std::string &command)
    {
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
        if (p.Request.bFrameType != 0x40 || p.uRequestLength < 4 || p.uRequestLength > sizeof p.Request ||
            p.bConnectionRate != 0)
            return bad("request");
        const Device *d = t_.device(dest);
        if (d == nullptr || d->kind != Kind::Expander || reachable(t_, *hba_).count(dest) == 0)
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
        const int phys = d->phy_count ? *d->phy_count : d->phys.empty() ? 0 : d->phys.rbegin()->first + 1;
        if (function == 0x00) {
            resp[9] = static_cast<BYTE>(phys);
            p.uResponseBytes = 32;
        } else if (function == 0x01) {
            std::memcpy(resp + 12, d->inquiry.data() + 8, 8);
            std::memcpy(resp + 20, d->inquiry.data() + 16, 16);
            std::memcpy(resp + 36, d->inquiry.data() + 32, 4);
            p.uResponseBytes = 64;
        } else if (function == 0x10 && p.uRequestLength >= 12) {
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
                    resp[12] = static_cast<BYTE>((type & 0x07) << 4);
                    resp[14] = far.initiator;
                    resp[15] = static_cast<BYTE>(q.target.value_or(far.target));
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
        std::string command;
        if (cdb[0] == 0x12)
            command = (cdb[1] & 1) != 0 ? "vpd-" + hexbytes(&cdb[2], 1) : "inquiry";
        else
            command = "scsi-" + hexbytes(&cdb[0], 1);
        r_.log += " ssp dest=" + hex(dest) + " phy=" + std::to_string(p.bPhyIdentifier) +
                  " port=" + std::to_string(p.bPortIdentifier) +
                  " cdb=" + hexbytes(cdb, std::min<std::size_t>(p.bCDBLength, 16)) + " " + command;
        if (buf_.size() != kSspBufferBytes + p.uDataLength || p.bCDBLength == 0 || p.bCDBLength > 16)
            return bad("size");
        static const BYTE zero_lun[8] = {};
        if (p.uFlags != CSMI_SAS_SSP_READ || p.bConnectionRate != 0 || std::memcmp(p.bLun, zero_lun, 8) != 0)
            return bad("parameters");
        const Device *d = t_.device(dest);
        if (d == nullptr || d->kind == Kind::Expander || reachable(t_, *hba_).count(dest) == 0)
            d = nullptr;
        const Fault *f = pass_fault("ssp", d, command);
        if (control_fault(f))
            return r_;
        std::memset(&s, 0, sizeof s);
        BYTE *data = b->bDataBuffer;
        std::memset(data, 0, p.uDataLength);
        if (d == nullptr) {
            s.bConnectionStatus = kOpenRejectNoDestination;
            r_.log += " -> no destination";
            return r_;
        }
        std::vector<uint8_t> reply;
        if (command == "inquiry") {
            reply.assign(d->inquiry.begin(), d->inquiry.end());
        } else if (command == "vpd-80" && d->serial) {
            reply = {d->inquiry[0], 0x80, 0, static_cast<uint8_t>(std::min<std::size_t>(d->serial->size(), 251))};
            reply.insert(reply.end(), d->serial->begin(), d->serial->begin() + reply[3]);
        } else if (cdb[0] == 0x12 && (cdb[1] & 1) != 0 && d->pages.count(cdb[2]) != 0) {
            const auto &page = d->pages.at(cdb[2]);
            reply.assign(page.begin(), page.end());
        } else {
            s.bStatus = kCheckCondition;
            s.bDataPresent = 2;  // sense data: illegal request, invalid field in CDB
            s.bResponse[0] = 0x70;
            s.bResponse[2] = 0x05;
            s.bResponse[12] = 0x24;
            r_.log += " -> check condition";
        }
        std::size_t n = std::min<std::size_t>(reply.size(), p.uDataLength);
        if (cdb[0] == 0x12)
            n = std::min<std::size_t>(n, (std::size_t{cdb[3]} << 8) | cdb[4]);
        if (n != 0)
            std::memcpy(data, reply.data(), n);
        s.uDataBytes = static_cast<ULONG>(n);
        s.bSSPStatus = 1;  // completed
        if (f != nullptr && f->kind == "noise") {
            std::mt19937 rng = noise(f);
            s.bStatus = 0;
            scramble(rng, data, p.uDataLength);
            s.uDataBytes = static_cast<ULONG>(rng() % (p.uDataLength + 64));
        } else if (f != nullptr) {
            if (f->kind == "connection")
                s.bConnectionStatus = static_cast<BYTE>(f->value);
            else if (f->kind == "status")
                s.bStatus = static_cast<BYTE>(f->value);
            else if (f->kind == "bytes")
                s.uDataBytes = static_cast<ULONG>(f->value);
            r_.log += " -> " + f->kind + " " + std::to_string(f->value);
        }
        return r_;
    }

    const Topology &t_;
    const std::string &dev_;
    uint32_t code_;
    std::vector<uint8_t> &buf_;
    uint32_t number_;
    const Hba *hba_ = nullptr;
    Reply r_;
};

}  // namespace

Reply answer(const Topology &topo, const std::string &device, uint32_t code, std::vector<uint8_t> &buf,
             uint32_t number)
{
    return Answer(topo, device, code, buf, number).run();
}

}  // namespace sashbasim
