// The program body: the main object starts the game, the main loop runs until the window closes.
#include "Vyn_Defaults.h"
#include "Vyn_Program.h"

int main(int argc, char** argv) {
    InitExeDir();
    return RunProgram(argc, argv);
}
