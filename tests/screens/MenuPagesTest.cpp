#include "MenuTestSupport.h"

#include <filesystem>

#include "DataGen_Texts.h"
#include "Vyn_Campaigns.h"
#include "Vyn_Events.h"
#include "Vyn_Game.h"
#include "Vyn_GameContext.h"
#include "Vyn_IniFile.h"
#include "Vyn_Minimap.h"
#include "Vyn_OpenURL.h"
#include "Vyn_ResourceWares.h"
#include "Vyn_Settings.h"
#include "Vyn_TextLibrary.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

using menufix::MenuTest;

std::string Text(uint16_t Id) {
    return gTextLibrary->GetText(Id);
}

class SingleMapTest : public MenuTest {
protected:
    void OpenPage() {
        if (Visible() != Menu().PanelSinglePlayer) ClickOn(Menu().ButtonSP);
        ClickOn(Menu().ButtonSingleMap);
        PumpMaps();
    }
    void ClickRow(int32_t Row, uint32_t Pause = 1000) { ClickOn(Menu().MapRows[size_t(Row)].Shape, Pause); }
    std::string RowTitle(int32_t Row) { return Menu().MapRows[size_t(Row)].Title->Caption; }
};

} // namespace

// Twelve maps fit the rows; a thirteenth gives the scroll bar a range of one.
TEST_F(SingleMapTest, ScrollRangeByMapCount) {
    for (int i = 0; i < 10; i++) menufix::WriteMap("m" + std::to_string(i), 32, 2);
    OpenPage();
    EXPECT_EQ(Menu().MapsSP->Count(), 12);
    EXPECT_EQ(Menu().ScrollSingleMaps->MaxValue, 0);
    EXPECT_FALSE(Menu().ScrollSingleMaps->Enabled);

    menufix::WriteMap("m10", 32, 2);
    ClickOn(Menu().ButtonSingleMapBack);
    OpenPage();
    EXPECT_EQ(Menu().MapsSP->Count(), 13);
    EXPECT_EQ(Menu().ScrollSingleMaps->MinValue, 0);
    EXPECT_EQ(Menu().ScrollSingleMaps->MaxValue, 1);
    EXPECT_TRUE(Menu().ScrollSingleMaps->Enabled);

    // The selected map scrolled out hides the frame; sorting brings it back as the last row.
    ClickRow(0);
    const std::string first = Menu().SelectedMapName;
    EXPECT_TRUE(Menu().ShapeMapSelection->Visible);
    Menu().ScrollSingleMaps->SetPosition(1);
    Menu().SingleMapRefresh(false);
    EXPECT_FALSE(Menu().ShapeMapSelection->Visible);
    ClickOn(Menu().ButtonSortTitle); // descending: the first map becomes the last of 13
    EXPECT_EQ(Menu().SelectedMapName, first);
    EXPECT_EQ(Menu().ScrollSingleMaps->Position, 1);
    EXPECT_TRUE(Menu().ShapeMapSelection->Visible);
    EXPECT_EQ(Menu().ShapeMapSelection->Top, 12 * 40);
}

// A heading sorts ascending, the same heading again descending; the title starts ascending.
TEST_F(SingleMapTest, SortToggles) {
    menufix::WriteMap("Aa", 160, 2);
    OpenPage();
    TVynMainMenuInterface& m = Menu();
    struct TCase {
        TVynButton* TVynMainMenuInterface::*Heading;
        TMapsSortMethod Order;
    };
    const TCase cases[] = {{&TVynMainMenuInterface::ButtonSortTitle, smByTitleDesc},
                           {&TVynMainMenuInterface::ButtonSortTitle, smByTitleAsc},
                           {&TVynMainMenuInterface::ButtonSortSize, smBySizeAsc},
                           {&TVynMainMenuInterface::ButtonSortSize, smBySizeDesc},
                           {&TVynMainMenuInterface::ButtonSortPlayers, smByPlayersAsc},
                           {&TVynMainMenuInterface::ButtonSortMode, smByModeAsc},
                           {&TVynMainMenuInterface::ButtonSortMode, smByModeDesc}};
    for (const TCase& c : cases) {
        ClickOn(m.*c.Heading);
        EXPECT_EQ(m.MapsSP->SortMethod, c.Order);
    }
    ClickOn(m.ButtonSortTitle);
    EXPECT_EQ(RowTitle(0), "Aa");
    ClickOn(m.ButtonSortTitle);
    EXPECT_EQ(RowTitle(0), "Meadow");
}

