// Picture writers: a 64 x 64 indexed picture (4 or 8 bits per pixel, with its
// palette) made into a new 64 x 64 texture under a texture key, either plain
// (the central 60 x 48 pixels stretched to 64 columns) or scaled down onto a
// two-coloured frame picture of an image set.
#pragma once

#include "console/types.h"

struct PictureJob {
    const u8* pixels;      // 64 rows of 64 bytes (8-bit) or 32 bytes (4-bit, low nibble first)
    const u8* palette;     // 256 or 16 RGBA entries
    int kind;              // 1 4-bit, 2 8-bit
    u32 key;
    int set;
    u8 setHeader[16];
    int frameId;
    u8 colours[8];         // RGBA A, then RGBA B
    u8* work;
    u8* preparedPixels;
    u8* preparedPalette;
};

int imsWritePicture(const u8* pixels, const u8* palette, int kind, u32 key);
int imsWritePictureOnFrame(const u8* pixels, const u8* palette, int kind, int set, int frameId, const u8* colours,
                           u32 key);
void imsPrepareCrop(PictureJob* job);
int imsComposePlain(PictureJob* job);
void imsPrepareFull(PictureJob* job);
int imsComposeOnFrame(PictureJob* job);
