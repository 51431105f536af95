// Session layer of the health-log client: the class, the two feeders, the
// descriptors of every record code and field, and the packing of records.
#include "bb_kesta.h"

#include <cstdio>
#include <cstring>

// -1 means no class yet. Once allocated the number is kept, also across _BB_SHUTDOWN, so feeders
// registered again use the same class.
int s_kesta_bb_class = -1;
// A Handle of -1 marks a feeder as not registered, and _BB_INIT registers just those. This feeder
// carries every code except processor usage, so its size is the largest blob.
BBFEEDER s_MainFeeder = {0, BLACKBOX_MAX_BLOB_SIZE, 0, -1, -1};
// The size here is that of one CPU's element, not of the whole record; the element count is filled
// in when _BB_INIT registers the feeder.
BBFEEDER s_ProcessorUsageFeeder = {0x04000000, static_cast<int>(sizeof(BB_KESTA_ProcessorUsageData)),
                                   0, -1, -1};
// Set only after a complete pass over kUploads. A pass that fails midway leaves it false, and the
// next record starts again from the first descriptor.
bool s_DescriptorsUploaded = false;
// Nonzero makes the next record send all descriptors again, even if they were sent before. It is
// cleared only when that upload succeeds, so a failed one is repeated.
int Lumo_RESET = 0;