// An empty row clears the selection, the information and the preview, and disables Start.
TEST_F(SingleMapTest, EmptyRowClearsSelection) {
    OpenPage();
    TVynMainMenuInterface& m = Menu();
    ClickRow(1);
    EXPECT_EQ(m.SelectedMapName, "Meadow");
    EXPECT_EQ(m.LabelMapTitle->Caption, "Meadow");
    EXPECT_TRUE(m.MinimapSingleMap->Visible);
    EXPECT_GT(m.Minimap->MapX, 0);
    EXPECT_EQ(m.LabelMapInfo[0]->Caption, FormatText(Text(1695), "Tactic"));
    EXPECT_TRUE(m.ButtonSingleMapStart->Enabled);
    ClickRow(5);
    EXPECT_EQ(m.SelectedMapName, "");
    EXPECT_EQ(m.LabelMapTitle->Caption, "");
    EXPECT_EQ(m.LabelMapInfo[0]->Caption, "");
    EXPECT_EQ(m.LabelMapInfo[3]->Caption, Text(1698)); // rows 4 and 5 keep their texts
    EXPECT_FALSE(m.MinimapSingleMap->Visible);
    EXPECT_FALSE(m.ShapeMapSelection->Visible);
    EXPECT_FALSE(m.ButtonSingleMapStart->Enabled);
    ClickOn(m.ButtonSingleMapStart);
    EXPECT_EQ(gGame, nullptr);
}

// The first click of a pair selects, the second starts the highlighted map.
TEST_F(SingleMapTest, DoubleClickStartsTheHighlightedMap) {
    OpenPage();
    ClickRow(1);
    EXPECT_EQ(gGame, nullptr);
    ClickRow(1, 100);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->GameName, "Meadow");
}

// Two copies of one map share their checksum: the highlighted copy is the one that starts.
TEST_F(SingleMapTest, CopiesOfOneMapStartTheHighlightedOne) {
    namespace fs = std::filesystem;
    fs::create_directories(ExeDir + "Maps/Highlands2");
    for (const char* ext : {".dat", ".map"})
        fs::copy_file(ExeDir + "Maps/Highlands/Highlands" + ext, ExeDir + "Maps/Highlands2/Highlands2" + ext);
    OpenPage();
    TVynMainMenuInterface& m = Menu();
    ASSERT_EQ(RowTitle(1), "Highlands2");
    ASSERT_EQ(m.MapsSP->GetMap(0).CRC, m.MapsSP->GetMap(1).CRC);
    ClickRow(1);
    EXPECT_EQ(m.ShapeMapSelection->Top, 2 * 40);
    ClickOn(m.ButtonSingleMapStart);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->GameName, "Highlands2");
}

namespace {

// A campaign of Maps maps, each flag 40 pixels right of the last, with two route dots.
TVynCampaign MakeCampaign(int32_t Maps, uint8_t Unlocked, uint8_t TextPos = 0) {
    TVynCampaign c;
    c.ShortTitle = "TST";
    c.MapCount = uint8_t(Maps);
    c.UnlockedMaps = Unlocked;
    for (int32_t i = 0; i < Maps; i++) {
        TCampaignMapInfo m;
        m.Flag = {uint16_t(100 + 40 * (i % 20)), uint16_t(200)};
        m.NodeCount = 2;
        m.Nodes[0] = {uint16_t(50 + i), 60};
        m.Nodes[1] = {uint16_t(70 + i), 80};
        m.TextPos = TextPos;
        c.Maps.push_back(m);
    }
    return c;
}

int VisibleFlags(const TVynMainMenuInterface& M) {
    int n = 0;
    for (TVynImage* f : M.ImageFlags) n += f->Visible;
    return n;
}

} // namespace

