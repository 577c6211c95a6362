// Writers of two shared character data formats: the body shape data (member
// 0 of the tables file 0x118ab) and the expression files of list D.
#pragma once

#include "console/types.h"

#include <array>
#include <vector>

namespace chrw {

struct BodyShapeTables {
    f32 heights[2];                            // H0, H1 in centimetres
    f32 weights[4];                            // lightest, heaviest at H0; at H1
    std::vector<std::array<f32, 3>> heads;
    f32 widths[5];                             // (H0, light), (H0, heavy), unread, (H1, light), (H1, heavy)
    std::vector<std::array<f32, 18>> factors;  // by detail byte
    std::vector<std::array<s8, 10>> bodyTypes; // body type 1 first
};
// Six offsets from the data's start, then the tables in that order.
std::vector<u8> bodyShapeData(const BodyShapeTables& t);
// The sample build: factors that keep the shaped rows near the character's width.
BodyShapeTables sampleBodyShape();

struct ExpressionGroup {
    u32 kind = 0;
    std::vector<std::vector<u8>> curves;   // up to three curve blocks
};
// A relocatable block: one entry per group; each group a kind word and the
// offsets of its curves at bytes 8, 12 and 16 from its start.
std::vector<u8> expressionGroupsFile(const std::vector<ExpressionGroup>& groups);
// A morph curve of `channels` weights over `frames`: channel `lead` rises to
// its largest weight half-way and falls back; the others stay 0.
std::vector<u8> expressionCurve(int channels, u16 frames, int lead);

}  // namespace chrw
