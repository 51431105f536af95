/*
 * Builds request packets for the health-log service and turns the replies into return codes. An
 * operation takes a zeroed packet from blackbox_request or control_request, fills in its own
 * command body and passes it to exchange, which names the shortest reply it can use. Class
 * allocation instead writes and reads the channel itself, because its packet is shorter and its
 * reply code is a result. The calls depend on each other: the class number goes into a
 * registration, and the handle that returns goes into the descriptor, code and log requests.
 */
#include "bb_log.h"

#include "bb_vmware.h"
#include "kesta_snmp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Raised before use, so the first request carries 1; after 65535 it wraps to 0. Control requests
// leave it alone.
uint16_t s_sequence = 0;

namespace {

// A zeroed blackbox request of `subtype`, numbered.
bb_tnif_req blackbox_request(int32_t subtype)
{
    bb_tnif_req r;
    // Clearing the whole packet matters because the full 1008 bytes are normally sent: fields an
    // operation leaves unset, and the unused rest of the union, go out as zero instead of stack
    // contents.
    std::memset(&r, 0, sizeof r);
    r.hdr.seq = ++s_sequence;
    r.hdr.cmd = 0;
    r.hdr.svc = BB_SERVICE;
    r.msg.type = BB_BLACKBOX;
    r.msg.u.bb.subtype = subtype;
    return r;
}

// A zeroed control request of `sub_type`; control requests carry no number.
bb_tnif_req control_request(uint32_t sub_type)
{
    bb_tnif_req r;
    std::memset(&r, 0, sizeof r);
    r.hdr.svc = BB_SERVICE;
    r.msg.type = BB_CONTROL;
    r.msg.u.ctrl.sub_type = sub_type;
    return r;
}

// At most 31 characters of `name`, NUL-filled.
void copy_name(char (&dst)[BB_NAME_SIZE], const char *name)
{
    std::memset(dst, 0, sizeof dst);
    if (name != nullptr)
        std::strncpy(dst, name, sizeof dst - 1);
}

// The default `need` of 12 bytes covers the header and the reply code only. An operation that
// reads further into `resp` must ask for more, and must look there only after a result of 0, since
// `resp` is not cleared beforehand.
int exchange(bb_tnif_req &req, bb_tnif_resp &resp, std::size_t need = BB_REPLY_MIN)
{
    return bb_write_read(&req, static_cast<int>(sizeof req), &resp, need);
}

int describe(int handle, uint32_t selection, unsigned size, const BLACKBOX_DESCRIPTOR_RECORD *toc)
{
    // `size` counts bytes, not records: 980 bytes hold ten 96-byte descriptors (960). A null `toc`
    // is accepted only with size 0. The check precedes blackbox_request, so a refused call uses up
    // no sequence number.
    if (size > BB_DESCRIBE_MAX || (size > 0 && toc == nullptr))
        return -1;
    bb_tnif_req req = blackbox_request(BB_DESCRIPTOR);
    req.msg.u.bb.cmd.describe.handle = handle;
    req.msg.u.bb.cmd.describe.selection = selection;
    req.msg.u.bb.cmd.describe.size = size;
    if (size > 0)
        std::memcpy(req.msg.u.bb.cmd.describe.toc, toc, size);
    bb_tnif_resp resp;
    return exchange(req, resp);
}

// Common body of the four log calls, which differ in subtype and, for bb_log_instance, in the
// instance number. The request has no place for a record code; that must be set beforehand with
// bb_code_set.
int log_request(int32_t subtype, int handle, unsigned instance, const char *data, unsigned size)
{
    if (size > BB_LOG_DATA_MAX || (size > 0 && data == nullptr))
        return -1;
    bb_tnif_req req = blackbox_request(subtype);
    req.msg.u.bb.cmd.log.handle = handle;
    req.msg.u.bb.cmd.log.size = size;
    req.msg.u.bb.cmd.log.instance = instance;
    if (size > 0)
        std::memcpy(req.msg.u.bb.cmd.log.data, data, size);
    bb_tnif_resp resp;
    return exchange(req, resp);
}

}  // namespace

void dump_tnif(const bb_tnif_req *req)
{
    if (req == nullptr)
        return;
    DEBUGMSGTL(("bb:bb_log", "pktsz = %d \n", req->hdr.pktsz));
    DEBUGMSGTL(("bb:bb_log", "seq = %d   \n", req->hdr.seq));
    DEBUGMSGTL(("bb:bb_log", "cmd = %d   \n", req->hdr.cmd));
    DEBUGMSGTL(("bb:bb_log", "svc = %d\n", req->hdr.svc));
}

void dump_alloc_req(const bb_tnif_req *req)
{
    if (req == nullptr)
        return;
    dump_tnif(req);
    // One byte longer than the packet's name field, so the text ends in a NUL even if all 32 bytes
    // are in use.
    char name[BB_NAME_SIZE + 1] = {};
    std::memcpy(name, req->msg.u.bb.cmd.alloc.name, BB_NAME_SIZE);
    DEBUGMSGTL(("bb:bb_log", "request->type = %d\n", req->msg.type));
    DEBUGMSGTL(("bb:bb_log", "request->bb_msg.subtype = %d\n", req->msg.u.bb.subtype));
    DEBUGMSGTL(("bb:bb_log", "request->bb_msg.cmd.alloc.name = %s\n", name));
}

