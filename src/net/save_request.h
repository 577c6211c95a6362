// The network code's save-request word: set when a session left settings to
// save; the main menu takes it on entry.
#pragma once

void netSaveRequestSet();
int netSaveRequestTake();   // 1 once after each request
