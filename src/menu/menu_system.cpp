#include "menu/menu_system.h"

#include "gfx2d/text_object.h"
#include "menu/menu_links.h"
#include "menu/pad_events.h"
#include "menu/ui_colour.h"
#include "runtime/task.h"

void mnSysInit() {
    const f32 spacing[2] = {1.0f, 0.0f};
    txtSetDefaultSpacing(spacing);
    mnTaskListsCreate();
    tskAdd(mnTaskRunHookList, 5);
    mnPadEvSlotsInit();
    mnPadEvInit();
    mnLinkLayoutTextPalette(kUiPaletteSize, mnUiColorPalette());
}
