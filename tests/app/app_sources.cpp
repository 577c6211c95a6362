// The front end's modules are built into the program only, so the tests
// compile the ones they exercise here (main and the window stay out).
#include "app/options.cpp"
#include "app/pad_script.cpp"
#include "app/screenshot.cpp"
#include "app/wav_file.cpp"
#include "app/frontend.cpp"
#include "app/program.cpp"
