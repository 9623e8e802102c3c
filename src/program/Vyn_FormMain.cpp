/*
 * Owns the program's window and the debug tools drawn over it, and stands between the main object
 * and both. Input is offered to the visible tools first and reaches the game application only when
 * they decline it. Changes of window mode or tool visibility end in a new layout from the window's
 * current size, which reads as zero while no window exists.
 */
#include "Vyn_FormMain.h"

#include "Vyn_DebugControls.h"
#include "Vyn_Defaults.h"
#include "Vyn_GameApp.h"
#include "Vyn_InputTypes.h"
#include "Vyn_Main.h"
#include "Vyn_OpenDialog.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_RenderGL.h"

namespace {
// Function keys have consecutive virtual key codes, so F11 lies ten after F1.
constexpr uint16_t VK_F11 = VK_F1 + 10;
}

TFormMain::TFormMain() : FDebug(std::make_unique<TVynDebugControls>()) {}

// Defined here because the unique_ptr members need the complete window and debug control types to
// delete them.
TFormMain::~TFormMain() = default;

void TFormMain::CreateWindow(const std::string& Caption) {
    // Hidden until the main object applies the window mode.
    FWindow = std::make_unique<TVynWindow>(Caption, WINDOWED_WIDTH, WINDOWED_HEIGHT, true);
    FWindow->SetMinimumSize(MIN_CLIENT_WIDTH, MIN_CLIENT_HEIGHT);
}

void TFormMain::DestroyWindow() {
    FWindow.reset();
}

void TFormMain::SetStatusText(int32_t Panel, const std::string& Text) {
    if (Panel >= 0 && Panel < int32_t(StatusText.size())) StatusText[size_t(Panel)] = Text;
}

void TFormMain::ApplyWindowMode(bool FullScreen) {
    if (!FWindow) return;
    FWindow->SetFullScreen(FullScreen, WINDOWED_WIDTH, WINDOWED_HEIGHT);
    // Laid out after the mode change, because the client size may differ from then on.
    FDebug->Layout(PanelWidth(), PanelHeight());
}

void TFormMain::ToggleControlsVisibility(bool Show) {
    FControlsVisible = Show;
    FDebug->SetVisible(Show);
    FDebug->Layout(PanelWidth(), PanelHeight());
    if (gMain) gMain->Resize(PanelWidth(), PanelHeight());
}

int32_t TFormMain::PanelWidth() const {
    return FWindow ? FWindow->Width() : 0;
}

int32_t TFormMain::PanelHeight() const {
    return FWindow ? FWindow->Height() : 0;
}

void TFormMain::HandleInput(const TVynInputEvent& E) {
    // Acts on the release, so a held key that repeats its key-down toggles once. The event is not
    // used up here: it still goes on to the tools and the game.
    if (E.Kind == ik_KeyUp && E.Key == VK_F11) {
        SW_SHOW_FORM_CONTROLS = !SW_SHOW_FORM_CONTROLS;
        ToggleControlsVisibility(SW_SHOW_FORM_CONTROLS);
    }
    if (FDebug->Visible() && FDebug->HandleInput(E)) return;
    if (!gGameApp) return;
    const uint8_t shift = E.Shift.Bits();
    switch (E.Kind) {
    case ik_KeyDown:
        gGameApp->KeyDown(E.Key, shift);
        break;
    case ik_KeyUp:
        gGameApp->KeyUp(E.Key, shift);
        break;
    case ik_KeyPress:
        gGameApp->KeyPress(E.Char);
        break;
    case ik_MouseDown:
        gGameApp->MouseDown(E.Button, shift, E.X, E.Y);
        break;
    case ik_MouseMove:
        gGameApp->MouseMove(shift, E.X, E.Y);
        break;
    case ik_MouseUp:
        gGameApp->MouseUp(E.Button, shift, E.X, E.Y);
        break;
    case ik_MouseWheel:
        gGameApp->MouseWheel(shift, E.WheelDelta, E.X, E.Y);
        break;
    default:
        break;
    }
}

void TFormMain::PaintOverlay() {
    TVynOpenDialog* dialog = ActiveOpenDialog();
    // With nothing to draw, the renderer's projection is left untouched.
    if (!FDebug->Visible() && !dialog) return;
    // The world may have left its own projection behind.
    if (gGameApp && gGameApp->Renderer)
        if (auto* gl = dynamic_cast<TRenderGL*>(&gGameApp->Renderer->Textures())) gl->SetProjection(rp_2D);
    if (FDebug->Visible()) FDebug->Paint(StatusText);
    if (dialog) dialog->Paint();
}