void dump_alloc_resp(const bb_tnif_resp *resp)
{
    if (resp == nullptr)
        return;
    DEBUGMSGTL(("bb:bb_log", "response->rcode = %d\n", resp->msg.rcode));
    DEBUGMSGTL(("bb:bb_log", "response->bb_msg.returned.handle = %d\n", resp->msg.u.returned.handle));
}

// The reply code is the class number here, so 0 is not a success mark and -1 alone means that no
// class was obtained.
int bb_class_allocate(const char *name)
{
    bb_tnif_req req = blackbox_request(BB_OS_ALLOCATE);
    req.msg.u.bb.cmd.alloc.classs = 0;
    copy_name(req.msg.u.bb.cmd.alloc.name, name);
    dump_alloc_req(&req);
    // Sends only the used part of the packet: 16 bytes up to the command body, 4 for `classs` and
    // 32 for the name make 52.
    if (doWrite(&req, static_cast<int>(BB_ALLOC_PACKET_SIZE)) < 0)
        return -1;
    bb_tnif_resp resp;
    std::memset(&resp, 0, sizeof resp);
    int n = doRead(&resp, static_cast<int>(sizeof resp));
    if (n < 0)
        return -1;
    // Fewer than 12 bytes means `rcode` did not arrive in full; without this check the zeroed
    // buffer could pass for class number 0.
    if (static_cast<std::size_t>(n) < BB_REPLY_MIN) {
        close_bb(1);  // no reply code: no class
        return -1;
    }
    dump_alloc_resp(&resp);
    return resp.msg.rcode;
}

namespace {

int register_feeder(const char *name, unsigned cls, unsigned flags, unsigned size, unsigned count,
                    int *handle)
{
    bb_tnif_req req = blackbox_request(BB_REGISTER);
    copy_name(req.msg.u.bb.cmd.reg.name, name);
    req.msg.u.bb.cmd.reg.classs = cls;
    req.msg.u.bb.cmd.reg.flags = flags;
    req.msg.u.bb.cmd.reg.size = size;
    req.msg.u.bb.cmd.reg.count = count;
    bb_tnif_resp resp;
    // Asks for 16 bytes, the reply code plus the handle at offset 12, so a success without a
    // handle is not accepted.
    int rc = exchange(req, resp, BB_REPLY_WORD_MIN);
    // On failure the caller's variable keeps its old value.
    if (rc == 0 && handle != nullptr)
        *handle = resp.msg.u.returned.handle;
    return rc;
}

}  // namespace

int bb_register(const char *name, unsigned cls, unsigned flags, unsigned size, int *handle)
{
    return register_feeder(name, cls, flags, size, 0, handle);
}

int bb_register_array(const char *name, unsigned cls, unsigned flags, unsigned size,
                      unsigned count, int *handle)
{
    // The array flag is added here, so callers pass only their own flags: 0x04000000 becomes
    // 0x0C000000. `size` is that of one element and `count` the number of elements.
    return register_feeder(name, cls, flags | BB_ARRAY_FEEDER, size, count, handle);
}

int bb_unregister(int handle)
{
    DEBUGMSGTL(("bb:bb_log", "bb_unregister handle = %x\n", static_cast<unsigned>(handle)));
    bb_tnif_req req = blackbox_request(BB_UNREGISTER);
    req.msg.u.bb.cmd.unreg.handle = handle;
    bb_tnif_resp resp;
    return exchange(req, resp);
}

int bb_descriptor_class(int handle, unsigned size, const BLACKBOX_DESCRIPTOR_RECORD *toc)
{
    return describe(handle, BB_SELECT_CLASS, size, toc);
}

int bb_descriptor_code(int handle, unsigned size, const BLACKBOX_DESCRIPTOR_RECORD *toc)
{
    return describe(handle, BB_SELECT_CODE, size, toc);
}

int bb_descriptor_field(int handle, unsigned size, const BLACKBOX_DESCRIPTOR_RECORD *toc)
{
    return describe(handle, BB_SELECT_FIELD, size, toc);
}

int bb_code_set(int handle, unsigned code)
{
    bb_tnif_req req = blackbox_request(BB_DETAILS);
    req.msg.u.bb.cmd.detail.handle = handle;
    // The mask selects the code alone; the class and flags fields stay zero in the packet.
    req.msg.u.bb.cmd.detail.modify_mask = BB_MODIFY_CODE;
    req.msg.u.bb.cmd.detail.code = code;
    bb_tnif_resp resp;
    return exchange(req, resp);
}

