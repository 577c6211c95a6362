// The sample kits: club A's four kits whole from the kit bank, club B's kit
// from eight part files, the style banks' glyph sheets and the small pictures
// of the model types. Pictures are made procedurally; the glyph sheets are
// drawn with FreeType.
#pragma once

#include "console/types.h"
#include "kit_writer.h"

#include <vector>

namespace kits {

// Club A's kits: 0 goalkeeper first, 1 goalkeeper second, 2 outfield first,
// 3 outfield second; full picture with its palette and the two reduced sizes.
kitw::Indexed wholeKit(int kit);
kitw::Indexed reduced(const kitw::Indexed& full, int divisor);
std::vector<u8> wholeKitFile(int kit);
// Club B's part k (0-7): index 0 transparent, its own indices inside the
// part's rectangles.
kitw::Indexed part(int k);
std::vector<u8> partFile(int k);
// Glyph files: numbers (with the two number palettes) and names, in a style
// (0 the bank's own) drawn with the face.
std::vector<u8> numberGlyphFile(int style);
std::vector<u8> nameGlyphFile(int style);
kitw::Indexed smallPicture(int modelType);
std::vector<u8> smallPictureFile(int modelType);

}  // namespace kits
