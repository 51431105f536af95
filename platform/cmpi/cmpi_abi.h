/* Our own declarations of the published CMPI 2.0 provider interface: the C
 * types, type codes, return codes, the encapsulated objects with their
 * function tables, the broker tables and the MI tables, in the standard's
 * order. A CIM server built for that interface loads our plug-ins
 * unchanged, so the layouts below must not move; the checks at the end of
 * this file pin every size and offset the interface fixes for x86-64.
 *
 * Every value carrier (CMPIValue, CMPIData, CMPIStatus) stays a trivially
 * copyable standard-layout struct: the compiler passes and returns them
 * the way C does only then. */
#ifndef KESTA_CMPI_ABI_H
#define KESTA_CMPI_ABI_H

#include <stddef.h>
#include <pthread.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- scalar types ---- */
typedef unsigned char CMPIBoolean;
/* CMPIChar16, CMPIUint16 and CMPIType are all unsigned short, one type to the compiler, so a C++
   overload can't tell a character from a number; only the type code that travels with a value
   does. */
typedef unsigned short CMPIChar16;
typedef unsigned char CMPIUint8;
typedef unsigned short CMPIUint16;
typedef unsigned int CMPIUint32;
/* On x86-64 Linux uint64_t is usually unsigned long: the same 8 bytes but another type to C++, so
   a pointer to one needs a cast before it can stand for the other. */
typedef unsigned long long CMPIUint64;
/* Spelled signed because the signedness of plain char is up to the platform, and a sint8 of -1
   must stay negative. */
typedef signed char CMPISint8;
typedef short CMPISint16;
typedef int CMPISint32;
typedef long long CMPISint64;
typedef float CMPIReal32;
typedef double CMPIReal64;

/* 16 bits hold every type code below; the largest, CMPI_charsptrA, is 0x3A00. Widening this type
   would push state in CMPIData from offset 2 to 4. */
typedef unsigned short CMPIType;
typedef unsigned short CMPIValueState;
typedef unsigned int CMPICount;
typedef unsigned int CMPIFlags;

/* The handles here are plain void pointers, so the compiler won't notice a mutex passed where a
   condition or a thread belongs. */
typedef void *CMPIMsgFileHandle;
typedef void *CMPI_THREAD_TYPE;
typedef void *CMPI_THREAD_RETURN;
/* Unlike its neighbours this is no pointer but the pthread type, an unsigned int on Linux, so
   createThreadKey fills it through a pointer and the other key calls take it by value. */
typedef pthread_key_t CMPI_THREAD_KEY_TYPE;
typedef void *CMPI_MUTEX_TYPE;
typedef void *CMPI_COND_TYPE;

#define CMPIVersion200 200
#define CMPICurrentVersion CMPIVersion200
#define CMPI_VERSION CMPICurrentVersion

/* ---- type codes ---- */
#define CMPI_null 0
/* Each group has its own bits: simple types the lowest two, reals from bit 2, integers from bit 4,
   encapsulated objects from bit 8, arrays bit 13. One AND therefore finds the group: CMPI_real64
   is 3 << 2 = 0x0C, and 0x0C & CMPI_REAL (0x08) is non-zero while 0x0C & CMPI_SIMPLE (0x02) is
   zero. */
#define CMPI_SIMPLE (2)
#define CMPI_boolean (2 + 0)
#define CMPI_char16 (2 + 1)
#define CMPI_REAL ((2) << 2)
#define CMPI_real32 ((2 + 0) << 2)
#define CMPI_real64 ((2 + 1) << 2)
#define CMPI_UINT ((8) << 4)
#define CMPI_uint8 ((8 + 0) << 4)
#define CMPI_uint16 ((8 + 1) << 4)
#define CMPI_uint32 ((8 + 2) << 4)
#define CMPI_uint64 ((8 + 3) << 4)
/* Signed codes also carry the 0x80 bit of CMPI_UINT, so an AND with CMPI_UINT catches both kinds.
   Bit 0x40 marks the signed ones: CMPI_sint32 is 14 << 4 = 0xE0, CMPI_uint32 is 10 << 4 = 0xA0. */
#define CMPI_SINT ((8 + 4) << 4)
#define CMPI_sint8 ((8 + 4) << 4)
#define CMPI_sint16 ((8 + 5) << 4)
#define CMPI_sint32 ((8 + 6) << 4)
#define CMPI_sint64 ((8 + 7) << 4)
/* 0x80 | 0xC0 is 0xC0, the same number as CMPI_SINT and CMPI_sint8. It serves as a mask (0xA0 &
   0xC0 is non-zero for a uint32) but not in an equality test. */
#define CMPI_INTEGER ((CMPI_UINT | CMPI_SINT))
/* Codes in this group count up in steps of 0x100 from 0x1000. The group code equals its first
   member, CMPI_instance, so use it with AND: comparing for equality would find instances alone. */
#define CMPI_ENC ((16) << 8)
#define CMPI_instance ((16 + 0) << 8)
#define CMPI_ref ((16 + 1) << 8)
#define CMPI_args ((16 + 2) << 8)
#define CMPI_class ((16 + 3) << 8)
#define CMPI_filter ((16 + 4) << 8)
#define CMPI_enumeration ((16 + 5) << 8)
#define CMPI_string ((16 + 6) << 8)
/* By the standard's convention a setter given CMPI_chars receives the C string itself, cast to
   CMPIValue *, while CMPI_charsptr goes with a real CMPIValue whose chars member points at the
   string. Mixing them up makes the receiver read text as a pointer, or a pointer as text. */
#define CMPI_chars ((16 + 7) << 8)
#define CMPI_dateTime ((16 + 8) << 8)
#define CMPI_ptr ((16 + 9) << 8)
#define CMPI_charsptr ((16 + 10) << 8)
/* This bit lies above all the scalar codes, so an OR adds it and an AND with its complement gives
   the element type back: CMPI_string 0x1600 becomes CMPI_stringA 0x3600 and returns to 0x1600. */
#define CMPI_ARRAY ((1) << 13)
#define CMPI_SIMPLEA (CMPI_ARRAY | CMPI_SIMPLE)
#define CMPI_booleanA (CMPI_ARRAY | CMPI_boolean)
#define CMPI_char16A (CMPI_ARRAY | CMPI_char16)
#define CMPI_REALA (CMPI_ARRAY | CMPI_REAL)
#define CMPI_real32A (CMPI_ARRAY | CMPI_real32)
#define CMPI_real64A (CMPI_ARRAY | CMPI_real64)
#define CMPI_UINTA (CMPI_ARRAY | CMPI_UINT)
#define CMPI_uint8A (CMPI_ARRAY | CMPI_uint8)
#define CMPI_uint16A (CMPI_ARRAY | CMPI_uint16)
#define CMPI_uint32A (CMPI_ARRAY | CMPI_uint32)
#define CMPI_uint64A (CMPI_ARRAY | CMPI_uint64)
#define CMPI_SINTA (CMPI_ARRAY | CMPI_SINT)
#define CMPI_sint8A (CMPI_ARRAY | CMPI_sint8)
#define CMPI_sint16A (CMPI_ARRAY | CMPI_sint16)
#define CMPI_sint32A (CMPI_ARRAY | CMPI_sint32)
#define CMPI_sint64A (CMPI_ARRAY | CMPI_sint64)
#define CMPI_INTEGERA (CMPI_ARRAY | CMPI_INTEGER)
#define CMPI_ENCA (CMPI_ARRAY | CMPI_ENC)
/* Whichever element type the code names, an array value is held in value.array, and its elements
   are reached through the array's own function table. */
