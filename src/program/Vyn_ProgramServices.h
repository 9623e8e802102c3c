#pragma once
// The services the program gives the game application: the real screens, the renderer with the
// window's debug tools drawn over each frame, the main object's lock, the crash report's texts
// and message boxes over the window.
#include "Vyn_Screens.h"

class TFormMain;

class TVynProgramServices : public TVynGameScreenServices {
public:
    explicit TVynProgramServices(TFormMain& Form) : FForm(Form) {}

    std::unique_ptr<TVynAppRenderer> CreateRenderer(TVynGLContext* Context, uint16_t Width, uint16_t Height,
                                                    bool VSync) override;
    std::unique_ptr<TVynMainMenu> CreateMainMenu(uint16_t Width, uint16_t Height) override;
    void LoadCrashReportTexts() override;
    bool AcquireInstanceMutex() override;
    void ReleaseInstanceMutex() override;
    void ShowWarning(const std::string& Text, const std::string& Caption) override;
    bool AskYesNo(const std::string& Text, const std::string& Caption) override;

private:
    TFormMain& FForm;
};
