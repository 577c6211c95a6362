// The character motion files in the common text archive: the four common
// slot files (stored packed files, loaded as they are) and the default
// animation list with the default motion.
#include "disc.h"

#include "motion_writer.h"
#include "packed_writer.h"
#include "runtime/file_loader.h"

namespace {

void addMotions(mkdisc::Disc& disc) {
    const char* names[4] = {"motion_a.mot", "motion_b.mot", "motion_c.mot", "motion_d.mot"};
    for (int slot = 0; slot < 4; ++slot)
        disc.add(mkdisc::kCommonText, fileIndex(motw::kSlotFiles[slot].fileId),
                 packw::packStored(motw::sampleSlotFile(slot)), names[slot], false);
    disc.add(mkdisc::kCommonText, fileIndex(motw::kDefaultMotionFile),
             packw::packZlib(motw::defaultAnimationFile()), "default_anim.bin", false);
    disc.add(mkdisc::kCommonText, fileIndex(motw::kMascotMotionFile), packw::packStored(motw::mascotMotionFile()),
             "mascot.mot", false);
}

}  // namespace

MKDISC_CONTENT(motions, addMotions);
