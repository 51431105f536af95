// Test view of the physical-location stand-in: how often each caller value
// opened and closed the service in this process.
#pragma once

namespace physloc_standin {

int init_count(int who);
int close_count(int who);
// Closes that found nothing open (for any caller value).
int unbalanced_closes();
void reset();

}  // namespace physloc_standin
