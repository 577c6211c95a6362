// Writers of layout files (scenes of textured parts, text boxes, anchors and
// animations with texture and font names), layout-group files (from a small
// text description) and sprite-animation files.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

namespace lytw {

struct Vertex {
    s16 x = 0, y = 0, z = 0;   // 1/16 pixel from the part origin
    s16 u = 0, v = 0;          // 1/4096 of the texture
    u8 rgba[4] = {128, 128, 128, 128};
};
struct Part {
    u8 backface = 0;
    bool vertexColours = false;
    u8 texSlot = 0;
    u8 colour[4] = {128, 128, 128, 128};
    s16 x = 0, y = 0, z = 0;
    std::vector<Vertex> verts;   // a triangle strip
};
struct TextBox {
    u8 fontSlot = 0, flags = 0;
    s16 x = 0, y = 0, z = 0, w = 0, h = 0;
    u8 edgeMode = 0, colourIndex = 0;
    u16 id = 0;
    u32 msgId = 0;
};
struct Anchor {
    u16 id = 0;
    s16 x = 0, y = 0, z = 0, w = 0, h = 0;
};
struct Scene {
    s16 x = 0, y = 0, z = 0;
    std::vector<Part> parts;
    std::vector<TextBox> texts;
    std::vector<Anchor> anchors;
};
struct Frame {
    u16 scene = 0, duration = 0;
};
struct Anim {
    u8 endMode = 0;
    std::vector<Frame> frames;
};
struct Layout {
    std::vector<std::string> textures, fonts;
    std::vector<Scene> scenes;
    std::vector<Anim> anims;
};

// A quad in pixels from the screen centre showing the texture rectangle
// (u0, v0)-(u1, v1) in 1/4096 of the texture.
Part quad(u8 slot, int x, int y, int w, int h, int u0 = 0, int v0 = 0, int u1 = 4096, int v1 = 4096);

std::vector<u8> layoutFile(const Layout& layout);

// A relocatable block of packed members, one layout file each.
std::vector<u8> layoutGroupFile(const std::vector<std::vector<u8>>& members);

// Members from text, one block per layout:
//   layout
//   texture NAME | font NAME
//   scene X Y Z                      (pixels; depth units)
//   quad SLOT X Y W H [U0 V0 U1 V1]  (pixels; 1/4096)
//   text ID FONTSLOT X Y W H [MSGID [FLAGS]]
//   anchor ID X Y W H
//   anim ENDMODE SCENE:TICKS ...
//   end
// '#' starts a comment. Empty with a message in *error on a bad line.
std::vector<u8> layoutGroupFromText(const std::string& text, std::string* error);
std::vector<std::vector<u8>> layoutsFromText(const std::string& text, std::string* error);

// Sprite animations: keys of three kinds.
struct SprKey {
    u8 texSlot = 0;                 // kind 0
    s16 x = 0, y = 0, z = 0, w = 0, h = 0;
    s16 uv[4][2] = {};              // kind 0
    u8 colours[4][4] = {};          // kinds 0, 1
};
struct SprAnim {
    std::vector<SprKey> keys[3];
};
struct SprAnimSpec {
    std::vector<std::string> textures;
    std::vector<SprAnim> anims;
};
std::vector<u8> spriteAnimFile(const SprAnimSpec& spec);

}  // namespace lytw
