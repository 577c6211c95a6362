// Menu toolkit entries the system dialogs use: the button guide, the loading
// icon and the pad-handler lock. The toolkit's own modules give the full
// behaviour; until then these keep nothing.
#pragma once

void mnBtnGuideClear();
void mnBtnGuideSetLabel(int entry, const char* text);
void mnBtnGuideSetBarVisible(int visible);
void mnNowLoadingIconStart();
void mnNowLoadingIconStop();
void mnNowLoadingIconSetVisible(int visible);
void mnPadEvLockAll();
void mnPadEvUnlockAll();
