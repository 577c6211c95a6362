// The title header of the menu screens.
#pragma once

void mnHeaderDelete();
