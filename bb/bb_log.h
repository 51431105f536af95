// The health-log service of the management processor (service 17): the
// request and reply packets and the client operations that build them.
//
// Every request is one 1008-byte packet; the processor answers each with one
// 1008-byte reply. Layouts are those the processor reads, little-endian,
// asserted below field by field.
#pragma once

#include "kesta_channel.h"

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t BB_SERVICE = 17;
inline constexpr std::size_t BB_PACKET_SIZE = 1008;
inline constexpr std::size_t BB_ALLOC_PACKET_SIZE = 52;
inline constexpr int BB_NAME_SIZE = 32;

// Message types; the system sends only BB_BLACKBOX and BB_CONTROL.
enum BB_MESSAGE_TYPE : int32_t {
    BB_FILE = 1, BB_BLACKBOX = 2, BB_CONTROL = 3, BB_ROM = 4, BB_DEBUG = 5, BB_ECHO = 6,
    BB_PROC_DEBUG = 7, BB_PROC_DEBUG_DIAG = 8, BB_PACKAGE = 9,
};

// Subtypes of BB_BLACKBOX.
enum BB_BLACKBOX_SUBTYPE : int32_t {
    BB_REGISTER = 1, BB_UNREGISTER = 2, BB_DETAILS = 3, BB_DESCRIPTOR = 4, BB_FILTER = 5,
    BB_LOG_BLOB = 6, BB_LOG_ARRAY = 7, BB_LOG_FIELD = 8, BB_LOG_INSTANCE = 9, BB_LOG_RAW = 10,
    BB_LOG_STATIC = 11, BB_COMMAND = 12, BB_OS_ALLOCATE = 13,
};

// Subtypes of BB_CONTROL; the system sends BB_INFO_GET, BB_STATUS_GET and
// BB_SUPPORTED.
enum BB_CONTROL_SUBTYPE : uint32_t {
    BB_DISABLE = 1, BB_CLEAR = 2, BB_BUFFER_READ = 3, BB_RESET = 4, BB_TEMPORARY_HOLD = 5,
    BB_FILE_DISABLED = 6, BB_INFO_GET = 7, BB_RANGE_GET = 8, BB_FLUSH_REQUEST = 9,
    BB_DOWNLOAD_TIMER = 10, BB_STATUS_GET = 11, BB_SHUTDOWN = 12, BB_SUPPORTED = 13,
    BB_DOWNLOAD_INFO_GET = 14,
};

inline constexpr uint32_t BB_MODIFY_CLASS = 1;
inline constexpr uint32_t BB_MODIFY_CODE = 2;
inline constexpr uint32_t BB_MODIFY_FLAGS = 4;

inline constexpr uint32_t BB_SELECT_CLASS = 1;
inline constexpr uint32_t BB_SELECT_CODE = 2;
inline constexpr uint32_t BB_SELECT_FIELD = 3;

// A feeder registered with this flag takes arrays of `size`-byte elements.
inline constexpr uint32_t BB_ARRAY_FEEDER = 0x08000000;

// Reply codes of the processor that the client acts on, and the client's
// own code for a disabled log.
inline constexpr int BB_RC_INVALID_HANDLE = 5;
inline constexpr int BB_RC_DISABLED = 9;

// Status word bit: the log was cleared since the records were sent.
inline constexpr uint32_t BB_STATUS_CLEARED = 0x8000;

inline constexpr std::size_t BB_DESCRIBE_MAX = 980;  // room for descriptor records
inline constexpr std::size_t BB_LOG_DATA_MAX = 976;  // room in a log request
inline constexpr std::size_t BB_FILTER_WORDS = 245;

// 96-byte descriptor of a class, a record code or a field of one.
struct BLACKBOX_DESCRIPTOR {
    uint8_t Flags;        // bit 7 descriptor record, bits 3-2 scope
    uint8_t Class;
    uint8_t Code;
    uint8_t Field;
    uint8_t SevType;      // bits 3-0 severity, bits 7-4 data type
    uint8_t DataFormat;   // 0 text, 1, 2, 4 or 8 bytes
    uint8_t Visibility;   // bits 1-0
    uint8_t Reserved;
    char Description[88];  // at most 87 characters and the NUL
};
static_assert(sizeof(BLACKBOX_DESCRIPTOR) == 96);
static_assert(offsetof(BLACKBOX_DESCRIPTOR, SevType) == 4 &&
              offsetof(BLACKBOX_DESCRIPTOR, Visibility) == 6 &&
              offsetof(BLACKBOX_DESCRIPTOR, Description) == 8);
using BLACKBOX_DESCRIPTOR_RECORD = BLACKBOX_DESCRIPTOR;
using BLACKBOX_CODE_DESCRIPTOR = BLACKBOX_DESCRIPTOR;

inline constexpr uint8_t BB_DESC_RECORD = 0x80;
inline constexpr uint8_t BB_DESC_SCOPE_CODE = 1;
inline constexpr uint8_t BB_DESC_SCOPE_CLASS = 2;
inline constexpr uint8_t BB_DESC_SCOPE_FIELD = 3;

