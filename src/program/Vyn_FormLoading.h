#pragma once
// The small window shown while the program starts (and as the about box): the version, a status
// line and a progress bar of eight steps. It draws into a plain window surface, so it needs no GL
// and no loaded fonts; a system that cannot show it just goes on without it.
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

    std::string Caption = "Qor Vantor";
    std::string VersionText = "version"; // Label5
    std::string StatusText = "Loading ..."; // Label1
    int32_t BarPosition = 0;

    void Show();
    void Hide();
    bool Visible() const { return FVisible; }
    void Centre();
    void Repaint();
    // The resource loader's callbacks: they act only while the window is visible.
    void LoadingStep();
    void LoadingText(const std::string& Text);

private:
    SDL_Window* FWindow = nullptr;
    bool FVisible = false;
};
