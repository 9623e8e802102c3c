// The program body: the main object starts the game, the main loop runs until the window closes.
#include "Vyn_Program.h"

int main(int argc, char** argv) {
    return RunProgram(argc, argv);
}