// Unlocked flags are selectable, locked ones ignore clicks; the last unlocked one is selected.
TEST_F(MenuTest, CampaignFlags) {
    TVynMainMenuInterface& m = Menu();
    TVynCampaign c = MakeCampaign(3, 0);
    m.CampaignMapSetup(&c);
    m.SwitchMenuPage(m.PanelCampMap);
    EXPECT_EQ(VisibleFlags(m), 3);
    EXPECT_EQ(m.ImageFlags[0]->TexID, 11);
    EXPECT_EQ(m.ImageFlags[1]->TexID, 10);
    EXPECT_TRUE(m.ImageFlags[0]->Highlight);
    EXPECT_EQ(m.CampaignMapIndex, 0);
    EXPECT_EQ(m.LabelCampaignTitle->Caption, FormatText(Text(1753), "1"));
    EXPECT_TRUE(m.ImageNodes[1]->Visible);
    EXPECT_FALSE(m.ImageNodes[2]->Visible);
    ClickOn(m.ImageFlags[1]);
    EXPECT_EQ(m.CampaignMapIndex, 0);
    EXPECT_FALSE(m.ImageFlags[1]->Highlight);

    // More than 20 maps: 20 flags, and progress beyond them selects the last flag shown.
    TVynCampaign big = MakeCampaign(25, 22);
    m.CampaignMapSetup(&big);
    EXPECT_EQ(VisibleFlags(m), 20);
    EXPECT_EQ(m.CampaignMapIndex, 19);
    EXPECT_TRUE(m.ButtonCampaignMapStart->Enabled);
    ClickOn(m.ImageFlags[4]);
    EXPECT_EQ(m.CampaignMapIndex, 4);

    // Without maps there is nothing to start.
    TVynCampaign none = MakeCampaign(0, 0);
    m.CampaignMapSetup(&none);
    EXPECT_EQ(VisibleFlags(m), 0);
    EXPECT_FALSE(m.ButtonCampaignMapStart->Enabled);
}

// The briefing panel makes way for the pointer in the bottom band.
TEST_F(MenuTest, BriefingPanelJumps) {
    TVynMainMenuInterface& m = Menu();
    TVynCampaign c = MakeCampaign(2, 1, 1);
    m.CampaignMapSetup(&c);
    m.SwitchMenuPage(m.PanelCampMap);
    const int32_t pw = m.PanelCampDesc->Width;
    EXPECT_EQ(m.PanelCampDesc->Left, 0);
    EXPECT_EQ(m.PanelCampDesc->Top + m.PanelCampDesc->Height, 768);
    const int32_t band = 768 - m.PanelCampDesc->Height + 5;
    App->MouseMove(0, 500, band - 10); // above the band: nothing
    EXPECT_EQ(m.PanelCampDesc->Left, 0);
    App->MouseMove(0, 100, band);
    EXPECT_EQ(m.PanelCampDesc->Left, 1024 - pw);
    App->MouseMove(0, 500, band); // the middle: nothing
    EXPECT_EQ(m.PanelCampDesc->Left, 1024 - pw);
    App->MouseMove(0, 1000, band);
    EXPECT_EQ(m.PanelCampDesc->Left, 0);
}

// The campaigns list shows the demo campaign with one playable mission; Start opens its map.
TEST_F(MenuTest, CampaignsListToCampaignMap) {
    TVynMainMenuInterface& m = Menu();
    ClickOn(m.ButtonSP);
    ClickOn(m.ButtonCampaigns);
    ASSERT_EQ(m.ListCampaigns->RowCount, 1);
    EXPECT_EQ(m.ListCampaigns->GetRow(0).Cells[2].Caption, "1");
    EXPECT_FALSE(m.ButtonCampaignStart->Enabled);
    Click(m.ListCampaigns->AbsLeft() + 50, m.ListCampaigns->AbsTop() + m.ListCampaigns->GetHeaderHeight() + 5);
    EXPECT_TRUE(m.ButtonCampaignStart->Enabled);
    ClickOn(m.ButtonCampaignStart);
    EXPECT_EQ(Visible(), m.PanelCampMap);
    EXPECT_EQ(m.Campaign, App->Campaigns->GetCampaign(0));
    ClickOn(m.ButtonCampaignMapStart);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->CampaignMap, 0);
}

