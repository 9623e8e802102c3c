// The load, replays and map editor pages of the main menu, driven by clicks through the
// application over the recording GL layer.
#include "MenuTestSupport.h"

#include <filesystem>

#include "Vyn_Game.h"
#include "Vyn_Minimap.h"
#include "Vyn_Saves.h"
#include "Vyn_Screens.h"
#include "Vyn_Stream.h"
#include "editor/Vyn_InterfaceMapEditor.h"

namespace {

namespace fs = std::filesystem;

// The menu's services with the live minimap, so that single-player saves store a real preview, and
// the real game screens.
class TLoadServices : public menufix::TMenuServices {
public:
    std::unique_ptr<TVynGameMinimap> CreateMinimap(bool MapEditor) override { return CreateGameMinimap(MapEditor); }
    std::unique_ptr<TVynGamePlayInterface> CreateGameInterface(bool MapEditor, bool Multiplayer, bool Replay) override {
        return CreateGamePlayScreen(MapEditor, Multiplayer, Replay, 1024, 768);
    }
};

const char* const SAVE_EXTS[] = {".sav", ".rpl", ".bas"};

class MenuLoadTest : public menufix::MenuTest {
protected:
    TLoadServices LoadServices;

    void SetUp() override {
        SetMainHost(&Host);
        App = std::make_unique<TVynGameApp>(nullptr, 1024, 768, false, nullptr, nullptr, nullptr, &LoadServices);
        App->ShowStartPage(false);
        App->Resize(1024, 768);
    }

    // A single-player game of the demo map run for some ticks and saved under Name; back to the
    // main page.
    uint32_t SaveSingle(const std::string& Name, uint32_t Ticks) {
        App->StartSingleMap(ExeDir + "Maps/Highlands/Highlands.dat", "High");
        EXPECT_NE(gGame, nullptr);
        if (!gGame) return 0;
        for (uint32_t i = 0; i < Ticks; i++) gGame->GameTimerTick();
        const uint32_t tick = gGame->GameTick;
        gGame->SaveGame(Name);
        App->StopGame(gr_Silent, "");
        Menu().ShowScreen(msMain, "", gr_Silent);
        return tick;
    }
    void SaveMultiplayer(const std::string& Name) {
        App->InitNetworking();
        App->StartMultiplayerMap("Highlands");
        ASSERT_NE(gGame, nullptr);
        gGame->SaveGame(Name);
        App->StopGame(gr_Silent, "");
        Menu().ShowScreen(msMain, "", gr_Silent);
    }
    static std::string SaveFile(const std::string& Name, const char* Ext, bool Multiplayer = false) {
        return ExeDir + (Multiplayer ? "SavesMP/" : "Saves/") + Name + Ext;
    }
    static void CopySave(const std::string& From, const std::string& To) {
        for (const char* e : SAVE_EXTS) fs::copy_file(SaveFile(From, e), SaveFile(To, e));
    }
    void PumpSaves() {
        for (int i = 0; i < 2000 && !Menu().SavesSP->ScanFinished; i++) {
            gMainLoopQueue.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        gMainLoopQueue.Drain();
        ASSERT_TRUE(Menu().SavesSP->ScanFinished);
    }
    void OpenLoadPage() {
        if (Visible() != Menu().PanelSinglePlayer) ClickOn(Menu().ButtonSP);
        ClickOn(Menu().ButtonLoad);
        PumpSaves();
        ASSERT_EQ(Visible(), Menu().PanelLoad);
    }
    void OpenReplaysPage() {
        ClickOn(Menu().ButtonReplays);
        PumpSaves();
        ASSERT_EQ(Visible(), Menu().PanelReplays);
    }
    // A click on a row of a column list; Pause as for Click.
    void ClickRow(const TVynColumnListBox* List, int32_t Row, uint32_t Pause = 1000) {
        Click(List->AbsLeft() + 100, List->AbsTop() + List->GetHeaderHeight() + Row * List->ItemHeight + 10, Pause);
    }
    // A click on item Index of a radio group.
    void ClickItem(const TVynRadioGroup* R, int32_t Index) {
        const int32_t h = R->Height / R->ItemCount();
        Click(R->AbsLeft() + 10, R->AbsTop() + Index * h + h / 2);
    }
    static std::vector<std::string> Names(const TVynColumnListBox* List) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < List->RowCount; i++) out.push_back(List->GetRow(i).Cells[0].Caption);
        return out;
    }
};

} // namespace

