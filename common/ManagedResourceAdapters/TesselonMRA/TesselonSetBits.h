// Change masks of the compare functions are built through this one helper.
#pragma once

void setBits(unsigned int &bits, unsigned int mask);