enum BB_DESC_DATATYPE : uint8_t {
    BB_DT_BINARY = 0, BB_DT_TEXT = 1, BB_DT_UNSIGNED_LSB = 2, BB_DT_SIGNED_LSB = 3,
    BB_DT_UNSIGNED_MSB = 4, BB_DT_SIGNED_MSB = 5, BB_DT_SIGNAL_BITS = 6,
};
enum BB_DESC_DATAFMT : uint8_t {
    BB_FMT_OTHER = 0, BB_FMT_BYTE = 1, BB_FMT_WORD = 2, BB_FMT_DWORD = 4, BB_FMT_QWORD = 8,
};

// Command bodies of BB_BLACKBOX, from packet offset 16.
struct BB_ALLOC_MSG {
    int32_t classs;
    char name[BB_NAME_SIZE];
};
struct BB_REGISTER_MSG {
    char name[BB_NAME_SIZE];
    uint32_t classs;
    uint32_t flags;
    uint32_t size;
    uint32_t count;
};
struct BB_UNREGISTER_MSG {
    int32_t handle;
};
struct BB_DETAIL_MSG {
    int32_t handle;
    uint32_t modify_mask;
    uint32_t classs;
    uint32_t code;
    uint32_t flags;
};
struct BB_DESCRIBE_MSG {
    int32_t handle;
    uint32_t selection;
    uint32_t size;
    uint8_t toc[BB_DESCRIBE_MAX];
};
struct BB_FILTER_MSG {
    int32_t handle;
    int32_t type;
    uint32_t bytes;  // a count of 32-bit words
    uint32_t f[BB_FILTER_WORDS];
};
struct BB_LOG_MSG {
    int32_t handle;
    uint32_t size;
    uint32_t instance;
    uint32_t field;
    uint8_t data[BB_LOG_DATA_MAX];
};

struct BB_BLACKBOX_MESSAGE {
    int32_t subtype;
    union {
        BB_ALLOC_MSG alloc;
        BB_REGISTER_MSG reg;
        BB_UNREGISTER_MSG unreg;
        BB_DETAIL_MSG detail;
        BB_DESCRIBE_MSG describe;
        BB_FILTER_MSG filter;
        BB_LOG_MSG log;
        uint8_t raw[984];
    } cmd;
};

// Body of BB_CONTROL, from packet offset 12.
struct BB_CONTROL_MSG {
    uint32_t sub_type;
    uint32_t parameter;
    uint32_t option;
    char data[16];
    char start_date[10];
    char end_date[10];
    char source[32];
};

struct BB_MESSAGE {
    int32_t type;
    union {
        BB_BLACKBOX_MESSAGE bb;
        BB_CONTROL_MSG ctrl;
        uint8_t raw[988];
    } u;
};

struct bb_tnif_req {
    pkt_hdr hdr;
    BB_MESSAGE msg;
};
static_assert(sizeof(bb_tnif_req) == BB_PACKET_SIZE);
static_assert(offsetof(bb_tnif_req, msg.type) == 8 && offsetof(bb_tnif_req, msg.u.bb.subtype) == 12);
static_assert(offsetof(bb_tnif_req, msg.u.bb.cmd.alloc.classs) == 16 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.alloc.name) == 20);
static_assert(offsetof(bb_tnif_req, msg.u.bb.cmd.reg.name) == 16 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.reg.classs) == 48 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.reg.flags) == 52 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.reg.size) == 56 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.reg.count) == 60);
static_assert(offsetof(bb_tnif_req, msg.u.bb.cmd.unreg.handle) == 16);
static_assert(offsetof(bb_tnif_req, msg.u.bb.cmd.detail.modify_mask) == 20 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.detail.classs) == 24 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.detail.code) == 28 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.detail.flags) == 32);
static_assert(offsetof(bb_tnif_req, msg.u.bb.cmd.describe.selection) == 20 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.describe.size) == 24 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.describe.toc) == 28);
static_assert(offsetof(bb_tnif_req, msg.u.bb.cmd.filter.type) == 20 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.filter.bytes) == 24 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.filter.f) == 28);
static_assert(offsetof(bb_tnif_req, msg.u.bb.cmd.log.size) == 20 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.log.instance) == 24 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.log.field) == 28 &&
              offsetof(bb_tnif_req, msg.u.bb.cmd.log.data) == 32);
static_assert(offsetof(bb_tnif_req, msg.u.ctrl.sub_type) == 12 &&
              offsetof(bb_tnif_req, msg.u.ctrl.parameter) == 16 &&
              offsetof(bb_tnif_req, msg.u.ctrl.option) == 20 &&
              offsetof(bb_tnif_req, msg.u.ctrl.data) == 24 &&
              offsetof(bb_tnif_req, msg.u.ctrl.start_date) == 40 &&
              offsetof(bb_tnif_req, msg.u.ctrl.end_date) == 50 &&
              offsetof(bb_tnif_req, msg.u.ctrl.source) == 60);

