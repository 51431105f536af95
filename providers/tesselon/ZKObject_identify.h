// The "Identify" method shared by the array system, the disk drive and the
// storage volume (declared in ZKObject.h).
#pragma once

namespace NRX {

template <class Blink>
unsigned int identify(Logger &logger, CmpiCpp::CmpiName const &methodName,
                      CmpiCpp::CmpiArgs const &in, Blink blink)
{
    unsigned int result = 17;
    if (!(methodName == CmpiCpp::CmpiName("Identify")))
        return result;
    try {
        CmpiCpp::CmpiData duration = in.getArg("Duration");
        if (duration.getType() != CMPI_uint32)
            return result;
        result = blink(identifyTenths(duration.getUint32())) < 0 ? 2 : 0;
    } catch (...) {
        logger.warn(":invokeMethod Identify, failed to extract Duration arg");
    }
    return result;
}

template <class T>
unsigned int identifyAs(CmpiManagedInstance *object, CmpiCpp::CmpiName const &methodName,
                        CmpiCpp::CmpiArgs const &in)
{
    auto *typed = dynamic_cast<T *>(object);
    if (!typed)
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_NOT_FOUND);
    return typed->Identify(methodName, in);
}

}  // namespace NRX
