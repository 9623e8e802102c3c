#pragma once
// The main menu screen: one 1024 x 768 panel centred in the window that holds every page of the
// menu, of which one is visible at a time, and the page switch between them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Vyn_AppServices.h"
#include "Vyn_Controls.h"
#include "Vyn_GameHost.h"
#include "Vyn_InterfaceDefaults.h"
#include "Vyn_ServerQuery.h"

class TVynCampaign;
class TVynMapsCollection;
class TVynSaveInfo;
class TVynSavesCollection;
class TVynMinimap;
class TVynMinimapOfRender;
class TMainSettings;
class TGameSettings;
class TVynNetworking;
class TVynNetworkingTCP;

constexpr int32_t MENU_DESIGN_WIDTH = 1024;
constexpr int32_t MENU_DESIGN_HEIGHT = 768;
constexpr int32_t MENU_MAP_ROWS = 12;
constexpr int32_t MENU_CAMPAIGN_FLAGS = 20;

class TVynMainMenuInterface : public TVynUserInterface {
public:
    // Needs the text library.
    TVynMainMenuInterface(uint16_t X, uint16_t Y);
    ~TVynMainMenuInterface() override;

    void ShowScreen(TMenuScreen Screen, const std::string& Text, TGameResultMsg Msg);
    void AppendLoadingText(const std::string& Text);
    void FillResults(TGameResultMsg Msg);
    void FillResultsMP(TGameResultMsg Msg);

    void KeyDown(uint16_t Key, TShiftState Shift) override;
    void KeyUp(uint16_t Key, TShiftState Shift) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Resize(uint16_t X, uint16_t Y) override;
    void UpdateState(uint32_t aTickCount) override {}

    // Sender: the control whose click asks for a page, a page panel, or nullptr (the main page).
    void SwitchMenuPage(TVynControl* Sender);

    // State of the screen.
    TVynCampaign* Campaign = nullptr;
    uint8_t CampaignMapIndex = 1;
    TGameResultMsg LastResult = gr_Silent;
    std::array<bool, 29> WareLineVisible{}; // wares 1..28
    // The single map page keeps its selection by the map's folder name: two copies of one map
    // share a checksum, and a checksum may be 0.
    std::string SelectedMapName;
    int32_t AppliedResolution = 0, AppliedRefreshRate = 0;
    int32_t ChosenRefreshRate = 0;

    std::unique_ptr<TVynMinimap> Minimap;
    std::unique_ptr<TVynMinimapOfRender> MinimapSource;
    std::unique_ptr<TVynMapsCollection> MapsSP;

    TVynPanel* PanelMain;
    TVynLabel* LabelVersion;
    TVynBevel* BevelVersion;

    // Main page.
    TVynPanel* PanelMainMenu;
    TVynButton *ButtonSP, *ButtonMP, *ButtonMapEd, *ButtonReplays, *ButtonOptions, *ButtonCredits, *ButtonQuit;

    // Single-player page.
    TVynPanel* PanelSinglePlayer;
    TVynButton *ButtonTownTutorial, *ButtonBattleTutorial, *ButtonCampaigns, *ButtonSingleMap, *ButtonLoad,
        *ButtonSPBack;

    // Campaigns page.
    TVynPanel* PanelCampaigns;
    TVynColumnListBox* ListCampaigns;
    TVynImage* ImageCampaignPic;
    TVynButton *ButtonCampaignStart, *ButtonCampaignsBack;

    // Campaign map page.
    TVynPanel* PanelCampMap;
    TVynImage* ImageCampaignMap;
    TVynPanel* PanelCampScroll;
    std::array<TVynImage*, MENU_CAMPAIGN_FLAGS> ImageFlags{};
    std::array<TVynImage*, MENU_CAMPAIGN_FLAGS> ImageNodes{};
    TVynPanel* PanelCampDesc;
    TVynImage* ImageCampDescBack;
    TVynLabel *LabelCampaignTitle, *LabelCampaignText;
    TVynButton *ButtonCampaignMapStart, *ButtonCampaignMapBack;

    // Single map page.
    TVynPanel* PanelSingleMap;
    TVynScrollBar* ScrollSingleMaps;
    TVynButton *ButtonSortMode, *ButtonSortPlayers, *ButtonSortTitle, *ButtonSortSize;
    struct TMapRow {
        TVynImage* Mode;
        TVynLabel *Players, *Title, *Desc, *Size;
        TVynShape* Shape;
    };
    std::array<TMapRow, MENU_MAP_ROWS> MapRows{};
    TVynShape* ShapeMapSelection;
    TVynLabel* LabelMapTitle;
    TVynMemo* MemoMapDesc;
    TVynMinimapView* MinimapSingleMap;
    std::array<TVynLabel*, 5> LabelMapInfo{};
    TVynButton *ButtonSingleMapBack, *ButtonSingleMapStart;