namespace {

constexpr const char kClassName[] = "KESTA";

// An entry's position becomes its field number, so inserting or moving one renumbers those after
// it. Texts stand last in these tables because _LogRecord appends strings behind the binary data.
const BBFIELD OsInfoFields[] = {
    {BB_DT_UNSIGNED_LSB, BB_FMT_BYTE, "Type"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_BYTE, "Vendor"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_WORD, "Bits"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_WORD, "Major Version"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_WORD, "Minor Version"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_WORD, "Build Number"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_WORD, "Patch Number"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_WORD, "Service Pack"},
    {BB_DT_TEXT, BB_FMT_OTHER, "OS Name"},
    {BB_DT_TEXT, BB_FMT_OTHER, "OS Version"},
};
// Shared by the driver, driver change and service codes; an edit here changes all three.
const BBFIELD DriverFields[] = {
    {BB_DT_SIGNAL_BITS, BB_FMT_WORD, "Flags"},  {BB_DT_TEXT, BB_FMT_OTHER, "Name"},
    {BB_DT_TEXT, BB_FMT_OTHER, "File"},         {BB_DT_TEXT, BB_FMT_OTHER, "Version"},
    {BB_DT_TEXT, BB_FMT_OTHER, "Timestamp"},    {BB_DT_TEXT, BB_FMT_OTHER, "Vendor"},
};
// Shared by the software and software change codes.
const BBFIELD SoftwareFields[] = {
    {BB_DT_SIGNAL_BITS, BB_FMT_WORD, "Flags"}, {BB_DT_TEXT, BB_FMT_OTHER, "Vendor"},
    {BB_DT_TEXT, BB_FMT_OTHER, "Name"},        {BB_DT_TEXT, BB_FMT_OTHER, "Version"},
    {BB_DT_TEXT, BB_FMT_OTHER, "Timestamp"},
};
// Shared by the update and update change codes.
const BBFIELD OsUpdateFields[] = {
    {BB_DT_SIGNAL_BITS, BB_FMT_WORD, "Flags"},
    {BB_DT_TEXT, BB_FMT_OTHER, "Description"},
    {BB_DT_TEXT, BB_FMT_OTHER, "Identifier"},
    {BB_DT_TEXT, BB_FMT_OTHER, "Timestamp"},
};
const BBFIELD OsCrashFields[] = {
    {BB_DT_UNSIGNED_LSB, BB_FMT_QWORD, "Bug Check Code"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_QWORD, "Bug Check Data #1"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_QWORD, "Bug Check Data #2"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_QWORD, "Bug Check Data #3"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_QWORD, "Bug Check Data #4"},
    {BB_DT_TEXT, BB_FMT_OTHER, "Message"},
};
// The fixed fields take 1 + 1 + 2 + 4 = 8 bytes, and the two strings follow them.
const BBFIELD OsEventFields[] = {
    {BB_DT_UNSIGNED_LSB, BB_FMT_BYTE, "Severity"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_BYTE, "Log Type"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_WORD, "Repeat Count"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_DWORD, "ID"},
    {BB_DT_TEXT, BB_FMT_OTHER, "Source"},
    {BB_DT_TEXT, BB_FMT_OTHER, "Message"},
};
const BBFIELD DeviceEventFields[] = {
    {BB_DT_UNSIGNED_LSB, BB_FMT_BYTE, "Event Type"},
    {BB_DT_TEXT, BB_FMT_OTHER, "Location"},
    {BB_DT_TEXT, BB_FMT_OTHER, "ID"},
    {BB_DT_TEXT, BB_FMT_OTHER, "Name"},
};
// Five 4-byte numbers and no text, so a record of this kind needs no string list.
const BBFIELD OsUsageFields[] = {
    {BB_DT_UNSIGNED_LSB, BB_FMT_DWORD, "Cartel Count"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_DWORD, "World Count"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_DWORD, "CPU Load Avg (1 min)"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_DWORD, "CPU Load Avg (5 min)"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_DWORD, "CPU Load Avg (15 min)"},
};
const BBFIELD MemoryUsageFields[] = {
    {BB_DT_UNSIGNED_LSB, BB_FMT_QWORD, "Physical Memory MBytes Used"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_QWORD, "Physical Memory MBytes Free"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_QWORD, "Kernel Memory MBytes Used"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_QWORD, "NonKernel Memory MBytes Used"},
};
// The two texts are "PCPU %d" for CPU 0 followed by the counter's name.
const BBFIELD ProcessorUsageFields[] = {
    {BB_DT_UNSIGNED_LSB, BB_FMT_DWORD, "PCPU 0 USED %"},
    {BB_DT_UNSIGNED_LSB, BB_FMT_DWORD, "PCPU 0 UTIL %"},
};
const BBFIELD NicLinkFields[] = {
    {BB_DT_UNSIGNED_LSB, BB_FMT_DWORD, "Interface"},
    {BB_DT_SIGNAL_BITS, BB_FMT_WORD, "Flags"},
};

// How a failing field list is reported (only in the debug log).
enum class FieldMsg { none, field, FIELD, osinfo };

// One row of the upload table: a record code, the descriptor values for it and the fields that go
// with it.
struct CodeUpload {
    int code;
    const char *name;  // for the failure message; null: none
    const char *description;
    // Severity in the low four bits and data type in the high four: 0x24 is type 2 (unsigned, low
    // byte first) with severity 4.
    uint8_t sev_type;
    uint8_t format;
    const BBFIELD *fields;
    // With 0 the code has no fields and only its own descriptor is sent.
    int field_count;
    FieldMsg field_msg;
};

// Takes the length from the array type at compile time, so a table can grow without a count to
// adjust; a plain pointer does not compile.
template <std::size_t N>
constexpr int count_of(const BBFIELD (&)[N])
{
    return static_cast<int>(N);
}

// In upload order.
const CodeUpload kUploads[] = {
    {1, "BB_CODE_KESTA_OS_BOOT", "OS Boot", 0x03, 0, nullptr, 0, FieldMsg::none},
    {2, "BB_CODE_KESTA_OS_SHUTDOWN", "OS Shutdown", 0x03, 0, nullptr, 0, FieldMsg::none},
    {3, "BB_CODE_KESTA_OS_INFORMATION", "OS Info", 0x05, 0, OsInfoFields, count_of(OsInfoFields),
     FieldMsg::osinfo},
    {5, "BB_CODE_KESTA_DRIVER", "Driver", 0x05, 0, DriverFields, count_of(DriverFields), FieldMsg::field},
    {16, "BB_CODE_KESTA_DRIVER_CHANGE", "Driver Change", 0x05, 0, DriverFields, count_of(DriverFields),
     FieldMsg::field},
    {6, "BB_CODE_KESTA_SERVICE", "Service", 0x05, 0, DriverFields, count_of(DriverFields),
     FieldMsg::FIELD},
    {7, "BB_CODE_KESTA_SOFTWARE", "Software", 0x05, 0, SoftwareFields, count_of(SoftwareFields),
     FieldMsg::FIELD},
    {18, "BB_CODE_KESTA_SOFTWARE_CHANGE", "Software Change", 0x05, 0, SoftwareFields,
     count_of(SoftwareFields), FieldMsg::FIELD},
    {19, "BB_CODE_KESTA_OS_UPDATE", "OS Update", 0x05, 0, OsUpdateFields, count_of(OsUpdateFields),
     FieldMsg::FIELD},
    {20, "BB_CODE_KESTA_OS_UPDATE_CHANGE", "OS Update Change", 0x05, 0, OsUpdateFields,
     count_of(OsUpdateFields), FieldMsg::FIELD},
    {8, "BB_CODE_KESTA_OS_CRASH", "OS Crash", 0x01, 0, OsCrashFields, count_of(OsCrashFields),
     FieldMsg::FIELD},
    {9, nullptr, "OS Event", 0x01, 0, OsEventFields, count_of(OsEventFields), FieldMsg::none},
    {10, nullptr, "Device Event", 0x03, 0, DeviceEventFields, count_of(DeviceEventFields), FieldMsg::none},
    {11, nullptr, "OS Usage", 0x24, 4, OsUsageFields, count_of(OsUsageFields), FieldMsg::none},
    {12, nullptr, "Memory Usage", 0x24, 8, MemoryUsageFields, count_of(MemoryUsageFields), FieldMsg::none},
    {13, nullptr, "Processor Usage", 0x24, 4, ProcessorUsageFields, count_of(ProcessorUsageFields),
     FieldMsg::none},
    {15, nullptr, "NIC Link", 0x02, 0, NicLinkFields, count_of(NicLinkFields), FieldMsg::none},
};

// Descriptors and records both choose their feeder here, so a code is described on the same handle
// it is logged on. The result is a reference, which lets callers see a handle that _BB_INIT
// replaces.
BBFEEDER &feeder_for(int code)
{
    return code == BB_CODE_KESTA_PROCESSOR_USAGE ? s_ProcessorUsageFeeder : s_MainFeeder;
}

void set_description(BLACKBOX_DESCRIPTOR &d, const char *text)
{
    std::memset(d.Description, 0, sizeof d.Description);
    // Copies at most 87 characters; the cleared last byte remains as the NUL, and longer text is
    // cut.
    if (text != nullptr)
        std::strncpy(d.Description, text, sizeof d.Description - 1);
}

BLACKBOX_CODE_DESCRIPTOR code_descriptor(const CodeUpload &u)
{
    BLACKBOX_CODE_DESCRIPTOR d;
    std::memset(&d, 0, sizeof d);
    // Gives 0x80 | (1 << 2) = 0x84: a descriptor record with code scope.
    d.Flags = BB_DESC_RECORD | (BB_DESC_SCOPE_CODE << 2);
    // The descriptor has one byte for the class, so only the low eight bits of the number are
    // stored.
    d.Class = static_cast<uint8_t>(s_kesta_bb_class);
    d.Code = static_cast<uint8_t>(u.code);
    d.Field = 0;
    d.SevType = u.sev_type;
    d.DataFormat = u.format;
    d.Visibility = 1;  // customer
    set_description(d, u.description);
    return d;
}

using describe_fn = int (*)(int, unsigned, const BLACKBOX_DESCRIPTOR_RECORD *);

// One descriptor through the feeder that carries its code; an invalid
// handle registers the feeders again and the descriptor is sent once more.
bool upload_one(const BLACKBOX_DESCRIPTOR &d, describe_fn send, const char *who, const char *what)
{
    BBFEEDER &f = feeder_for(d.Code);
    int rc = send(f.Handle, sizeof d, &d);
    if (rc == BB_RC_INVALID_HANDLE) {
        LOG("%s: Invalid handle; calling InitFeeders\n", who);
        // Forgets this feeder alone; _BB_INIT skips the other one if it still has a handle.
        f.Handle = -1;
        if (!_BB_INIT())
            return false;
        // The caller's descriptor is const, so the class is refreshed in a copy.
        BLACKBOX_DESCRIPTOR again = d;
        again.Class = static_cast<uint8_t>(s_kesta_bb_class);
        // `f` refers to the global feeder, so this is the new handle. There is no third attempt:
        // another invalid-handle reply counts as a failure below.
        rc = send(f.Handle, sizeof again, &again);
    }
    if (rc != 0) {
        LOG("%s: %s failed (%d)\n", who, what, rc);
        return false;
    }
    return true;
}

// Sends each code's descriptor and then its fields, in table order, and stops at the first
// failure. What was already sent is not withdrawn.
bool upload_descriptors()
{
    for (const CodeUpload &u : kUploads) {
        BLACKBOX_CODE_DESCRIPTOR d = code_descriptor(u);
        if (!UploadCodeDescriptor(&d)) {
            if (u.name != nullptr)
                LOG("UploadDescriptors::UploadCodeDescriptor failed::%s\n", u.name);
            return false;
        }
        // The code descriptor just sent serves as the template for its fields.
        if (u.field_count > 0 && !UploadFieldDescriptors(&d, u.fields, u.field_count)) {
            switch (u.field_msg) {
            case FieldMsg::field:
                LOG("UploadDescriptors::UploadFieldDescriptor failed\n");
                break;
            case FieldMsg::FIELD:
                LOG("UploadDescriptors::UploadFIELDDescriptor failed\n");
                break;
            case FieldMsg::osinfo:
                LOG("UploadDescriptors::UploadFIELDDescripto failedr\n");
                break;
            case FieldMsg::none:
                break;
            }
            return false;
        }
    }
    s_DescriptorsUploaded = true;
    if (Lumo_RESET) {
        LOG("LUMO_RESET = FALSE\n");
        Lumo_RESET = 0;
    }
    return true;
}

}  // namespace

