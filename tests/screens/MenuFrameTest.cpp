#include "MenuTestSupport.h"

#include "Vyn_Campaigns.h"
#include "Vyn_Game.h"
#include "Vyn_TextLibrary.h"

namespace {

using menufix::MenuTest;

std::string Text(uint16_t Id) {
    return gTextLibrary->GetText(Id);
}

} // namespace

// The design panel is centred in a larger window and fills a smaller one; the campaign map
// scales only below the design height.
TEST_F(MenuTest, MainPanelCentresAndFills) {
    struct TCase {
        uint16_t W, H;
        int32_t Left, Top, Width, Height;
        float Scale;
        int32_t MapLeft, MapWidth;
    };
    const TCase cases[] = {{1024, 768, 0, 0, 1024, 768, 1.0f, 0, 1024},
                           {1920, 1080, 448, 156, 1024, 768, 1.0f, 0, 1024},
                           {800, 600, 0, 0, 800, 600, 0.78125f, 112, 800}};
    for (const TCase& c : cases) {
        App->Resize(c.W, c.H);
        TVynMainMenuInterface& m = Menu();
        EXPECT_EQ(m.PanelMain->AbsLeft(), c.Left) << c.W;
        EXPECT_EQ(m.PanelMain->AbsTop(), c.Top) << c.W;
        EXPECT_EQ(m.PanelMain->Width, c.Width) << c.W;
        EXPECT_EQ(m.PanelMain->Height, c.Height) << c.W;
        EXPECT_EQ(m.PanelMainMenu->Width, c.Width) << c.W; // pages follow their anchors
        EXPECT_FLOAT_EQ(m.PanelCampScroll->Scale, c.Scale) << c.W;
        EXPECT_EQ(m.ImageCampaignMap->AbsLeft() - m.PanelMain->AbsLeft(), c.MapLeft) << c.W;
        EXPECT_EQ(m.ImageCampaignMap->Width, c.MapWidth) << c.W;
    }
}

// The pages each button and ShowScreen lead to, and where Back leads after each result.
TEST_F(MenuTest, PageSwitchTable) {
    TVynMainMenuInterface& m = Menu();
    EXPECT_EQ(Visible(), m.PanelMainMenu);
    EXPECT_EQ(m.LabelVersion->Caption, "Brenlow r4001 / OpenGL 2.1 Fake");

    struct TStep {
        TVynButton* TVynMainMenuInterface::*Button;
        TVynPanel* TVynMainMenuInterface::*Page;
    };
    const TStep steps[] = {{&TVynMainMenuInterface::ButtonSP, &TVynMainMenuInterface::PanelSinglePlayer},
                           {&TVynMainMenuInterface::ButtonCampaigns, &TVynMainMenuInterface::PanelCampaigns},
                           {&TVynMainMenuInterface::ButtonCampaignsBack, &TVynMainMenuInterface::PanelSinglePlayer},
                           {&TVynMainMenuInterface::ButtonSingleMap, &TVynMainMenuInterface::PanelSingleMap},
                           {&TVynMainMenuInterface::ButtonSingleMapBack, &TVynMainMenuInterface::PanelSinglePlayer},
                           {&TVynMainMenuInterface::ButtonSPBack, &TVynMainMenuInterface::PanelMainMenu},
                           {&TVynMainMenuInterface::ButtonOptions, &TVynMainMenuInterface::PanelOptions},
                           {&TVynMainMenuInterface::ButtonOptionsBack, &TVynMainMenuInterface::PanelMainMenu},
                           {&TVynMainMenuInterface::ButtonCredits, &TVynMainMenuInterface::PanelCredits},
                           {&TVynMainMenuInterface::ButtonCreditsBack, &TVynMainMenuInterface::PanelMainMenu}};
    for (const TStep& s : steps) {
        ClickOn(m.*s.Button);
        EXPECT_EQ(Visible(), m.*s.Page) << (m.*s.Button)->Caption;
    }

    struct TScreenCase {
        TMenuScreen Screen;
        TVynPanel* TVynMainMenuInterface::*Page;
    };
    const TScreenCase screens[] = {{msError, &TVynMainMenuInterface::PanelError},
                                   {msLoading, &TVynMainMenuInterface::PanelLoading},
                                   {msMain, &TVynMainMenuInterface::PanelMainMenu},
                                   {msOptions, &TVynMainMenuInterface::PanelOptions},
                                   {msResults, &TVynMainMenuInterface::PanelResults},
                                   {msResultsMP, &TVynMainMenuInterface::PanelResultsMP}};
    for (const TScreenCase& s : screens) {
        m.ShowScreen(s.Screen, "text", gr_Silent);
        EXPECT_EQ(Visible(), m.*s.Page) << MenuScreenName(s.Screen);
    }
    EXPECT_EQ(m.LabelError->Caption, "text");

    // Back on the results pages, by the last result.
    struct TBackCase {
        TGameResultMsg Result;
        bool Multiplayer;
        TVynPanel* TVynMainMenuInterface::*Page;
    };
    const TBackCase backs[] = {{gr_Win, false, &TVynMainMenuInterface::PanelSinglePlayer},
                               {gr_Defeat, false, &TVynMainMenuInterface::PanelSinglePlayer},
                               {gr_ReplayEnd, false, &TVynMainMenuInterface::PanelMainMenu},
                               {gr_ReplayEnd, true, &TVynMainMenuInterface::PanelMainMenu},
                               {gr_Win, true, &TVynMainMenuInterface::PanelServerList}};
    for (const TBackCase& b : backs) {
        if (b.Multiplayer) {
            m.FillResultsMP(b.Result);
            m.ShowScreen(msResultsMP, "", b.Result);
            ClickOn(m.ButtonResultsMPBack);
        } else {
            m.FillResults(b.Result);
            m.ShowScreen(msResults, "", b.Result);
            ClickOn(m.ButtonResultsBack);
        }
        EXPECT_EQ(Visible(), m.*b.Page) << GameResultName(b.Result) << b.Multiplayer;
    }
}