namespace {

class OptionsTest : public MenuTest {
protected:
    menufix::TFakeModes Modes;
    std::unique_ptr<TVynResolutions> Resolutions;
    std::unique_ptr<TMainSettings> Settings;

    void SetUp() override {
        Modes.Modes = {{1024, 768, 32, 60}, {1024, 768, 32, 75}, {1280, 720, 32, 60}, {1920, 1080, 32, 60},
                       {1920, 1080, 32, 75}};
        Resolutions = std::make_unique<TVynResolutions>(Modes);
        Settings = std::make_unique<TMainSettings>();
        Host.Settings = Settings.get();
        Host.Modes = Resolutions.get();
        MenuTest::SetUp();
    }
    void TearDown() override {
        MenuTest::TearDown();
        Settings.reset();
        Resolutions.reset();
    }
    void Open() {
        ClickOn(Menu().ButtonOptions);
        ASSERT_EQ(Visible(), Menu().PanelOptions);
    }
    // Drags a track bar to the position, as the player would.
    void SetTrack(TVynTrackBar* Bar, uint16_t Pos) {
        int32_t x = Bar->AbsLeft();
        while (x < Bar->AbsLeft() + Bar->Width && Bar->PositionAt(x) != Pos) x++;
        ASSERT_EQ(Bar->PositionAt(x), Pos);
        Click(x, Bar->AbsTop() + Bar->CaptionHeight + Bar->TrackHeight / 2);
    }
    // Picks an item of a drop list through its pop-up.
    void Pick(TVynDropList* Drop, int32_t Item) {
        ClickOn(Drop);
        ASSERT_TRUE(Drop->ListVisible());
        TVynListBox* l = Drop->List;
        Click(l->AbsLeft() + 10, l->AbsTop() + (Item - l->TopIndex()) * l->ItemHeight + l->ItemHeight / 2);
        ASSERT_EQ(Drop->GetItemIndex(), Item);
    }
};

} // namespace

TEST_F(OptionsTest, SlidersAndBoxesWriteTheSettings) {
    Open();
    TVynMainMenuInterface& m = Menu();
    EXPECT_EQ(m.TrackMusic->Position, 10); // volume 0.5
    SetTrack(m.TrackMusic, 15);
    EXPECT_FLOAT_EQ(App->GameSettings->MusicVolume(), 0.75f);
    SetTrack(m.TrackSFX, 4);
    EXPECT_FLOAT_EQ(App->GameSettings->SoundFXVolume(), 0.2f);
    SetTrack(m.TrackScrollSpeed, 7);
    EXPECT_EQ(App->GameSettings->ScrollSpeed(), 7);

    Services.Clear();
    ClickOn(m.CheckMusicOff);
    EXPECT_TRUE(App->GameSettings->MusicDisabled());
    EXPECT_FALSE(m.TrackMusic->Enabled);
    EXPECT_FALSE(m.CheckShuffle->Enabled);
    ClickOn(m.CheckMusicOff);
    EXPECT_TRUE(m.TrackMusic->Enabled);
    EXPECT_TRUE(Services.Has("music shuffle 0")); // music on again: the play order is set again

    App.reset(); // the game settings reach the file
    TVynIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(ExeDir + SETTINGS_FILE));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("SFX", "MusicVolume", 0), 0.75);
    EXPECT_EQ(ini.ReadInt64("Game", "ScrollSpeed", 0), 7);
}