// May be called before every record: steps already done are skipped. After a failure the results
// of earlier steps are kept, so the next call resumes at the step that failed.
bool _BB_INIT()
{
    if (s_kesta_bb_class == -1) {
        s_kesta_bb_class = bb_class_allocate(kClassName);
        if (s_kesta_bb_class == -1) {
            LOG("BB_INIT: Can't allocate KESTA class\n");
            return false;
        }
    }
    const unsigned cls = static_cast<unsigned>(s_kesta_bb_class);
    if (s_MainFeeder.Handle == -1) {
        // A local variable receives the handle, so the global one changes only after a successful
        // registration.
        int handle = -1;
        int rc = bb_register(kClassName, cls, static_cast<unsigned>(s_MainFeeder.Flags),
                             static_cast<unsigned>(s_MainFeeder.Size), &handle);
        if (rc != 0) {
            LOG("BB_INIT:  RegisterBlackboxFeeder failed (%d)\n", rc);
            s_MainFeeder.Handle = -1;
            return false;
        }
        s_MainFeeder.Handle = handle;
        // A newly registered feeder has had no record code set through it.
        s_MainFeeder.LastCode = -1;
    }
    if (s_ProcessorUsageFeeder.Handle == -1) {
        // Without a known CPU count the array is registered for BB_MAX_CPUS elements. The count is
        // read only at registration, so a later change of totalCPUs has no effect until the feeder
        // is registered again.
        unsigned count = totalCPUs > 0 ? static_cast<unsigned>(totalCPUs) : BB_MAX_CPUS;
        int handle = -1;
        int rc = bb_register_array(kClassName, cls, static_cast<unsigned>(s_ProcessorUsageFeeder.Flags),
                                   static_cast<unsigned>(s_ProcessorUsageFeeder.Size), count, &handle);
        if (rc != 0) {
            LOG("BB_INIT: InitFeeders: RegisterBlackboxArrayFeeder failed (%d)\n", rc);
            s_ProcessorUsageFeeder.Handle = -1;
            return false;
        }
        s_ProcessorUsageFeeder.Handle = handle;
        s_ProcessorUsageFeeder.Count = static_cast<int>(count);
        s_ProcessorUsageFeeder.LastCode = -1;
    }
    // Also catches a registration that reported success but returned -1 as the handle.
    return s_kesta_bb_class != -1 && s_MainFeeder.Handle != -1 && s_ProcessorUsageFeeder.Handle != -1;
}