#define CMPI_stringA (CMPI_ARRAY | CMPI_string)
#define CMPI_charsA (CMPI_ARRAY | CMPI_chars)
#define CMPI_dateTimeA (CMPI_ARRAY | CMPI_dateTime)
#define CMPI_instanceA (CMPI_ARRAY | CMPI_instance)
#define CMPI_refA (CMPI_ARRAY | CMPI_ref)
#define CMPI_charsptrA (CMPI_ARRAY | CMPI_charsptr)

/* key and literal kinds */
#define CMPI_keyInteger (CMPI_sint64)
/* A literal kind is the string code OR-ed with the type the text stands for: 0x1600 | 0xF0 is
   0x16F0. Such a code no longer equals CMPI_string, so code that compares types exactly needs a
   case for it. */
#define CMPI_integerString (CMPI_string | CMPI_sint64)
#define CMPI_keyString (CMPI_string)
#define CMPI_realString (CMPI_string | CMPI_real64)
/* This one covers text that may be either kind of number: 0x1600 | 0xF0 | 0x0C is 0x16FC. */
#define CMPI_numericString (CMPI_string | CMPI_sint64 | CMPI_real64)
#define CMPI_keyBoolean (CMPI_boolean)
#define CMPI_booleanString (CMPI_string | CMPI_boolean)
/* The two codes overlap in bit 0x1000 and the OR gives 0x1E00. Masks can't take it apart again, so
   compare it as a whole. */
#define CMPI_dateTimeString (CMPI_string | CMPI_dateTime)
#define CMPI_keyRef (CMPI_ref)
/* 0x1600 | 0x1300 is 0x1700, the same number as CMPI_chars. The two can't both be labels in one
   switch, and only the place where the code is used tells which is meant. */
#define CMPI_classNameString (CMPI_string | CMPI_class)

/* ---- value states ---- */
#define CMPI_goodValue (0)
/* States are bits and may be combined: a key that is null has 0x200 | 0x100 = 0x300. Test for null
   with an AND before reading the value. CMPI_goodValue is 0, so it can only be compared, never
   masked. */
#define CMPI_nullValue (1 << 8)
#define CMPI_keyValue (2 << 8)
#define CMPI_notFound (4 << 8)
/* 0x8000 is the top bit of CMPIValueState and stays positive only because that type is unsigned. */
#define CMPI_badValue (0x80 << 8)

/* ---- return codes ---- */
typedef enum _CMPIrc {
    /* Codes 1 to 17 are the CIM status numbers a client sees, so a server can pass them on as they
       are; the later ones belong to CMPI itself. Zero is the only plain success. */
    CMPI_RC_OK = 0,
    CMPI_RC_ERR_FAILED = 1,
    CMPI_RC_ERR_ACCESS_DENIED = 2,
    CMPI_RC_ERR_INVALID_NAMESPACE = 3,
    CMPI_RC_ERR_INVALID_PARAMETER = 4,
    CMPI_RC_ERR_INVALID_CLASS = 5,
    CMPI_RC_ERR_NOT_FOUND = 6,
    CMPI_RC_ERR_NOT_SUPPORTED = 7,
    CMPI_RC_ERR_CLASS_HAS_CHILDREN = 8,
    CMPI_RC_ERR_CLASS_HAS_INSTANCES = 9,
    CMPI_RC_ERR_INVALID_SUPERCLASS = 10,
    CMPI_RC_ERR_ALREADY_EXISTS = 11,
    CMPI_RC_ERR_NO_SUCH_PROPERTY = 12,
    CMPI_RC_ERR_TYPE_MISMATCH = 13,
    CMPI_RC_ERR_QUERY_LANGUAGE_NOT_SUPPORTED = 14,
    CMPI_RC_ERR_INVALID_QUERY = 15,
    CMPI_RC_ERR_METHOD_NOT_AVAILABLE = 16,
    CMPI_RC_ERR_METHOD_NOT_FOUND = 17,
    /* This code and the next are answers from a cleanup function, asking the server to keep the
       library loaded. They are not failures, although a bare test for non-zero rc would take them
       for one. */
    CMPI_RC_DO_NOT_UNLOAD = 50,
    CMPI_RC_NEVER_UNLOAD = 51,
    CMPI_RC_ERR_INVALID_HANDLE = 60,
    CMPI_RC_ERR_INVALID_DATA_TYPE = 61,
    CMPI_RC_ERROR_SYSTEM = 100,
    CMPI_RC_ERROR = 200
} CMPIrc;

/* ---- other enumerations used in signatures ---- */
typedef enum _CMPISeverity {
    /* The numbers don't rank by gravity: info (2) lies between error (1) and warning (3), so a
       threshold written with < or > gives wrong results. logMessage takes this value as a plain
       int. */
    CMPI_SEV_ERROR = 1,
    CMPI_SEV_INFO = 2,
    CMPI_SEV_WARNING = 3,
    CMPI_DEV_DEBUG = 4
} CMPISeverity;

typedef enum _CMPILevel {
    /* This scale is for trace and doesn't match the severities: a warning is 2 here and 3 there,
       so a value can't be carried from one to the other unchanged. */
    CMPI_LEV_INFO = 1,
    CMPI_LEV_WARNING = 2,
    CMPI_LEV_VERBOSE = 3
} CMPILevel;

typedef enum _CMPIPredOp {
    /* Up to 12, each odd operator is followed by its opposite: LessThan 3 and GreaterThanOrEquals
       4, GreaterThan 5 and LessThanOrEquals 6. That pattern ends at And and Or, which don't negate
       each other. No operator is 0, so a zeroed variable names none. */
    CMPI_PredOp_Equals = 1,
    CMPI_PredOp_NotEquals = 2,
    CMPI_PredOp_LessThan = 3,
    CMPI_PredOp_GreaterThanOrEquals = 4,
    CMPI_PredOp_GreaterThan = 5,
    CMPI_PredOp_LessThanOrEquals = 6,
    CMPI_PredOp_Isa = 7,
    CMPI_PredOp_NotIsa = 8,
    CMPI_PredOp_Like = 9,
    CMPI_PredOp_NotLike = 10,
    CMPI_PredOp_Not_Null = 11,
    CMPI_PredOp_Null = 12,
    CMPI_PredOp_And = 13,
    CMPI_PredOp_Or = 14
} CMPIPredOp;

/* These enums travel by value in the error calls, each in an int-sized slot. The numbers have gaps
   (severity goes from 0 to 2), so they don't suit as table indexes. */
typedef enum _CMPIErrorType { CMPIErrType_Unknown = 0, CMPIErrType_Other = 1 } CMPIErrorType;
typedef enum _CMPIErrorSeverity { CMPIErrSev_Unknown = 0, CMPIErrSev_Low = 2 } CMPIErrorSeverity;
typedef enum _CMPIErrorProbableCause { CMPIErrProbCause_Unknown = 0 } CMPIErrorProbableCause;
typedef enum _CMPIErrorSrcFormat { CMPIErrSrcUnknown = 0, CMPIErrSrcOther = 1 } CMPIErrorSrcFormat;

/* invocation flags and context entry names */
#define CMPI_FLAG_LocalOnly 1
/* Flags are single bits to be OR-ed: local only with qualifiers is 1 | 4 = 5. Test each with an
   AND. */
#define CMPI_FLAG_DeepInheritance 2
#define CMPI_FLAG_IncludeQualifiers 4
#define CMPI_FLAG_IncludeClassOrigin 8
/* These are the names to look up in a context with getEntry. A misspelt macro stops the build,
   whereas a misspelt literal would only miss its entry at run time. */
#define CMPIInitNameSpace "CMPIInitNameSpace"
#define CMPIInvocationFlags "CMPIInvocationFlags"
#define CMPIPrincipal "CMPIPrincipal"
#define CMPIRole "CMPIRole"
#define CMPIAcceptLanguage "CMPIAcceptLanguage"
#define CMPIContentLanguage "CMPIContentLanguage"

