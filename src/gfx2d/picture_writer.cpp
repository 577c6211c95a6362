/*
 * Carries a picture through two stages that share a PictureJob: a prepare step copies the palette
 * and unpacks the wanted pixels to one byte each, and a compose step builds the texture image from
 * those copies. The two write functions fill the job and run the matching pair in order. The job
 * starts zeroed, so when preparation does nothing the prepared pointers stay null and composing
 * returns 0. Work buffers are released on the way out, whatever the result.
 */
#include "gfx2d/picture_writer.h"

#include "gfx2d/image_set.h"
#include "gfx2d/tex_create.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "console/memory.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <cstring>

namespace {

constexpr int kSide = 64;
PictureJob* gJob = nullptr;

int paletteBytes(int kind) { return kind == 2 ? 1024 : 64; }

// Pixel (x, y) of the job's picture as an index; 4-bit rows hold the low nibble first.
int sourcePixel(const PictureJob* j, int x, int y) {
    // An 8-bit row is 64 bytes, a 4-bit row 32. For 4-bit x = 5 the byte is number 2 and the high
    // nibble is taken.
    if (j->kind == 2) return j->pixels[y * kSide + x];
    const u8 b = j->pixels[y * (kSide / 2) + x / 2];
    return (x & 1) ? b >> 4 : b & 15;
}

void prepare(PictureJob* j, u32 workBytes, int y0, int rows, int x0, int cols) {
    if (j->kind != 1 && j->kind != 2) return;
    // The work block is the palette area of 1024 bytes, then rows x cols indices. The crop needs
    // 1024 + 48 * 60 = 3904 bytes and the full picture 1024 + 64 * 64 = 5120, so a changed crop
    // needs a changed size too. A 16-colour palette fills just the first 64 bytes of its area.
    j->work = static_cast<u8*>(memAllocAny(workBytes));
    if (!j->work) return;
    std::memcpy(j->work, j->palette, u32(paletteBytes(j->kind)));
    j->preparedPalette = j->work;
    j->preparedPixels = j->work + 1024;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) j->preparedPixels[r * cols + c] = u8(sourcePixel(j, x0 + c, y0 + r));
}

// A new texture under the key with one use. A key that has a handle already keeps its texture and gains
// a use: the result is null then, and *made is still 1 (0 only when no record could be made).
TexHandle* newTexture(u32 key, int kind, int* made) {
    TexImage* tex = txmCreate(nullptr, key, kind, kSide, kSide);
    *made = tex ? 1 : 0;
    if (!tex) return nullptr;
    TexHandle* h = txhAcquire(tex);
    if (!h) memFree(tex);
    return h;
}

// Owns the job and its work buffer for one write call; the destructor frees both on each return
// path after the scope is made.
struct JobScope {
    PictureJob* job;
    JobScope() : job(static_cast<PictureJob*>(memCallocAny(1, sizeof(PictureJob)))) { gJob = job; }
    ~JobScope() {
        if (job) memFree(job->work);
        memFree(job);
        gJob = nullptr;
    }
};

}  // namespace

void imsPrepareCrop(PictureJob* j) {
    if (j) prepare(j, 3904, 8, 48, 2, 60);
}

int imsComposePlain(PictureJob* j) {
    if (!j || !j->preparedPixels) return 0;
    // Zeroed, so texture rows 48 to 63 keep index 0. The factor 0.9375 is 60 / 64: column 16 reads
    // source column 15, and column 63 reads 59, the last one.
    auto* area = static_cast<u8*>(memCallocAny(1, 7168));
    if (!area) return 0;
    // Rows 0 to 47 of the texture: 60 columns stretched to 64.
    for (int r = 0; r < 48; ++r)
        for (int c = 0; c < kSide; ++c) area[r * kSide + c] = j->preparedPixels[r * 60 + int(f32(c) * 0.9375f)];
    int made = 0;
    TexHandle* h = newTexture(j->key, kTexKindT8, &made);
    // A null handle with made at 1 means the key already had its texture; nothing is written and
    // the call still succeeds.
    if (h) {
        txhWritePixels(h, area, nullptr);
        // The texture is 8-bit even for a 4-bit picture, so the palette is padded with zero
        // entries to the full 256.
        u8 pal[1024] = {};
        std::memcpy(pal, j->preparedPalette, u32(paletteBytes(j->kind)));
        txhSetPalette(h, pal);
    }
    memFree(area);
    return made;
}

void imsPrepareFull(PictureJob* j) {
    if (j) prepare(j, 5120, 0, kSide, 0, kSide);
}

