#pragma once
// The map editor's screen: the left column with the minimap, the passability view, the player
// buttons and five tabs whose pages choose the tool or edit the mission, and the map view where
// the mouse changes the world directly. Nothing goes through commands.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Vyn_Controls.h"
#include "Vyn_GameHost.h"
#include "Vyn_GameView.h"
#include "Vyn_InterfaceDefaults.h"
#include "Vyn_Kinds.h"

class TRenderGL;
class TVynHouse;
class TVynMapsCollection;
class TVynUnit;
class TVynUnitWarrior;

// Which page of the editor is open; the render pool's erase highlight follows it.
enum TMapEdShownPage : uint8_t {
    espNone,
    espTerrain,
    espBuildings,
    espUnits
};

// The tiles page's palette: tileset sprite numbers (tile + 1), 0 for an empty cell, 8 rows of 32.
extern const std::array<uint8_t, 256> MapEdTilePalette;

class TVynMapEdInterface : public TVynUserInterface, public TVynGamePlayInterface {
public:
    // Renderer may be nullptr (no map is drawn, the screen still lays itself out).
    TVynMapEdInterface(uint16_t ScreenX, uint16_t ScreenY, TRenderGL* Renderer);
    ~TVynMapEdInterface() override;

    // State of the screen.
    TVynControl* HintSource = nullptr;
    uint8_t StoreWareChoice = 1;
    uint8_t BarracksWareChoice = 1;
    uint8_t TileRotation = 0;
    std::unique_ptr<TVynMapsCollection> MapsSP;
    std::unique_ptr<TVynMapsCollection> MapsMP;
    TVynGameView View;

    // --- Frame ---
    TVynPanel* Panel_Main;
    TVynLabel* Label_Deposit;
    TVynShape* Shape_Deposit;
    TVynLabel* Label_DefenceNumber;
    TVynLabel* Label_DefenceName;
    TVynShape* Shape_Defence;
    TVynMinimapView* MinimapView;
    TVynLabel* Label_Position;
    TVynTrackBar* TrackBar_Passability;
    TVynLabel* Label_Passability;
    std::array<TVynFlatButtonShape*, 8> Button_Player{};
    TVynLabel* Label_MapName;
    TVynLabel* Label_Hint;
    TVynPanel* Panel_Common;
    // Terrain, Village, Player, Mission, Menu.
    std::array<TVynButton*, 5> Button_Tabs{};
    TVynLabel* Label_PageCaption;

    // --- Terrain tab ---
    TVynPanel* Panel_Terrain = nullptr;
    std::array<TVynButton*, 4> Button_Terrain{}; // brushes, heights, tiles, objects
    TVynPanel* Panel_Brushes = nullptr;
    TVynPanel* Panel_Heights = nullptr;
    TVynTrackBar* TrackBar_HeightSize = nullptr;
    TVynTrackBar* TrackBar_HeightSlope = nullptr;
    TVynButtonFlat* Button_HeightCircle = nullptr;
    TVynButtonFlat* Button_HeightSquare = nullptr;
    TVynButtonFlat* Button_HeightElevate = nullptr;
    TVynButtonFlat* Button_HeightUnequalize = nullptr;
    TVynPanel* Panel_Tiles = nullptr;
    TVynCheckBox* CheckBox_TileRandom = nullptr;
    std::array<TVynButtonFlat*, 48> Button_Tile{}; // tag 1..48
    TVynScrollBar* ScrollBar_Tiles = nullptr;
    TVynPanel* Panel_Objects = nullptr;
    TVynButtonFlat* Button_ObjectErase = nullptr;
    std::array<TVynButtonFlat*, 9> Button_Object{}; // numbered down the columns
    TVynScrollBar* ScrollBar_Objects = nullptr;

    void CreateTerrainTab();
    void HeightsChange(TVynControl* Sender);
    // The palette entry of tile button tag 1..48 at the tiles page's scroll position.
    uint8_t TileFromTag(int32_t Tag) const;
    void TilesChange(TVynControl* Sender);
    void SetTileRotation(uint8_t Rotation);
    void ObjectsChange(TVynControl* Sender);
    // The pressed one of the nine object buttons; nullptr for none.
    TVynButtonFlat* GetSelectedObjectButton() const;
    TVynButtonFlat* GetSelectedTileButton() const;

