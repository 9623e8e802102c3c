/*
 * Supplies the game application with the program's own renderer, menu, lock and message boxes.
 * Most calls are passed straight on to the main host, the dialogs or the screens. The renderer is
 * the exception: the inherited one is wrapped in TOverlayRenderer, which forwards each call and
 * adds the form's overlay just before a frame is presented.
 */
#include "Vyn_ProgramServices.h"

#include "Vyn_Exceptions.h"
#include "Vyn_FormMain.h"
#include "Vyn_GameApp.h"
#include "Vyn_MainHost.h"
#include "Vyn_PlatformDialogs.h"
#include "Vyn_Screens.h"

namespace {

// The real renderer, with the window's debug tools painted last into every frame.
class TOverlayRenderer : public TVynAppRenderer {
public:
    // Takes ownership of the inner renderer but only refers to the form, which therefore has to
    // outlive it.
    TOverlayRenderer(std::unique_ptr<TVynAppRenderer> Inner, TFormMain& Form)
        : FInner(std::move(Inner)), FForm(Form) {}
    TRender& Textures() override { return FInner->Textures(); }
    bool IsInert() const override { return FInner->IsInert(); }
    bool IsBelowGL14() const override { return FInner->IsBelowGL14(); }
    uint16_t ScreenX() const override { return FInner->ScreenX(); }
    uint16_t ScreenY() const override { return FInner->ScreenY(); }
    std::string VersionText() const override { return FInner->VersionText(); }
    void SetViewportSize(int32_t W, int32_t H) override { FInner->SetViewportSize(W, H); }
    void StartFrame() override { FInner->StartFrame(); }
    void ApplyBrightness(uint8_t B) override { FInner->ApplyBrightness(B); }
    // The overlay must be painted before the inner call, since after presenting it would miss the
    // frame being shown.
    void PresentFrame() override {
        FForm.PaintOverlay();
        FInner->PresentFrame();
    }
    void SaveScreenshot(const std::string& FileName) override { FInner->SaveScreenshot(FileName); }

private:
    std::unique_ptr<TVynAppRenderer> FInner;
    TFormMain& FForm;
};

} // namespace

std::unique_ptr<TVynAppRenderer> TVynProgramServices::CreateRenderer(TVynGLContext* Context, uint16_t Width,
                                                                     uint16_t Height, bool VSync) {
    // The qualified name calls the base version directly; an unqualified call would come back to
    // this override and recurse without end.
    return std::make_unique<TOverlayRenderer>(TVynAppServices::CreateRenderer(Context, Width, Height, VSync), FForm);
}

std::unique_ptr<TVynMainMenu> TVynProgramServices::CreateMainMenu(uint16_t Width, uint16_t Height) {
    return CreateMainMenuScreen(Width, Height);
}

void TVynProgramServices::LoadCrashReportTexts() {
    // Without a crash report object there is nothing to translate, so the call is skipped.
    if (gExceptions) gExceptions->LoadTranslation();
}

bool TVynProgramServices::AcquireInstanceMutex() {
    return MainHost().AcquireInstanceMutex();
}

void TVynProgramServices::ReleaseInstanceMutex() {
    MainHost().ReleaseInstanceMutex();
}

void TVynProgramServices::ShowWarning(const std::string& Text, const std::string& Caption) {
    ShowMessageDialog(Text, Caption, bi_Warning);
}

bool TVynProgramServices::AskYesNo(const std::string& Text, const std::string& Caption) {
    return AskYesNoDialog(Text, Caption, true);
}