    // Options page.
    TVynPanel* PanelOptions;
    TVynTrackBar *TrackScrollSpeed, *TrackBrightness, *TrackSFX, *TrackMusic;
    TVynCheckBox *CheckAutosave, *CheckMusicOff, *CheckShuffle, *CheckFullScreen;
    TVynRadioGroup *RadioShadows, *RadioLanguage;
    TVynDropList *DropResolution, *DropRefreshRate;
    TVynButton *ButtonApply, *ButtonOptionsBack;
    std::vector<TVynImage*> ImageFlagsLocale;

    // Credits page.
    TVynPanel* PanelCredits;
    TVynLabelScroll *LabelCreditsOwn, *LabelCreditsOther;
    TVynButton *ButtonCreditsHome, *ButtonCreditsSocial, *ButtonCreditsBack;

    // Loading and error pages.
    TVynPanel* PanelLoading;
    TVynLabel* LabelLoading;
    TVynPanel* PanelError;
    TVynLabel* LabelError;
    TVynButton* ButtonErrorBack;

    // Results page.
    TVynPanel* PanelResults;
    TVynLabel* LabelResultsCaption;
    std::array<TVynLabel*, 9> LabelStat{};
    TVynPanel* PanelGraphs;
    std::array<TVynButtonFlat*, 4> ButtonResultsTab{};
    std::array<TVynGraph*, 4> Graphs{}; // army, citizens, houses, wares
    TVynButton *ButtonResultsBack, *ButtonRepeat, *ButtonContinue;

    // Multiplayer results page.
    TVynPanel* PanelResultsMP;
    TVynLabel* LabelResultsMPCaption;
    std::array<TVynButtonFlat*, 4> ButtonResultsMPTab{};
    struct TStatsPanel {
        TVynPanel* Panel;
        std::array<TVynLabel*, 8> Names;
        std::array<std::array<TVynPercentBar*, 8>, 5> Bars;
        std::array<std::array<TVynImage*, 8>, 5> Best;
    };
    std::array<TStatsPanel, 2> StatsMP{};
    TVynPanel* PanelGraphsMP;
    TVynGraph *GraphMPArmy, *GraphMPCitizens, *GraphMPHouses;
    std::array<TVynGraph*, 8> GraphMPWares{};
    TVynRadioGroup* RadioWaresPlayer;
    TVynImage* ImageWaresPlayerBack;
    TVynButton* ButtonResultsMPBack;

    // Campaign pages.
    void CampaignsRefresh();
    void CampaignsListChange();
    // The campaign of the list's selected row; nullptr when none is selected.
    TVynCampaign* SelectedCampaign() const;
    void CampaignMapSetup(TVynCampaign* C);
    void CampaignFlagClick(TVynControl* Sender);
    void CampaignMapStart();

    // Single map page.
    void SingleMapClear();
    void SingleMapRefresh(bool JumpToSelected);
    void SingleMapRowClick(TVynControl* Sender);
    void SingleMapSelect(int32_t Index);
    void SingleMapStart();
    void SingleMapSort(TVynControl* Sender);
    // The index of the selected map in the list, -1 when none.
    int32_t SelectedMapIndex() const;

    // Options page.
    void OptionsRefresh();
    void OptionsChange(TVynControl* Sender);
    void LocaleFlagClick(TVynControl* Sender);
    void RefreshResolutions();
    void ResolutionChange(TVynControl* Sender);
    void ResolutionApply();

    // Results and credits pages.
    void SwitchResultsTab(TVynControl* Sender);
    void SwitchResultsMPTab(TVynControl* Sender);
    void SelectWaresPlayer();
    void CreditsLinkClick(TVynControl* Sender);
    // The address of a credits link ("" when no web host is set): the site's redirect page.
    static std::string CreditsLinkAddress(const std::string& Host, bool Social);

    // --- Load, replays and map editor pages ---
    std::unique_ptr<TVynMapsCollection> MapsMP;
    // The saves of the load and replays pages; each page chooses the folder when it scans.
    std::unique_ptr<TVynSavesCollection> SavesSP;
    // The selection of the load or replays page, kept by file name: two copies of one save share
    // a checksum, and a file that cannot be read has none. The map editor page keeps its map in
    // SelectedMapName, which it shares with the single map page.
    std::string SelectedSaveName;