/* broker capability bits */
#define CMPI_MB_Class_0 0x00000001
/* Each class includes the ones below it: 0x3 holds the bit of class 0, and 0x7 holds both. Test
   with (caps & X) == X; a mere non-zero AND would take a class 0 broker for class 2. */
#define CMPI_MB_Class_1 0x00000003
#define CMPI_MB_Class_2 0x00000007
#define CMPI_MB_Supports_PropertyMI 0x00000100
#define CMPI_MB_Supports_IndicationMI 0x00000200
#define CMPI_MB_Supports_IndicationPolling 0x00000400
#define CMPI_MB_Supports_QueryNormalization 0x00000800
#define CMPI_MB_Supports_Qualifier 0x00001000
/* Schema support includes the qualifier bit 0x1000. A broker with 0x1000 alone gives a non-zero
   AND with 0x3000, so here too the whole mask must be compared. */
#define CMPI_MB_Supports_Schema 0x00003000
#define CMPI_MB_Supports_MemEnhancements 0x00004000
#define CMPI_MB_Supports_Extended_Error 0x00008000

/* ---- forward declarations ---- */
typedef struct _CMPIBroker CMPIBroker;
/* The types refer to each other in a circle: CMPIStatus holds a CMPIString, whose functions return
   CMPIStatus. Every name must therefore exist before the first body is written. */
typedef struct _CMPIBrokerFT CMPIBrokerFT;
typedef struct _CMPIBrokerEncFT CMPIBrokerEncFT;
typedef struct _CMPIBrokerExtFT CMPIBrokerExtFT;
typedef struct _CMPIBrokerMemFT CMPIBrokerMemFT;
typedef struct _CMPIContext CMPIContext;
typedef struct _CMPIContextFT CMPIContextFT;
typedef struct _CMPIResult CMPIResult;
typedef struct _CMPIResultFT CMPIResultFT;
typedef struct _CMPIInstance CMPIInstance;
typedef struct _CMPIInstanceFT CMPIInstanceFT;
typedef struct _CMPIObjectPath CMPIObjectPath;
typedef struct _CMPIObjectPathFT CMPIObjectPathFT;
typedef struct _CMPIArgs CMPIArgs;
typedef struct _CMPIArgsFT CMPIArgsFT;
typedef struct _CMPIString CMPIString;
typedef struct _CMPIStringFT CMPIStringFT;
typedef struct _CMPIArray CMPIArray;
typedef struct _CMPIArrayFT CMPIArrayFT;
typedef struct _CMPIEnumeration CMPIEnumeration;
typedef struct _CMPIEnumerationFT CMPIEnumerationFT;
typedef struct _CMPIDateTime CMPIDateTime;
typedef struct _CMPIDateTimeFT CMPIDateTimeFT;
typedef struct _CMPISelectExp CMPISelectExp;
typedef struct _CMPISelectExpFT CMPISelectExpFT;
typedef struct _CMPISelectCond CMPISelectCond;
typedef struct _CMPISelectCondFT CMPISelectCondFT;
typedef struct _CMPISubCond CMPISubCond;
typedef struct _CMPISubCondFT CMPISubCondFT;
typedef struct _CMPIPredicate CMPIPredicate;
typedef struct _CMPIPredicateFT CMPIPredicateFT;
typedef struct _CMPIError CMPIError;
typedef struct _CMPIErrorFT CMPIErrorFT;
typedef struct _CMPIInstanceMI CMPIInstanceMI;
typedef struct _CMPIInstanceMIFT CMPIInstanceMIFT;
typedef struct _CMPIAssociationMI CMPIAssociationMI;
typedef struct _CMPIAssociationMIFT CMPIAssociationMIFT;
typedef struct _CMPIMethodMI CMPIMethodMI;
typedef struct _CMPIMethodMIFT CMPIMethodMIFT;
typedef struct _CMPIPropertyMI CMPIPropertyMI;
typedef struct _CMPIPropertyMIFT CMPIPropertyMIFT;
typedef struct _CMPIIndicationMI CMPIIndicationMI;
typedef struct _CMPIIndicationMIFT CMPIIndicationMIFT;
/* This struct is left incomplete: a plug-in can only keep the pointer it got from mark and hand it
   to release. */
typedef struct _CMPIGcStat CMPIGcStat;

/* ---- value carriers ---- */
typedef struct _CMPIValuePtr {
    /* An 8-byte pointer, a 4-byte length and 4 bytes of padding make 16 bytes. As the largest
       member of CMPIValue it sets the size of the whole union. */
    void *ptr;
    CMPICount length;
} CMPIValuePtr;

/* All members share offset 0, and writing a narrow one leaves the other bytes as they were: after
   uint8 = 5 in an uninitialised value, uint64 is still garbage. Read only the member that the
   accompanying type code names, or clear the union first. */
typedef union _CMPIValue {
    CMPIUint64 uint64;
    CMPIUint32 uint32;
    CMPIUint16 uint16;
    CMPIUint8 uint8;
    CMPISint64 sint64;
    CMPISint32 sint32;
    CMPISint16 sint16;
    CMPISint8 sint8;
    CMPIReal64 real64;
    CMPIReal32 real32;
    CMPIBoolean boolean;
    CMPIChar16 char16;
    CMPIInstance *inst;
    CMPIObjectPath *ref;
    CMPIArgs *args;
    CMPISelectExp *filter;
    CMPIEnumeration *Enum;
    CMPIArray *array;
    CMPIString *string;
    char *chars;
    CMPIDateTime *dateTime;
    CMPIValuePtr dataPtr;
    /* These are second names for signed and floating members above, with the same storage. Long is
       the 8-byte sint64 whatever size a C long has, and Int is sint32. */
    CMPISint8 Byte;
    CMPISint16 Short;
    CMPISint32 Int;
    CMPISint64 Long;
    CMPIReal32 Float;
    CMPIReal64 Double;
} CMPIValue;

/* 2 bytes of type, 2 of state, 4 of padding and the 16-byte value make 24 bytes. The x86-64 Linux
   convention returns a struct above 16 bytes through a hidden pointer passed as the first
   argument, so a function declared with a wrong return type would find every argument one place
   off. */
typedef struct _CMPIData {
    CMPIType type;
    CMPIValueState state;
    CMPIValue value;
} CMPIData;

/* This is a function type, not a pointer to one, so the tables take it as CMPIAccessor *. The
   evaluator calls it with a property name to get that value without needing an instance. */
typedef CMPIData CMPIAccessor(const char *, void *parm);

/* 4 bytes of code, 4 of padding and a pointer make 16 bytes, small enough to come back in two
   registers. msg is optional and may be null even on failure, so check it before asking for its
   text. */
typedef struct _CMPIStatus {
    CMPIrc rc;
    CMPIString *msg;
} CMPIStatus;

/* ---- the broker ---- */
struct _CMPIBroker {
    /* Five pointers, 40 bytes. hdl is the broker's own data, and the functions are split over four
       tables by purpose. Every call passes the broker itself as mb, as in mb->eft->newArgs(mb,
       &rc), except those in xft, which take none. */
    const void *hdl;
    const CMPIBrokerFT *bft;
    const CMPIBrokerEncFT *eft;
    const CMPIBrokerExtFT *xft;
    /* The memory table goes with the CMPI_MB_Supports_MemEnhancements capability; check that bit
       before following the pointer. */
    const CMPIBrokerMemFT *mft;
};