bool UploadCodeDescriptor(const BLACKBOX_CODE_DESCRIPTOR *pCodeDescriptor)
{
    if (pCodeDescriptor == nullptr)
        return false;
    return upload_one(*pCodeDescriptor, bb_descriptor_code, "UploadCodeDescriptor", "bb_descriptor_code");
}

// Turns a code descriptor into one descriptor per field, keeping its code, severity and
// visibility. Stops at the first field that fails; a count of 0 sends nothing and succeeds.
bool UploadFieldDescriptors(const BLACKBOX_CODE_DESCRIPTOR *pCodeDescriptor, const BBFIELD *pFieldInfo,
                            int FieldCount)
{
    if (pCodeDescriptor == nullptr || (FieldCount > 0 && pFieldInfo == nullptr))
        return false;
    for (int i = 0; i < FieldCount; ++i) {
        BLACKBOX_DESCRIPTOR d = *pCodeDescriptor;
        d.Class = static_cast<uint8_t>(s_kesta_bb_class);
        // Gives 0x80 | (3 << 2) = 0x8C, field scope in place of the template's code scope.
        d.Flags = BB_DESC_RECORD | (BB_DESC_SCOPE_FIELD << 2);
        d.Field = static_cast<uint8_t>(i);
        // The field supplies the data type and the code supplies the severity: a text field (1)
        // under "OS Info" (0x05) gives 0x15, and a flags field (6) under "Driver" gives 0x65.
        d.SevType = static_cast<uint8_t>((pFieldInfo[i].DataType << 4) | (pCodeDescriptor->SevType & 0x0F));
        d.DataFormat = pFieldInfo[i].DataFormat;
        set_description(d, pFieldInfo[i].Description);
        if (!upload_one(d, bb_descriptor_field, "UploadFieldDescriptor", "bb_descriptor_field"))
            return false;
    }
    return true;
}

