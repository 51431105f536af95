// How one storage controller is reached: its LUN address and device node
// for the legacy and software-RAID drivers, or its slot for the native
// driver's management handle.
#pragma once

#include "Logger.h"

#include <cstdint>
#include <string>

inline constexpr int32_t TESSELON_ADDRESS_NOT_SET = -1;
inline constexpr int32_t TESSELON_ADDRESS_DEVICE_NODE = 1;  // legacy and software-RAID drivers
inline constexpr int32_t TESSELON_ADDRESS_NATIVE = 2;       // native driver's management handle

inline constexpr int TESSELON_LUN_ADDRESS_BYTES = 8;
inline constexpr int TESSELON_DEVICE_NODE_BYTES = 1024;

class TesselonControllerAddress {
public:
    TesselonControllerAddress();
    explicit TesselonControllerAddress(Logger &logger);
    TesselonControllerAddress(const TesselonControllerAddress &other);
    TesselonControllerAddress &operator=(const TesselonControllerAddress &other);
    virtual ~TesselonControllerAddress();

    // Copies 8 bytes; a null pointer clears the address.
    void set_lunaddress(const unsigned char *lunaddress);
    // Copies at most 1023 characters; the rest of the field is zeroed.
    void set_device_node(const char *device_node);
    void set_slot(int32_t slot);
    void set_type(int32_t type);

    const unsigned char *get_lunaddress() const { return _lunaddress; }
    const char *get_device_node() const { return _device_node; }
    int get_slot() const { return _slot; }
    int get_type() const { return _type; }

    // Equal when the LUN addresses and the whole device-node fields are;
    // slot and type do not count. An equal left side takes over the right
    // side's slot and type, so a rediscovered controller keeps one address.
    bool operator==(const TesselonControllerAddress &other);
    bool operator!=(const TesselonControllerAddress &other);
    // Same LUN address and device node, without taking anything over.
    bool sameController(const TesselonControllerAddress &other) const;

    // The eight LUN bytes as characters, ":" after each of the first seven.
    std::string toString() const;

private:
    Logger _logger;
    unsigned char _lunaddress[TESSELON_LUN_ADDRESS_BYTES];
    char _device_node[TESSELON_DEVICE_NODE_BYTES];
    int32_t _slot;
    int32_t _type;
};
