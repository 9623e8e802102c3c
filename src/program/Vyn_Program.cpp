/*
 * Runs one TVynMain from start to end and turns the outcome into the exit code; a failed start is
 * reported, shut down and never reaches the loop.
 */
#include "Vyn_Program.h"

#include <SDL.h>

#include <cstdio>
#include <exception>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Exceptions.h"
#include "Vyn_Log.h"
#include "Vyn_Main.h"

int RunProgram(int, char**) {
    int code = 0;
    {
        TVynMain main;
        try {
            main.Start();
        } catch (const std::exception& E) {
            const std::string text = std::string("Qor Vantor could not start: ") + E.what();
            std::fprintf(stderr, "%s\n", text.c_str());
            LogLine(text);
            main.Shutdown();
            code = 1;
        }
        if (code == 0) {
            main.Run();
            if (main.Crashed()) code = 3;
        }
    }
    // The block above has ended, so TVynMain is destroyed before SDL goes down.
    SDL_Quit();
    return code;
}