// Apply is enabled exactly when the chosen mode differs from the one in force.
TEST_F(OptionsTest, ApplyRuleAndRateAcrossSizes) {
    Settings->SetFullScreen(true);
    Settings->SetResolution({1024, 768, 75});
    Open();
    TVynMainMenuInterface& m = Menu();
    EXPECT_EQ(m.DropResolution->GetItemIndex(), 0);
    EXPECT_EQ(m.DropRefreshRate->GetItemIndex(), 1);
    EXPECT_FALSE(m.ButtonApply->Enabled);
    ClickOn(m.CheckFullScreen);
    EXPECT_TRUE(m.ButtonApply->Enabled);
    EXPECT_FALSE(m.DropResolution->Enabled);
    ClickOn(m.CheckFullScreen);
    EXPECT_FALSE(m.ButtonApply->Enabled);

    // 75 Hz is kept where the size offers it, else the size's first rate.
    Pick(m.DropResolution, 2);
    EXPECT_EQ(m.DropRefreshRate->List->GetItem(m.DropRefreshRate->GetItemIndex()), "75 Hz");
    EXPECT_TRUE(m.ButtonApply->Enabled);
    Pick(m.DropResolution, 1);
    EXPECT_EQ(m.DropRefreshRate->GetItemIndex(), 0);
    EXPECT_EQ(m.ChosenRefreshRate, 60);

    Host.Log.clear();
    ClickOn(m.ButtonApply);
    EXPECT_EQ(Settings->Resolution().Width, 1280);
    EXPECT_EQ(Settings->Resolution().RefreshRate, 60);
    EXPECT_EQ(Host.Log, (std::vector<std::string>{"fullscreen options"}));
}

// A hand-edited size that is not listed shows the first size instead of reading before the list.
TEST_F(OptionsTest, UnlistedModeIsGuarded) {
    Settings->SetFullScreen(true);
    Settings->SetResolution({1111, 555, 61});
    Open();
    TVynMainMenuInterface& m = Menu();
    EXPECT_EQ(m.DropResolution->GetItemIndex(), 0);
    EXPECT_EQ(m.DropRefreshRate->GetItemIndex(), 0);
    EXPECT_EQ(m.AppliedResolution, 0);

    // No display modes at all: the two texts, and windowed play only.
    Host.Modes = nullptr;
    m.OptionsRefresh();
    EXPECT_EQ(m.DropResolution->List->GetItem(0), Text(2693));
    EXPECT_EQ(m.DropRefreshRate->List->GetItem(0), Text(2694));
    EXPECT_FALSE(m.CheckFullScreen->Enabled);
}

// A language change shows the loading page, then a new menu opens on the options page.
TEST_F(OptionsTest, LanguageChangeGoesThroughTheLoadingPage) {
    TVynLocaleInfo second = DemoLocale();
    second.Code = "tst";
    second.Title = "Test language";
    WriteLocalesFile(ExeDir + "data/locales.txt", {DemoLocale(), second});
    NewApp(1024, 768);
    Open();
    TVynMainMenuInterface* old = &Menu();
    ASSERT_EQ(old->RadioLanguage->ItemCount(), 2);
    bool loadingShown = false;
    old->ImageFlagsLocale[1]->OnClick = [&, chain = old->ImageFlagsLocale[1]->OnClick](TVynControl* S) {
        chain(S);
        loadingShown = old->PanelLoading->IsVisible() && old->LabelLoading->Caption == Text(1718);
    };
    ClickOn(old->ImageFlagsLocale[1]);
    EXPECT_TRUE(loadingShown);
    EXPECT_EQ(App->GameSettings->Locale(), "tst");
    EXPECT_EQ(Visible(), Menu().PanelOptions);
    EXPECT_EQ(Menu().RadioLanguage->ItemIndex, 1);
}

namespace {

class ResultsTest : public MenuTest {
protected:
    void StartHighlands() {
        App->StartSingleMap(ExeDir + "Maps/Highlands/Highlands.dat", "Highlands");
        ASSERT_NE(gGame, nullptr);
        ASSERT_EQ(gPlayers->Count(), 3);
    }
    // Chart samples of the army series for a player.
    static void SetArmy(TVynPlayer& P, const std::vector<uint32_t>& V) {
        while (P.Stats.ChartCount < int32_t(V.size())) P.Stats.UpdateState();
        P.Stats.ChartCount = int32_t(V.size());
        for (size_t i = 0; i < V.size(); i++) P.Stats.ChartArmy[i] = V[i];
    }
};

std::vector<std::string> Titles(const TVynGraph* G) {
    std::vector<std::string> t;
    for (const TGraphLine& l : G->Lines) t.push_back(l.Title);
    return t;
}

} // namespace

