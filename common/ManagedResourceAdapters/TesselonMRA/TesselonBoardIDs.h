// The controller boards the library supports: one row per board, found by
// the board id the controller reports, closed by a row of board id 0 that
// names every board the table does not know.
#pragma once

#include "TesselonControllerEnums.h"

#include <cstdint>

struct TesselonBoardID {
    // Subsystem device id in the upper 16 bits, subsystem vendor id in the lower.
    uint32_t boardID;
    const char *name;
    // Model code padded with blanks, handed to the command library's
    // whitelist; empty for boards that are not whitelisted by model.
    const char *whitelistModel;
    uint32_t controllerType;  // a controllerTypeEnum value
    uint32_t internalPorts;
    uint32_t externalPorts;
    uint32_t totalPorts;  // as the model lists it; not read
    char internalPortLetter;
    char externalPortLetter;
};

inline constexpr int TESSELON_BOARD_ROWS = 72;

// Every walk over the table stops at the first row whose board id is 0.
extern const TesselonBoardID TesselonBoardIDs[TESSELON_BOARD_ROWS];

// Index of the row of `boardID`, or of the closing row when no board row
// carries it.
int tesselonBoardIDsLookupBoardID(uint32_t boardID);
// Name and controller type of a row; an index outside the table reads as
// the closing row.
const char *tesselonBoardIDsGetControllerName(int index);
controllerTypeEnum tesselonBoardIDsGetControllerType(int index);
