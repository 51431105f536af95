/*
 * Implements the x86 status call by appending one fixed line per call.
 */
#include "ComputerSystemMRAx86.h"

#include "standin_text.h"

void ComputerSystemMRAx86::_update_os_status()
{
    standin_text::append_file("/var/lib/nrx-standin/computersystem-calls.txt",
                              "update_os_status\n");
}