// Computer players of one flag colour make one summed line; only produced wares get lines; a
// game without a local player leaves no figures of the one before.
TEST_F(ResultsTest, SinglePlayerFiguresAndLines) {
    StartHighlands();
    TVynPlayer& human = gPlayers->GetPlayer(0);
    ASSERT_EQ(gLocalPlayer, &human);
    for (int i = 1; i <= 2; i++) {
        gPlayers->GetPlayer(i).PlayerType = pct_Computer;
        gPlayers->GetPlayer(i).FlagColor = 0xFF0000FFu;
    }
    SetArmy(human, {1, 1});
    SetArmy(gPlayers->GetPlayer(1), {1, 2});
    SetArmy(gPlayers->GetPlayer(2), {3, 4});
    human.Stats.AddWareProduced(wk_Stone, 5);
    human.Stats.UpdateState();
    for (int i = 0; i < 3; i++) human.Stats.CountUnitLost(uk_Militia);
    const std::string humanName = human.GetPlayerName();
    App->StopGame(gr_Defeat, ""); // frees the players

    TVynMainMenuInterface& m = Menu();
    EXPECT_EQ(Visible(), m.PanelResults);
    EXPECT_EQ(m.LabelResultsCaption->Caption, Text(861) + " - Highlands");
    EXPECT_EQ(m.LabelStat[0]->Caption, "3");
    const TVynGraph* army = m.Graphs[0];
    ASSERT_EQ(army->LineCount(), 2);
    EXPECT_EQ(army->Lines[0].Title, humanName);
    EXPECT_EQ(army->Lines[1].Title, FormatText(Text(2749), "1"));
    EXPECT_EQ(army->Lines[1].Color, 0xFF0000FFu);
    EXPECT_EQ(army->Lines[1].Values[0], 4u);
    EXPECT_EQ(army->Lines[1].Values[1], 6u);
    EXPECT_EQ(Titles(m.Graphs[3]), (std::vector<std::string>{TVynResourceDat(wk_Stone).DisplayName()}));
    EXPECT_EQ(m.Graphs[3]->Lines[0].Color, 0xFFBFBFBFu);
    EXPECT_TRUE(m.Graphs[0]->Visible);
    EXPECT_TRUE(m.ButtonResultsTab[3]->Enabled); // a building mission

    StartHighlands();
    gLocalPlayer = nullptr;
    App->StopGame(gr_Cancel, "");
    EXPECT_EQ(m.LabelStat[0]->Caption, "00");
    EXPECT_EQ(m.Graphs[0]->LineCount(), 0);
}

// Shared scales, best-value markers, and "-" for a column of zeros.
TEST_F(ResultsTest, MultiplayerBars) {
    StartHighlands();
    TVynPlayerStats& a = gPlayers->GetPlayer(0).Stats;
    TVynPlayerStats& b = gPlayers->GetPlayer(1).Stats;
    for (int i = 0; i < 4; i++) a.CountUnitCreated(uk_Serf, true);
    for (int i = 0; i < 8; i++) b.CountUnitLost(uk_Militia);
    gPlayers->GetPlayer(1).Stats.AddWareProduced(wk_Sword, 2);
    TVynMainMenuInterface& m = Menu();
    m.FillResultsMP(gr_Win);
    auto& first = m.StatsMP[0];
    EXPECT_EQ(first.Panel->Height, 22 * 3 + 40);
    EXPECT_EQ(first.Panel->Top + first.Panel->Height, 404);
    EXPECT_FALSE(first.Names[3]->Visible);
    // Citizens trained (column 0) and warriors lost (column 3) share one scale of 8.
    EXPECT_FLOAT_EQ(first.Bars[0][0]->Position, 0.5f);
    EXPECT_EQ(first.Bars[0][0]->Caption, "4");
    EXPECT_FLOAT_EQ(first.Bars[3][1]->Position, 1.0f);
    EXPECT_TRUE(first.Best[0][0]->Visible);
    EXPECT_FALSE(first.Best[0][1]->Visible);
    // Lost: the least is best.
    EXPECT_TRUE(first.Best[3][0]->Visible);
    EXPECT_FALSE(first.Best[3][1]->Visible);
    // Enemy warriors killed: all zero.
    for (int j = 0; j < 3; j++) {
        EXPECT_EQ(first.Bars[4][size_t(j)]->Caption, "-");
        EXPECT_FLOAT_EQ(first.Bars[4][size_t(j)]->Position, 0.0f);
        EXPECT_FALSE(first.Best[4][size_t(j)]->Visible);
    }
    // Weapons have a scale of their own.
    EXPECT_FLOAT_EQ(m.StatsMP[1].Bars[4][1]->Position, 1.0f);
    EXPECT_EQ(m.RadioWaresPlayer->ItemCount(), 3);
    EXPECT_EQ(m.RadioWaresPlayer->Height, 75);
}

