#pragma once
// The screen of a running game that is not the map editor: the left column with the minimap and
// the four tabs, the page switcher every page opens through, the hint line, the clock, the menu's
// enabling by kind of game, and the screen's section in saved games. It owns the camera
// (viewport) of the game and the render pool that draws the map through it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vyn_Controls.h"
#include "Vyn_GameView.h"
#include "Vyn_GameHost.h"
#include "Vyn_InterfaceDefaults.h"

class TRenderGL;
class TVynHouse;
class TVynHouseMarket;
class TVynHouseStore;
class TVynMessageList;
class TVynSavesCollection;
class TVynSaveInfo;
class TVynUnit;
class TVynUnitWarrior;

class TVynInterfaceGamePlay : public TVynUserInterface, public TVynGamePlayInterface {
public:
    // Renderer may be nullptr (no map is drawn, the screen still lays itself out).
    TVynInterfaceGamePlay(uint16_t ScreenX, uint16_t ScreenY, bool Multiplayer, bool Replay,
                          TRenderGL* Renderer);
    ~TVynInterfaceGamePlay() override;

    // State of the screen.
    const bool MultiplayerGame;
    const bool ReplayGame;
    int32_t LastSaveIndex = -1;
    TVynPoint LastDragCell;
    TVynControl* HintSource = nullptr;
    int32_t ShownMessage = -1;
    TGameResultMsg PlayMoreMsg = gr_Win;
    bool JoiningGroups = false;
    bool PlacingBeacon = false;
    bool AskDemolish = false;
    bool AskDismiss = false;
    uint32_t NetWaitStart = 0;
    TVynDirection SelectionDirection = dir_NA;
    bool SelectingDirection = false;
    TVynPointI SelectionStart;
    uint8_t RatioTab = 1;
    std::unique_ptr<TVynSavesCollection> SavesList;
    // The units whose names are shown, by ID and owner: game ticks run between two collections and
    // may free a unit, so each frame looks the unit up again. (A counted reference would go into
    // saves and keep dead units on one computer only.)
    struct TNameUnit {
        int32_t ID;
        int8_t Owner;
    };
    std::vector<TNameUnit> NameUnits;
    std::string LastSaveName;
    uint8_t LastSchoolUnit = 0;
    uint8_t LastBarracksUnit = 0;
    std::unique_ptr<TVynMessageList> MessageList;
    // The object starts zeroed: a fresh game's groups are 0, which no ID uses.
    std::array<int32_t, 10> SelectionGroups{};

    // The camera, the render pool and the minimap view's sources.
    TVynGameView View;

    // Controls (owned by the master control's tree).
    TVynPanel* Panel_Main;
    TVynLabel* Label_TeamName;
    TVynImage* Image_ColumnTop;
    TVynImage* Image_ColumnMiddle;
    TVynMinimapView* MinimapView;
    TVynImage* Image_Clock;
    TVynLabel* Label_Clock;
    TVynLabel* Label_ClockSpeed;
    TVynImage* Image_DirectionCursor;
    // Debug texts, each shown only under its switch: counts of units, sprites and controls;
    // reference totals; stored commands; the network delay; busy sounds. Then the army evaluation.
    std::array<TVynLabel*, 5> Label_Debug{};
    TVynLabel* Label_Evaluation;
    TVynPanel* Panel_Column;
    std::array<TVynButton*, 4> Button_Tabs{};
    TVynButton* Button_Return;
    TVynLabel* Label_PageCaption;
    TVynPanel* Panel_Build;
    TVynPanel* Panel_Ratios;
    TVynPanel* Panel_Stats;
    TVynPanel* Panel_Menu;
    TVynButton* Button_Menu_Save;
    TVynButton* Button_Menu_Load;
    TVynButton* Button_Menu_Settings;
    TVynButton* Button_Menu_Quit;
    TVynCheckBox* CheckBox_Autosave;
    TVynPanel* Panel_Save;
    TVynPanel* Panel_Load;
    TVynPanel* Panel_Settings;
    TVynPanel* Panel_Quit;
    TVynButton* Button_Quit_No;
    TVynPanel* Panel_Unit;
    TVynPanel* Panel_House;
    TVynPanel* Panel_House_Common;
    TVynPanel* Panel_HouseMarket;
    TVynPanel* Panel_HouseStore;
    TVynPanel* Panel_HouseSchool;
    TVynPanel* Panel_HouseBarracks;
    TVynPanel* Panel_HouseWoodcutter;
    TVynPanel* Panel_NetWait;
    TVynPanel* Panel_Allies;
    TVynLabel* Label_PeacetimeRemaining;
    TVynPanel* Panel_Chat;
    TVynEdit* Edit_ChatMsg;
    TVynPanel* Panel_Message;
    TVynImage* Image_Chat;
    TVynLabel* Label_ChatUnread;
    TVynImage* Image_Allies;
    TVynPanel* Panel_Pause;
    TVynPanel* Panel_ReplayBar;
    TVynPanel* Panel_PlayMore;
    TVynPanel* Panel_MPPlayMore;
    TVynLabel* Label_Hint;

