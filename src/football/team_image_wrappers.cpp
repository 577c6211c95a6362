// The attach, detach and lookup wrappers in the three key forms; each lookup
// copies into a buffer of its own, which its next call overwrites.
#include "football/team_images.h"

#include "menu/emblem_cache.h"

namespace {

int large(int size) { return mnTeamImgIsLarge(size); }
// Ids 0-143 pass the clamp and 0xffff becomes the neutral emblem; others, such as a user team's
// 444, become kEmblemNone, so those need the raw or the team form.
s32 byEmblem(s32 id) { return timgEmblemClamp(id); }
// Resolved anew at each call with the set's class of that moment; an emblem changed between attach
// and detach would name a different image.
s32 byTeam(const MnTeamImgSet* set, u32 team) { return timgEmblemIdForSet(set, team); }

struct Texel {
    s16 c[4][2];
};
static_assert(sizeof(Texel) == 16);

// Just the corner field of the buffer is passed to the cache, so this call fills none of the other
// sprite fields. On a miss *info keeps its old value; test the returned id before using it.
u32 idLookup(MnTeamImgSet* set, int size, s32 id, MnSpriteInfo& buffer, const MnSpriteInfo** info, f32* rect) {
    const u32 image = mnTeamImgGetId(set, id, large(size), buffer.corner, rect);
    if (image && info) *info = &buffer;
    return image;
}

// The cache gets the caller's buffer for the corners, and *texel is pointed there only on a hit,
// so a null result leaves *texel unchanged.
TexHandle* texLookup(MnTeamImgSet* set, int size, s32 id, Texel& buffer, const s16 (**texel)[2], f32* rect) {
    TexHandle* t = mnTeamImgGetTex(set, id, large(size), buffer.c, rect);
    if (t && texel) *texel = buffer.c;
    return t;
}

TexHandle* infoLookup(MnTeamImgSet* set, int size, s32 id, MnSpriteInfo& buffer, const MnSpriteInfo** info,
                      f32* rect) {
    TexHandle* t = mnTeamImgGetInfo(set, id, large(size), &buffer, rect);
    if (t && info) *info = &buffer;
    return t;
}

}  // namespace

u32 timgGetIdForEmblem(MnTeamImgSet* set, int size, s32 id, const MnSpriteInfo** info, f32* rect) {
    static MnSpriteInfo buffer;
    return idLookup(set, size, byEmblem(id), buffer, info, rect);
}
u32 timgGetIdForEmblemRaw(MnTeamImgSet* set, int size, s32 id, const MnSpriteInfo** info, f32* rect) {
    static MnSpriteInfo buffer;
    return idLookup(set, size, id, buffer, info, rect);
}
u32 timgGetIdForTeam(MnTeamImgSet* set, int size, u32 team, const MnSpriteInfo** info, f32* rect) {
    static MnSpriteInfo buffer;
    return idLookup(set, size, byTeam(set, team), buffer, info, rect);
}

TexHandle* timgGetTexForEmblem(MnTeamImgSet* set, int size, s32 id, const s16 (**texel)[2], f32* rect) {
    static Texel buffer;
    return texLookup(set, size, byEmblem(id), buffer, texel, rect);
}
TexHandle* timgGetTexForEmblemRaw(MnTeamImgSet* set, int size, s32 id, const s16 (**texel)[2], f32* rect) {
    static Texel buffer;
    return texLookup(set, size, id, buffer, texel, rect);
}
TexHandle* timgGetTexForTeam(MnTeamImgSet* set, int size, u32 team, const s16 (**texel)[2], f32* rect) {
    static Texel buffer;
    return texLookup(set, size, byTeam(set, team), buffer, texel, rect);
}
// The image id alone picks the image, so neither size nor clamping applies.
TexHandle* timgGetTexForImage(MnTeamImgSet* set, u32 imageId, const s16 (**texel)[2], f32* rect) {
    static Texel buffer;
    TexHandle* t = mnTeamImgGetTexByHandle(set, imageId, buffer.c, rect);
    if (t && texel) *texel = buffer.c;
    return t;
}

TexHandle* timgGetInfoForEmblem(MnTeamImgSet* set, int size, s32 id, const MnSpriteInfo** info, f32* rect) {
    static MnSpriteInfo buffer;
    return infoLookup(set, size, byEmblem(id), buffer, info, rect);
}
TexHandle* timgGetInfoForEmblemRaw(MnTeamImgSet* set, int size, s32 id, const MnSpriteInfo** info, f32* rect) {
    static MnSpriteInfo buffer;
    return infoLookup(set, size, id, buffer, info, rect);
}
TexHandle* timgGetInfoForTeam(MnTeamImgSet* set, int size, u32 team, const MnSpriteInfo** info, f32* rect) {
    static MnSpriteInfo buffer;
    return infoLookup(set, size, byTeam(set, team), buffer, info, rect);
}
TexHandle* timgGetInfoForImage(MnTeamImgSet* set, u32 imageId, const MnSpriteInfo** info, f32* rect) {
    static MnSpriteInfo buffer;
    TexHandle* t = mnTeamImgGetInfoByHandle(set, imageId, &buffer, rect);
    if (t && info) *info = &buffer;
    return t;
}

int timgAttachEmblem(MnTeamImgSet* set, int size, s32 id) { return timgAttach(set, size, byEmblem(id)); }
// Takes the id unclamped and reduces the cache's result to 1 or 0; the other two attach forms end
// here.
int timgAttach(MnTeamImgSet* set, int size, s32 id) { return mnTeamImgAttach(set, id, large(size)) ? 1 : 0; }
int timgAttachTeam(MnTeamImgSet* set, int size, u32 team) { return timgAttach(set, size, byTeam(set, team)); }

int timgDetachEmblem(MnTeamImgSet* set, int size, s32 id) { return timgDetach(set, size, byEmblem(id)); }
// An image attached with a raw id has to be detached with this form too, as the clamp could turn
// its id into another.
int timgDetach(MnTeamImgSet* set, int size, s32 id) { return mnTeamImgDetach(set, id, large(size)); }
int timgDetachTeam(MnTeamImgSet* set, int size, u32 team) { return timgDetach(set, size, byTeam(set, team)); }

// A non-zero image id decides alone, and size and emblem id are ignored; 0 falls back to the
// clamped emblem form.
int timgDetachOrHandle(MnTeamImgSet* set, int size, s32 id, u32 imageId) {
    return imageId ? mnTeamImgDetachHandle(set, imageId) : timgDetachEmblem(set, size, id);
}
// The image id path does not read the team's emblem, so a change of emblem since the attach does
// not matter to it.
int timgDetachTeamOrHandle(MnTeamImgSet* set, int size, u32 team, u32 imageId) {
    return imageId ? mnTeamImgDetachHandle(set, imageId) : timgDetachTeam(set, size, team);
}