struct _CMPIBrokerFT {
    /* Two 4-byte numbers fill the first 8 bytes, so brokerName lies at 8 and the first function at
       16. In the encapsulation, extension and memory tables a single int is followed by 4 bytes of
       padding, and functions start at 8. */
    unsigned int brokerCapabilities;
    unsigned int brokerVersion;
    const char *brokerName;
    /* To start a thread that will use the broker, the running thread gets a context here, the new
       thread passes it to attachThread before any other broker call, and it ends with
       detachThread. */
    CMPIContext *(*prepareAttachThread)(const CMPIBroker *mb, const CMPIContext *ctx);
    CMPIStatus (*attachThread)(const CMPIBroker *mb, const CMPIContext *ctx);
    CMPIStatus (*detachThread)(const CMPIBroker *mb, const CMPIContext *ctx);
    CMPIStatus (*deliverIndication)(const CMPIBroker *mb, const CMPIContext *ctx,
                                    const char *ns, const CMPIInstance *ind);
    /* Calls that yield an object or a value report through rc, the others return CMPIStatus
       directly. The standard lets the caller pass null for rc, so an implementation must check it
       before writing. */
    CMPIEnumeration *(*enumerateInstanceNames)(const CMPIBroker *mb, const CMPIContext *ctx,
                                               const CMPIObjectPath *op, CMPIStatus *rc);
    /* The property list has no count: it ends at a null pointer. A null list asks for all
       properties, which differs from a list whose first entry is null. */
    CMPIInstance *(*getInstance)(const CMPIBroker *mb, const CMPIContext *ctx,
                                 const CMPIObjectPath *op, const char **properties,
                                 CMPIStatus *rc);
    CMPIObjectPath *(*createInstance)(const CMPIBroker *mb, const CMPIContext *ctx,
                                      const CMPIObjectPath *op, const CMPIInstance *inst,
                                      CMPIStatus *rc);
    CMPIStatus (*modifyInstance)(const CMPIBroker *mb, const CMPIContext *ctx,
                                 const CMPIObjectPath *op, const CMPIInstance *inst,
                                 const char **properties);
    CMPIStatus (*deleteInstance)(const CMPIBroker *mb, const CMPIContext *ctx,
                                 const CMPIObjectPath *op);
    CMPIEnumeration *(*execQuery)(const CMPIBroker *mb, const CMPIContext *ctx,
                                  const CMPIObjectPath *op, const char *query,
                                  const char *lang, CMPIStatus *rc);
    CMPIEnumeration *(*enumerateInstances)(const CMPIBroker *mb, const CMPIContext *ctx,
                                           const CMPIObjectPath *op, const char **properties,
                                           CMPIStatus *rc);
    /* The four filters are neighbouring const char * arguments, so the compiler can't notice two
       in the wrong order. A null one sets no restriction. */
    CMPIEnumeration *(*associators)(const CMPIBroker *mb, const CMPIContext *ctx,
                                    const CMPIObjectPath *op, const char *assocClass,
                                    const char *resultClass, const char *role,
                                    const char *resultRole, const char **properties,
                                    CMPIStatus *rc);
    CMPIEnumeration *(*associatorNames)(const CMPIBroker *mb, const CMPIContext *ctx,
                                        const CMPIObjectPath *op, const char *assocClass,
                                        const char *resultClass, const char *role,
                                        const char *resultRole, CMPIStatus *rc);
    /* There is no assocClass here: the results are the association instances themselves, so
       resultClass already filters them. */
    CMPIEnumeration *(*references)(const CMPIBroker *mb, const CMPIContext *ctx,
                                   const CMPIObjectPath *op, const char *resultClass,
                                   const char *role, const char **properties, CMPIStatus *rc);
    CMPIEnumeration *(*referenceNames)(const CMPIBroker *mb, const CMPIContext *ctx,
                                       const CMPIObjectPath *op, const char *resultClass,
                                       const char *role, CMPIStatus *rc);
    /* Results come back two ways: the method's return value as the CMPIData, and its output
       parameters added to out, which is why in is const and out is not. */
    CMPIData (*invokeMethod)(const CMPIBroker *mb, const CMPIContext *ctx,
                             const CMPIObjectPath *op, const char *method,
                             const CMPIArgs *in, CMPIArgs *out, CMPIStatus *rc);
    /* The value comes as an untyped union, and type alone says which member is filled in; a
       mismatch can't be caught at compile time. */
    CMPIStatus (*setProperty)(const CMPIBroker *mb, const CMPIContext *ctx,
                              const CMPIObjectPath *op, const char *name,
                              const CMPIValue *value, CMPIType type);
    CMPIData (*getProperty)(const CMPIBroker *mb, const CMPIContext *ctx,
                            const CMPIObjectPath *op, const char *name, CMPIStatus *rc);
};

struct _CMPIBrokerEncFT {
    int ftVersion;
    CMPIInstance *(*newInstance)(const CMPIBroker *mb, const CMPIObjectPath *op, CMPIStatus *rc);
    CMPIObjectPath *(*newObjectPath)(const CMPIBroker *mb, const char *ns, const char *cn,
                                     CMPIStatus *rc);
    CMPIArgs *(*newArgs)(const CMPIBroker *mb, CMPIStatus *rc);
    CMPIString *(*newString)(const CMPIBroker *mb, const char *data, CMPIStatus *rc);
    /* The size is given once, here, and type is the element type without the CMPI_ARRAY bit: pass
       CMPI_string, not CMPI_stringA. */
    CMPIArray *(*newArray)(const CMPIBroker *mb, CMPICount max, CMPIType type, CMPIStatus *rc);
    CMPIDateTime *(*newDateTime)(const CMPIBroker *mb, CMPIStatus *rc);
    /* binTime counts microseconds, and interval decides what they mean: 60000000 is one minute
       past the start of 1970 when false, a length of one minute when true. */
    CMPIDateTime *(*newDateTimeFromBinary)(const CMPIBroker *mb, CMPIUint64 binTime,
                                           CMPIBoolean interval, CMPIStatus *rc);
    CMPIDateTime *(*newDateTimeFromChars)(const CMPIBroker *mb, const char *utcTime,
                                          CMPIStatus *rc);
    /* projection is a second result, an array with the selected property names, written through
       the pointer beside the returned expression. */
    CMPISelectExp *(*newSelectExp)(const CMPIBroker *mb, const char *query, const char *lang,
                                   CMPIArray **projection, CMPIStatus *rc);
    CMPIBoolean (*classPathIsA)(const CMPIBroker *mb, const CMPIObjectPath *op,
                                const char *type, CMPIStatus *rc);
    /* object is a void pointer so that any encapsulated type fits. They all begin with the same
       two pointers, but the compiler no longer checks that the argument is one of them. */
    CMPIString *(*toString)(const CMPIBroker *mb, const void *object, CMPIStatus *rc);
    CMPIBoolean (*isOfType)(const CMPIBroker *mb, const void *object, const char *type,
                            CMPIStatus *rc);
    CMPIString *(*getType)(const CMPIBroker *mb, const void *object, CMPIStatus *rc);
    /* The callee learns the number of extra arguments only from count. C promotes them on the way,
       so a float arrives as a double and a short as an int, and the reader must fetch the promoted
       type. */
    CMPIString *(*getMessage)(const CMPIBroker *mb, const char *msgId, const char *defMsg,
                              CMPIStatus *rc, CMPICount count, ...);
    CMPIStatus (*logMessage)(const CMPIBroker *mb, int severity, const char *id,
                             const char *text, const CMPIString *string);
    CMPIStatus (*trace)(const CMPIBroker *mb, CMPILevel level, const char *component,
                        const char *text, const CMPIString *string);
    /* The parts of an error with no setter in CMPIErrorFT (owner, message ID, text, severity,
       probable cause, status code) must all be given here. */
    CMPIError *(*newCMPIError)(const CMPIBroker *mb, const char *owner, const char *msgID,
                               const char *msg, const CMPIErrorSeverity sev,
                               const CMPIErrorProbableCause pc, const CMPIrc cimStatusCode,
                               CMPIStatus *rc);
    CMPIStatus (*openMessageFile)(const CMPIBroker *mb, const char *msgFile,
                                  CMPIMsgFileHandle *msgFileHandle);
    CMPIStatus (*closeMessageFile)(const CMPIBroker *mb, const CMPIMsgFileHandle msgFileHandle);
    /* Same as getMessage but for an opened message file, whose handle comes before defMsg;
       arguments in the order of the older call would land in the wrong places. */
    CMPIString *(*getMessage2)(const CMPIBroker *mb, const char *msgId,
                               const CMPIMsgFileHandle msgFileHandle, const char *defMsg,
                               CMPIStatus *rc, CMPICount count, ...);
};

