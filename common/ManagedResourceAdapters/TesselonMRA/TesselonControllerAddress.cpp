/*
 * Stores how a controller is reached and decides whether two such records mean the same
 * controller. The constructors start from zeroed LUN and device-node bytes with slot and type at
 * -1, and the setters then replace one field at a time. Identity rests on the raw bytes of the two
 * buffers, so set_device_node keeps the unused part of its field zero.
 */
#include "TesselonControllerAddress.h"

#include <cstring>

TesselonControllerAddress::TesselonControllerAddress()
    : _lunaddress{}, _device_node{}, _slot(TESSELON_ADDRESS_NOT_SET),
      _type(TESSELON_ADDRESS_NOT_SET)
{
}

TesselonControllerAddress::TesselonControllerAddress(Logger &logger) : TesselonControllerAddress()
{
    _logger = logger;
}

TesselonControllerAddress::TesselonControllerAddress(const TesselonControllerAddress &other)
    : _logger(other._logger), _slot(other._slot), _type(other._type)
{
    std::memcpy(_lunaddress, other._lunaddress, sizeof _lunaddress);
    std::memcpy(_device_node, other._device_node, sizeof _device_node);
}

TesselonControllerAddress &
TesselonControllerAddress::operator=(const TesselonControllerAddress &other)
{
    if (this != &other) {
        _logger = other._logger;
        std::memcpy(_lunaddress, other._lunaddress, sizeof _lunaddress);
        std::memcpy(_device_node, other._device_node, sizeof _device_node);
        _slot = other._slot;
        _type = other._type;
    }
    return *this;
}

TesselonControllerAddress::~TesselonControllerAddress() = default;

void TesselonControllerAddress::set_lunaddress(const unsigned char *lunaddress)
{
    if (lunaddress)
        std::memcpy(_lunaddress, lunaddress, sizeof _lunaddress);
    else
        std::memset(_lunaddress, 0, sizeof _lunaddress);
}

void TesselonControllerAddress::set_device_node(const char *device_node)
{
    // Clears the full field first because sameController compares all 1024 bytes: going from
    // /dev/sda1 to /dev/sda would otherwise leave the 1 behind. The copy stops at 1023 characters,
    // so a terminating zero remains.
    std::memset(_device_node, 0, sizeof _device_node);
    if (device_node)
        std::memcpy(_device_node, device_node, strnlen(device_node, sizeof _device_node - 1));
}

void TesselonControllerAddress::set_slot(int32_t slot)
{
    _slot = slot;
}

void TesselonControllerAddress::set_type(int32_t type)
{
    _type = type;
}

bool TesselonControllerAddress::sameController(const TesselonControllerAddress &other) const
{
    return std::memcmp(_lunaddress, other._lunaddress, sizeof _lunaddress) == 0 &&
           std::memcmp(_device_node, other._device_node, sizeof _device_node) == 0;
}

bool TesselonControllerAddress::operator==(const TesselonControllerAddress &other)
{
    if (!sameController(other))
        return false;
    _slot = other._slot;
    _type = other._type;
    return true;
}

bool TesselonControllerAddress::operator!=(const TesselonControllerAddress &other)
{
    // Goes through operator==, so a false result here has also copied the other side's slot and
    // type.
    return !(*this == other);
}

std::string TesselonControllerAddress::toString() const
{
    std::string text;
    // Eight bytes and seven colons give 15 characters, zero bytes included.
    for (int i = 0; i < TESSELON_LUN_ADDRESS_BYTES; ++i) {
        text += static_cast<char>(_lunaddress[i]);
        if (i < TESSELON_LUN_ADDRESS_BYTES - 1)
            text += ':';
    }
    return text;
}
