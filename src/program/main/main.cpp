// The program body: the main object starts the game, the main loop runs until the window closes.
// Started by its own crash handler, the program writes the report of the crashed copy instead.
#include "Vyn_CrashReporter.h"
#include "Vyn_Defaults.h"
#include "Vyn_Program.h"

int main(int argc, char** argv) {
    if (CrashReporter::IsHelperCall(argc, argv)) return CrashReporter::RunHelper(argc, argv);
    InitExeDir();
    return RunProgram(argc, argv);
}
