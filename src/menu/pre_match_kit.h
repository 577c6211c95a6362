// The pre-match kit loading step of the loading screens: 1 when done.
#pragma once

int mnPreMatchKitStep();
