#pragma once
// The window's debug tools, drawn with the interface toolkit over the render area: the menu bar
// ("File", "Debug", "Export Data", "About.."), the status bar of four panels and the group of
// debug controls. The actions are public so they can be driven without clicks.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vyn_PlatformInput.h"

class TVynMasterControl;
class TVynPanel;
class TVynLabel;
class TVynTrackBar;
class TVynCheckBox;
class TVynRadioGroup;
class TVynButton;
class TVynControl;

class TVynDebugControls {
public:
    static constexpr int32_t MENU_HEIGHT = 22, STATUS_HEIGHT = 20;
    static constexpr int32_t STATUS_WIDTHS[4] = {110, 160, 90, 80};

    TVynDebugControls();
    ~TVynDebugControls();
    TVynDebugControls(const TVynDebugControls&) = delete;
    TVynDebugControls& operator=(const TVynDebugControls&) = delete;

    // Shows or hides the menu bar, the status bar and the group together.
    void SetVisible(bool Show);
    bool Visible() const { return FVisible; }
    bool GroupVisible() const;
    void Layout(int32_t ClientWidth, int32_t ClientHeight);
    // True when the event hit the tools and went no further.
    bool HandleInput(const TVynInputEvent& E);
    void Paint(const std::array<std::string, 4>& Status);

    // The menu items by their captions, in the order of the menus; "" is a separator.
    static const std::vector<std::string>& MenuCaptions(int32_t Menu);

    // Menu "File" and "About".
    void OpenMission();
    void EditMission();
    void Exit();
    void About();
    // Menu "Debug" and the debug controls.
    bool ShowWiresChecked = false, ShowOverlayChecked = false, ShowUnitsChecked = false, DebugCheatsChecked = false;
    void ShowWires();
    void PrintScreen();
    void ShowOverlay();
    void ShowDebugPanel();
    void ShowUnits();
    void ExportMainMenu();
    void DebugCheats();
    void PassabilityChange(uint16_t Position);
    void AngleChange(uint16_t Position);
    void SpeedX300(bool Checked);
    void PlayerClick(int32_t Index);
    void Stop();
    // Menu "Export Data".
    void ExportFonts();
    void ExportTexts();
    void ExportSounds();
    void ExportSprites(int32_t Set); // 0 trees .. 4 main menu; 5 (the high main menu) does nothing
    void ExportTreeAnim();
    void ExportHouseAnim();
    void ExportUnitAnim();
    void ExportDeliverLists();
    void ShowAIAttacks();
    void ExportHousesDat();

    std::string PassabilityLabel() const;
    // The tools' control tree, for tests that look at its layout; nullptr before the first show.
    const TVynMasterControl* Master() const { return FMaster.get(); }
    std::string AngleLabel() const;

private:
    std::unique_ptr<TVynMasterControl> FMaster;
    TVynPanel* FMenuBar = nullptr;
    TVynPanel* FStatusBar = nullptr;
    TVynPanel* FGroup = nullptr;
    std::vector<TVynPanel*> FDrops; // one drop-down per menu, and the "Resources" submenu last
    std::vector<std::vector<TVynButton*>> FDropItems;
    std::array<TVynLabel*, 4> FStatus{};
    TVynTrackBar* FPassability = nullptr;
    TVynLabel* FPassabilityLabel = nullptr;
    TVynTrackBar* FAngle = nullptr;
    TVynLabel* FAngleLabel = nullptr;
    TVynCheckBox* FSpeed = nullptr;
    TVynRadioGroup* FPlayer = nullptr;
    bool FVisible = false;
    int32_t FWidth = 1024, FHeight = 768;

    void Build();
    void CloseDrops();
    void ToggleDrop(size_t Index, int32_t Left, int32_t Top);
    void MenuItemClick(size_t Menu, size_t Item);
    void RefreshChecks();
};