    TVynPanel* PanelLoad;
    TVynColumnListBox* ListLoad;
    TVynButton *ButtonLoadLoad, *ButtonLoadDelete, *ButtonDeleteYes, *ButtonDeleteNo, *ButtonLoadBack;
    TVynLabel* LabelDeleteConfirm;
    TVynLabel* LabelDeleteFailed; // names the files a deletion left on disk
    TVynMinimapView* MinimapLoad;

    TVynPanel* PanelReplays;
    TVynRadioGroup* RadioReplaysKind;
    TVynColumnListBox* ListReplays;
    TVynButton *ButtonReplaysView, *ButtonReplaysBack;
    TVynMinimapView* MinimapReplays;

    TVynPanel* PanelMapEd;
    TVynRadioGroup *RadioMapEdSizeX, *RadioMapEdSizeY, *RadioMapEdKind;
    TVynButton *ButtonMapEdCreate, *ButtonMapEdLoad, *ButtonMapEdBack;
    TVynColumnListBox* ListMapEd;
    TVynMinimapView* MinimapMapEd;

    void OpenLoadPage();
    void RefreshLoadList(bool JumpToSelected);
    void LoadListChange(TVynControl* Sender);
    void LoadClick();
    void DeleteClick(TVynControl* Sender);
    void LoadListSort();
    void ShowDeleteConfirmation(bool Visible);

    void OpenReplaysPage();
    void ReplaysKindChange();
    void RefreshReplaysList(bool JumpToSelected);
    void ReplaysListChange();
    void ReplaysListSort();
    void ReplayViewClick();

    void MapEditorRefresh();
    void RefreshMapEditorList(bool JumpToSelected);
    void MapEditorListSort();
    void MapEditorListChange();
    void MapEditorStart(TVynControl* Sender);
    // The collection the map editor page's kind chooses.
    TVynMapsCollection& MapEditorMaps() const;
    void CreateLoadPage();
    void CreateReplaysPage();
    void CreateMapEdPage();
    // Fills a list with the saves of SavesSP, selecting SelectedSaveName's row.
    void FillSavesList(TVynColumnListBox* List, bool JumpToSelected);
    // Shows the save's stored minimap in the view; false (view hidden) when it has none.
    bool ShowSavePreview(const TVynSaveInfo& Save, TVynMinimapView* View);
    // A selected row outside the visible rows becomes the top or the bottom row.
    static void ScrollRowIntoView(TVynColumnListBox* List);
    // --- end of the load, replays and map editor pages ---

    // --- Server list page and its pop-ups ---
    bool RoomRemembered = false;
    TVynRoomInfo RememberedRoom;
    TVynServerInfo RememberedServer;
    bool JoinBusy = false;

    TVynPanel* PanelServerList;
    TVynEdit* EditNickname;
    TVynLabel* LabelServerStatus;
    TVynButton *ButtonHost, *ButtonJoinByAddress;
    TVynMemo* MemoAnnouncements;
    TVynColumnListBox* ListServers;
    TVynLabel *LabelListStatus, *LabelRoomMap, *LabelRoomTime, *LabelRoomPlayers;
    TVynButton *ButtonServerListBack, *ButtonServerListRefresh, *ButtonServerListJoin;
    TVynPanel *PanelHostPopup, *PanelJoinPopup;
    TVynEdit *EditServerName, *EditServerPort, *EditJoinAddress, *EditJoinPort, *EditJoinRoom;
    TVynButton *ButtonHostLocal, *ButtonHostAnnounce, *ButtonHostClose, *ButtonJoinConnect, *ButtonJoinClose;

    void ServerListInit();
    void SetServerListStatus(const std::string& Text, uint32_t Colour, bool Busy);
    void RefreshServerList();
    void ServerListUpdated();
    void AnnouncementsReceived(const std::string& Text);
    void ServerListSort();
    void ServerListChange();
    void ServerListDoubleClick();
    bool CanJoinSelected() const;
    bool ValidateNickname(const std::string& Name);
    void SaveNetworkSettings();
    void HostClick(TVynControl* Sender);
    void JoinServer(const std::string& Address, const std::string& Port, int32_t Room);
    void JoinSelectedServer();
    void JoinPopupConnect();
    void JoinSucceeded();
    void JoinFailed(const std::string& Text);
    void JoinAssignedHost();
    void HostFailed(const std::string& Text);
    void ServerListBack();
    // The room of the list's selected row; nullptr when none is.
    const TVynRoomInfo* SelectedRoom() const;
    TVynNetworkingTCP* NetworkingTCP() const;
    TVynNetworking* NetworkingObject() const;
    void CreateServerListPage();
    void CreateServerPopups();
    TVynPanel* NewPopup(uint16_t Title, int32_t Height);
    // A port box's text in range; otherwise a yellow status with the error sound.
    bool CheckPort(const std::string& Text);
    void UnbindJoinEvents();
    // --- end of the server list page ---

