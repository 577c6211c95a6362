// The menus' kit design sheets and blank preview textures (file 0x1FA00 in
// the common text archive).
#include "disc.h"

#include "kit_sheet_samples.h"
#include "packed_writer.h"

namespace {

void addKitSheets(mkdisc::Disc& disc) {
    disc.add(mkdisc::kCommonText, 0xFA00, packw::packZlib(kitsheet::sheetFile()), "kit_sheets.bin");
}

}  // namespace

MKDISC_CONTENT(kit_sheets, addKitSheets);
