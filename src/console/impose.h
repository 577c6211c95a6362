// Impose: the language and button convention of the system dialogs.
#pragma once

int sceImposeSetLanguageMode(int language, int buttonPreference);  // 0: accepted
int sceImposeGetLanguageMode(int* language, int* buttonPreference);
