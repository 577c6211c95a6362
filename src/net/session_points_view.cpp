#include "net/session_points_view.h"

#include "console/log.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_object.h"
#include "menu/box_parts.h"
#include "menu/header.h"
#include "net/session_points.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr int kFont = 38;   // the standard menu alias
constexpr int kLookRow = 9, kLookOwn = 10;
constexpr f32 kRowX = -200.0f, kRowY = -80.0f, kRowW = 400.0f, kRowH = 18.0f, kRowGap = 20.0f;
constexpr f32 kDepth = -50000.0f;
constexpr u32 kTitleMsg = 0x000A00D7, kLineMsg = 0x006C0019;

struct View {
    bool open = false;
    int rows = 0;
    MnBoxPart box[kLpdVisible];
    TextObj* text[kLpdVisible] = {};
    TextObj* line = nullptr;
};
View gV;

// Row 0 is this console's; the rest show the rows from the scroll position.
const PointsRow* shownRow(const PointsDisplay& d, int i, int* index) {
    *index = i == 0 ? 0 : i + d.scroll;
    return *index < d.rowCount ? &d.rows[*index] : nullptr;
}

void rowText(const PointsDisplay& d, int index, const PointsRow& r, char* out, size_t size) {
    if (d.gainShown[index] && r.gain > 0)
        std::snprintf(out, size, "%s  %s  %d  +%d", r.name, r.label, r.points, r.gain);
    else
        std::snprintf(out, size, "%s  %s  %d", r.name, r.label, r.points);
}

}  // namespace

void lpdViewOpen() {
    if (gV.open) return;
    const PointsDisplay& d = *lpdState();
    gV = View{};
    gV.rows = d.visible < 1 ? 1 : d.visible > kLpdVisible ? kLpdVisible : d.visible;
    for (int i = 0; i < gV.rows; ++i) {
        const f32 y = kRowY + f32(i) * kRowGap;
        mnBoxCreate(&gV.box[i], 1, i == 0 ? kLookOwn : kLookRow);
        const f32 rect[4] = {kRowX, y, kRowW, kRowH};
        mnBoxSetRect(&gV.box[i], rect);
        mnBoxSetZ(&gV.box[i], kDepth + 10.0f);
        const f32 pos[3] = {kRowX + 10.0f, y + 2.0f, 0.0f};
        gV.text[i] = txtNewAuto(kFont, pos, "");
        txtSetDepth(gV.text[i], kDepth);
    }
    const f32 at[3] = {kRowX + 10.0f, kRowY + f32(gV.rows) * kRowGap + 4.0f, 0.0f};
    const char* line = msgGetText(kLineMsg);
    gV.line = txtNewAuto(kFont, at, line ? line : "");
    txtSetDepth(gV.line, kDepth);
    mnHeaderSetBasis(0, s32(kTitleMsg), 1);
    gV.open = true;
    lpdViewRefresh();
    const PointsRow& own = d.rows[0];
    logf("points: %d row%s shown of %d; own %s (%s) %d +%d", gV.rows, gV.rows == 1 ? "" : "s", d.rowCount, own.name, own.label,
         own.points, own.gain);
    for (int i = 1; i < d.rowCount; ++i)
        logf("points: row %d %s (%s) %d +%d", i, d.rows[i].name, d.rows[i].label, d.rows[i].points, d.rows[i].gain);
}

void lpdViewRefresh() {
    if (!gV.open) return;
    const PointsDisplay& d = *lpdState();
    for (int i = 0; i < gV.rows; ++i) {
        int index = 0;
        char s[128] = "";
        if (const PointsRow* r = shownRow(d, i, &index)) rowText(d, index, *r, s, sizeof s);
        if (gV.text[i] && std::string_view(txtGetString(gV.text[i]) ? txtGetString(gV.text[i]) : "") != s)
            txtSetString(gV.text[i], s);
    }
}

void lpdViewClose() {
    if (!gV.open) return;
    for (int i = 0; i < gV.rows; ++i) {
        mnBoxDelete(&gV.box[i]);
        txtFree(gV.text[i]);
    }
    txtFree(gV.line);
    mnHeaderDelete();
    logf("points: closed; own %d", lpdState()->rows[0].points);
    gV = View{};
}

int lpdViewIsOpen() { return gV.open ? 1 : 0; }