int bb_filter(int handle, int type, unsigned bytes, const uint32_t *f)
{
    (void)type;  // the processor takes the filter kind from the words
    // Despite its name, `bytes` counts 32-bit words: the limit of 245 words is 980 bytes, hence
    // the multiplication in the copy below.
    if (bytes > BB_FILTER_WORDS || (bytes > 0 && f == nullptr))
        return -1;
    bb_tnif_req req = blackbox_request(BB_FILTER);
    req.msg.u.bb.cmd.filter.handle = handle;
    req.msg.u.bb.cmd.filter.bytes = bytes;
    if (bytes > 0)
        std::memcpy(req.msg.u.bb.cmd.filter.f, f, bytes * sizeof(uint32_t));
    bb_tnif_resp resp;
    return exchange(req, resp);
}

int bb_build_filter(unsigned, const BLACKBOX_DESCRIPTOR_RECORD *, uint32_t *)
{
    return 0;
}

int bb_log(int handle, const char *data, unsigned size)
{
    return log_request(BB_LOG_BLOB, handle, 0, data, size);
}

int bb_log_array(int handle, const char *data, unsigned size)
{
    int rc = log_request(BB_LOG_ARRAY, handle, 0, data, size);
    if (rc != 0)
        DEBUGMSGTL(("bb:bb_log", "log array failed = %d\n", rc));
    return rc;
}

int bb_log_instance(int handle, unsigned instance, const char *data, unsigned size)
{
    return log_request(BB_LOG_INSTANCE, handle, instance, data, size);
}

int bb_log_static(int handle, const char *data, unsigned size)
{
    return log_request(BB_LOG_STATIC, handle, 0, data, size);
}

int bb_status(int handle, int *status)
{
    bb_tnif_req req = control_request(BB_STATUS_GET);
    // A control request has no handle field, so the handle travels in `parameter`. The status word
    // comes back in `ctrl.bytes`.
    req.msg.u.ctrl.parameter = static_cast<uint32_t>(handle);
    bb_tnif_resp resp;
    int rc = exchange(req, resp, BB_REPLY_WORD_MIN);
    if (rc == 0 && status != nullptr)
        *status = static_cast<int>(resp.msg.u.ctrl.bytes);
    return rc;
}

int bb_supported(int *status)
{
    bb_tnif_req req = control_request(BB_SUPPORTED);
    bb_tnif_resp resp;
    int rc = exchange(req, resp, BB_REPLY_WORD_MIN);
    if (rc == 0) {
        DEBUGMSGTL(("bb:bb_log", "*** Return Supported %X\n", resp.msg.u.ctrl.bytes));
        if (status != nullptr)
            *status = static_cast<int>(resp.msg.u.ctrl.bytes);
    }
    return rc;
}

int bb_disabled(int handle, int *status)
{
    (void)handle;  // the information request is not per feeder
    bb_tnif_req req = control_request(BB_INFO_GET);
    bb_tnif_resp resp;
    // Asks for 36 bytes, which just covers the software and hardware switches at offsets 28 and
    // 32, the two words that decide the result.
    int rc = exchange(req, resp, BB_REPLY_INFO_MIN);
    if (rc != 0) {
        DEBUGMSGTL(("bb:bb_log", "*** bb_disabled rc %d\n", rc));
        return rc;
    }
    // The status word is handed over even when the result will be BB_RC_DISABLED.
    if (status != nullptr)
        *status = static_cast<int>(resp.msg.u.ctrl.bytes);
    const BB_INFO &info = resp.msg.u.ctrl.u.info;
    DEBUGIF("bb:bb_log")
    {
        // The information block's words in hex, in reply order.
        const uint32_t words[] = {info.version,     info.sw_disable, info.hw_disable,
                                  info.dl_disable,  info.file_disable, info.temp_hold,
                                  info.option_bits, info.zip_disable};
        // Each of the eight words takes eight digits and a separator, giving 8 * 9 + 1 = 73 bytes.
        // The first word has no separator, so 71 characters and the NUL are used.
        char dump[sizeof words / sizeof words[0] * 9 + 1] = "";
        std::size_t used = 0;
        for (uint32_t w : words)
            used += static_cast<std::size_t>(std::snprintf(dump + used, sizeof dump - used, "%s%08X",
                                                           used ? " " : "", w));
        DEBUGMSGTL(("bb:bb_log", "*** Reply Structure Dump %s\n", dump));
    }
    DEBUGMSGTL(("bb:bb_log", "*** bb_disabled SW DISABLE %d\n", static_cast<int>(info.sw_disable)));
    DEBUGMSGTL(("bb:bb_log", "*** bb_disabled HW DISABLE %d\n", static_cast<int>(info.hw_disable)));
    DEBUGMSGTL(("bb:bb_log", "*** Return BB File Disabled %X\n", info.file_disable));
    // The file, download and hold words are not consulted: a log with only `file_disable` set
    // still gives 0.
    rc = (info.sw_disable != 0 || info.hw_disable != 0) ? BB_RC_DISABLED : 0;
    DEBUGMSGTL(("bb:bb_log", "*** bb_disabled rc %d\n", rc));
    return rc;
}