    // The page switcher: a tab, a button of the menu or quit pages, the return button, a house or
    // unit panel, or nullptr for the tabs.
    void ShowPage(TVynControl* Sender);
    void DisplayHint(TVynControl* Sender);
    bool IsBeatenInMultiplayer() const;
    // The render pool's map frame through the viewport, then the 2D projection for the controls.
    void DrawWorld();

    // The running game's calls.
    void ShowClock(uint16_t Speed) override;
    void SetMenuState(bool Tactic) override;
    void ReturnToTabs() override;
    void ReleaseDirectionSelector() override;
    void IssueMessage(uint8_t Kind, const std::string& Text, TVynPoint Loc) override;
    void SetViewPosition(TVynPointF P) override;
    TVynPointF ViewPosition() const override;
    float ViewZoom() const override;
    void SetViewZoom(float Zoom) override;
    void ClearScrollKeys() override;
    TVynPointI ViewScreenSize() const override;
    void SetViewMapSize(int32_t X, int32_t Y) override;
    TVynRect VisibleFrame() const override;
    void ScrollByEdgeAndKeys(uint32_t FrameTimeMs) override;
    void SaveViewport(TVynMemoryStream& S) const override;
    void LoadViewport(TVynMemoryStream& S) override;
    void Save(TVynMemoryStream& S) const override;
    // A damaged section raises EStreamError and leaves the screen as it was.
    void Load(TVynMemoryStream& S) override;
    void SyncMinimap() override;
    bool ControlUnderCursor(int32_t X, int32_t Y) const override;

    // --- Build page: the plan tools and the house buttons ---
    // The house kinds of the buttons, row by row, five to a row.
    static const std::array<THouseKind, 27> BuildHouseOrder;
    TVynLabel* Label_Build = nullptr;
    TVynImage* Image_Build_Selected = nullptr;
    TVynImage* Image_BuildCost_Timber = nullptr;
    TVynLabel* Label_BuildCost_Timber = nullptr;
    TVynImage* Image_BuildCost_Stone = nullptr;
    TVynLabel* Label_BuildCost_Stone = nullptr;
    TVynButtonFlat* Button_BuildRoad = nullptr;
    TVynButtonFlat* Button_BuildField = nullptr;
    TVynButtonFlat* Button_BuildWine = nullptr;
    TVynButtonFlat* Button_BuildErase = nullptr;
    std::array<TVynButtonFlat*, 27> Button_BuildHouse{};
    void CreateBuildPage();
    // Sender: a tool or house button of the page, or nullptr for the select cursor.
    void BuildButtonClick(TVynControl* Sender);
    // Locks and unlocks the house buttons by the local player's statistics.
    void RefreshBuildPage();
    // The ratios page: four ware tabs, the ware shown and up to four consumer rows.
    std::array<TVynButton*, 4> Button_Ratios{};
    TVynImage* Image_RatioWare = nullptr;
    TVynLabel* Label_RatioWare = nullptr;
    std::array<TVynImage*, 4> Image_RatioHouse{};
    std::array<TVynTrackBar*, 4> TrackBar_Ratio{};
    void CreateRatiosPage();
    // Sender: one of the ware buttons (its tag is the tab 1..4).
    void ShowRatioTab(TVynControl* Sender);
    // Sender: one of the sliders (its tag is the row 1..4).
    void RatioChange(TVynControl* Sender);
    // The statistics page: 27 house cells and 14 unit cells.
    struct TStatsHouseCell {
        THouseKind Kind = hk_None;
        TVynImage* Image = nullptr;
        TVynLabel* Planned = nullptr;
        TVynLabel* Count = nullptr;
    };
    struct TStatsUnitCell {
        TUnitKind Kind = uk_None;
        TVynImage* Image = nullptr;
        TVynLabel* Count = nullptr;
    };
    std::array<TStatsHouseCell, 27> Stats_House{};
    std::array<TStatsUnitCell, 14> Stats_Unit{};
    void CreateStatsPage();
    void RefreshStatsPage();