struct _CMPIBrokerExtFT {
    int ftVersion;
    char *(*resolveFileName)(const char *filename);
    /* start runs in the new thread and may do so after this call has returned, so parm mustn't
       point into a stack frame that ends sooner. A detached thread can't be joined. */
    CMPI_THREAD_TYPE (*newThread)(CMPI_THREAD_RETURN (*start)(void *), void *parm, int detached);
    int (*joinThread)(CMPI_THREAD_TYPE thread, CMPI_THREAD_RETURN *retval);
    int (*exitThread)(CMPI_THREAD_RETURN return_code);
    int (*cancelThread)(CMPI_THREAD_TYPE thread);
    int (*threadSleep)(CMPIUint32 msec);
    int (*threadOnce)(int *once, void (*init)(void));
    /* cleanup is the key's destructor, meant for the value a thread still holds when it ends. */
    int (*createThreadKey)(CMPI_THREAD_KEY_TYPE *key, void (*cleanup)(void *));
    int (*destroyThreadKey)(CMPI_THREAD_KEY_TYPE key);
    void *(*getThreadSpecific)(CMPI_THREAD_KEY_TYPE key);
    int (*setThreadSpecific)(CMPI_THREAD_KEY_TYPE key, void *value);
    CMPI_MUTEX_TYPE (*newMutex)(int opt);
    void (*destroyMutex)(CMPI_MUTEX_TYPE mutex);
    void (*lockMutex)(CMPI_MUTEX_TYPE mutex);
    void (*unlockMutex)(CMPI_MUTEX_TYPE mutex);
    CMPI_COND_TYPE (*newCondition)(int opt);
    void (*destroyCondition)(CMPI_COND_TYPE cond);
    /* The caller holds mutex; it is given up during the wait and held again on return. Waking
       proves nothing about the awaited state, so test that in a loop around the call. */
    int (*condWait)(CMPI_COND_TYPE cond, CMPI_MUTEX_TYPE mutex);
    int (*timedCondWait)(CMPI_COND_TYPE cond, CMPI_MUTEX_TYPE mutex, struct timespec *wait);
    int (*signalCondition)(CMPI_COND_TYPE cond);
};

struct _CMPIBrokerMemFT {
    int ftVersion;
    /* mark and release work as a pair: what the broker allocates after the mark is freed by the
       release, which keeps a long loop from piling up objects. Don't use such objects afterwards. */
    CMPIGcStat *(*mark)(const CMPIBroker *mb, CMPIStatus *rc);
    CMPIStatus (*release)(const CMPIBroker *mb, const CMPIGcStat *gc);
    /* These blocks come from the broker, so give them back through cmpiFree and resize them
       through cmpiRealloc; the C library's free may not know them. */
    void *(*cmpiMalloc)(const CMPIBroker *mb, size_t size);
    void *(*cmpiCalloc)(const CMPIBroker *mb, size_t nElems, size_t sizeElem);
    void *(*cmpiRealloc)(const CMPIBroker *mb, void *ptr, size_t size);
    char *(*cmpiStrDup)(const CMPIBroker *mb, const char *str);
    void (*cmpiFree)(const CMPIBroker *mb, void *ptr);
    /* The typed functions free an object together with what belongs to it. cmpiFree is for raw
       blocks and must not be given an encapsulated object. */
    void (*freeInstance)(const CMPIBroker *mb, CMPIInstance *inst);
    void (*freeObjectPath)(const CMPIBroker *mb, CMPIObjectPath *obj);
    void (*freeArgs)(const CMPIBroker *mb, CMPIArgs *args);
    void (*freeString)(const CMPIBroker *mb, CMPIString *str);
    void (*freeArray)(const CMPIBroker *mb, CMPIArray *array);
    void (*freeDateTime)(const CMPIBroker *mb, CMPIDateTime *date);
    void (*freeSelectExp)(const CMPIBroker *mb, CMPISelectExp *se);
};

/* ---- encapsulated objects ---- */
struct _CMPIContext {
    /* Every encapsulated object has this 16-byte shape: the implementation's own data, then its
       function table. The object is named twice in a call, as in ctx->ft->getEntryCount(ctx, &rc),
       because C functions have no hidden object argument. */
    void *hdl;
    CMPIContextFT *ft;
};
struct _CMPIContextFT {
    int ftVersion;
    /* release and clone lie at offsets 8 and 16 in every encapsulated object's table. A clone is
       the caller's to release, and an object that must outlive the current provider call has to be
       cloned. */
    CMPIStatus (*release)(CMPIContext *ctx);
    CMPIContext *(*clone)(const CMPIContext *ctx, CMPIStatus *rc);
    CMPIData (*getEntry)(const CMPIContext *ctx, const char *name, CMPIStatus *rc);
    /* index starts at 0 and must stay below getEntryCount. The entry's name comes back through
       name, beside the value. */
    CMPIData (*getEntryAt)(const CMPIContext *ctx, CMPICount index, CMPIString **name,
                           CMPIStatus *rc);
    CMPICount (*getEntryCount)(const CMPIContext *ctx, CMPIStatus *rc);
    /* The context is const although an entry is added: const covers only the two pointers in the
       struct, not the data behind hdl. Setters on instances, arguments and arrays use the same
       rule. */
    CMPIStatus (*addEntry)(const CMPIContext *ctx, const char *name, const CMPIValue *value,
                           const CMPIType type);
};

struct _CMPIResult {
    void *hdl;
    CMPIResultFT *ft;
};
struct _CMPIResultFT {
    int ftVersion;
    CMPIStatus (*release)(CMPIResult *rslt);
    CMPIResult *(*clone)(const CMPIResult *rslt, CMPIStatus *rc);
    /* A provider hands over results one at a time through these functions, and the enumerating
       calls repeat them per object; the function's own return value carries only the status. */
    CMPIStatus (*returnData)(const CMPIResult *rslt, const CMPIValue *value, const CMPIType type);
    CMPIStatus (*returnInstance)(const CMPIResult *rslt, const CMPIInstance *inst);
    CMPIStatus (*returnObjectPath)(const CMPIResult *rslt, const CMPIObjectPath *ref);
    /* Called once after the last result, also when there were none. */
    CMPIStatus (*returnDone)(const CMPIResult *rslt);
    CMPIStatus (*returnError)(const CMPIResult *rslt, const CMPIError *er);
};

struct _CMPIInstance {
    void *hdl;
    CMPIInstanceFT *ft;
};
struct _CMPIInstanceFT {
    int ftVersion;
    CMPIStatus (*release)(CMPIInstance *inst);
    CMPIInstance *(*clone)(const CMPIInstance *inst, CMPIStatus *rc);
    /* An absent property is reported through the status, and a present one may still be null, so
       check both rc and the value's state before reading it. */
    CMPIData (*getProperty)(const CMPIInstance *inst, const char *name, CMPIStatus *rc);
    CMPIData (*getPropertyAt)(const CMPIInstance *inst, CMPICount index, CMPIString **name,
                              CMPIStatus *rc);
    CMPICount (*getPropertyCount)(const CMPIInstance *inst, CMPIStatus *rc);
    CMPIStatus (*setProperty)(const CMPIInstance *inst, const char *name,
                              const CMPIValue *value, CMPIType type);
    CMPIObjectPath *(*getObjectPath)(const CMPIInstance *inst, CMPIStatus *rc);
    /* Both lists end at a null pointer. Key properties are named separately because they must get
       through the filter even when propertyList leaves them out. */
    CMPIStatus (*setPropertyFilter)(CMPIInstance *inst, const char **propertyList,
                                    const char **keys);
    CMPIStatus (*setObjectPath)(CMPIInstance *inst, const CMPIObjectPath *op);
    /* Same as setProperty plus the class that first defined the property. It is the last slot, so
       the offsets of the older functions stay as they were. */
    CMPIStatus (*setPropertyWithOrigin)(const CMPIInstance *inst, const char *name,
                                        const CMPIValue *value, CMPIType type,
                                        const char *origin);
};

