// The trap of a storage alert, mirrored to the management processor: its
// number and flags, the two variables every trap starts with (the flags and
// this host's name), then the variables of its table, in order. Each
// variable becomes an indication property of the same name and value, an
// element of "IndicationOIDs" and one pass-through record.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"
#include "varbind.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace NRX::tesselon {

class TesselonTrap {
public:
    TesselonTrap(unsigned int number, std::int32_t flags);

    unsigned int number() const { return number_; }

    // The variables after the leading two; an OID holds at most 24 components.
    TesselonTrap &integer(char const *property, std::initializer_list<std::uint32_t> oid,
                          std::int32_t value);
    // A 16-bit INTEGER (value length 2); its property is a 32-bit integer.
    TesselonTrap &integer16(char const *property, std::initializer_list<std::uint32_t> oid,
                            std::uint16_t value);
    // At most 47 bytes of the text travel; the property keeps all of it.
    TesselonTrap &text(char const *property, std::initializer_list<std::uint32_t> oid,
                       std::string const &value);

    // Adds "TrapID", "vqxHoTrapFlags", "sysName", each variable's property
    // and "IndicationOIDs" of `elements` elements: the trap's OID, two empty
    // texts for the leading variables, the OID of each later variable, and
    // "-1" for the rest.
    void addTo(CmpiCpp::CmpiInstance &instance, unsigned int elements) const;

    // Hands the trap to the management processor and logs the outcome; a
    // refusal stops nothing.
    void passThrough(Logger &logger) const;

private:
    struct Variable {
        char const *property;  // null for the flags, whose property is added first
        CmpiCpp::CmpiData value;
        varbind record;
    };

    unsigned int number_;
    std::int32_t flags_;
    std::vector<Variable> variables_;
};

// The trap step of an alert: the trap added to the instance and passed
// through, or without one the "IndicationOIDs" of no trap.
void trapStep(CmpiCpp::CmpiInstance &instance, std::optional<TesselonTrap> const &trap,
              unsigned int elements, Logger &logger);

}  // namespace NRX::tesselon
