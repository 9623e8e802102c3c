/*
 * Opens the game's SDL window with its OpenGL context and passes window, pointer and display
 * requests on to SDL. Construction runs in a fixed order: video system, GL attributes, window,
 * context. A failure undoes the steps already taken before it throws, and the destructor releases
 * the same things in reverse. The other methods use the window handle untested, relying on the
 * constructor never finishing without one.
 */
#include "Vyn_PlatformWindow.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include <SDL.h>

#include "Vyn_Errors.h"

// Returns a copy, because SDL's own message buffer can be overwritten by later SDL calls.
static std::string SDLError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "no reason given";
}

static bool IsHeadlessDriverName(const char* Name) {
    return Name && (strcasecmp(Name, "offscreen") == 0 || strcasecmp(Name, "dummy") == 0);
}

// A variable that is set but empty counts as not set.
static bool EnvSet(const char* Name) {
    const char* v = std::getenv(Name);
    return v && *v;
}

bool HeadlessVideoDriver() {
    // Once video runs, SDL knows the driver really in use; before that, only the environment can
    // tell. With the variable unset, getenv returns null and the answer is false.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return IsHeadlessDriverName(SDL_GetCurrentVideoDriver());
    return IsHeadlessDriverName(std::getenv("SDL_VIDEODRIVER"));
}

void StartVideoSystem() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw EGameError("Unable to start the video system: " + SDLError());
    // Any non-empty SDL_VIDEODRIVER is taken as a deliberate choice, so the headless check applies
    // only to a driver SDL picked by itself.
    if (EnvSet("SDL_VIDEODRIVER") || !IsHeadlessDriverName(SDL_GetCurrentVideoDriver())) return;
    // Gives back the start made above, since a caller that gets the exception has nothing to pair
    // with a quit.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY"))
        throw EGameError("Unable to start the video system: there is no display to open the window on "
                         "(neither DISPLAY nor WAYLAND_DISPLAY is set)");
    throw EGameError("Unable to start the video system: the display cannot be reached");
}

TVynWindow::TVynWindow(const std::string& Title, int32_t Width, int32_t Height, bool Hidden) {
    StartVideoSystem();
    FOwnsVideo = true;
    // GL attributes are global to SDL and outlast a window, so leftovers are cleared first. They
    // must be set before SDL_CreateWindow, which uses them to choose the pixel format.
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
    // Sizes below 1 are raised to 1, so 0 x 600 opens as 1 x 600.
    FWindow = SDL_CreateWindow(Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               Width < 1 ? 1 : Width, Height < 1 ? 1 : Height, flags);
    if (!FWindow) {
        // The reason is saved before the clean-up calls, which could replace it. The clean-up has
        // to happen here because the destructor does not run for an object whose constructor
        // throws.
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
        // The context is detached before it is deleted, and deleted before its window goes.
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
    // Asks for the drawable and not the window size, as the two can differ on scaled displays;
    // SetSize works in window units.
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
    // On failure the four outputs keep their old values.
    if (d < 0 || SDL_GetDisplayBounds(d, &r) != 0) return false;
    Left = r.x;
    Top = r.y;
    // A display at x 1920 that is 2560 wide gives Right 4480, the first column beyond it.
    Right = r.x + r.w;
    Bottom = r.y + r.h;
    return true;
}

bool TVynWindow::IsActive() const {
    return (SDL_GetWindowFlags(FWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void TVynWindow::SetTitle(const std::string& Title) {
    SDL_SetWindowTitle(FWindow, Title.c_str());
}

void TVynWindow::SetMinimumSize(int32_t Width, int32_t Height) {
    SDL_SetWindowMinimumSize(FWindow, Width, Height);
    // SDL only enforces the minimum on later drags; a window already smaller grows at once.
    int w = 0, h = 0;
    SDL_GetWindowSize(FWindow, &w, &h);
    // Only the dimension that is too small grows: with a minimum of 1024 x 576, a window of 800 x
    // 600 becomes 1024 x 600. A full-screen window keeps its size.
    if (!IsFullScreen() && (w < Width || h < Height))
        SDL_SetWindowSize(FWindow, w < Width ? Width : w, h < Height ? Height : h);
}

void TVynWindow::SetFullScreen(bool FullScreen, int32_t WindowedWidth, int32_t WindowedHeight) {
    if (FullScreen) {
        SDL_SetWindowFullscreen(FWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // The order matters: full screen and any maximized state are left before the size is set, and
    // centring comes last because it depends on the new size.
    SDL_SetWindowFullscreen(FWindow, 0);
    SDL_SetWindowBordered(FWindow, SDL_TRUE);
    SDL_RestoreWindow(FWindow);
    SDL_SetWindowSize(FWindow, WindowedWidth, WindowedHeight);
    SDL_SetWindowPosition(FWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

bool TVynWindow::IsFullScreen() const {
    return (SDL_GetWindowFlags(FWindow) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void TVynWindow::Show() {
    SDL_ShowWindow(FWindow);
}

void TVynWindow::Hide() {
    SDL_HideWindow(FWindow);
}

void TVynWindow::Minimize() {
    SDL_MinimizeWindow(FWindow);
}

void TVynWindow::GetPosition(int32_t& X, int32_t& Y) const {
    int x = 0, y = 0;
    SDL_GetWindowPosition(FWindow, &x, &y);
    X = x;
    Y = y;
}

void TVynWindow::SetCursorClip(bool Clip) {
    // Drops a rectangle left by ClipCursorToRect. Otherwise it would go on confining the pointer
    // after Clip false, or narrow the window-wide grab of Clip true.
    SDL_SetWindowMouseRect(FWindow, nullptr);
    SDL_SetWindowGrab(FWindow, Clip ? SDL_TRUE : SDL_FALSE);
}

void TVynWindow::ClipCursorToRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
    // An empty or inverted rectangle is widened to one pixel per side: Left 300 and Right 200 give
    // a width of 1.
    const SDL_Rect r{Left, Top, std::max(Right - Left, 1), std::max(Bottom - Top, 1)};
    SDL_SetWindowMouseRect(FWindow, &r);
}

void TVynWindow::WarpMouse(int32_t X, int32_t Y) {
    SDL_WarpMouseInWindow(FWindow, X, Y);
}

uint32_t TVynWindow::WindowID() const {
    return SDL_GetWindowID(FWindow);
}