struct _CMPIObjectPath {
    void *hdl;
    CMPIObjectPathFT *ft;
};
struct _CMPIObjectPathFT {
    int ftVersion;
    CMPIStatus (*release)(CMPIObjectPath *op);
    CMPIObjectPath *(*clone)(const CMPIObjectPath *op, CMPIStatus *rc);
    CMPIStatus (*setNameSpace)(CMPIObjectPath *op, const char *ns);
    CMPIString *(*getNameSpace)(const CMPIObjectPath *op, CMPIStatus *rc);
    CMPIStatus (*setHostname)(CMPIObjectPath *op, const char *hn);
    CMPIString *(*getHostname)(const CMPIObjectPath *op, CMPIStatus *rc);
    CMPIStatus (*setClassName)(CMPIObjectPath *op, const char *cn);
    CMPIString *(*getClassName)(const CMPIObjectPath *op, CMPIStatus *rc);
    /* The key's type must match its value member just as for a property. Keys identify the
       instance, so a wrong type can keep two paths to the same object from comparing equal. */
    CMPIStatus (*addKey)(CMPIObjectPath *op, const char *name, const CMPIValue *value,
                         const CMPIType type);
    CMPIData (*getKey)(const CMPIObjectPath *op, const char *name, CMPIStatus *rc);
    CMPIData (*getKeyAt)(const CMPIObjectPath *op, CMPICount index, CMPIString **name,
                         CMPIStatus *rc);
    CMPICount (*getKeyCount)(const CMPIObjectPath *op, CMPIStatus *rc);
    /* This copies only the namespace from src; the next function copies the host name as well.
       Class name and keys of op are left alone by both. */
    CMPIStatus (*setNameSpaceFromObjectPath)(CMPIObjectPath *op, const CMPIObjectPath *src);
    CMPIStatus (*setHostAndNameSpaceFromObjectPath)(CMPIObjectPath *op,
                                                    const CMPIObjectPath *src);
    /* The four qualifier lookups need a broker with CMPI_MB_Supports_Qualifier. They take one more
       name per level: class, property or method, then method with parameter. */
    CMPIData (*getClassQualifier)(const CMPIObjectPath *op, const char *qName, CMPIStatus *rc);
    CMPIData (*getPropertyQualifier)(const CMPIObjectPath *op, const char *pName,
                                     const char *qName, CMPIStatus *rc);
    CMPIData (*getMethodQualifier)(const CMPIObjectPath *op, const char *methodName,
                                   const char *qName, CMPIStatus *rc);
    CMPIData (*getParameterQualifier)(const CMPIObjectPath *op, const char *mName,
                                      const char *pName, const char *qName, CMPIStatus *rc);
    CMPIString *(*toString)(const CMPIObjectPath *op, CMPIStatus *rc);
};

struct _CMPIArgs {
    void *hdl;
    CMPIArgsFT *ft;
};
struct _CMPIArgsFT {
    int ftVersion;
    CMPIStatus (*release)(CMPIArgs *as);
    CMPIArgs *(*clone)(const CMPIArgs *as, CMPIStatus *rc);
    /* Used by a method provider to add output parameters to out, and by a caller to fill in. The
       name is what the other side looks up with getArg. */
    CMPIStatus (*addArg)(const CMPIArgs *as, const char *name, const CMPIValue *value,
                         const CMPIType type);
    CMPIData (*getArg)(const CMPIArgs *as, const char *name, CMPIStatus *rc);
    CMPIData (*getArgAt)(const CMPIArgs *as, CMPICount index, CMPIString **name, CMPIStatus *rc);
    CMPICount (*getArgCount)(const CMPIArgs *as, CMPIStatus *rc);
};

struct _CMPIString {
    void *hdl;
    CMPIStringFT *ft;
};
struct _CMPIStringFT {
    int ftVersion;
    CMPIStatus (*release)(CMPIString *st);
    CMPIString *(*clone)(const CMPIString *st, CMPIStatus *rc);
    /* The characters belong to the string object, so the pointer is good only as long as that
       object; copy the text to keep it longer, and never free it. */
    const char *(*getCharPtr)(const CMPIString *st, CMPIStatus *rc);
};

struct _CMPIArray {
    void *hdl;
    CMPIArrayFT *ft;
};
struct _CMPIArrayFT {
    int ftVersion;
    CMPIStatus (*release)(CMPIArray *ar);
    CMPIArray *(*clone)(const CMPIArray *ar, CMPIStatus *rc);
    CMPICount (*getSize)(const CMPIArray *ar, CMPIStatus *rc);
    /* Returns the element type without the array bit, so for a property of type CMPI_uint32A
       (0x20A0) this is CMPI_uint32 (0xA0). */
    CMPIType (*getSimpleType)(const CMPIArray *ar, CMPIStatus *rc);
    CMPIData (*getElementAt)(const CMPIArray *ar, CMPICount index, CMPIStatus *rc);
    /* index must lie below the size given to newArray: setting an element doesn't make the array
       grow. */
    CMPIStatus (*setElementAt)(const CMPIArray *ar, CMPICount index, const CMPIValue *value,
                               CMPIType type);
};

struct _CMPIEnumeration {
    void *hdl;
    CMPIEnumerationFT *ft;
};
struct _CMPIEnumerationFT {
    int ftVersion;
    CMPIStatus (*release)(CMPIEnumeration *en);
    CMPIEnumeration *(*clone)(const CMPIEnumeration *en, CMPIStatus *rc);
    /* Each call moves the enumeration on by one, despite the const argument, so an element can't
       be fetched twice. Ask hasNext first; an empty enumeration says no at once. */
    CMPIData (*getNext)(const CMPIEnumeration *en, CMPIStatus *rc);
    CMPIBoolean (*hasNext)(const CMPIEnumeration *en, CMPIStatus *rc);
    CMPIArray *(*toArray)(const CMPIEnumeration *en, CMPIStatus *rc);
};

struct _CMPIDateTime {
    void *hdl;
    CMPIDateTimeFT *ft;
};
struct _CMPIDateTimeFT {
    int ftVersion;
    CMPIStatus (*release)(CMPIDateTime *dt);
    CMPIDateTime *(*clone)(const CMPIDateTime *dt, CMPIStatus *rc);
    /* The number alone is ambiguous: microseconds since 1970 or microseconds of duration. Ask
       isInterval before using it. */
    CMPIUint64 (*getBinaryFormat)(const CMPIDateTime *dt, CMPIStatus *rc);
    CMPIString *(*getStringFormat)(const CMPIDateTime *dt, CMPIStatus *rc);
    CMPIBoolean (*isInterval)(const CMPIDateTime *dt, CMPIStatus *rc);
};