    // --- Lobby page ---
    // The multiplayer saves the host may choose in the lobby.
    std::unique_ptr<TVynSavesCollection> SavesMP;

    TVynPanel* PanelLobby;
    TVynLabel* LabelLobbyRoom;
    TVynCheckBox* CheckHostSetup;
    struct TLobbyRow {
        TVynImage* Flag;
        TVynLabel* Name;
        TVynDropList* SlotType;
        TVynDropList* StartLocation;
        TVynDropList* Team;
        TVynDropColumns* Color;
        TVynImage* Ready;
        TVynLabel* Ping;
    };
    std::array<TLobbyRow, 8> LobbyRows{};
    TVynMemo* MemoLobbyChat;
    TVynEdit* EditLobbyChat;
    TVynLabel* LabelLobbySetup;
    TVynRadioGroup* RadioLobbyMapKind;
    TVynDropColumns* DropLobbyMaps;
    TVynLabel* LabelLobbyMapName;
    TVynMinimapView* MinimapLobby;
    TVynMemo* MemoLobbyDesc;
    TVynTrackBar* TrackPeacetime;
    TVynButton *ButtonLobbyBack, *ButtonLobbyStart;

    void LobbyReset(TVynControl* Sender, bool KeepChat, bool KeepMapKind);
    void BindNetworkEvents();
    void TextMessageReceived(const std::string& Text);
    void PlayersSetupChanged();
    void GameOptionsChanged();
    void MapNameChanged(const std::string& Text);
    void PingInfoChanged();
    void Disconnected(const std::string& Text);
    void HostReassigned();
    void LobbySlotChange(TVynControl* Sender);
    void MapKindChange(TVynControl* Sender);
    void LobbyListSort();
    void LobbyMapSelect();
    void PeacetimeChange();
    void ChatKeyDown(TVynControl* Sender, uint16_t Key);
    void LobbyBack();
    void LobbyStartClick();
    void RefreshLobbyMaps(bool JumpToSelected);
    void RefreshLobbySaves(bool JumpToSelected);
    // The handlers of the collections: Saves names the one that called (SavesMP, else MapsMP).
    void LobbyListScanUpdate(bool Saves);
    void LobbyListSortDone(bool Saves);
    // What the gameplay screen takes over from the lobby at the start.
    std::string GetChatText() const;
    std::string GetChatMessages() const;
    void CreateLobbyPage();
    // The host's page or a joiner's: the host pop-up's two buttons ask for the host's.
    bool LobbyForHost(TVynControl* Sender) const;
    // The name (first cell) of the map list's row to select again when the list is refilled; the
    // scan brings the rows one by one, so it outlives a refill that has not found it yet.
    std::string LobbyListChoice;
    void RememberLobbyListChoice();
    void FinishLobbyListFill(int32_t Top, int32_t Selected, bool JumpToSelected);
    // Selects the first row whose first cell is LobbyListChoice, none when absent.
    void SelectLobbyListChoice();
    // --- end of the lobby page ---

private:
    void CreateMainPage();
    void CreateSinglePlayerPage();
    void CreateCampaignsPage();
    void CreateCampaignMapPage();
    void CreateSingleMapPage();
    void CreateOptionsPage();
    void CreateCreditsPage();
    void CreateLoadingPage();
    void CreateErrorPage();
    void CreateResultsPage();
    void CreateResultsMPPage();
    void AddDecoration(TVynPanel* Page);
    TVynPanel* NewPage();
    // The centred column of menu buttons of the main and single-player pages.
    TVynPanel* NewButtonColumn(TVynPanel* Page);
    TVynButton* NewColumnButton(TVynPanel* Column, int32_t Top, uint16_t Text);
    // The results pages' stretched picture under a dimming shade.
    void AddResultsBackdrop(TVynPanel* Page);
    void MultiplayerClick();
    void ShowPage(TVynPanel* Page);
    // The campaign map's scale for the window height.
    float CampaignScale() const;
    void PlaceFlags();

    std::string FWebHost;
    int32_t FWindowHeight = MENU_DESIGN_HEIGHT;
};

// The menu screen inside a main menu the maker made; nullptr for any other (tests, benchmarks).
TVynMainMenuInterface* MainMenuInterfaceOf(TVynMainMenu* Menu);