    // --- Village tab ---
    TVynPanel* Panel_Village = nullptr;
    std::array<TVynButton*, 4> Button_Village{}; // buildings, units, script, defences
    TVynPanel* Panel_Build = nullptr;
    TVynButtonFlat* Button_BuildRoad = nullptr;
    TVynButtonFlat* Button_BuildField = nullptr;
    TVynButtonFlat* Button_BuildWine = nullptr;
    TVynButtonFlat* Button_BuildCancel = nullptr;
    std::array<TVynButtonFlat*, 27> Button_Build{};
    TVynPanel* Panel_Units = nullptr;
    std::array<TVynButtonFlat*, 14> Button_Citizen{};
    std::array<TVynButtonFlat*, 14> Button_Warriors{};
    std::array<TVynButtonFlat*, 8> Button_Animals{};
    TVynButtonFlat* Button_UnitCancel = nullptr;
    TVynPanel* Panel_Script = nullptr;
    TVynPanel* Panel_Defence = nullptr;
    TVynListBox* List_Defences = nullptr;

    void CreateVillageTab();
    void BuildingsChange(TVynControl* Sender);
    void UnitsChange(TVynControl* Sender);
    TVynButtonFlat* GetSelectedUnitButton() const;
    void RefreshDefencesList();
    void DefencesListClick();

    // --- Player and mission tabs, the menu and its pages ---
    TVynPanel* Panel_Player = nullptr;
    std::array<TVynButton*, 3> Button_Player_Tabs{}; // goals, colour, block houses
    TVynPanel* Panel_Goals = nullptr;
    TVynPanel* Panel_Color = nullptr;
    TVynColorSwatch* ColorSwatch_Color = nullptr;
    TVynPanel* Panel_BlockHouse = nullptr;
    std::array<TVynButtonFlat*, 27> Button_BlockHouse{};
    std::array<TVynImage*, 27> Image_BlockHouse{};
    TVynPanel* Panel_Mission = nullptr;
    std::array<TVynButton*, 2> Button_Mission_Tabs{}; // alliances, player types
    TVynPanel* Panel_Alliances = nullptr;
    // [row][column]: player row counts player column an ally.
    std::array<std::array<TVynCheckBox*, 8>, 8> CheckBox_Alliances{};
    TVynCheckBox* CheckBox_AlliancesSym = nullptr;
    TVynPanel* Panel_PlayerTypes = nullptr;
    std::array<TVynCheckBox*, 8> CheckBox_PlayerHuman{};
    std::array<TVynCheckBox*, 8> CheckBox_PlayerComputer{};
    TVynPanel* Panel_Menu = nullptr;
    TVynButton* Button_Menu_Save = nullptr;
    TVynButton* Button_Menu_Load = nullptr;
    TVynButton* Button_Menu_Settings = nullptr;
    TVynButton* Button_Menu_Quit = nullptr;
    TVynPanel* Panel_Save = nullptr;
    TVynRadioGroup* Radio_Save_MapType = nullptr;
    TVynEdit* Edit_SaveName = nullptr;
    TVynLabel* Label_SaveExists = nullptr;
    TVynCheckBox* CheckBox_SaveExists = nullptr;
    TVynButton* Button_SaveSave = nullptr;
    TVynButton* Button_SaveCancel = nullptr;
    TVynPanel* Panel_Load = nullptr;
    TVynRadioGroup* Radio_Load_MapType = nullptr;
    TVynListBox* List_Load = nullptr;
    TVynButton* Button_Load = nullptr;
    TVynButton* Button_LoadCancel = nullptr;
    TVynPanel* Panel_Quit = nullptr;
    TVynButton* Button_Quit_Yes = nullptr;
    TVynButton* Button_Quit_No = nullptr;

    void CreatePlayerTab();
    void CreateMissionTab();
    void CreateMenuPages();
    void ColorClick();
    void BlockHouseClick(TVynControl* Sender);
    void RefreshBlockHouses();
    // Sender: one of the 64 boxes, or nullptr to refresh them from the players.
    void AlliancesChange(TVynControl* Sender);
    // Sender: one of the 16 boxes, or nullptr to refresh them from the players.
    void PlayerTypesChange(TVynControl* Sender);
    void SaveChange(TVynControl* Sender);
    void RefreshMapsList();
    void MapsScanUpdate();
    void LoadClick();
    void LoadFolderChange();
    void QuitClick();
    void SetMapFolderChoice(bool Multiplayer);

