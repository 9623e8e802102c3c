#pragma once
// The small window shown while the program starts (and as the about box): the program's name, the
// version, a status line and a progress bar of eight steps. It draws into a plain window surface
// with a small type of its own, so it needs no GL and no loaded fonts; a system that cannot show
// it just goes on without it.
#include <cstdint>
#include <string>

struct SDL_Window;

class TFormLoading {
public:
    TFormLoading() = default;
    ~TFormLoading();
    TFormLoading(const TFormLoading&) = delete;
    TFormLoading& operator=(const TFormLoading&) = delete;

    static constexpr int32_t CLIENT_WIDTH = 257, CLIENT_HEIGHT = 155, BAR_MAX = 8;
    // The tops of the name (twice the size), the version and the status line; 7 pixels high.
    static constexpr int32_t NAME_TOP = 22, VERSION_TOP = 50, STATUS_TOP = 104;

    std::string Caption = "Qor Vantor";
    std::string NameText = "Qor Vantor"; // the bold label
    std::string VersionText = "version"; // Label5
    std::string StatusText = "Loading ..."; // Label1
    int32_t BarPosition = 0;

    void Show();
    void Hide();
    bool Visible() const { return FVisible; }
    SDL_Window* Window() const { return FWindow; }
    void Centre();
    void Repaint();
    // The resource loader's callbacks: they act only while the window is visible.
    void LoadingStep();
    void LoadingText(const std::string& Text);

private:
    SDL_Window* FWindow = nullptr;
    bool FVisible = false;
};
