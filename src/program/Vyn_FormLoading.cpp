#include "Vyn_FormLoading.h"

#include <SDL.h>

#include "Vyn_FontPattern.h"

namespace {
// The window writes with the built-in type: it shows before any game font is loaded.
constexpr Uint8 TEXT_R = 230, TEXT_G = 190, TEXT_B = 90;

int32_t TextWidth(const std::string& Text, int32_t Scale) {
    return Text.empty() ? 0 : int32_t(Text.size()) * 6 * Scale - Scale;
}

// Text centred on the window's width, its top at Top; characters the type lacks show as "?".
void DrawCentred(SDL_Surface* S, const std::string& Text, int32_t Top, int32_t Scale, Uint32 Colour) {
    int32_t x = (S->w - TextWidth(Text, Scale)) / 2;
    for (const char ch : Text) {
        const uint8_t c = uint8_t(ch);
        const uint8_t* cols = Font5x7[(c >= 32 && c <= 126 ? c : '?') - 32];
        for (int32_t cx = 0; cx < 5; cx++)
            for (int32_t cy = 0; cy < 7; cy++)
                if (cols[cx] >> cy & 1) {
                    SDL_Rect dot{x + cx * Scale, Top + cy * Scale, Scale, Scale};
                    SDL_FillRect(S, &dot, Colour);
                }
        x += 6 * Scale;
    }
}

// SDL may draw a window surface through a GL context of its own; the game's context stays current.
class TKeepGLContext {
public:
    TKeepGLContext() : FWindow(SDL_GL_GetCurrentWindow()), FContext(SDL_GL_GetCurrentContext()) {}
    ~TKeepGLContext() {
        if (FWindow && FContext && SDL_GL_GetCurrentContext() != FContext) SDL_GL_MakeCurrent(FWindow, FContext);
    }

private:
    SDL_Window* FWindow;
    SDL_GLContext FContext;
};
} // namespace

TFormLoading::~TFormLoading() {
    TKeepGLContext keep;
    if (FWindow) SDL_DestroyWindow(FWindow);
}

void TFormLoading::Show() {
    TKeepGLContext keep;
    FVisible = true;
    // A plain software surface: no second GL context.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!FWindow && SDL_WasInit(SDL_INIT_VIDEO))
        FWindow = SDL_CreateWindow(Caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, CLIENT_WIDTH,
                                   CLIENT_HEIGHT, SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_UTILITY | SDL_WINDOW_SHOWN);
    if (FWindow) SDL_ShowWindow(FWindow);
    Repaint();
}

void TFormLoading::Hide() {
    TKeepGLContext keep;
    FVisible = false;
    // Destroyed rather than hidden: a hidden second window would keep the desktop's close of the
    // main window from counting as the last window's.
    if (FWindow) SDL_DestroyWindow(FWindow);
    FWindow = nullptr;
}

void TFormLoading::Centre() {
    if (FWindow) SDL_SetWindowPosition(FWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void TFormLoading::Repaint() {
    if (!FWindow || !FVisible) return;
    TKeepGLContext keep;
    SDL_Surface* s = SDL_GetWindowSurface(FWindow);
    if (!s) return;
    const Uint32 back = SDL_MapRGB(s->format, 40, 28, 20), frame = SDL_MapRGB(s->format, 150, 120, 70),
                 bar = SDL_MapRGB(s->format, TEXT_R, TEXT_G, TEXT_B), well = SDL_MapRGB(s->format, 20, 14, 10);
    SDL_FillRect(s, nullptr, back);
    SDL_Rect border{4, 4, s->w - 8, s->h - 8};
    SDL_FillRect(s, &border, frame);
    SDL_Rect inner{6, 6, s->w - 12, s->h - 12};
    SDL_FillRect(s, &inner, back);
    const Uint32 text = SDL_MapRGB(s->format, TEXT_R, TEXT_G, TEXT_B);
    DrawCentred(s, NameText, NAME_TOP, 2, text);
    DrawCentred(s, VersionText, VERSION_TOP, 1, text);
    DrawCentred(s, StatusText, STATUS_TOP, 1, text);
    SDL_Rect track{10, s->h - 22, s->w - 20, 12};
    SDL_FillRect(s, &track, well);
    const int pos = BarPosition < 0 ? 0 : BarPosition > BAR_MAX ? BAR_MAX : BarPosition;
    SDL_Rect fill{track.x, track.y, track.w * pos / BAR_MAX, track.h};
    if (fill.w > 0) SDL_FillRect(s, &fill, bar);
    SDL_UpdateWindowSurface(FWindow);
}

void TFormLoading::LoadingStep() {
    if (!FVisible) return;
    if (BarPosition < BAR_MAX) BarPosition++;
    Repaint();
}

void TFormLoading::LoadingText(const std::string& Text) {
    if (!FVisible) return;
    StatusText = Text;
    Repaint();
}