    // --- House and unit panels ---
    TVynPanel* Panel_Unit = nullptr;
    TVynLabel* Label_UnitName = nullptr;
    TVynImage* Image_UnitPic = nullptr;
    TVynLabel* Label_UnitCondition = nullptr;
    TVynPercentBar* Bar_UnitCondition = nullptr;
    TVynLabel* Label_UnitDescription = nullptr;
    TVynPanel* Panel_Army = nullptr;
    TVynButton* Button_Army_RotCW = nullptr;
    TVynButton* Button_Army_RotCCW = nullptr;
    TVynButton* Button_Army_ForDown = nullptr;
    TVynButton* Button_Army_ForUp = nullptr;
    TVynButton* Button_ArmyDec = nullptr;
    TVynButton* Button_ArmyFood = nullptr;
    TVynButton* Button_ArmyInc = nullptr;
    TVynImageStack* ImageStack_Army = nullptr;
    TVynLabel* Label_ArmyCount = nullptr;
    TVynPanel* Panel_House = nullptr;
    TVynLabel* Label_House = nullptr;
    TVynImage* Image_House_Logo = nullptr;
    TVynImage* Image_House_Worker = nullptr;
    TVynLabel* Label_HouseHealth = nullptr;
    TVynPercentBar* Bar_HouseHealth = nullptr;
    TVynButton* Button_HouseHealthDec = nullptr;
    TVynButton* Button_HouseHealthInc = nullptr;
    TVynPanel* Panel_HouseStore = nullptr;
    std::array<TVynButtonFlat*, 28> Button_Store{};
    std::array<TVynButton*, 4> Button_StoreAmount{}; // "<", "-", ">", "+"
    TVynLabel* Label_StoreWareCount = nullptr;
    TVynPanel* Panel_HouseBarracks = nullptr;
    std::array<TVynButtonFlat*, 11> Button_Barracks{};
    std::array<TVynButton*, 4> Button_BarracksAmount{};
    TVynLabel* Label_BarracksWareCount = nullptr;

    void CreateUnitPanel();
    void CreateHousePanel();
    void CreateStorePanel();
    void CreateBarracksPanel();
    // Nullptr, or a dead or hidden unit, closes every page.
    void ShowUnitInfo(TVynUnit* Unit);
    void ShowHouseInfo(TVynHouse* House);
    void ArmyChange(TVynControl* Sender);
    void ArmyMembersChange(TVynControl* Sender, TMouseButton Button);
    void HouseHealthChange(TVynControl* Sender, TMouseButton Button);
    void RefreshStoreCounts();
    void RefreshBarracksCounts();
    void StoreWareSelect(TVynControl* Sender);
    void BarracksWareSelect(TVynControl* Sender);
    void StoreWareChange(TVynControl* Sender, TMouseButton Button);
    void BarracksWareChange(TVynControl* Sender, TMouseButton Button);
    // The amount step of a count's buttons by mouse button: left 1, right 10, middle 0.
    static int32_t ClickStep(TMouseButton Button);
    // The selection as a house or a unit of some player; nullptr when it is not one.
    static TVynHouse* SelectedHouse();
    static TVynUnit* SelectedUnit();

    // --- Frame operations ---
    TMapEdShownPage GetShownPage() const;
    // The clicked tab, sub-tab, back or menu button, a panel, or nullptr to close every page.
    void ShowEditorPage(TVynControl* Sender);
    void SetActivePlayer(int32_t Index);
    void PlayerButtonClick(TVynControl* Sender);
    void PassabilityChange();
    void DisplayHint(TVynControl* Sender);
    void MinimapClick(int32_t X, int32_t Y);
    void CancelToolUnlessTerrain();
    void UpdatePlayerColors() override;
    void SetMapName(const std::string& Name) override;
    void SyncMinimap() override;

    // The running game's camera calls.
    void SetViewPosition(TVynPointF P) override;
    TVynPointF ViewPosition() const override;
    float ViewZoom() const override;
    void SetViewZoom(float Zoom) override;
    void ClearScrollKeys() override;
    TVynPointI ViewScreenSize() const override;
    void SetViewMapSize(int32_t X, int32_t Y) override;
    void ScrollByEdgeAndKeys(uint32_t FrameTimeMs) override;
    void SaveViewport(TVynMemoryStream& S) const override;
    void LoadViewport(TVynMemoryStream& S) override;
    bool ControlUnderCursor(int32_t X, int32_t Y) const override;
    // The world's frame through the camera; the game's screen services call it before Paint.
    void DrawWorld();

    // Input: the game's codes, then the toolkit's. Deferred work (quit, load) runs last.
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
    void UpdateState(uint32_t Tick) override {}
    void Paint() override;

private:
    // What the tool does on the tile with the left button (a release, or a drag for the tools
    // that act while dragging).
    void ApplyTool(TVynPoint P, bool Dragging);
    void RightRelease(TVynPoint P);
    // Lets go of the unit on the tile before it is erased: the selection and the rosters.
    void ReleaseUnitAt(TVynPoint P);
    void PaintDeposits();
    void PaintDefences();
};
