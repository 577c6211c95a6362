// Whether the menu music stream is running.
#pragma once

int sdirFlagSet();   // 1 while the menu music stream is active