struct _CMPISelectExp {
    void *hdl;
    CMPISelectExpFT *ft;
};
struct _CMPISelectExpFT {
    int ftVersion;
    CMPIStatus (*release)(CMPISelectExp *se);
    CMPISelectExp *(*clone)(const CMPISelectExp *se, CMPIStatus *rc);
    /* Tells whether one instance satisfies the query, the quickest way for an indication provider
       to decide on delivery; the parsed forms below are for those that must see the conditions
       themselves. */
    CMPIBoolean (*evaluate)(const CMPISelectExp *se, const CMPIInstance *inst, CMPIStatus *rc);
    CMPIString *(*getString)(const CMPISelectExp *se, CMPIStatus *rc);
    /* getDOC gives an OR of ANDs, getCOD an AND of ORs. For (a AND b) OR c the first has two
       sub-conditions with 2 and 1 predicates; the second is (a OR c) AND (b OR c), two with 2
       each. */
    CMPISelectCond *(*getDOC)(const CMPISelectExp *se, CMPIStatus *rc);
    CMPISelectCond *(*getCOD)(const CMPISelectExp *se, CMPIStatus *rc);
    /* parm is passed through unchanged to each accessor call, so it can carry the provider's own
       record in place of an instance. */
    CMPIBoolean (*evaluateUsingAccessor)(const CMPISelectExp *se, CMPIAccessor *accessor,
                                         void *parm, CMPIStatus *rc);
};

struct _CMPISelectCond {
    void *hdl;
    CMPISelectCondFT *ft;
};
struct _CMPISelectCondFT {
    int ftVersion;
    CMPIStatus (*release)(CMPISelectCond *sc);
    CMPISelectCond *(*clone)(const CMPISelectCond *sc, CMPIStatus *rc);
    /* The count is returned, and type tells which of the two normal forms this is. Without it the
       same sub-conditions could be joined by AND or by OR, so read both. */
    CMPICount (*getCountAndType)(const CMPISelectCond *sc, int *type, CMPIStatus *rc);
    CMPISubCond *(*getSubCondAt)(const CMPISelectCond *sc, CMPICount index, CMPIStatus *rc);
};

struct _CMPISubCond {
    void *hdl;
    CMPISubCondFT *ft;
};
struct _CMPISubCondFT {
    int ftVersion;
    CMPIStatus (*release)(CMPISubCond *sc);
    CMPISubCond *(*clone)(const CMPISubCond *sc, CMPIStatus *rc);
    CMPICount (*getCount)(const CMPISubCond *sc, CMPIStatus *rc);
    /* Predicates inside one sub-condition are joined by the opposite operator to the one between
       sub-conditions: AND in the OR-of-ANDs form, OR in the other. */
    CMPIPredicate *(*getPredicateAt)(const CMPISubCond *sc, CMPICount index, CMPIStatus *rc);
    CMPIPredicate *(*getPredicate)(const CMPISubCond *sc, const char *name, CMPIStatus *rc);
};

struct _CMPIPredicate {
    void *hdl;
    CMPIPredicateFT *ft;
};
struct _CMPIPredicateFT {
    int ftVersion;
    CMPIStatus (*release)(CMPIPredicate *pr);
    CMPIPredicate *(*clone)(const CMPIPredicate *pr, CMPIStatus *rc);
    /* Four results in one call, each through its own pointer. Both sides come as strings, and type
       says how the operands are to be compared: as text "10" sorts before "9", as integers it
       doesn't. */
    CMPIStatus (*getData)(const CMPIPredicate *pr, CMPIType *type, CMPIPredOp *op,
                          CMPIString **lhs, CMPIString **rhs);
    CMPIBoolean (*evaluateUsingAccessor)(const CMPIPredicate *pr, CMPIAccessor *accessor,
                                         void *parm, CMPIStatus *rc);
};

struct _CMPIError {
    void *hdl;
    CMPIErrorFT *ft;
};
struct _CMPIErrorFT {
    int ftVersion;
    CMPIStatus (*release)(CMPIError *er);
    CMPIError *(*clone)(const CMPIError *er, CMPIStatus *rc);
    /* The getters fill offsets 24 to 136 and the setters follow from 144. Adding a getter among
       its kin would move every setter, and servers already built would then call the wrong
       function. */
    CMPIErrorType (*getErrorType)(const CMPIError *er, CMPIStatus *rc);
    /* Meaningful when getErrorType gives CMPIErrType_Other; the source format below has the same
       pair of code and free text. */
    CMPIString *(*getOtherErrorType)(const CMPIError *er, CMPIStatus *rc);
    CMPIString *(*getOwningEntity)(const CMPIError *er, CMPIStatus *rc);
    CMPIString *(*getMessageID)(const CMPIError *er, CMPIStatus *rc);
    CMPIString *(*getMessage)(const CMPIError *er, CMPIStatus *rc);
    CMPIErrorSeverity (*getPerceivedSeverity)(const CMPIError *er, CMPIStatus *rc);
    CMPIErrorProbableCause (*getProbableCause)(const CMPIError *er, CMPIStatus *rc);
    CMPIString *(*getProbableCauseDescription)(const CMPIError *er, CMPIStatus *rc);
    CMPIArray *(*getRecommendedActions)(const CMPIError *er, CMPIStatus *rc);
    CMPIString *(*getErrorSource)(const CMPIError *er, CMPIStatus *rc);
    CMPIErrorSrcFormat (*getErrorSourceFormat)(const CMPIError *er, CMPIStatus *rc);
    CMPIString *(*getOtherErrorSourceFormat)(const CMPIError *er, CMPIStatus *rc);
    CMPIrc (*getCIMStatusCode)(const CMPIError *er, CMPIStatus *rc);
    CMPIString *(*getCIMStatusCodeDescription)(const CMPIError *er, CMPIStatus *rc);
    CMPIArray *(*getMessageArguments)(const CMPIError *er, CMPIStatus *rc);
    /* Only what newCMPIError doesn't take has a setter. The object is const here as well, since
       the change happens behind hdl. */
    CMPIStatus (*setErrorType)(const CMPIError *er, const CMPIErrorType et);
    CMPIStatus (*setOtherErrorType)(const CMPIError *er, const char *oet);
    CMPIStatus (*setProbableCauseDescription)(const CMPIError *er, const char *pcd);
    CMPIStatus (*setRecommendedActions)(const CMPIError *er, const CMPIArray *ra);
    CMPIStatus (*setErrorSource)(const CMPIError *er, const char *es);
    CMPIStatus (*setErrorSourceFormat)(const CMPIError *er, const CMPIErrorSrcFormat esf);
    CMPIStatus (*setOtherErrorSourceFormat)(const CMPIError *er, const char *oesf);
    CMPIStatus (*setCIMStatusCodeDescription)(const CMPIError *er, const char *cd);
    CMPIStatus (*setMessageArguments)(const CMPIError *er, CMPIArray *values);
};

/* ---- MI tables ---- */
struct _CMPIInstanceMI {
    /* The plug-in keeps its own state in hdl. The server passes mi back as the first argument of
       each call, so one set of functions can serve several providers. */
    const void *hdl;
    CMPIInstanceMIFT *ft;
};
struct _CMPIInstanceMIFT {
    /* ftVersion tells the server how long the table is, so it must match the slots really filled
       in. With two ints there is no padding: miName lies at 8 and cleanup at 16, as in all five MI
       tables. */
    int ftVersion;
    int miVersion;
    const char *miName;
    /* terminating tells whether the server is shutting down or merely wants to unload. In the
       second case the provider may answer CMPI_RC_DO_NOT_UNLOAD or CMPI_RC_NEVER_UNLOAD. */
    CMPIStatus (*cleanup)(CMPIInstanceMI *mi, const CMPIContext *ctx, CMPIBoolean terminating);
    /* Paths are handed to rslt one by one, followed by returnDone. An unsupported operation still
       needs a function here, returning CMPI_RC_ERR_NOT_SUPPORTED, because the server calls through
       the slot. */
    CMPIStatus (*enumerateInstanceNames)(CMPIInstanceMI *mi, const CMPIContext *ctx,
                                         const CMPIResult *rslt, const CMPIObjectPath *op);
    CMPIStatus (*enumerateInstances)(CMPIInstanceMI *mi, const CMPIContext *ctx,
                                     const CMPIResult *rslt, const CMPIObjectPath *op,
                                     const char **properties);
    CMPIStatus (*getInstance)(CMPIInstanceMI *mi, const CMPIContext *ctx, const CMPIResult *rslt,
                              const CMPIObjectPath *op, const char **properties);
    CMPIStatus (*createInstance)(CMPIInstanceMI *mi, const CMPIContext *ctx,
                                 const CMPIResult *rslt, const CMPIObjectPath *op,
                                 const CMPIInstance *inst);
    /* properties limits which values of inst are to be written. Ignoring it would overwrite
       properties the client never meant to change. */
    CMPIStatus (*modifyInstance)(CMPIInstanceMI *mi, const CMPIContext *ctx,
                                 const CMPIResult *rslt, const CMPIObjectPath *op,
                                 const CMPIInstance *inst, const char **properties);
    CMPIStatus (*deleteInstance)(CMPIInstanceMI *mi, const CMPIContext *ctx,
                                 const CMPIResult *rslt, const CMPIObjectPath *op);
    CMPIStatus (*execQuery)(CMPIInstanceMI *mi, const CMPIContext *ctx, const CMPIResult *rslt,
                            const CMPIObjectPath *op, const char *query, const char *lang);
};