// The link buttons need a web host from the settings; their addresses open only as web links.
TEST_F(MenuTest, CreditsLinksNeedAHost) {
    EXPECT_FALSE(Menu().ButtonCreditsHome->Enabled);
    EXPECT_FALSE(Menu().ButtonCreditsSocial->Enabled);
    EXPECT_EQ(TVynMainMenuInterface::CreditsLinkAddress("", false), "");

    App.reset();
    TVynIniFile ini;
    ini.LoadFromFile(ExeDir + SETTINGS_FILE);
    ini.WriteString("Misc", "WebHost", "example.org");
    ini.SaveToFile(ExeDir + SETTINGS_FILE);
    NewApp(1024, 768);
    EXPECT_TRUE(Menu().ButtonCreditsHome->Enabled);
    EXPECT_TRUE(Menu().ButtonCreditsSocial->Enabled);

    struct TCase {
        const char* Host;
        bool Social;
        const char* Address;
    };
    const TCase cases[] = {{"example.org", false, "https://example.org/redirect.php?page=homepage&rev=r4001"},
                           {"http://example.org/qv/", true, "http://example.org/qv/redirect.php?page=social&rev=r4001"}};
    for (const TCase& c : cases) EXPECT_EQ(TVynMainMenuInterface::CreditsLinkAddress(c.Host, c.Social), c.Address);
    // What a hand-edited host could turn into is refused before it reaches the system.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://a b", "https://x\n", "ftp://x"})
        EXPECT_FALSE(IsOpenableURL(bad)) << bad;
    EXPECT_TRUE(IsOpenableURL(cases[0].Address));
    EXPECT_FALSE(IsOpenableURL(TVynMainMenuInterface::CreditsLinkAddress("a b", false)));
}

// The wares lines a player switched off stay off for the next player's graph.
TEST_F(ResultsTest, WareLineChoiceCarriesOver) {
    StartHighlands();
    for (int j = 0; j < 2; j++) {
        TVynPlayerStats& s = gPlayers->GetPlayer(j).Stats;
        s.AddWareProduced(wk_Sword, 1);
        s.AddWareProduced(wk_Stone, 1);
        s.UpdateState();
    }
    for (int j = 1; j < 3; j++)
        while (gPlayers->GetPlayer(j).Stats.ChartCount < gPlayers->GetPlayer(0).Stats.ChartCount)
            gPlayers->GetPlayer(j).Stats.UpdateState();
    TVynMainMenuInterface& m = Menu();
    m.FillResultsMP(gr_Win);
    App->StopGame(gr_Silent, ""); // the page keeps its copies; the input goes to the menu again
    m.SwitchMenuPage(m.PanelResultsMP);
    ClickOn(m.ButtonResultsMPTab[3]);
    TVynGraph* first = m.GraphMPWares[0];
    ASSERT_TRUE(first->IsVisible());
    ASSERT_EQ(first->LineCount(), 2);
    const int32_t sword = first->Lines[0].Tag == wk_Sword ? 0 : 1;
    first->SetLineVisible(sword, false); // as the legend does
    m.RadioWaresPlayer->ItemIndex = 1;
    m.SelectWaresPlayer();
    TVynGraph* second = m.GraphMPWares[1];
    EXPECT_FALSE(first->IsVisible());
    ASSERT_TRUE(second->IsVisible());
    for (const TGraphLine& l : second->Lines) EXPECT_EQ(l.Visible, l.Tag != wk_Sword) << l.Title;
}