    // --- Game menu pages, pause, results, network wait, replay bar, messages, chat and allies ---
    // Menu page.
    TVynLabel* Label_GameTime = nullptr;
    TVynLabel* Label_Track = nullptr;
    TVynButton* Button_PreviousTrack = nullptr;
    TVynButton* Button_NextTrack = nullptr;
    // Save page.
    TVynListBox* ListBox_Save = nullptr;
    TVynEdit* Edit_Save = nullptr;
    TVynLabel* Label_SaveExists = nullptr;
    TVynCheckBox* CheckBox_SaveExists = nullptr;
    TVynButton* Button_Save = nullptr;
    // Load page.
    TVynListBox* ListBox_Load = nullptr;
    TVynLabel* Label_LoadDescription = nullptr;
    TVynButton* Button_Load = nullptr;
    // Settings page.
    TVynTrackBar* TrackBar_Brightness = nullptr;
    TVynTrackBar* TrackBar_ScrollSpeed = nullptr;
    TVynTrackBar* TrackBar_SFX = nullptr;
    TVynTrackBar* TrackBar_Music = nullptr;
    TVynCheckBox* CheckBox_MusicOff = nullptr;
    TVynCheckBox* CheckBox_Shuffle = nullptr;
    // Quit page.
    TVynButton* Button_Quit_Yes = nullptr;
    // Pause and results.
    TVynPanel* Panel_PlayMoreMiddle = nullptr;
    TVynLabel* Label_PlayMore = nullptr;
    TVynButton* Button_PlayMore = nullptr;
    TVynButton* Button_PlayQuit = nullptr;
    TVynLabel* Label_MPPlayMore = nullptr;
    TVynButton* Button_MPPlayMore = nullptr;
    TVynButton* Button_MPPlayQuit = nullptr;
    // Network wait.
    TVynLabel* Label_NetWait = nullptr;
    TVynLabel* Label_NetDropPlayersDelay = nullptr;
    TVynPanel* Panel_NetWaitButtons = nullptr;
    TVynButton* Button_NetQuit = nullptr;
    TVynButton* Button_NetDropPlayers = nullptr;
    TVynPanel* Panel_NetWaitConfirm = nullptr;
    TVynLabel* Label_NetWaitConfirm = nullptr;
    TVynButton* Button_NetConfirm = nullptr;
    TVynButton* Button_NetCancel = nullptr;
    // Replay bar.
    TVynPercentBar* PercentBar_Replay = nullptr;
    TVynLabel* Label_Replay = nullptr;
    TVynButton* Button_ReplayRestart = nullptr;
    TVynButton* Button_ReplayPause = nullptr;
    TVynButton* Button_ReplayStep = nullptr;
    TVynButton* Button_ReplayResume = nullptr;
    TVynButton* Button_ReplayExit = nullptr;
    // Messages.
    std::array<TVynImage*, 33> Image_Message{};
    TVynLabel* Label_MessageText = nullptr;
    TVynButton* Button_MessageGoTo = nullptr;
    TVynButton* Button_MessageDelete = nullptr;
    TVynButton* Button_MessageClose = nullptr;
    // Chat.
    TVynDragger* Dragger_Chat = nullptr;
    TVynMemo* Memo_ChatText = nullptr;
    TVynCheckBox* CheckBox_SendToAllies = nullptr;
    TVynImage* Image_ChatClose = nullptr;
    // Allies: slot rows 0..7.
    std::array<TVynImage*, 8> Image_AlliesFlag{};
    std::array<TVynLabel*, 8> Label_AlliesPlayer{};
    std::array<TVynLabel*, 8> Label_AlliesTeam{};
    std::array<TVynDropList*, 8> DropBox_AlliesTeam{};
    std::array<TVynLabel*, 8> Label_AlliesPing{};
    TVynImage* Image_AlliesClose = nullptr;

