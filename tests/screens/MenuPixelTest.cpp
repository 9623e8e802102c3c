// The menu's pages drawn on Mesa's software rasteriser over the demo pack, written as pictures
// under the build folder (menu_shots/) for a look, and checked for being drawn at all.
#include <cstdlib>
#include <filesystem>
#include <set>

#include "ScreenPng.h"
#include "MenuTestSupport.h"
#include "PixelScreen.h"
#include "Vyn_RenderGL.h"

namespace {

class TGLMenuServices : public menufix::TMenuServices {
public:
    std::unique_ptr<TVynAppRenderer> CreateRenderer(TVynGLContext* Context, uint16_t W, uint16_t H,
                                                    bool VSync) override {
        return TVynAppServices::CreateRenderer(Context, W, H, VSync);
    }
};

class MenuPixels : public pixfix::TPixelScreen {
protected:
    appfix::TDemoProgram Program;
    TFakeClock Clock{100000};
    menufix::TFakeMainHost Host;
    TGLMenuServices Services;

    void SetUp() override {
        OpenApp("menu", Services, &Host);
        App->ShowStartPage(false);
        App->Resize(SW, SH);
    }
    void TearDown() override {
        TPixelScreen::TearDown();
        gMainLoopQueue.Clear();
    }
    TVynMainMenuInterface& Menu() { return *MainMenuInterfaceOf(App->MainMenuInterface.get()); }
    // Draws the menu and writes the picture; returns the number of distinct colours.
    size_t Shot(const std::string& Name) {
        App->Renderer->StartFrame();
        App->MainMenuInterface->Paint();
        const std::vector<uint32_t> f = Render().ReadFrame();
        std::filesystem::create_directories("menu_shots");
        SaveScreenPNG("menu_shots/" + Name + ".png", SW, SH, f);
        std::set<uint32_t> colours;
        for (uint32_t p : f) colours.insert(p & 0xFFFFFFu);
        return colours.size();
    }
};

} // namespace

TEST_F(MenuPixels, PagesAreDrawn) {
    TVynMainMenuInterface& m = Menu();
    EXPECT_GT(Shot("main"), 50u);
    m.SwitchMenuPage(m.ButtonSP);
    EXPECT_GT(Shot("single_player"), 50u);
    m.SwitchMenuPage(m.ButtonSingleMap);
    menufix::PumpMapScan(*m.MapsSP);
    m.SingleMapSelect(0);
    EXPECT_GT(Shot("single_map"), 20u);
    m.SwitchMenuPage(m.ButtonCampaigns);
    Shot("campaigns");
    if (App->Campaigns->GetCount() > 0) {
        m.CampaignMapSetup(App->Campaigns->GetCampaign(0));
        m.SwitchMenuPage(m.PanelCampMap);
        Shot("campaign_map");
    }
    m.SwitchMenuPage(m.ButtonOptions);
    Shot("options");
    m.SwitchMenuPage(m.ButtonCredits);
    Clock.Advance(12000); // the credits have scrolled up a little
    Shot("credits");
    m.ShowScreen(msLoading, "Loading the map|", gr_Silent);
    Shot("loading");
    m.ShowScreen(msError, "Something went wrong", gr_Error);
    Shot("error");
    m.FillResults(gr_Win);
    m.ShowScreen(msResults, "", gr_Win);
    Shot("results");
    m.FillResultsMP(gr_Win);
    m.ShowScreen(msResultsMP, "", gr_Win);
    Shot("results_mp");
}
