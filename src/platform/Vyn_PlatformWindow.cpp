#include "Vyn_PlatformWindow.h"

#include <SDL.h>

#include "Vyn_Errors.h"

static std::string SDLError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "no reason given";
}

TVynWindow::TVynWindow(const std::string& Title, int32_t Width, int32_t Height, bool Hidden) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw EGameError("Unable to start the video system: " + SDLError());
    FOwnsVideo = true;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const Uint32 flags =
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (Hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    FWindow = SDL_CreateWindow(Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               Width < 1 ? 1 : Width, Height < 1 ? 1 : Height, flags);
    if (!FWindow) {
        const std::string why = SDLError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw EGameError("Unable to create the game window: " + why);
    }
    FContext = SDL_GL_CreateContext(FWindow);
    if (!FContext) {
        const std::string why = SDLError();
        SDL_DestroyWindow(FWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw EGameError("Unable to create an OpenGL rendering context: " + why);
    }
    if (SDL_GL_MakeCurrent(FWindow, FContext) != 0) {
        const std::string why = SDLError();
        SDL_GL_DeleteContext(FContext);
        SDL_DestroyWindow(FWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw EGameError("Unable to activate OpenGL rendering context: " + why);
    }
}

TVynWindow::~TVynWindow() {
    if (FContext) {
        SDL_GL_MakeCurrent(FWindow, nullptr);
        SDL_GL_DeleteContext(FContext);
    }
    if (FWindow) SDL_DestroyWindow(FWindow);
    if (FOwnsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TVynWindow::MakeCurrent() {
    SDL_GL_MakeCurrent(FWindow, FContext);
}

void TVynWindow::SwapBuffers() {
    SDL_GL_SwapWindow(FWindow);
}

bool TVynWindow::SetSwapInterval(int32_t Interval) {
    return SDL_GL_SetSwapInterval(Interval) == 0;
}

int32_t TVynWindow::Width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(FWindow, &w, &h);
    return w;
}

int32_t TVynWindow::Height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(FWindow, &w, &h);
    return h;
}

void TVynWindow::SetSize(int32_t Width, int32_t Height) {
    SDL_SetWindowSize(FWindow, Width < 1 ? 1 : Width, Height < 1 ? 1 : Height);
}

bool TVynWindow::GetGlobalCursorPos(int32_t& X, int32_t& Y) const {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    X = x;
    Y = y;
    return true;
}

bool TVynWindow::GetScreenBounds(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) const {
    const int d = SDL_GetWindowDisplayIndex(FWindow);
    SDL_Rect r;
    if (d < 0 || SDL_GetDisplayBounds(d, &r) != 0) return false;
    Left = r.x;
    Top = r.y;
    Right = r.x + r.w;
    Bottom = r.y + r.h;
    return true;
}

bool TVynWindow::IsActive() const {
    return (SDL_GetWindowFlags(FWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
}