// Checks the arguments, makes sure that feeders and descriptors are in place, packs data and
// strings into one blob, sets the feeder's code and sends the blob. False means the record was not
// confirmed as logged; it is not queued for later.
bool _LogRecord(int code, const void *pData, int DataSize, const char **StringList)
{
    if (DataSize < 0 || (DataSize > 0 && pData == nullptr)) {
        LOG("LogRecord: Invalid parameter\n");
        return false;
    }
    if (DataSize > BLACKBOX_MAX_BLOB_SIZE) {
        LOG("LogRecord: DataSize exceeds BLACKBOX_MAX_BLOB_SIZE (%d > %d)\n", DataSize,
            BLACKBOX_MAX_BLOB_SIZE);
        return false;
    }
    // Comes before the descriptor upload, which needs the class number and both handles.
    if (!_BB_INIT())
        return false;
    if (!s_DescriptorsUploaded || Lumo_RESET) {
        if (!upload_descriptors())
            return false;
    }

    char blob[BLACKBOX_MAX_BLOB_SIZE];
    std::memset(blob, 0, sizeof blob);
    int size = DataSize;
    if (DataSize > 0)
        std::memcpy(blob, pData, static_cast<std::size_t>(DataSize));
    // A null or empty list adds nothing, not even the closing NUL, so a purely binary record keeps
    // its exact size.
    if (StringList != nullptr && StringList[0] != nullptr) {
        for (const char **s = StringList; *s != nullptr; ++s) {
            std::size_t len = std::strlen(*s);
            // the string, its NUL and the closing NUL must stay below the
            // limit (a blob of strings never fills it to the last byte)
            if (static_cast<std::size_t>(size) + len + 2 >= sizeof blob) {
                LOG("LogRecord: Strings cause data to exceed BLACKBOX_MAX_BLOB_SIZE\n");
                return false;
            }
            // len + 1 takes the string's own NUL along, which separates it from the next string.
            std::memcpy(blob + size, *s, len + 1);
            size += static_cast<int>(len) + 1;
        }
        // Closes the list with a second NUL: 8 data bytes with "ab" and "c" give 8 + 3 + 2 + 1 =
        // 14 bytes.
        blob[size++] = '\0';
    }

    BBFEEDER &f = feeder_for(code);
    // Must come before the log call, since the log request itself carries no code.
    int rc = bb_code_set(f.Handle, static_cast<unsigned>(code));
    if (rc == BB_RC_INVALID_HANDLE) {
        LOG("LogRecord: Invalid handle, code = %d; calling BB_INIT\n", code);
        // Unlike the descriptor upload, this drops both handles, so both feeders are registered
        // again.
        s_MainFeeder.Handle = -1;
        s_ProcessorUsageFeeder.Handle = -1;
        if (!_BB_INIT())
            return false;
        // Reads the new handle through the reference. The code is set a second time because the
        // first attempt was refused.
        rc = bb_code_set(f.Handle, static_cast<unsigned>(code));
    }
    if (rc != 0) {
        LOG("LogRecord: SetBlackboxFeederCode failed (%d)\n", rc);
        return false;
    }
    f.LastCode = code;

    // Processor usage goes to the array feeder and so needs the array request; `size` is still the
    // byte length of the whole blob.
    rc = code == BB_CODE_KESTA_PROCESSOR_USAGE ? bb_log_array(f.Handle, blob, static_cast<unsigned>(size))
                                               : bb_log(f.Handle, blob, static_cast<unsigned>(size));
    if (rc == 0) {
        LOG("LogRecord: Logged record for code %d\n", code);
        return true;
    }
    if (rc == BB_RC_INVALID_HANDLE)
        f.Handle = -1;  // registered again with the next record
    LOG("LogRecord: LogBlackboxData failed (%d)\n", rc);
    return false;
}