// Deleting the last row selects the new last one; deleting the only one leaves no selection. Each
// deletion takes the save's three files, and a click on the list withdraws the question.
TEST_F(MenuLoadTest, DeletingTheLastAndTheOnlySave) {
    SaveSingle("a", 5);
    CopySave("a", "b");
    CopySave("a", "c");
    OpenLoadPage();
    TVynMainMenuInterface& m = Menu();
    ASSERT_EQ(Names(m.ListLoad), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(m.ButtonLoadDelete->Enabled) << "nothing is selected yet";

    ClickRow(m.ListLoad, 2);
    EXPECT_EQ(m.SelectedSaveName, "c");
    ClickOn(m.ButtonLoadDelete);
    EXPECT_TRUE(m.LabelDeleteConfirm->Visible);
    EXPECT_TRUE(m.ButtonDeleteYes->Visible);
    EXPECT_FALSE(m.ButtonLoadDelete->Visible);
    ClickRow(m.ListLoad, 2); // the same row again: nothing changes but the question goes
    EXPECT_FALSE(m.LabelDeleteConfirm->Visible);
    EXPECT_FALSE(m.ButtonDeleteYes->Visible);
    EXPECT_TRUE(m.ButtonLoadDelete->Visible);
    ClickOn(m.ButtonLoadDelete);
    ClickOn(m.ButtonDeleteNo);
    EXPECT_EQ(m.ListLoad->RowCount, 3);

    ClickOn(m.ButtonLoadDelete);
    ClickOn(m.ButtonDeleteYes);
    for (const char* e : SAVE_EXTS) EXPECT_FALSE(FileExists(SaveFile("c", e))) << e;
    EXPECT_EQ(Names(m.ListLoad), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(m.ListLoad->ItemIndex, 1);
    EXPECT_EQ(m.SelectedSaveName, "b");
    EXPECT_TRUE(m.ButtonLoadLoad->Enabled);
    EXPECT_TRUE(m.ButtonLoadDelete->Enabled);
    EXPECT_FALSE(m.LabelDeleteFailed->Visible);

    ClickRow(m.ListLoad, 0);
    ClickOn(m.ButtonLoadDelete);
    ClickOn(m.ButtonDeleteYes);
    ClickOn(m.ButtonLoadDelete);
    ClickOn(m.ButtonDeleteYes);
    EXPECT_EQ(m.ListLoad->RowCount, 0);
    EXPECT_EQ(m.ListLoad->ItemIndex, -1);
    EXPECT_EQ(m.SelectedSaveName, "");
    EXPECT_FALSE(m.ButtonLoadLoad->Enabled);
    EXPECT_FALSE(m.ButtonLoadDelete->Enabled);
    EXPECT_FALSE(m.MinimapLoad->Visible);
    for (const char* n : {"a", "b"})
        for (const char* e : SAVE_EXTS) EXPECT_FALSE(FileExists(SaveFile(n, e))) << n << e;
    ClickOn(m.ButtonLoadDelete); // disabled: no question
    EXPECT_FALSE(m.LabelDeleteConfirm->Visible);
}

// A file that stays on disk is named under the buttons; the list follows what is left.
TEST_F(MenuLoadTest, ADeletionThatLeavesAFileSaysWhich) {
    SaveSingle("a", 5);
    OpenLoadPage();
    TVynMainMenuInterface& m = Menu();
    fs::remove(SaveFile("a", ".rpl"));
    fs::create_directories(SaveFile("a", ".rpl") + "/held");
    ClickRow(m.ListLoad, 0);
    ClickOn(m.ButtonLoadDelete);
    ClickOn(m.ButtonDeleteYes);
    EXPECT_FALSE(FileExists(SaveFile("a", ".sav")));
    EXPECT_EQ(m.ListLoad->RowCount, 0);
    EXPECT_TRUE(m.LabelDeleteFailed->Visible);
    EXPECT_NE(m.LabelDeleteFailed->Caption.find("a.rpl"), std::string::npos);
    EXPECT_EQ(m.LabelDeleteFailed->Caption.find("a.bas"), std::string::npos);
    // Opening the page again forgets it.
    ClickOn(m.ButtonLoadBack);
    ClickOn(m.ButtonLoad);
    EXPECT_FALSE(m.LabelDeleteFailed->Visible);
}

// The selected save loads and goes on from the tick it was saved at; its preview is its minimap.
TEST_F(MenuLoadTest, LoadingASaveStartsItAtItsTick) {
    const uint32_t tick = SaveSingle("later", 25);
    ASSERT_EQ(tick, 25u);
    SaveSingle("early", 0);
    OpenLoadPage();
    TVynMainMenuInterface& m = Menu();
    ASSERT_EQ(Names(m.ListLoad), (std::vector<std::string>{"early", "later"}));
    ClickRow(m.ListLoad, 1);
    EXPECT_TRUE(m.ButtonLoadLoad->Enabled);
    EXPECT_TRUE(m.MinimapLoad->Visible);
    EXPECT_GT(m.Minimap->MapX, 0);
    App->Render();
    ClickOn(m.ButtonLoadLoad);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->Mode, sm_Single);
    EXPECT_EQ(gGame->SaveFile, "Saves/later.sav");
    EXPECT_EQ(gGame->GameTick, tick);
    gGame->GameTimerTick();
    EXPECT_EQ(gGame->GameTick, tick + 1);
}

// A save that cannot be used is listed with its reason; it may be deleted but not loaded.
TEST_F(MenuLoadTest, AnUnusableSaveIsListedButNotLoaded) {
    ForceDirectories(ExeDir + "Saves");
    TVynMemoryStream foreign;
    foreign.WriteString("Other_Format_Header");
    foreign.WriteCardinal(1);
    WriteFileBytes(SaveFile("junk", ".sav"), foreign.Bytes());
    OpenLoadPage();
    TVynMainMenuInterface& m = Menu();
    ASSERT_EQ(Names(m.ListLoad), (std::vector<std::string>{"junk"}));
    EXPECT_FALSE(m.ListLoad->GetRow(0).Cells[1].Caption.empty()) << "the reason stands in the title's place";
    ClickRow(m.ListLoad, 0);
    EXPECT_TRUE(m.ButtonLoadDelete->Enabled);
    EXPECT_FALSE(m.ButtonLoadLoad->Enabled);
    EXPECT_FALSE(m.MinimapLoad->Visible);
    ClickRow(m.ListLoad, 0, 100); // a double click loads nothing either
    EXPECT_EQ(gGame, nullptr);
    EXPECT_EQ(Visible(), m.PanelLoad);
}

// A click on a heading sorts the saves, and the selection follows its save.
TEST_F(MenuLoadTest, SortingKeepsTheSelectedSave) {
    SaveSingle("a", 0);
    CopySave("a", "b");
    OpenLoadPage();
    TVynMainMenuInterface& m = Menu();
    ClickRow(m.ListLoad, 0);
    ASSERT_EQ(m.SelectedSaveName, "a");
    const TVynListHeader* h = m.ListLoad->Header;
    Click(h->AbsLeft() + 20, h->AbsTop() + 10); // descending after ascending
    Click(h->AbsLeft() + 20, h->AbsTop() + 10);
    EXPECT_EQ(m.SavesSP->SortMethod, ssByFileNameDesc);
    EXPECT_EQ(Names(m.ListLoad), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(m.ListLoad->ItemIndex, 1);
    // The order stays for the next visit.
    ClickOn(m.ButtonLoadBack);
    OpenLoadPage();
    EXPECT_EQ(Names(m.ListLoad), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(m.ListLoad->ItemIndex, -1);
}

// Single-player replays come with their preview, multiplayer ones without; View starts the
// replay from its first tick.
TEST_F(MenuLoadTest, ReplaysByKindAndViewing) {
    SaveSingle("solo", 10);
    SaveMultiplayer("duel");
    OpenReplaysPage();
    TVynMainMenuInterface& m = Menu();
    ASSERT_EQ(Names(m.ListReplays), (std::vector<std::string>{"solo"}));
    EXPECT_FALSE(m.ButtonReplaysView->Enabled);
    ClickRow(m.ListReplays, 0);
    EXPECT_TRUE(m.ButtonReplaysView->Enabled);
    EXPECT_TRUE(m.MinimapReplays->Visible);

    ClickItem(m.RadioReplaysKind, 1);
    PumpSaves();
    ASSERT_EQ(Names(m.ListReplays), (std::vector<std::string>{"duel"}));
    EXPECT_EQ(m.SelectedSaveName, "");
    EXPECT_FALSE(m.MinimapReplays->Visible);
    ClickRow(m.ListReplays, 0);
    EXPECT_TRUE(m.ButtonReplaysView->Enabled);
    EXPECT_FALSE(m.MinimapReplays->Visible) << "multiplayer saves store no minimap";

    // Without its .rpl a save cannot be watched.
    fs::remove(SaveFile("duel", ".rpl", true));
    ClickItem(m.RadioReplaysKind, 0);
    ClickItem(m.RadioReplaysKind, 1);
    PumpSaves();
    ClickRow(m.ListReplays, 0);
    EXPECT_FALSE(m.ButtonReplaysView->Enabled);

    // Back to the single-player kind, and a double click watches it.
    ClickItem(m.RadioReplaysKind, 0);
    PumpSaves();
    ClickRow(m.ListReplays, 0);
    ClickRow(m.ListReplays, 0, 100);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->Mode, sm_SingleReplay);
    EXPECT_EQ(gGame->GameTick, 0u);
}

// The size items give the new map's size: items 0 and 14 make 32 x 256.
TEST_F(MenuLoadTest, CreateMakesAMapOfTheChosenSize) {
    ClickOn(Menu().ButtonMapEd);
    TVynMainMenuInterface& m = Menu();
    ASSERT_EQ(Visible(), m.PanelMapEd);
    EXPECT_EQ(m.RadioMapEdSizeX->ItemIndex, 2);
    EXPECT_EQ(m.RadioMapEdSizeX->Items.back(), "256");
    ClickItem(m.RadioMapEdSizeX, 0);
    ClickItem(m.RadioMapEdSizeY, 14);
    ASSERT_EQ(m.RadioMapEdSizeX->ItemIndex, 0);
    ASSERT_EQ(m.RadioMapEdSizeY->ItemIndex, 14);
    ClickOn(m.ButtonMapEdCreate);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->Mode, sm_MapEditor);
    EXPECT_EQ(gGame->GetMapSizeX(), 32);
    EXPECT_EQ(gGame->GetMapSizeY(), 256);
}

// A map of the chosen folder opens in the editor; sorting orders both folders alike.
TEST_F(MenuLoadTest, OpeningAMapAndSortingBothFolders) {
    ClickOn(Menu().ButtonMapEd);
    TVynMainMenuInterface& m = Menu();
    menufix::PumpMapScan(*m.MapsSP);
    ASSERT_GT(m.ListMapEd->RowCount, 1);
    EXPECT_FALSE(m.ButtonMapEdLoad->Enabled);
    EXPECT_FALSE(m.MinimapMapEd->Visible);

    const TVynListHeader* h = m.ListMapEd->Header;
    Click(h->AbsLeft() + 20, h->AbsTop() + 10);
    EXPECT_EQ(m.MapsSP->SortMethod, smByTitleAsc);
    Click(h->AbsLeft() + 20, h->AbsTop() + 10);
    EXPECT_EQ(m.MapsSP->SortMethod, smByTitleDesc);
    EXPECT_EQ(m.MapsMP->SortMethod, smByTitleDesc);
    Click(h->AbsLeft() + 345, h->AbsTop() + 10);
    EXPECT_EQ(m.MapsSP->SortMethod, smBySizeAsc);
    EXPECT_EQ(m.MapsMP->SortMethod, smBySizeAsc);

    ClickItem(m.RadioMapEdKind, 1);
    menufix::PumpMapScan(*m.MapsMP);
    ASSERT_GT(m.ListMapEd->RowCount, 0);
    const int32_t last = m.ListMapEd->RowCount - 1;
    ClickRow(m.ListMapEd, last);
    const std::string name = m.MapsMP->GetMap(m.ListMapEd->GetRow(last).Tag).FileName;
    EXPECT_EQ(m.SelectedMapName, name);
    EXPECT_TRUE(m.ButtonMapEdLoad->Enabled);
    EXPECT_TRUE(m.MinimapMapEd->Visible);
    EXPECT_GT(m.Minimap->MapX, 0);
    ClickOn(m.ButtonMapEdLoad);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->Mode, sm_MapEditor);
    EXPECT_EQ(gGame->GameName, name);
    EXPECT_EQ(gGame->MissionFile, "MapsMP/" + name + "/" + name + ".dat");
    // The editor saves and loads in the folder the map came from.
    const auto* editor = dynamic_cast<const TVynMapEdInterface*>(gGame->ActiveInterface.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Radio_Save_MapType->ItemIndex, 1);
    EXPECT_EQ(editor->Radio_Load_MapType->ItemIndex, 1);
}

