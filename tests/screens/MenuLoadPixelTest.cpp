// The load, replays and map editor pages drawn on Mesa's software rasteriser, written as pictures
// under the build folder (menu_shots/) for a look, and checked for a drawn preview.
#include <cstdlib>
#include <filesystem>
#include <set>

#include "MenuTestSupport.h"
#include "PixelScreen.h"
#include "ScreenPng.h"
#include "Vyn_Game.h"
#include "Vyn_RenderGL.h"
#include "Vyn_Saves.h"

namespace {

// Drives the load, replays and map editor pages with the program's own renderer, reads each
// painted frame back and counts the colours inside the minimap. The services class calls
// CreateRenderer of TVynAppServices by name, so the call goes past its direct base. A page's scan
// has to finish before a row is chosen, and only then does Shot paint, read and store the frame.
class TGLLoadServices : public menufix::TMenuServices {
public:
    std::unique_ptr<TVynAppRenderer> CreateRenderer(TVynGLContext* Context, uint16_t W, uint16_t H,
                                                    bool VSync) override {
        return TVynAppServices::CreateRenderer(Context, W, H, VSync);
    }
    std::unique_ptr<TVynGameMinimap> CreateMinimap(bool MapEditor) override { return CreateGameMinimap(MapEditor); }
};

class MenuLoadPixels : public pixfix::TPixelScreen {
protected:
    appfix::TDemoProgram Program;
    TFakeClock Clock{100000};
    menufix::TFakeMainHost Host;
    TGLLoadServices Services;

    void SetUp() override {
        OpenApp("menu", Services, &Host);
        App->ShowStartPage(false);
        App->Resize(SW, SH);
    }
    // The queue is global, so calls left in it would otherwise run in a later test's Drain.
    void TearDown() override {
        TPixelScreen::TearDown();
        gMainLoopQueue.Clear();
    }
    TVynMainMenuInterface& Menu() { return *MainMenuInterfaceOf(App->MainMenuInterface.get()); }
    void PumpSaves() {
        // Gives up after 2000 turns of 5 ms, about 10 seconds.
        for (int i = 0; i < 2000 && !Menu().SavesSP->ScanFinished; i++) {
            gMainLoopQueue.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The scan can finish after the loop's last drain, so what it queued by then still has to
        // run.
        gMainLoopQueue.Drain();
        ASSERT_TRUE(Menu().SavesSP->ScanFinished);
    }
    std::vector<uint32_t> Shot(const std::string& Name) {
        App->Renderer->StartFrame();
        App->MainMenuInterface->Paint();
        std::vector<uint32_t> f = Render().ReadFrame();
        std::filesystem::create_directories("menu_shots");
        SaveScreenPNG("menu_shots/" + Name + ".png", SW, SH, f);
        return f;
    }
    // The distinct colours inside the control's rectangle.
    static size_t ColoursIn(const std::vector<uint32_t>& F, const TVynControl* C) {
        std::set<uint32_t> colours;
        // The margin of four pixels keeps the control's edge out of the count. The mask below
        // drops the top byte, so differing alpha adds no colours.
        for (int32_t y = C->AbsTop() + 4; y < C->AbsTop() + C->Height - 4; y++)
            for (int32_t x = C->AbsLeft() + 4; x < C->AbsLeft() + C->Width - 4; x++)
                colours.insert(F[size_t(y) * SW + size_t(x)] & 0xFFFFFFu);
        return colours.size();
    }
};

} // namespace

TEST_F(MenuLoadPixels, PagesWithTheirPreviews) {
    App->StartSingleMap(ExeDir + "Maps/Highlands/Highlands.dat", "High");
    ASSERT_NE(gGame, nullptr);
    for (int i = 0; i < 10; i++) gGame->GameTimerTick();
    // This save gives the load page its single row.
    gGame->SaveGame("Highland morning");
    App->StopGame(gr_Silent, "");
    TVynMainMenuInterface& m = Menu();

    m.SwitchMenuPage(m.ButtonLoad);
    PumpSaves();
    ASSERT_EQ(m.ListLoad->RowCount, 1);
    m.ListLoad->ItemIndex = 0;
    m.LoadListChange(m.ListLoad);
    m.ShowDeleteConfirmation(true);
    ASSERT_TRUE(m.MinimapLoad->Visible);
    // More than 3 asks for at least four colours, where a flat fill would give one.
    EXPECT_GT(ColoursIn(Shot("load"), m.MinimapLoad), 3u) << "the save's minimap is drawn";

    m.SwitchMenuPage(m.ButtonReplays);
    // The replays page uses the same SavesSP, so the same wait serves it.
    PumpSaves();
    m.ListReplays->ItemIndex = 0;
    m.ReplaysListChange();
    EXPECT_GT(ColoursIn(Shot("replays"), m.MinimapReplays), 3u);

    m.SwitchMenuPage(m.ButtonMapEd);
    menufix::PumpMapScan(*m.MapsSP);
    m.ListMapEd->ItemIndex = 0;
    m.MapEditorListChange();
    ASSERT_TRUE(m.MinimapMapEd->Visible);
    EXPECT_GT(ColoursIn(Shot("map_editor"), m.MinimapMapEd), 3u);
}
