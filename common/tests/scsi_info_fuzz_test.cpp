// Bounded fuzzing of the disk log-page decoders: a pass-through that answers
// every request with random bytes, random residues (negative and too large
// included), random sense lengths and random failures. Every operation must
// stay inside its buffers (the sanitizer builds check that) and give a value
// of its range.
#include "scsi_info.h"

#include "scsi_passthru.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

class RandomDevice final : public ScsiPassThru {
public:
    std::mt19937 rng{104729};
    int open_node(const char *, int) override { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }
    int sg_io(int, sg_io_hdr_t *h) override
    {
        if (rng() % 8 == 0) {
            errno = EIO;
            return -1;
        }
        if (h->dxfer_direction == SG_DXFER_FROM_DEV) {
            auto *p = static_cast<unsigned char *>(h->dxferp);
            // Mostly plausible pages: the right page code now and then.
            for (unsigned i = 0; i < h->dxfer_len; ++i)
                p[i] = static_cast<unsigned char>(rng() % 4 == 0 ? rng() % 3 : rng());
            if (rng() % 2)
                p[0] = static_cast<unsigned char>(h->cmdp[2] & 0x3F);
            if (h->dxfer_len > 1 && rng() % 2)
                p[1] = 0x80;
        }
        switch (rng() % 4) {
        case 0: h->resid = 0; break;
        case 1: h->resid = -static_cast<int>(rng() % 1000); break;
        case 2: h->resid = static_cast<int>(rng() % 70000); break;
        default: h->resid = static_cast<int>(rng() % (h->dxfer_len + 1)); break;
        }
        for (unsigned i = 0; i < h->mx_sb_len; ++i)
            h->sbp[i] = static_cast<unsigned char>(rng());
        h->sb_len_wr = static_cast<unsigned char>(rng() % 256);
        return 0;
    }
};

TEST(ScsiInfoFuzz, RandomRepliesStayInBoundsAndInRange)
{
    RandomDevice dev;
    set_scsi_passthru(&dev);
    const int fd = 3;
    for (int round = 0; round < 3000; ++round) {
        unsigned char *t = get_sata_temp(fd);
        int c = sata_parse_current(t), m = sata_parse_mcot(t);
        EXPECT_TRUE(c >= 0 && c <= 255 && m >= 0 && m <= 255);
        std::free(t);
        get_sata_pwron(fd);
        int w = get_sata_ssd_wear(fd);
        EXPECT_TRUE(w >= 0 && w <= 255);
        int h = get_sata_health(fd);
        EXPECT_TRUE(h >= -1 && h <= 1);
        if (unsigned char *rev = get_sata_DiskRev(fd)) {
            EXPECT_EQ(rev[8], 0);
            std::free(rev);
        }
        std::free(get_sata_sct_data(fd));
        std::free(get_sata_sct_stat(fd));
        char serial[16];
        std::memset(serial, 'x', sizeof serial);
        if (get_unit_sn("/vmfs/devices/disks/fuzz", serial, sizeof serial) == 0) {
            EXPECT_LT(strnlen(serial, sizeof serial), sizeof serial);
        }
        int u = get_unit_temp(fd);
        EXPECT_TRUE(u >= -1 && u <= 255);
        unsigned char *s = get_sas_temp(fd);
        c = sas_parse_current(s);
        m = sas_parse_mcot(s);
        EXPECT_TRUE(c >= 0 && c <= 255 && m >= 0 && m <= 255);
        std::free(s);
        w = get_sas_ssd_wear(fd);
        EXPECT_TRUE(w >= -1 && w <= 255);
        get_sas_pwron(fd);
    }
    set_scsi_passthru(nullptr);
}

}  // namespace