// Scans that put saves before the shown ones while the rows still show the old order: the
// selection, the deletion and the load each take the save the row names.
TEST_F(MenuLoadTest, ALoadRowTakesTheSaveItShowsWhileAScanReordersTheList) {
    SaveSingle("b", 5);
    OpenLoadPage();
    TVynMainMenuInterface& m = Menu();
    ClickRow(m.ListLoad, 0);
    ClickOn(m.ButtonLoadDelete);
    CopySave("b", "a");
    ASSERT_NO_FATAL_FAILURE(menufix::RescanUnheard(*m.SavesSP, false));
    ASSERT_EQ(Names(m.ListLoad), (std::vector<std::string>{"b"}));
    ClickOn(m.ButtonDeleteYes);
    for (const char* e : SAVE_EXTS) {
        EXPECT_FALSE(FileExists(SaveFile("b", e))) << e;
        EXPECT_TRUE(FileExists(SaveFile("a", e))) << e;
    }
    ASSERT_EQ(Names(m.ListLoad), (std::vector<std::string>{"a"}));

    CopySave("a", "0");
    ASSERT_NO_FATAL_FAILURE(menufix::RescanUnheard(*m.SavesSP, false));
    ClickRow(m.ListLoad, 0);
    EXPECT_EQ(m.SelectedSaveName, "a");
    ClickOn(m.ButtonLoadLoad);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->SaveFile, "Saves/a.sav");
}

// The same for the map editor's list: the row's map opens.
TEST_F(MenuLoadTest, AMapEditorRowOpensTheMapItShowsWhileAScanReordersTheList) {
    ClickOn(Menu().ButtonMapEd);
    TVynMainMenuInterface& m = Menu();
    menufix::PumpMapScan(*m.MapsSP);
    ASSERT_EQ(Names(m.ListMapEd), (std::vector<std::string>{"Highlands", "Meadow"}));
    menufix::WriteMap("Aaa", 32, 2);
    ASSERT_NO_FATAL_FAILURE(menufix::RescanUnheard(*m.MapsSP));
    ClickRow(m.ListMapEd, 1);
    EXPECT_EQ(m.SelectedMapName, "Meadow");
    ClickOn(m.ButtonMapEdLoad);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->GameName, "Meadow");
}
