// The button guide bar.
#pragma once

void mnBtnGuideReset();