int imsComposeOnFrame(PictureJob* j) {
    if (!j || !j->preparedPixels) return 0;
    ImageRecord* rec = imsFindImage(j->set, j->frameId, 2);
    const ImageSetEntry* e = imsGetEntry(j->set);
    if (!rec || !e || !rec->data) return 0;
    const u32 capacity = e->data->capacity;
    auto* frame = static_cast<u8*>(memAllocAny(capacity));
    auto* work = static_cast<u8*>(memCallocAny(1, 58380));
    int ok = 0;
    u32 lengths[2] = {capacity, 0};
    // A frame that does not unpack to a whole 64 x 64 picture is refused.
    if (frame && work && packInflate(mem::ptr<u8>(rec->data), frame, rec->packedSize, 0, lengths) == 0 &&
        lengths[0] >= u32(kSide * kSide)) {
        u8* picture = work;                // 48 x 48 RGBA
        u8* composed = work + 48 * 48 * 4; // 48 rows x 64 columns RGBA
        // Samples 64 source positions at 48 places: 0, 1, 2, 4, 5, 6, 8 and so on up to 62,
        // leaving out every fourth one.
        const f32 step = 4.0f / 3.0f;
        for (int r = 0; r < 48; ++r)
            for (int c = 0; c < 48; ++c) {
                const int idx = j->preparedPixels[int(f32(r) * step) * kSide + int(f32(c) * step)];
                const int entries = j->kind == 2 ? 256 : 16;
                std::memcpy(picture + (r * 48 + c) * 4, j->preparedPalette + (idx % entries) * 4, 4);
            }
        u8 pal3[3][4] = {{0, 0, 0, 0}};
        // Entry 0 stays transparent black and the two colours become entries 1 and 2. Their alpha
        // is halved, with 255 raised to 128: 200 gives 100, 254 gives 127.
        for (int k = 0; k < 2; ++k) {
            std::memcpy(pal3[k + 1], j->colours + 4 * k, 4);
            pal3[k + 1][3] = pal3[k + 1][3] == 255 ? 128 : u8(pal3[k + 1][3] >> 1);
        }
        for (int r = 0; r < 48; ++r)
            for (int c = 0; c < kSide; ++c) {
                // The frame is squeezed in height only, from 64 rows to 48; its columns are kept.
                // Indices of 3 and above fall back to the transparent entry.
                const int idx = frame[int(f32(r) * step) * kSide + c];
                std::memcpy(composed + (r * kSide + c) * 4, pal3[idx < 3 ? idx : 0], 4);
            }
        for (int r = 0; r < 48; ++r)
            for (int c = 0; c < 48; ++c) {
                const u8* p = picture + (r * 48 + c) * 4;
                const u32 a = p[3];
                if (!a) continue;
                // The offset of 8 centres 48 picture columns in 64, at columns 8 to 55. The
                // picture is blended by its palette alpha: 200 over 100 at alpha 128 gives 38300 /
                // 255 = 150.
                u8* f = composed + (r * kSide + c + 8) * 4;
                for (int k = 0; k < 3; ++k) f[k] = u8((u32(p[k]) * a + u32(f[k]) * (255 - a)) / 255);
                f[3] = u8(a);
            }
        auto* image = reinterpret_cast<u16*>(work + 48 * 48 * 4 + 48 * kSide * 4);
        std::memset(image, 0, kSide * kSide * 2);
        for (int r = 0; r < 48; ++r)
            for (int c = 0; c < kSide; ++c) {
                const u8* f = composed + (r * kSide + c) * 4;
                // Red takes the low five bits, and any non-zero alpha sets the top bit. Colour
                // (255, 128, 0) with alpha 1 gives 0x821F.
                image[r * kSide + c] = u16((f[0] >> 3) | (f[1] >> 3) << 5 | (f[2] >> 3) << 10 | (f[3] ? 0x8000 : 0));
            }
        if (TexHandle* h = newTexture(j->key, kTexKind5551, &ok)) txhWritePixels(h, image, nullptr);
    }
    memFree(frame);
    memFree(work);
    return ok;
}

int imsWritePicture(const u8* pixels, const u8* palette, int kind, u32 key) {
    if (!pixels || !palette) return 0;
    JobScope scope;
    PictureJob* j = scope.job;
    if (!j) return 0;
    j->pixels = pixels;
    j->palette = palette;
    j->kind = kind;
    j->key = key;
    imsPrepareCrop(j);
    return imsComposePlain(j);
}

int imsWritePictureOnFrame(const u8* pixels, const u8* palette, int kind, int set, int frameId, const u8* colours,
                           u32 key) {
    if (!pixels || !palette || !colours) return 0;
    const ImageSetEntry* e = imsGetEntry(set);
    // The compose step indexes the frame as 64 pixels wide, so a set of another size is turned
    // away before a job is made.
    if (!e || e->header[0] != kSide || e->header[1] != kSide) return 0;
    JobScope scope;
    PictureJob* j = scope.job;
    if (!j) return 0;
    j->pixels = pixels;
    j->palette = palette;
    j->kind = kind;
    j->key = key;
    j->set = set;
    std::memcpy(j->setHeader, e->data, sizeof j->setHeader);
    j->frameId = frameId;
    std::memcpy(j->colours, colours, 8);
    imsPrepareFull(j);
    return imsComposeOnFrame(j);
}
