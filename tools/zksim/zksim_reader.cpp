// zksim-reader: a test program that reaches the simulated controllers and
// the event broker as the storage library does, for the tool's end-to-end
// test. It finds the software-RAID controller by discovery, reads the
// status flags of one physical drive, waits for one controller event, and
// reads the drive again:
//   zksim-reader <drive number>
// prints "before status_flags=0x..", "event <class>/<subclass>/<detail> ld
// <n> '<message>'" and "after status_flags=0x..". Exit status 1 when no
// controller answers or no event came within 20 waits.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "Logger.h"
#include "kesta_paths.h"
#include "qvbmic.h"
#include "zk_eventbroker.h"

namespace {

bool status_flags(int fd, const std::uint8_t *lun, int drive, unsigned &flags)
{
    bmic_identify_physical_device_t reply{};
    tesselon_error_info_t error{};
    if (bmic_identify_physical_device(fd, lun, drive, &reply, &error) != 0 || error.status != 0)
        return false;
    flags = reply.status_flags;
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    int drive = std::atoi(argv[1]);
    bmic_controller_list_t *list = nullptr;
    if (bmic_qvdzk_discover_controllers(&list) != 0 || list == nullptr) {
        std::fprintf(stderr, "zksim-reader: no software-RAID controller\n");
        return 1;
    }
    std::string node = list->device_node;
    std::uint8_t lun[8];
    std::copy(list->lun_address, list->lun_address + 8, lun);
    bmic_free_controller_list(list);
    int fd = ::open64(kesta::path(node).c_str(), O_RDWR);
    unsigned flags = 0;
    if (fd < 0 || !status_flags(fd, lun, drive, flags)) {
        std::fprintf(stderr, "zksim-reader: drive %d does not answer\n", drive);
        return 1;
    }
    std::printf("before status_flags=0x%02x\n", flags);
    std::fflush(stdout);

    int handle = zk_eventbroker_register_for_events();
    int result = 1;
    for (int wait = 0; wait < 20 && handle >= 0; ++wait) {
        zk_eventbroker_event_t *e = zk_eventbroker_get_event(handle, 30);
        if (e == nullptr)
            break;
        if (zk_eventbroker_timeout_event(e)) {
            zk_eventbroker_free_event(e);
            continue;
        }
        bool end = zk_eventbroker_no_more_events(e);
        if (!end) {
            std::printf("event %d/%d/%d ld %d '%s'\n", e->event_class, e->event_subclass, e->event_detail,
                        e->logical_drive, e->message);
            if (status_flags(fd, lun, drive, flags)) {
                std::printf("after status_flags=0x%02x\n", flags);
                result = 0;
            }
        }
        zk_eventbroker_free_event(e);
        break;
    }
    zk_eventbroker_disconnect(handle);
    ::close(fd);
    return result;
}