    void RefreshMenuPage();
    void NextTrackClick();
    void PreviousTrackClick();
    // Sender: the saves list while it scans, nullptr otherwise.
    void RefreshSaveList(const TVynSavesCollection* Sender);
    void SaveListClick();
    void SaveNameChange(TVynControl* Sender);
    void OverwriteClick();
    void SaveClick();
    void RefreshLoadList(const TVynSavesCollection* Sender);
    // Under the saves' lock: the save the load list's chosen row names, nullptr when none.
    TVynSaveInfo* ShownLoadSave();
    void LoadListClick();
    void LoadClick();
    void RefreshSettingsPage();
    void SettingsChange();
    void QuitClick();

    void SetPause(bool On);
    void ShowPlayMore(bool Show, TGameResultMsg Result) override;
    void ShowMPPlayMore(TGameResultMsg Result) override;
    void ShowNetWait(bool Show, const std::vector<std::string>& Waited, bool Host) override;
    void PlayMoreClick(TVynControl* Sender);
    void MPPlayMoreClick(TVynControl* Sender);
    void NetWaitClick(TVynControl* Sender);
    void ReplayBarClick(TVynControl* Sender);
    void SetReplayButtons(bool Running);

    void ChatMessage(const std::string& Text) override { AppendChatMessage(Text); }
    void SetChatText(const std::string& Text) override;
    void SetChatMessages(const std::string& Text) override;
    void AppendChatMessage(const std::string& Text);
    void PlayersSetupChanged() override { UpdateAlliesList(); }
    void PingInfoChanged() override { UpdatePings(); }
    void UpdateAlliesList();
    void UpdatePings();
    void ChatIconClick();
    void OpenChat();
    void CloseChat();
    void ChatKeyDown(uint16_t Key);
    void ChatResize(int32_t Y);
    void AlliesIconClick();
    void OpenAllies();
    void CloseAllies();
    void TeamChange(TVynControl* Sender);
    void MessageIconClick(TVynControl* Sender);
    void ShowMessage(int32_t Index);
    void CloseMessage();
    void DeleteMessage();
    void GoToMessage();
    void UpdateMessageIcons();

