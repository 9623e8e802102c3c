#pragma once
// The game's window and its OpenGL context, over SDL2. The platform layer owns both; the renderer
// only draws into the context and asks for the buffers to be swapped.
#include <cstdint>
#include <string>

struct SDL_Window;

// What the renderer needs of a GL context: make it current, swap, vertical sync.
class TVynGLContext {
public:
    virtual ~TVynGLContext() = default;
    virtual void MakeCurrent() = 0;
    virtual void SwapBuffers() = 0;
    // False when the driver has no swap control; nothing changes then.
    virtual bool SetSwapInterval(int32_t Interval) = 0;
};

// Starts SDL's video system (to be paired with SDL_QuitSubSystem(SDL_INIT_VIDEO)). With no display
// reachable SDL falls back to its offscreen or dummy driver, where a window is invisible: those
// are refused unless the environment names one in SDL_VIDEODRIVER (tools and tests drawing
// off-screen do). Raises EGameError with the reason.
void StartVideoSystem();
// Whether the video driver in use, or the one SDL_VIDEODRIVER names before the video system
// starts, shows nothing on a display (offscreen, dummy).
bool HeadlessVideoDriver();

class TVynWindow : public TVynGLContext {
public:
    // Opens a window of Width x Height pixels with an OpenGL compatibility context (RGBA 32 bits,
    // depth 16, stencil 8, double buffered) and makes it current. Hidden windows are for tools
    // and tests that draw off-screen. Raises EGameError naming what failed when the video system,
    // the window or the GL context cannot be made, so start-up never goes on with a black window.
    TVynWindow(const std::string& Title, int32_t Width, int32_t Height, bool Hidden);
    ~TVynWindow() override;
    TVynWindow(const TVynWindow&) = delete;
    TVynWindow& operator=(const TVynWindow&) = delete;

    void MakeCurrent() override;
    void SwapBuffers() override;
    bool SetSwapInterval(int32_t Interval) override;

    // The drawable size in pixels.
    int32_t Width() const;
    int32_t Height() const;
    void SetSize(int32_t Width, int32_t Height);
    SDL_Window* Handle() const { return FWindow; }

    // The mouse in desktop coordinates; false when the driver cannot tell.
    bool GetGlobalCursorPos(int32_t& X, int32_t& Y) const;
    // The bounds of the display the window lies on, right and bottom exclusive.
    bool GetScreenBounds(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) const;
    // The window has the input focus.
    bool IsActive() const;

    // The main window's own behaviour: its caption (UTF-8), the smallest client area a drag may
    // leave, borderless full screen on the desktop or a centred window of the client size.
    void SetTitle(const std::string& Title);
    void SetMinimumSize(int32_t Width, int32_t Height);
    void SetFullScreen(bool FullScreen, int32_t WindowedWidth, int32_t WindowedHeight);
    bool IsFullScreen() const;
    void Show();
    void Hide();
    void Minimize();
    // The client origin in desktop coordinates.
    void GetPosition(int32_t& X, int32_t& Y) const;
    // Keeps the pointer inside the window (full screen) or lets it go.
    void SetCursorClip(bool Clip);
    // Confines the pointer to a rectangle of the window's client area (right and bottom
    // exclusive) until SetCursorClip.
    void ClipCursorToRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
    // Moves the pointer to a point of the client area.
    void WarpMouse(int32_t X, int32_t Y);
    uint32_t WindowID() const;

private:
    SDL_Window* FWindow = nullptr;
    void* FContext = nullptr;
    bool FOwnsVideo = false;
};