// Repeat and Continue on the results page by the result, with an active campaign.
TEST_F(MenuTest, ResultsButtonsByResult) {
    TVynMainMenuInterface& m = Menu();
    ASSERT_GT(App->Campaigns->GetCount(), 0);
    App->Campaigns->ActiveCampaign = App->Campaigns->GetCampaign(0);
    struct TCase {
        TGameResultMsg R;
        bool Repeat, Continue, ContinueEnabled;
    };
    const TCase cases[] = {{gr_Defeat, true, true, false}, {gr_Win, false, true, true}, {gr_ReplayEnd, false, false, false}};
    for (const TCase& c : cases) {
        m.ShowScreen(msResults, "", c.R);
        EXPECT_EQ(m.ButtonRepeat->IsVisible(), c.Repeat) << GameResultName(c.R);
        EXPECT_EQ(m.ButtonContinue->IsVisible(), c.Continue) << GameResultName(c.R);
        if (c.Continue) {
            EXPECT_EQ(m.ButtonContinue->Enabled, c.ContinueEnabled) << GameResultName(c.R);
        }
    }
    // Continue opens the active campaign's map.
    m.ShowScreen(msResults, "", gr_Win);
    ClickOn(m.ButtonContinue);
    EXPECT_EQ(Visible(), m.PanelCampMap);
    EXPECT_EQ(m.Campaign, App->Campaigns->ActiveCampaign);
}

// The single-instance lock is checked before the data checksum; the error page's Back gives the
// lock back.
TEST_F(MenuTest, MultiplayerEntryChecksLockFirst) {
    TVynMainMenuInterface& m = Menu();
    Host.LockFree = false;
    ClickOn(m.ButtonMP);
    EXPECT_EQ(Visible(), m.PanelError);
    EXPECT_EQ(m.LabelError->Caption, Text(2745));
    EXPECT_EQ(Host.Held, 0);
    ClickOn(m.ButtonErrorBack);
    EXPECT_EQ(Visible(), m.PanelMainMenu);

    // With the lock and the shipped data there is nothing to refuse: the server list holds the
    // lock until its Back.
    Host.LockFree = true;
    Host.Log.clear();
    ASSERT_TRUE(App->DataChecksumValid());
    ClickOn(m.ButtonMP);
    EXPECT_EQ(Visible(), m.PanelServerList);
    EXPECT_EQ(Host.Held, 1);
    ClickOn(m.ButtonServerListBack);
    EXPECT_EQ(Visible(), m.PanelMainMenu);
    EXPECT_EQ(Host.Held, 0);

    // Data files that do not match.
    std::vector<uint8_t> bytes = ReadFileBytes(ExeDir + "data/defines/unit.dat");
    bytes.back() ^= 1;
    WriteFileBytes(ExeDir + "data/defines/unit.dat", bytes);
    NewApp(1024, 768);
    ASSERT_FALSE(App->DataChecksumValid());
    Host.Log.clear();
    ClickOn(Menu().ButtonMP);
    EXPECT_EQ(Visible(), Menu().PanelError);
    EXPECT_EQ(Menu().LabelError->Caption, Text(2780));
    EXPECT_EQ(Host.Held, 1);
    ClickOn(Menu().ButtonErrorBack);
    EXPECT_EQ(Host.Held, 0);
    EXPECT_EQ(Host.Log, (std::vector<std::string>{"acquire", "release"}));
}

