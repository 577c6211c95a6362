/*
 * Keeps one language and one button preference for the process, both under one mutex, so a reader
 * gets a matching pair; null output pointers are skipped.
 */
#include "console/impose.h"

#include <mutex>

namespace {

std::mutex gM;
int gLanguage = 1;  // English
int gButtons = 1;   // CROSS confirms

}  // namespace

int sceImposeSetLanguageMode(int language, int buttonPreference) {
    std::lock_guard<std::mutex> g(gM);
    gLanguage = language;
    gButtons = buttonPreference;
    return 0;
}

int sceImposeGetLanguageMode(int* language, int* buttonPreference) {
    std::lock_guard<std::mutex> g(gM);
    if (language) *language = gLanguage;
    if (buttonPreference) *buttonPreference = gButtons;
    return 0;
}