struct _CMPIAssociationMI {
    const void *hdl;
    CMPIAssociationMIFT *ft;
};
struct _CMPIAssociationMIFT {
    int ftVersion;
    int miVersion;
    const char *miName;
    CMPIStatus (*cleanup)(CMPIAssociationMI *mi, const CMPIContext *ctx,
                          CMPIBoolean terminating);
    /* Takes the same filters as the broker's associators, in the same order, with rslt in place of
       an enumeration to return. The names form below has no property list, since a path carries
       only keys. */
    CMPIStatus (*associators)(CMPIAssociationMI *mi, const CMPIContext *ctx,
                              const CMPIResult *rslt, const CMPIObjectPath *op,
                              const char *assocClass, const char *resultClass, const char *role,
                              const char *resultRole, const char **properties);
    CMPIStatus (*associatorNames)(CMPIAssociationMI *mi, const CMPIContext *ctx,
                                  const CMPIResult *rslt, const CMPIObjectPath *op,
                                  const char *assocClass, const char *resultClass,
                                  const char *role, const char *resultRole);
    CMPIStatus (*references)(CMPIAssociationMI *mi, const CMPIContext *ctx,
                             const CMPIResult *rslt, const CMPIObjectPath *op,
                             const char *resultClass, const char *role,
                             const char **properties);
    CMPIStatus (*referenceNames)(CMPIAssociationMI *mi, const CMPIContext *ctx,
                                 const CMPIResult *rslt, const CMPIObjectPath *op,
                                 const char *resultClass, const char *role);
};

struct _CMPIMethodMI {
    const void *hdl;
    CMPIMethodMIFT *ft;
};
struct _CMPIMethodMIFT {
    int ftVersion;
    int miVersion;
    const char *miName;
    CMPIStatus (*cleanup)(CMPIMethodMI *mi, const CMPIContext *ctx, CMPIBoolean terminating);
    /* The return value goes through rslt with returnData, output parameters into out. The status
       says whether the call itself worked, so a method that ran and reports its own error code
       still returns CMPI_RC_OK. */
    CMPIStatus (*invokeMethod)(CMPIMethodMI *mi, const CMPIContext *ctx, const CMPIResult *rslt,
                               const CMPIObjectPath *op, const char *method, const CMPIArgs *in,
                               CMPIArgs *out);
};

struct _CMPIPropertyMI {
    const void *hdl;
    CMPIPropertyMIFT *ft;
};
struct _CMPIPropertyMIFT {
    int ftVersion;
    int miVersion;
    const char *miName;
    CMPIStatus (*cleanup)(CMPIPropertyMI *mi, const CMPIContext *ctx, CMPIBoolean terminating);
    /* data is passed by value: all 24 bytes are copied onto the stack, where C++ and C agree only
       while CMPIData stays trivially copyable. */
    CMPIStatus (*setProperty)(CMPIPropertyMI *mi, const CMPIContext *ctx, const CMPIResult *rslt,
                              const CMPIObjectPath *op, const char *name, const CMPIData data);
    CMPIStatus (*getProperty)(CMPIPropertyMI *mi, const CMPIContext *ctx, const CMPIResult *rslt,
                              const CMPIObjectPath *op, const char *name);
    CMPIStatus (*setPropertyWithOrigin)(CMPIPropertyMI *mi, const CMPIContext *ctx,
                                        const CMPIResult *rslt, const CMPIObjectPath *op,
                                        const char *name, const CMPIData data,
                                        const char *origin);
};

struct _CMPIIndicationMI {
    const void *hdl;
    CMPIIndicationMIFT *ft;
};
struct _CMPIIndicationMIFT {
    int ftVersion;
    int miVersion;
    const char *miName;
    CMPIStatus (*cleanup)(CMPIIndicationMI *mi, const CMPIContext *ctx, CMPIBoolean terminating);
    /* The server asks this before activating a filter; the returned status is the verdict, and
       owner names the user who wants the subscription. */
    CMPIStatus (*authorizeFilter)(CMPIIndicationMI *mi, const CMPIContext *ctx,
                                  const CMPISelectExp *filter, const char *className,
                                  const CMPIObjectPath *op, const char *owner);
    /* The answer is again the status: CMPI_RC_OK says that the server has to poll for this filter,
       an error that it need not. */
    CMPIStatus (*mustPoll)(CMPIIndicationMI *mi, const CMPIContext *ctx,
                           const CMPISelectExp *filter, const char *className,
                           const CMPIObjectPath *op);
    /* firstActivation is true for the first filter on this class, the moment to start watching;
       later calls only add filters. deActivateFilter mirrors it with lastActivation, the moment to
       stop. */
    CMPIStatus (*activateFilter)(CMPIIndicationMI *mi, const CMPIContext *ctx,
                                 const CMPISelectExp *filter, const char *className,
                                 const CMPIObjectPath *op, CMPIBoolean firstActivation);
    CMPIStatus (*deActivateFilter)(CMPIIndicationMI *mi, const CMPIContext *ctx,
                                   const CMPISelectExp *filter, const char *className,
                                   const CMPIObjectPath *op, CMPIBoolean lastActivation);
    /* Filters may be active while delivery is still off, so hold back deliverIndication until this
       has been called and again after disableIndications. */
    CMPIStatus (*enableIndications)(CMPIIndicationMI *mi, const CMPIContext *ctx);
    CMPIStatus (*disableIndications)(CMPIIndicationMI *mi, const CMPIContext *ctx);
};

/* The generic factories a plug-in exports (broker, context, provider name,
 * status); a server tries these before the fixed-name form. */
typedef CMPIInstanceMI *(*CMPIGenericInstanceMIFactory)(const CMPIBroker *, const CMPIContext *,
                                                        const char *, CMPIStatus *);
/* The factory returns a pointer that the server goes on using until cleanup, so the MI object and
   its table must be static or on the heap. On failure it returns null and puts the reason in the
   status. */
typedef CMPIAssociationMI *(*CMPIGenericAssociationMIFactory)(const CMPIBroker *,
                                                              const CMPIContext *, const char *,
                                                              CMPIStatus *);
typedef CMPIMethodMI *(*CMPIGenericMethodMIFactory)(const CMPIBroker *, const CMPIContext *,
                                                    const char *, CMPIStatus *);
/* Declared inside extern "C", so these pointer types have C linkage like the functions a server
   looks up by name. */
typedef CMPIIndicationMI *(*CMPIGenericIndicationMIFactory)(const CMPIBroker *,
                                                            const CMPIContext *, const char *,
                                                            CMPIStatus *);

#ifdef __cplusplus
}
#endif

#include "cmpi_abi_layout.h"

#endif /* KESTA_CMPI_ABI_H */
