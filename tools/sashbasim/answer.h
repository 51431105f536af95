// What the simulated HBAs answer to one device control: the MPT drivers'
// CSMI commands, decoded from exactly the buffers the drivers take, and the
// SCSI and SMP requests carried by the pass-throughs, answered from the
// topology description.
#pragma once

#include "topology.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sashbasim {

struct Reply {
    int result = 0;  // what the control returns
    int error = 0;  // its errno when it fails
    bool touched = true;  // the buffer goes back (false: the control failed before using it)
    std::string log;  // one line saying what was asked and answered
};

// Answers one control on "/dev/<device>"; `buf` is the caller's buffer,
// filled in place. `number` counts the controls served (it varies the
// noise a "noise" fault gives).
Reply answer(const Topology &topo, const std::string &device, uint32_t code, std::vector<uint8_t> &buf,
             uint32_t number);

}  // namespace sashbasim
