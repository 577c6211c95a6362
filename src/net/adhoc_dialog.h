// The ad hoc set-up's single dialog, its time-out timer (shown as the netlib
// count-down) and the entry dialog of the ad hoc menu.
#pragma once

#include "console/types.h"

// Opens the dialog when none is open (0); polls the open one by its kind:
// 0 while open, else the result of the button that closed it.
int mod_adhoc_dialog(u32 message, int kind, const char* text);
void mod_adhoc_dialog_close();
void mod_adhoc_dialog_update();
int mod_adhoc_dialog_refresh(int flag);
void mod_adhoc_dialog_retext(const char* text);
int mod_adhoc_dialog_is_open();
u32 mod_adhoc_dialog_message();   // the open dialog's message, 0 none
int mod_adhoc_dialog_kind();      // the open dialog's kind, -1 none

// 0 stops (result 1); > 0 starts or continues: 1 once now - start >= ms.
int mod_adhoc_timer(s32 ms);
s32 mod_adhoc_timer_value();      // the stored time-out
void mod_adhoc_timer_hold();      // expired and held until the next stop
int mod_adhoc_timer_held();
// A no-input dialog whose message counts whole seconds down; opened, or
// retexted while it is open; the fallback stands in for a message the disc
// lacks.
void mod_adhoc_dialog_seconds(u32 message, int seconds, const char* fallback);
const char* mod_adhoc_dialog_line();
void mod_adhoc_timer_reset_start();

// -2 running; 1 first choice, 0 second, -1 cancelled.
int mod_adhoc_entry_dialog();
void mod_adhoc_entry_reset_for_test();  // the once-a-run power notice too

u32 adhocMsTime();   // the system time in ms