    // Input from the game (the window's codes) and from the screen base (the toolkit's). What the
    // handlers deferred (the quit button ends the game, freeing this screen) runs as the last step
    // of the game's key and button calls, after the event has left the control tree.
    void KeyDown(uint16_t Key, uint8_t Shift) override;
    void KeyUp(uint16_t Key, uint8_t Shift) override;
    void KeyPress(char Key) override;
    void MouseDown(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) override;
    void MouseMove(uint8_t Shift, int32_t X, int32_t Y) override;
    void MouseUp(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) override;
    void MouseWheel(uint8_t Shift, int32_t WheelDelta, int32_t X, int32_t Y) override;
    void KeyDown(uint16_t Key, TShiftState Shift) override;
    void KeyUp(uint16_t Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Resize(int32_t Width, int32_t Height) override;
    void Resize(uint16_t X, uint16_t Y) override;
    void UpdateState(uint32_t Tick) override;
    void Paint() override;

    // --- Map input: selection, plans, orders, beacons, groups, cursor ---
    // The order step per mouse button of the panels' minus and plus buttons.
    static int32_t ClickAmount(TMouseButton Button);
    void StoreSelectionGroup(uint16_t Key, const void* Object);
    void SelectGroup(uint16_t Key);
    void ReplaceSelectionGroupId(int32_t OldID, int32_t NewID) override;
    void CancelBeacon();
    void ShowDirectionPicture(int32_t X, int32_t Y, TVynDirection Dir);
    void HideDirectionPicture();
    // The local player's fog at the cursor's tile; with the replay rule a replay sees every tile.
    bool CursorTileSeen(bool ReplayRule) const;
    // The panels of other areas that map keys click; each stays null until its panel is built.
    std::array<TVynControl*, 4> EscapeTargets{}; // join cancel, message close, chat close, allies close
    TVynControl* Key_MessageGoTo = nullptr;
    TVynControl* Key_MessageDelete = nullptr;
    TVynPanel* Key_ArmyPanel = nullptr;
    TVynControl* Key_ArmyHalt = nullptr;
    TVynControl* Key_ArmyLink = nullptr;
    TVynControl* Key_ArmySplit = nullptr;
    std::function<void()> OnOpenChat;
    std::function<void(bool)> OnSetPause;

    // --- Unit and army panel: the selected unit, its group's orders and link mode ---
    TVynLabel* Label_UnitName = nullptr;
    TVynImage* Image_UnitPortrait = nullptr;
    TVynLabel* Label_UnitCondition = nullptr;
    TVynPercentBar* Bar_UnitCondition = nullptr;
    TVynLabel* Label_UnitActivity = nullptr;
    TVynLabel* Label_UnitDescription = nullptr;
    TVynButton* Button_UnitDismiss = nullptr;
    TVynPanel* Panel_UnitDismiss = nullptr;
    TVynButton* Button_UnitDismissYes = nullptr;
    TVynButton* Button_UnitDismissNo = nullptr;
    TVynPanel* Panel_Army = nullptr;
    TVynButton* Button_ArmyIdleLeft = nullptr; // never an order
    TVynButton* Button_ArmyHalt = nullptr;
    TVynButton* Button_ArmyIdleRight = nullptr; // never an order
    TVynButton* Button_ArmyTurnCCW = nullptr;
    TVynButton* Button_ArmyStorm = nullptr;
    TVynButton* Button_ArmyTurnCW = nullptr;
    TVynButton* Button_ArmyFewerPerRow = nullptr;
    TVynImageStack* ImageStack_Formation = nullptr;
    TVynButton* Button_ArmyMorePerRow = nullptr;
    TVynButton* Button_ArmySplit = nullptr;
    TVynButton* Button_ArmyLink = nullptr;
    TVynButton* Button_ArmyFeed = nullptr;
    TVynPanel* Panel_Join = nullptr;
    TVynLabel* Label_Join = nullptr;
    TVynButton* Button_JoinCancel = nullptr;
    void CreateUnitPage();
    // Opens and fills the panel for the selected unit (an assertion for any other); a unit that is
    // gone, dying or inside a house closes it.
    void ShowUnitView(TVynUnit* Unit, bool Ask);
    void EnableArmyButtons(const TVynUnitWarrior* Commander);
    // Sender: a button of the order grid or the dismiss button.
    void ArmyButtonClick(TVynControl* Sender);
    void DismissAnswer(TVynControl* Sender);
    // Ends link mode; Sender may be nullptr.
    void CancelJoin(TVynControl* Sender);
    // --- House panel: head, common sub-page, woodcutter, market, store, school and barracks ---
    static const std::array<TUnitKind, 14> SchoolUnits;
    static const std::array<TUnitKind, 9> BarracksUnits;
    TVynLabel* Label_House = nullptr;
    TVynButton* Button_HouseDelivery = nullptr;
    TVynButton* Button_HouseRepair = nullptr;
    TVynImage* Image_House_Logo = nullptr;
    TVynImage* Image_House_Worker = nullptr;
    TVynLabel* Label_HouseHealth = nullptr;
    TVynPercentBar* HealthBar_House = nullptr;
    TVynLabel* Label_House_UnderConstruction = nullptr;
    TVynLabel* Label_House_Demolish = nullptr;
    TVynButton* Button_House_DemolishYes = nullptr;
    TVynButton* Button_House_DemolishNo = nullptr;
    TVynLabel* Label_Common_Input = nullptr;
    TVynLabel* Label_Common_Output = nullptr;
    TVynLabel* Label_Common_Costs = nullptr;
    std::array<TVynResourceRow*, 4> ResRow_Common_Resource{};
    std::array<TVynResourceOrderRow*, 4> ResRow_Order{};
    std::array<TVynCostsRow*, 4> ResRow_Costs{};
    TVynRadioGroup* Radio_Woodcutter = nullptr;
    TVynButtonFlat* Button_Woodcutter = nullptr;
    std::array<TVynButtonFlat*, 28> Button_Market{};
    TVynShape* Shape_Market_From = nullptr;
    TVynShape* Shape_Market_To = nullptr;
    TVynLabel* Label_Market_From = nullptr;
    TVynLabel* Label_Market_To = nullptr;
    TVynButtonFlat* Button_Market_From = nullptr;
    TVynButtonFlat* Button_Market_To = nullptr;
    TVynLabel* Label_Market_FromAmount = nullptr;
    TVynLabel* Label_Market_ToAmount = nullptr;
    TVynButton* Button_Market_Remove = nullptr;
    TVynButton* Button_Market_Add = nullptr;
    std::array<TVynButtonFlat*, 28> Button_Store{};
    std::array<TVynImage*, 28> Image_Store_Accept{};
    TVynResourceRow* ResRow_School_Resource = nullptr;
    TVynPercentBar* Bar_School_Progress = nullptr;
    TVynButton* Button_School_UnitWIP = nullptr;
    std::array<TVynButtonFlat*, 5> Button_School_UnitPlan{};
    TVynLabel* Label_School_Unit = nullptr;
    TVynImage* Image_School_Left = nullptr;
    TVynImage* Image_School_Train = nullptr;
    TVynImage* Image_School_Right = nullptr;
    TVynButton* Button_School_Left = nullptr;
    TVynButton* Button_School_Train = nullptr;
    TVynButton* Button_School_Right = nullptr;
    std::array<TVynButtonFlat*, 11> Button_Barracks{};
    TVynButtonFlat* Button_Barracks_Recruit = nullptr;
    TVynLabel* Label_Barracks_Unit = nullptr;
    TVynImage* Image_Barracks_Left = nullptr;
    TVynImage* Image_Barracks_Train = nullptr;
    TVynImage* Image_Barracks_Right = nullptr;
    TVynButton* Button_Barracks_Left = nullptr;
    TVynButton* Button_Barracks_Train = nullptr;
    TVynButton* Button_Barracks_Right = nullptr;
    // House is the selected house, or nullptr to close the panel.
    void ShowHouseView(TVynHouse* House, bool Ask);
    void DemolishAnswer(TVynControl* Sender);
    void RepairToggleClick();
    void DeliveryToggleClick();
    void HouseOrderClick(TVynControl* Sender, TMouseButton Button);
    // Sender: the mode button, the radio group, or nullptr to show the house's mode.
    void WoodcutterModeChange(TVynControl* Sender);
    void RefreshMarket(const TVynHouseMarket* Market);
    void MarketWareClick(TVynControl* Sender, TMouseButton Button);
    void MarketOrderClick(TVynControl* Sender, TMouseButton Button);
    void RefreshStore(const TVynHouseStore* Store);
    void StoreAcceptClick(TVynControl* Sender);
    // Sender nullptr refreshes the sub-page.
    void SchoolClick(TVynControl* Sender, TMouseButton Button);
    void SchoolQueueClick(TVynControl* Sender, TMouseButton Button);
    void BarracksClick(TVynControl* Sender, TMouseButton Button);

private:
    TVynPanel* FPageShownBefore = nullptr;

    void CreateColumn();
    void CreateScreenPanels();
    void Minimap_Update(int32_t X, int32_t Y);
    void Minimap_RightClick(int32_t X, int32_t Y);
    void Minimap_Click(int32_t X, int32_t Y);
    void UpdateClockUI();
    // The debug labels, each shown and filled only while its switch is on.
    void UpdateDebugTexts();
    // The sound sources playing now; 0 without a sound device.
    int32_t BusySoundCount() const;
    // The units in sight, in place of those named before.
    void CollectNameUnits();

    // --- Map input ---
    bool MayOrder() const;
    TVynUnitWarrior* SelectedOwnWarrior() const;
    void SetMapCursor(uint8_t Kind);
    uint8_t MapCursor() const;
    void MapKeyUp(uint16_t Key, TShiftState Shift);
    void DragPaint();
    void ShowMapCursor();
    void LeftRelease();
    void RightRelease();
    void CancelJoinMode();
    void WarpPointer(TVynPointI PanelPoint);

    // --- Game menu pages, overlays, messages, chat and allies ---
    void CreateMenuPages();
    void CreateOverlays();
    void CreateMessagesChatAllies();
    void OpenSavePage();
    void OpenLoadPage();
    // The per-tick part of the pages and overlays.
    void UpdatePanelsState(uint32_t Tick);

    // --- House panel ---
    void CreateHousePanel();
    void CreateHouseSpecialPages();
    // The selected object when it is a house that still stands.
    TVynHouse* SelectedHouse() const;
    void ShowCommonPage(const TVynHouse& House);
    void ShowWoodcutterPage(const TVynHouse& House);
};