// A tactic mission has no citizens, houses or wares tabs on either results page.
TEST_F(ResultsTest, TacticMissionDisablesTabs) {
    App->StartSingleMap(ExeDir + "Maps/Meadow/Meadow.dat", "Meadow");
    ASSERT_NE(gGame, nullptr);
    ASSERT_EQ(gGame->MissionMode, mm_Tactic);
    TVynMainMenuInterface& m = Menu();
    m.FillResultsMP(gr_Win);
    App->StopGame(gr_Win, "");
    EXPECT_TRUE(m.ButtonResultsTab[0]->Enabled);
    for (size_t i = 1; i < 4; i++) EXPECT_FALSE(m.ButtonResultsTab[i]->Enabled) << i;
    EXPECT_TRUE(m.ButtonResultsMPTab[1]->Enabled);
    EXPECT_FALSE(m.ButtonResultsMPTab[2]->Enabled);
    EXPECT_FALSE(m.ButtonResultsMPTab[3]->Enabled);
}

// Each first-steps button of the single-player page starts its tutorial, with its goals, its
// messages and its texts, and the briefing arrives with the first tick.
TEST_F(MenuTest, FirstStepsStartTheirTutorials) {
    struct TCase {
        TVynButton* TVynMainMenuInterface::*Button;
        uint16_t Name;
        const char* Mission;
        TDataGenDemoMission Data;
        int32_t Goals, Events;
    };
    const TCase cases[] = {
        {&TVynMainMenuInterface::ButtonTownTutorial, 1687, "Tutorials/Town Tutorial/Town Tutorial.dat",
         DataGenDemoMissionTownTutorial(), 2, 8},
        {&TVynMainMenuInterface::ButtonBattleTutorial, 1688, "Tutorials/Battle Tutorial/Battle Tutorial.dat",
         DataGenDemoMissionBattleTutorial(), 2, 5}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mission);
        TVynMainMenuInterface& m = Menu();
        if (Visible() != m.PanelSinglePlayer) ClickOn(m.ButtonSP);
        ASSERT_EQ(Visible(), m.PanelSinglePlayer);
        ClickOn(m.*c.Button);
        ASSERT_NE(gGame, nullptr);
        EXPECT_EQ(gGame->GameName, Text(c.Name));
        EXPECT_EQ(gGame->MissionFile, c.Mission);
        ASSERT_NE(gLocalPlayer, nullptr);
        EXPECT_EQ(gLocalPlayer->Goals.Count(), c.Goals);
        ASSERT_NE(gEvents, nullptr);
        EXPECT_EQ(gEvents->Count(), c.Events);
        for (const auto& [n, t] : c.Data.Texts) EXPECT_EQ(gTextLibrary->GetMissionString(uint16_t(n)), t) << n;
        // The briefing's rule fires at the first tick and is gone.
        for (int i = 0; i < 50 && gGame->GameTick < 1; i++) {
            Clock.Advance(gGame->Timer.Interval);
            gGame->Timer.Poll();
        }
        ASSERT_GE(gGame->GameTick, 1u);
        EXPECT_EQ(gEvents->Count(), c.Events - 1);
        App->StopGame(gr_Silent, "");
        ASSERT_EQ(gGame, nullptr);
        App->ShowStartPage(false);
    }
}

// A scan puts a map before the shown ones while the rows still show the old order: a click
// chooses the map its row names, and that map starts.
TEST_F(SingleMapTest, ARowChoosesTheMapItShowsWhileAScanReordersTheList) {
    OpenPage();
    TVynMainMenuInterface& m = Menu();
    ASSERT_EQ(RowTitle(1), "Meadow");
    menufix::WriteMap("Aaa", 32, 2);
    ASSERT_NO_FATAL_FAILURE(menufix::RescanUnheard(*m.MapsSP));
    ASSERT_EQ(m.MapsSP->GetMap(1).FileName, "Highlands");
    ASSERT_EQ(RowTitle(1), "Meadow");
    ClickRow(1);
    EXPECT_EQ(m.SelectedMapName, "Meadow");
    EXPECT_EQ(m.LabelMapTitle->Caption, "Meadow");
    EXPECT_EQ(RowTitle(2), "Meadow") << "the rows follow the list again";
    EXPECT_EQ(m.ShapeMapSelection->Top, 3 * 40);
    ClickOn(m.ButtonSingleMapStart);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->GameName, "Meadow");
}