// Quit reaches the main object only after the click has left the control tree.
TEST_F(MenuTest, QuitIsDeferredPastTheClick) {
    TVynMainMenuInterface& m = Menu();
    bool deferred = false;
    m.ButtonQuit->OnClick = [&, old = m.ButtonQuit->OnClick](TVynControl* S) {
        old(S);
        deferred = m.MasterControl->HasDeferred() && Host.Log.empty();
    };
    ClickOn(m.ButtonQuit);
    EXPECT_TRUE(deferred);
    EXPECT_EQ(Host.Log, (std::vector<std::string>{"stop"}));
}

TEST_F(MenuTest, LoadingTextAppendsLines) {
    TVynMainMenuInterface& m = Menu();
    m.ShowScreen(msLoading, "X", gr_Silent);
    for (const char* t : {"A", "B", "C"}) m.AppendLoadingText(t);
    EXPECT_EQ(m.LabelLoading->Caption, "XA|B|C|");
}

// A player's path at 1024 x 768: Single player, Single map, the first map, Start. These are the
// positions the program's end-to-end test clicks.
TEST_F(MenuTest, SinglePlayerToSingleMapStart) {
    Click(512, 355);
    ASSERT_EQ(Visible(), Menu().PanelSinglePlayer);
    Click(512, 515);
    ASSERT_EQ(Visible(), Menu().PanelSingleMap);
    PumpMaps();
    EXPECT_EQ(Menu().MapRows[0].Title->Caption, "Highlands"); // the building mission sorts first
    Click(744, 195);
    EXPECT_EQ(Menu().SelectedMapName, "Highlands");
    EXPECT_TRUE(Menu().ButtonSingleMapStart->Enabled);
    Click(380, 640);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->GameName, "Highlands");
    EXPECT_EQ(gGame->MissionMode, mm_Normal);
}

namespace {

// Every caption of the control tree, the list headings and the radio items included.
void CollectCaptions(const TVynControl* C, std::vector<std::string>& Out) {
    if (auto* l = dynamic_cast<const TVynLabel*>(C)) Out.push_back(l->Caption);
    if (auto* b = dynamic_cast<const TVynButton*>(C)) Out.push_back(b->Caption);
    if (auto* f = dynamic_cast<const TVynButtonFlat*>(C)) Out.push_back(f->Caption);
    if (auto* k = dynamic_cast<const TVynCheckBox*>(C)) Out.push_back(k->Caption);
    if (auto* t = dynamic_cast<const TVynTrackBar*>(C)) Out.push_back(t->Caption);
    if (auto* g = dynamic_cast<const TVynGraph*>(C)) Out.push_back(g->Caption);
    if (auto* h = dynamic_cast<const TVynListHeader*>(C))
        for (const std::string& s : h->Captions) Out.push_back(s);
    if (auto* r = dynamic_cast<const TVynRadioGroup*>(C))
        for (const std::string& s : r->Items) Out.push_back(s);
    if (auto* p = dynamic_cast<const TVynPanel*>(C))
        for (const TVynControl* c : p->Childs) CollectCaptions(c, Out);
}

} // namespace

// The demo pack's text library knows every text the menu shows.
TEST_F(MenuTest, NoCaptionIsAPlaceholder) {
    TVynMainMenuInterface& m = Menu();
    m.ShowScreen(msOptions, "", gr_Silent); // fills the lists
    std::vector<std::string> captions;
    CollectCaptions(m.PanelMain, captions);
    EXPECT_GT(captions.size(), 100u);
    for (const std::string& c : captions) {
        EXPECT_EQ(c.find("[text "), std::string::npos) << c;
        EXPECT_EQ(c.find("~~~"), std::string::npos) << c;
    }
    // The texts the application and the game show.
    for (uint16_t id : {1748, 1749, 1835, 1836, 1848, 1849, 1876, 1878, 1890, 1891, 1893, 1895, 1896, 1897, 1904,
                        2705, 2706, 2709, 2729, 2748, 2781})
        EXPECT_EQ(Text(id).find("[text "), std::string::npos) << id;
}