// What BB_INFO_GET answers, at reply offset 24.
struct BB_INFO {
    uint32_t version;
    uint32_t sw_disable;
    uint32_t hw_disable;
    uint32_t dl_disable;
    uint32_t file_disable;
    uint32_t temp_hold;
    uint32_t option_bits;
    uint32_t zip_disable;
};

struct BB_CONTROL_RESPONSE {
    uint32_t bytes;  // the status word of BB_STATUS_GET and BB_SUPPORTED
    uint32_t parameter;
    uint32_t option;
    union {
        BB_INFO info;
        uint8_t data[512];
    } u;
};

struct BB_ANSWER {
    int32_t rcode;  // 0 success; for the class allocation the class number
    union {
        struct {
            int32_t handle;
        } returned;
        BB_CONTROL_RESPONSE ctrl;
        uint8_t raw[996];
    } u;
};

struct bb_tnif_resp {
    pkt_hdr hdr;
    BB_ANSWER msg;
};
static_assert(sizeof(bb_tnif_resp) == BB_PACKET_SIZE);
static_assert(offsetof(bb_tnif_resp, msg.rcode) == 8 &&
              offsetof(bb_tnif_resp, msg.u.returned.handle) == 12 &&
              offsetof(bb_tnif_resp, msg.u.ctrl.bytes) == 12 &&
              offsetof(bb_tnif_resp, msg.u.ctrl.parameter) == 16 &&
              offsetof(bb_tnif_resp, msg.u.ctrl.option) == 20 &&
              offsetof(bb_tnif_resp, msg.u.ctrl.u.info.version) == 24 &&
              offsetof(bb_tnif_resp, msg.u.ctrl.u.info.sw_disable) == 28 &&
              offsetof(bb_tnif_resp, msg.u.ctrl.u.info.hw_disable) == 32 &&
              offsetof(bb_tnif_resp, msg.u.ctrl.u.info.dl_disable) == 36 &&
              offsetof(bb_tnif_resp, msg.u.ctrl.u.info.file_disable) == 40 &&
              offsetof(bb_tnif_resp, msg.u.ctrl.u.info.temp_hold) == 44 &&
              offsetof(bb_tnif_resp, msg.u.ctrl.u.info.option_bits) == 48 &&
              offsetof(bb_tnif_resp, msg.u.ctrl.u.info.zip_disable) == 52);

// Reply lengths below which a reply cannot carry what an operation reads
// from it: the reply code, a handle or status word, the disable words.
inline constexpr std::size_t BB_REPLY_MIN = offsetof(bb_tnif_resp, msg.u);
inline constexpr std::size_t BB_REPLY_WORD_MIN = BB_REPLY_MIN + 4;
inline constexpr std::size_t BB_REPLY_INFO_MIN = offsetof(bb_tnif_resp, msg.u.ctrl.u.info.dl_disable);

// The 16-bit counter of blackbox requests (the first request carries 1).
extern uint16_t s_sequence;

// Client operations: each builds one zeroed request and exchanges it. The
// result is 0 on success, the processor's reply code when it is not 0, or
// -1 when the exchange failed (no channel, a write or read error, a reply
// too short for what the operation reads from it).
int bb_class_allocate(const char *name);  // the class number, or -1
int bb_register(const char *name, unsigned cls, unsigned flags, unsigned size, int *handle);
int bb_register_array(const char *name, unsigned cls, unsigned flags, unsigned size,
                      unsigned count, int *handle);
int bb_unregister(int handle);
int bb_descriptor_class(int handle, unsigned size, const BLACKBOX_DESCRIPTOR_RECORD *toc);
int bb_descriptor_code(int handle, unsigned size, const BLACKBOX_DESCRIPTOR_RECORD *toc);
int bb_descriptor_field(int handle, unsigned size, const BLACKBOX_DESCRIPTOR_RECORD *toc);
int bb_code_set(int handle, unsigned code);
int bb_filter(int handle, int type, unsigned bytes, const uint32_t *f);
int bb_build_filter(unsigned size, const BLACKBOX_DESCRIPTOR_RECORD *recs, uint32_t *f);
int bb_log(int handle, const char *data, unsigned size);
int bb_log_array(int handle, const char *data, unsigned size);
int bb_log_instance(int handle, unsigned instance, const char *data, unsigned size);
int bb_log_static(int handle, const char *data, unsigned size);
int bb_status(int handle, int *status);
int bb_supported(int *status);
// 9 (BB_RC_DISABLED) when the software or the hardware switch of the log
// is set, 0 when neither; a failed exchange gives its error.
int bb_disabled(int handle, int *status);

// Debug dumps under the token "bb:bb_log".
void dump_tnif(const bb_tnif_req *req);
void dump_alloc_req(const bb_tnif_req *req);
void dump_alloc_resp(const bb_tnif_resp *resp);