bool LogRecord(int code, const void *pData, int DataSize, const char **StringList)
{
    LOG("LogRecord: code: %d\n", code);
    return _LogRecord(code, pData, DataSize, StringList);
}

// Gives 1 only when the processor reports the cleared bit. 0 can also mean that no feeder is
// registered or that the status could not be read.
int BB_GET_DHX_STATUS()
{
    if (s_MainFeeder.Handle == -1)
        return 0;
    int status = 0;
    if (bb_status(s_MainFeeder.Handle, &status) != 0)
        return 0;
    // Tests the single bit 0x8000, so a status of 0x8001 gives 1 and 0x0001 gives 0.
    return (static_cast<uint32_t>(status) & BB_STATUS_CLEARED) ? 1 : 0;
}

// Passes on the result of bb_disabled, so a nonzero value is either BB_RC_DISABLED or the error of
// a failed exchange. It also works without a registered feeder, as the handle is not used in the
// request.
int BB_GET_DHX_DISABLED()
{
    int status = 0;
    return bb_disabled(s_MainFeeder.Handle, &status);
}

void _BB_SHUTDOWN()
{
    if (s_MainFeeder.Handle == -1)
        return;
    // A failing exchange forgets the handles, so both are taken first.
    int main_handle = s_MainFeeder.Handle;
    int cpu_handle = s_ProcessorUsageFeeder.Handle;
    // The results are ignored: the handles are dropped below whether or not the processor accepted
    // the requests.
    bb_unregister(main_handle);
    if (cpu_handle != -1)
        bb_unregister(cpu_handle);
    // With both at -1, the next record registers the feeders again through _BB_INIT.
    s_MainFeeder.Handle = -1;
    s_ProcessorUsageFeeder.Handle = -1;
}

// Only stores the request; the upload itself happens within the next _LogRecord call that gets
// past its checks and _BB_INIT.
void setLumoReset(int lumoReset)
{
    Lumo_RESET = lumoReset;
}
