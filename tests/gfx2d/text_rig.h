// A console with a heap and the text start-up, for the text tests.
#pragma once

#include "font_writer.h"
#include "gfx2d/font.h"
#include "gfx2d/font_alias.h"
#include "gfx2d/text_decoder.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"
#include "runtime/settings.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace textrig {

struct TextTest : ::testing::Test {
    void SetUp() override {
        rig::bootConsole(0x08900000, 0x09400000);
        txmInit();   // glyph pages and text textures are textures of the registry
        txhReset();
        sysSettingsResetForTest();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        tdecInitInline();
    }
    void TearDown() override {
        fontSetLoadHook(nullptr);
        txmShutdown();
        rig::haltConsole();
    }
};

// Puts a font image into the slot of a definition, as a finished load would.
inline bool attachFont(int font, const std::vector<u8>& image) {
    auto* block = static_cast<u8*>(memAllocAny(u32(image.size())));
    std::memcpy(block, image.data(), image.size());
    if (fontRelocate(fontGetSlot(font), block, u32(image.size()))) return true;
    memFree(block);
    return false;
}

// A font of plain boxes: each code gets a glyph `advance` wide, filled with
// index 15 (or 255), so pixels are easy to predict.
inline std::vector<u8> boxFont(const std::vector<u32>& codes, u8 advance, u8 lineHeight, int levels = 16) {
    fontw::FontIn f;
    f.greyLevels = levels;
    f.lineHeight = lineHeight;
    f.palette = fontw::greyPalette(levels);
    for (u32 c : codes) {
        fontw::GlyphIn g;
        g.code = c;
        g.advance = advance;
        g.height = lineHeight;
        g.width = advance;
        g.rows = lineHeight;
        g.pixels.assign(size_t(advance) * lineHeight, u8(levels - 1));
        f.glyphs.push_back(g);
    }
    return fontw::writeFont(f);
}

inline std::vector<u32> asciiCodes() {
    std::vector<u32> c;
    for (u32 k = 0x20; k < 0x7F; ++k) c.push_back(k);
    return c;
}

}  // namespace textrig
