/*
 * Adapts the menu interface to the calls the application makes. The wrapper owns the interface and
 * forwards to it, turning raw shift bits and button numbers into the typed values it takes. Input
 * and update calls end by running deferred actions, while Resize, Paint and the text calls only
 * forward. MainMenuInterfaceOf gives code holding the abstract menu a way back to the wrapped
 * interface.
 */
#include <algorithm>

#include "menu/Vyn_InterfaceMainMenu.h"
#include "Vyn_Screens.h"

namespace {

// The main menu as the game application drives it. Every event ends with the work its handlers
// deferred (quit, a language or display change), which may free this object: nothing of it is
// touched after that.
class TVynMainMenuScreen : public TVynMainMenu {
public:
    TVynMainMenuScreen(uint16_t W, uint16_t H) : FMenu(std::make_unique<TVynMainMenuInterface>(W, H)) {}

    void ShowScreen(TMenuScreen Screen, const std::string& Text, TGameResultMsg Result) override {
        FMenu->ShowScreen(Screen, Text, Result);
    }
    void AppendLoadingText(const std::string& Text) override { FMenu->AppendLoadingText(Text); }
    void FillResults(TGameResultMsg Result) override { FMenu->FillResults(Result); }
    void FillResultsMP(TGameResultMsg Result) override { FMenu->FillResultsMP(Result); }
    // The lobby's chat goes on in the game.
    std::string GetChatText() const override { return FMenu->GetChatText(); }
    std::string GetChatMessages() const override { return FMenu->GetChatMessages(); }

    void KeyDown(uint16_t Key, uint8_t Shift) override {
        FMenu->KeyDown(Key, TShiftState::FromBits(Shift));
        // The raw pointer is fetched before the call starts, so no member is read once the
        // deferred work may have destroyed the wrapper. The other event handlers keep this order
        // too.
        RunDeferredActions(FMenu.get());
    }
    void KeyUp(uint16_t Key, uint8_t Shift) override {
        FMenu->KeyUp(Key, TShiftState::FromBits(Shift));
        RunDeferredActions(FMenu.get());
    }
    void KeyPress(char Key) override {
        FMenu->KeyPress(Key);
        RunDeferredActions(FMenu.get());
    }
    void MouseDown(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) override {
        FMenu->MouseDown(TMouseButton(Button), TShiftState::FromBits(Shift), X, Y);
        RunDeferredActions(FMenu.get());
    }
    void MouseMove(uint8_t Shift, int32_t X, int32_t Y) override {
        FMenu->MouseMove(TShiftState::FromBits(Shift), X, Y);
        RunDeferredActions(FMenu.get());
    }
    void MouseUp(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) override {
        FMenu->MouseUp(TMouseButton(Button), TShiftState::FromBits(Shift), X, Y);
        RunDeferredActions(FMenu.get());
    }
    void MouseWheel(uint8_t Shift, int32_t WheelDelta, int32_t X, int32_t Y) override {
        FMenu->MouseWheel(TShiftState::FromBits(Shift), WheelDelta, X, Y);
        RunDeferredActions(FMenu.get());
    }
    void Resize(int32_t Width, int32_t Height) override {
        // Clamped before narrowing: a width of 70000 becomes 65535, where a bare cast would wrap
        // it to 4464, and a negative one becomes 0.
        FMenu->Resize(uint16_t(std::clamp(Width, 0, 65535)), uint16_t(std::clamp(Height, 0, 65535)));
    }
    void UpdateState(uint32_t Tick) override {
        FMenu->UpdateState(Tick);
        // Running them on updates as well means that work deferred outside an input event need not
        // wait for the next key or click.
        RunDeferredActions(FMenu.get());
    }
    void Paint() override { FMenu->Paint(); }

    TVynMainMenuInterface& Menu() { return *FMenu; }

private:
    std::unique_ptr<TVynMainMenuInterface> FMenu;
};

} // namespace

std::unique_ptr<TVynMainMenu> CreateMainMenuScreen(uint16_t Width, uint16_t Height) {
    return std::make_unique<TVynMainMenuScreen>(Width, Height);
}

TVynMainMenuInterface* MainMenuInterfaceOf(TVynMainMenu* Menu) {
    // A null menu, or one of another class, gives null. The result still belongs to the screen and
    // must not be used after it is gone.
    auto* s = dynamic_cast<TVynMainMenuScreen*>(Menu);
    return s ? &s->Menu() : nullptr;
}
