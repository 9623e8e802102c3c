// The pages round a game: the results after a single-player game, the multiplayer results, the
// loading and error pages, and the credits.
#include <algorithm>
#include <cstdio>
#include <limits>

#include "Vyn_Campaigns.h"
#include "Vyn_Clock.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_Defaults.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_GameContext.h"
#include "Vyn_InterfaceMainMenu.h"
#include "Vyn_Locales.h"
#include "Vyn_MenuCommon.h"
#include "Vyn_OpenURL.h"
#include "Vyn_ResourceWares.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

// Ware line colours ($00BBGGRR), wares 1..28.
constexpr uint32_t WareColors[28] = {
    0x004080, 0xBFBFBF, 0x0080BF, 0xBF4040, 0x00FFFF, 0x606060, 0xBF0000, 0x00BFFF, 0x000080, 0x80FFFF,
    0x80BFFF, 0xFFFFFF, 0x4040BF, 0x0000FF, 0x0040BF, 0x008080, 0x00BF00, 0x00FF7F, 0xFFBF00, 0xBF0080,
    0xFF0040, 0x00FF40, 0xFFFF40, 0xFF0080, 0xFFFF80, 0x101080, 0x0080FF, 0xFFBF00};

std::string OutcomeText(TGameResultMsg Msg) {
    // Four outcomes have a caption of their own; any other value gets the fixed text below, so the
    // caption is never empty.
    switch (Msg) {
    case gr_Win: return MenuText(860);
    case gr_Defeat: return MenuText(861);
    case gr_Cancel: return MenuText(1686);
    case gr_ReplayEnd: return MenuText(2746);
    default: return "<<<LEER>>>";
    }
}

// A player's samples, padded with zeros to the graph's length (a graph needs that many).
std::vector<uint32_t> Samples(const TCardinalArray& A, int32_t Count, uint32_t Length) {
    // The count is held between 0 and the array size. With 100 stored values, a count of 60 and a
    // length of 80, the result is 60 values and 20 zeros; a count above the length is not cut.
    const size_t n = std::min(A.size(), size_t(std::max(0, Count)));
    std::vector<uint32_t> v(A.begin(), A.begin() + std::ptrdiff_t(n));
    if (v.size() < Length) v.resize(Length, 0);
    return v;
}

// Lets the ware graphs leave out wares that were never counted. An empty series also gives false.
bool AnyNonZero(const std::vector<uint32_t>& V) {
    return std::any_of(V.begin(), V.end(), [](uint32_t X) { return X != 0; });
}

// "[$RRGGBB]" mark-up of a colour given as $AABBGGRR.
std::string ColorMarkup(uint32_t Color) {
    char b[16];
    const uint32_t c = Color & 0xFFFFFFu;
    std::snprintf(b, sizeof(b), "[$%06X]", unsigned(c));
    return b;
}

// One of the three series a graph shows per player.
enum TSeries { se_Army, se_Citizens, se_Houses };

const TCardinalArray& Series(const TVynPlayerStats& S, TSeries Kind) {
    // Returns a reference into the statistics, so it must not outlive them. Any kind other than
    // the first two falls through to houses.
    return Kind == se_Army ? S.ChartArmy : Kind == se_Citizens ? S.ChartCitizens : S.ChartHouses;
}

// Clearing comes first, so lines of an earlier game do not stay. Length should be the one given to
// Samples, which pads each line up to it.
void SetupGraph(TVynGraph* G, uint32_t Length, uint32_t Time) {
    G->Clear();
    G->MaxLength = Length;
    G->MaxTime = Time;
}

} // namespace

void TVynMainMenuInterface::AddResultsBackdrop(TVynPanel* Page) {
    const int32_t w = Page->Width, h = Page->Height;
    auto* back = new TVynImage(Page, 0, 0, w, h, 7, rx_GUIMain);
    back->ImageStretch();
    back->AnchorsCenter();
    auto* dim = new TVynShape(Page, 0, 0, w + 1, h + 1);
    // Black with an alpha of 160 out of 255, so the picture stays visible but dark behind the
    // text.
    dim->FillColor = 0xA0000000u;
    dim->AnchorsCenter();
    // The shape covers the whole page and must not catch the mouse.
    dim->Hitable = false;
}

void TVynMainMenuInterface::CreateResultsPage() {
    PanelResults = NewPage();
    AddResultsBackdrop(PanelResults);
    LabelResultsCaption = new TVynLabel(PanelResults, 512, 140, 900, 20, "", fnt_Metal, ta_Center);
    LabelResultsCaption->Anchors = {akLeft};

    auto* stats = new TVynPanel(PanelResults, 30, 216, 360, 354);
    stats->Anchors = {akLeft};
    auto* statsBack = new TVynImage(stats, 0, 0, 360, 354, 3, rx_GUIMain);
    statsBack->ImageStretch();
    // Row k takes its caption from text 862 + k and its figure from LabelStat[k], so texts 862 to
    // 870 and the values in FillResults must keep the same order. The larger steps between rows
    // separate groups of figures.
    const int32_t ys[9] = {25, 50, 90, 115, 140, 180, 220, 245, 315};
    for (int32_t k = 0; k < 9; k++) {
        new TVynLabel(stats, 16, ys[k], 270, 20, MenuText(uint16_t(862 + k)), fnt_Metal, ta_Left);
        LabelStat[size_t(k)] = new TVynLabel(stats, 346, ys[k], 56, 20, "00", fnt_Metal, ta_Right);
    }

    PanelGraphs = new TVynPanel(PanelResults, 410, 170, 610, 420);
    PanelGraphs->Anchors = {akLeft};
    // Each row holds left, top, sprite, the two picture offsets and the caption text. The offsets
    // are later cast to int8_t and so must stay within -128 to 127.
    const int32_t tabs[4][6] = {{40, 0, 53, -91, 7, 2750},
                                {40, 22, 588, -92, 6, 2751},
                                {252, 0, 587, -93, 6, 2752},
                                {252, 22, 360, -93, 6, 2753}};
    const uint16_t graphCaptions[4] = {2750, 2751, 2752, 2754};
    for (size_t i = 0; i < 4; i++) {
        auto* b = new TVynButtonFlat(PanelGraphs, tabs[i][0], tabs[i][1], 208, 20, uint16_t(tabs[i][2]), rx_GUI);
        b->TexOffsetX = int8_t(tabs[i][3]);
        b->TexOffsetY = int8_t(tabs[i][4]);
        b->CapOffsetY = -11;
        b->Caption = MenuText(uint16_t(tabs[i][5]));
        b->OnClick = [this](TVynControl* S) { SwitchResultsTab(S); };
        ButtonResultsTab[i] = b;
        // The four graphs lie on the same spot, so only one may be visible at a time;
        // SwitchResultsTab sees to that by pairing button i with graph i.
        Graphs[i] = new TVynGraph(PanelGraphs, 0, 46, 610, 374);
        Graphs[i]->Caption = MenuText(graphCaptions[i]);
    }
    // The tabs are children of this panel too, so switching the charts off hides them along with
    // the graphs.
    PanelGraphs->SetVisible(SW_STATISTICS_CHARTS);

    ButtonResultsBack = new TVynButton(PanelResults, 30, 610, 220, 30, MenuText(851), bb_Menu);
    ButtonResultsBack->Anchors = {akLeft};
    ButtonResultsBack->OnClick = [this](TVynControl* S) { SwitchMenuPage(S); };
    ButtonRepeat = new TVynButton(PanelResults, 270, 610, 220, 30, MenuText(858), bb_Menu);
    ButtonRepeat->Anchors = {akLeft};
    ButtonRepeat->OnClick = [](TVynControl*) {
        if (gGameApp) gGameApp->RepeatLastGame();
    };
    ButtonContinue = new TVynButton(PanelResults, 510, 610, 220, 30, MenuText(857), bb_Menu);
    ButtonContinue->Anchors = {akLeft};
    ButtonContinue->OnClick = [this](TVynControl* S) { SwitchMenuPage(S); };
}

void TVynMainMenuInterface::CreateResultsMPPage() {
    PanelResultsMP = NewPage();
    AddResultsBackdrop(PanelResultsMP);
    LabelResultsMPCaption = new TVynLabel(PanelResultsMP, 512, 125, 900, 20, "", fnt_Metal, ta_Center);
    LabelResultsMPCaption->Anchors = {akLeft};

    // Each row holds left, sprite, a flag that picks the sprite set (0 for rx_GUI, otherwise
    // rx_GUIMain), the two picture offsets and the caption text.
    const int32_t tabs[4][6] = {{160, 8, 1, -78, 6, 2755},
                                {340, 53, 0, -76, 6, 2750},
                                {520, 589, 0, -72, 6, 2756},
                                {700, 360, 0, -77, 6, 2753}};
    for (size_t i = 0; i < 4; i++) {
        auto* b = new TVynButtonFlat(PanelResultsMP, tabs[i][0], 155, 176, 20, uint16_t(tabs[i][1]),
                                     tabs[i][2] ? rx_GUIMain : rx_GUI);
        b->Anchors = {akLeft};
        b->TexOffsetX = int8_t(tabs[i][3]);
        b->TexOffsetY = int8_t(tabs[i][4]);
        b->CapOffsetY = -11;
        b->Caption = MenuText(uint16_t(tabs[i][5]));
        b->OnClick = [this](TVynControl* S) { SwitchResultsMPTab(S); };
        ButtonResultsMPTab[i] = b;
    }

    // The order of these headings must match the order in which FillResultsMP lists the ten values
    // per player.
    const uint16_t headings[2][5] = {{1859, 1860, 1861, 1862, 2734}, {1864, 1865, 1866, 1867, 1868}};
    for (size_t p = 0; p < 2; p++) {
        TStatsPanel& sp = StatsMP[p];
        sp.Panel = new TVynPanel(PanelResultsMP, 56, p == 0 ? 240 : 411, 912, 180);
        sp.Panel->Anchors = {akLeft};
        for (int32_t j = 0; j < 8; j++)
            sp.Names[size_t(j)] = new TVynLabel(sp.Panel, 0, 38 + 22 * j, 150, 20, "", fnt_Metal, ta_Left);
        for (int32_t c = 0; c < 5; c++) {
            // A heading is centred on its column: the bars start at 160 + 150 * c and are 140
            // wide, so their middle is 230 + 150 * c.
            auto* head = new TVynLabel(sp.Panel, 230 + 150 * c, 0, 146, 40, MenuText(headings[p][c]), fnt_Metal,
                                       ta_Center);
            head->SetAutoWrap(true);
            for (int32_t j = 0; j < 8; j++) {
                // Bars and marks are stored by column first, then by player row. Column 2, row 3
                // lands at 160 + 300 = 460 across and 35 + 66 = 101 down, with its mark just
                // inside the left end.
                auto* bar = new TVynPercentBar(sp.Panel, 160 + 150 * c, 35 + 22 * j, 140, 20, fnt_Grey);
                bar->TextYOffset = -3;
                sp.Bars[size_t(c)][size_t(j)] = bar;
                sp.Best[size_t(c)][size_t(j)] = new TVynImage(sp.Panel, 164 + 150 * c, 38 + 22 * j, 16, 16, 8, rx_GUIMain);
            }
        }
    }

    PanelGraphsMP = new TVynPanel(PanelResultsMP, 0, 185, 1024, 560);
    PanelGraphsMP->Anchors = {akLeft};
    GraphMPArmy = new TVynGraph(PanelGraphsMP, 12, 0, 1000, 435);
    GraphMPArmy->Caption = MenuText(2750);
    // Citizens and houses share one tab, so they are half height and stacked, while the army graph
    // has its tab to itself.
    GraphMPCitizens = new TVynGraph(PanelGraphsMP, 62, 0, 900, 200);
    GraphMPCitizens->Caption = MenuText(2751);
    GraphMPHouses = new TVynGraph(PanelGraphsMP, 62, 235, 900, 200);
    GraphMPHouses->Caption = MenuText(2752);
    ImageWaresPlayerBack = new TVynImage(PanelGraphsMP, 12, 56, 178, 224, 3, rx_GUIMain);
    ImageWaresPlayerBack->ImageStretch();
    ImageWaresPlayerBack->AnchorsCenter();
    RadioWaresPlayer = new TVynRadioGroup(PanelGraphsMP, 26, 70, 150, 200, fnt_Metal);
    RadioWaresPlayer->OnChange = [this](TVynControl*) { SelectWaresPlayer(); };
    // One graph per player row, all on the same spot; the radio group decides which one shows.
    for (size_t k = 0; k < 8; k++) {
        GraphMPWares[k] = new TVynGraph(PanelGraphsMP, 190, 0, 822, 435);
        GraphMPWares[k]->Font = fnt_Metal;
    }

    ButtonResultsMPBack = new TVynButton(PanelResultsMP, 100, 630, 220, 30, MenuText(851), bb_Menu);
    ButtonResultsMPBack->Anchors = {akLeft};
    ButtonResultsMPBack->OnClick = [this](TVynControl* S) { SwitchMenuPage(S); };
    // Must come last, because it sets the visibility of nearly everything created above.
    SwitchResultsMPTab(ButtonResultsMPTab[0]);
}

void TVynMainMenuInterface::CreateLoadingPage() {
    PanelLoading = NewPage();
    auto* head = new TVynLabel(PanelLoading, 512, 364, MenuText(1716), fnt_Outline, ta_Center);
    head->AnchorsCenter();
    LabelLoading = new TVynLabel(PanelLoading, 512, 394, "...", fnt_Grey, ta_Center);
    LabelLoading->AnchorsCenter();
}

void TVynMainMenuInterface::CreateErrorPage() {
    PanelError = NewPage();
    auto* head = new TVynLabel(PanelError, 512, 364, 0, 30, MenuText(1717), fnt_Antiqua, ta_Center);
    head->AnchorsCenter();
    LabelError = new TVynLabel(PanelError, 512, 394, 1008, 200, "", fnt_Grey, ta_Center);
    // Wrapping lets a long message run over several lines within the 1008 wide label.
    LabelError->SetAutoWrap(true);
    LabelError->AnchorsCenter();
    ButtonErrorBack = new TVynButton(PanelError, 100, 630, 224, 30, MenuText(851), bb_Menu);
    ButtonErrorBack->AnchorsCenter();
    ButtonErrorBack->OnClick = [this](TVynControl* S) { SwitchMenuPage(S); };
}

void TVynMainMenuInterface::CreateCreditsPage() {
    PanelCredits = NewPage();
    new TVynLabel(PanelCredits, 200, 70, MenuText(1817), fnt_Outline, ta_Center);

    std::string own;
    // A | in the text breaks the line, so each entry is a heading, a name line and an empty line.
    // The entries appear in the order of this list.
    for (uint16_t t : {1819, 1820, 1821, 2747, 1850})
        own += MenuText(t) + "|" + "The Qor Vantor team" + "||";
    own += MenuText(1822) + "|";
    if (gLocales) {
        std::string translators = gLocales->GetTranslatorCredits();
        // Line feeds become | and carriage returns are removed, so a Windows line end gives one
        // break and not two.
        for (char& c : translators)
            if (c == '\n') c = '|';
        translators.erase(std::remove(translators.begin(), translators.end(), '\r'), translators.end());
        own += translators;
    }
    own.append("|").append(MenuText(1823)).append("|Thank you for playing.");

    LabelCreditsOwn = new TVynLabelScroll(PanelCredits, 200, 110, 400, 638, own, fnt_Grey, ta_Center);
    LabelCreditsOwn->Anchors = {akLeft, akTop, akBottom};
    new TVynLabel(PanelCredits, 824, 70, MenuText(1818), fnt_Outline, ta_Center);
    LabelCreditsOther = new TVynLabelScroll(PanelCredits, 824, 110, 400, 638, MenuText(1000), fnt_Grey, ta_Center);
    LabelCreditsOther->Anchors = {akLeft, akTop, akBottom};

    ButtonCreditsHome = new TVynButton(PanelCredits, 400, 610, 224, 30, "[$F8A070]Qor Vantor on the web[]", bb_Menu);
    ButtonCreditsSocial =
        new TVynButton(PanelCredits, 400, 646, 224, 30, "[$F8A070]Qor Vantor community[]", bb_Menu);
    for (TVynButton* b : {ButtonCreditsHome, ButtonCreditsSocial}) {
        b->Anchors = {akLeft, akBottom};
        b->OnClick = [this](TVynControl* S) { CreditsLinkClick(S); };
        // Without a web host there is nothing to open.
        b->SetEnabled(!FWebHost.empty());
    }
    ButtonCreditsBack = new TVynButton(PanelCredits, 400, 700, 224, 30, MenuText(851), bb_Menu);
    ButtonCreditsBack->Anchors = {akLeft, akBottom};
    ButtonCreditsBack->OnClick = [this](TVynControl* S) { SwitchMenuPage(S); };
}

std::string TVynMainMenuInterface::CreditsLinkAddress(const std::string& Host, bool Social) {
    // Leaves before base.back() below, which is undefined on an empty string.
    if (Host.empty()) return "";
    std::string base = Host;
    // The scheme and the final slash are added only when missing, so a host written with or
    // without them leads to the same form of address.
    if (base.find("://") == std::string::npos) base = "https://" + base;
    if (base.back() != '/') base += '/';
    return base + "redirect.php?page=" + (Social ? "social" : "homepage") + "&rev=r4001";
}

void TVynMainMenuInterface::CreditsLinkClick(TVynControl* Sender) {
    // The page depends on the sender: the social button gets one page, any other control the home
    // page. An empty address opens nothing.
    const std::string url = CreditsLinkAddress(FWebHost, Sender == ButtonCreditsSocial);
    if (!url.empty()) OpenURL(url);
}

void TVynMainMenuInterface::SwitchResultsTab(TVynControl* Sender) {
    // Exactly the sender's graph is shown and its tab pressed; a sender that is none of the tabs
    // would hide all four graphs.
    for (size_t i = 0; i < 4; i++) {
        Graphs[i]->SetVisible(ButtonResultsTab[i] == Sender);
        ButtonResultsTab[i]->Down = ButtonResultsTab[i] == Sender;
    }
}

void TVynMainMenuInterface::FillResults(TGameResultMsg Msg) {
    LastResult = Msg;
    TVynGame* game = gGameApp ? gGameApp->GetGame() : nullptr;
    LabelResultsCaption->SetCaption(OutcomeText(Msg) + " - " + (game ? game->GameName : ""));

    // Without a local player the page must not show the previous game's figures.
    for (TVynLabel* l : LabelStat) l->SetCaption("00");
    for (TVynGraph* g : Graphs) g->Clear();
    // The caption is already set at this point and the figures are reset, but the tab selection is
    // left as it was.
    if (!gLocalPlayer || !gPlayers || !game) return;

    const TVynPlayerStats& st = gLocalPlayer->Stats;
    // In the order of the captions made in CreateResultsPage. Losses and kills each add citizens
    // and warriors together; the ninth row, the game time, follows separately.
    const int64_t values[8] = {st.GetCitizensLost() + st.GetWarriorsLost(),
                               st.GetCitizensKilled() + st.GetWarriorsKilled(),
                               st.GetHousesLost(),
                               st.GetHousesDestroyed(),
                               st.GetHousesBuilt(),
                               st.GetCitizensTrained(),
                               st.GetWeaponsProduced(),
                               st.GetWarriorsTrained()};
    for (size_t k = 0; k < 8; k++) LabelStat[k]->SetCaption(std::to_string(values[k]));
    LabelStat[8]->SetCaption(FormatDuration(game->GetGameTime()));

    // The local player's sample count sets the length for all lines, and players with fewer
    // samples are padded. The cast to unsigned needs the clamp, or a negative count would become a
    // huge length.
    const uint32_t len = uint32_t(std::max(0, st.ChartCount)), time = game->GameTick / 10;
    for (TVynGraph* g : Graphs) SetupGraph(g, len, time);

    for (TSeries kind : {se_Army, se_Citizens, se_Houses}) {
        // The series value doubles as the graph index, so the enum must keep the order of the
        // first three tabs.
        TVynGraph* g = Graphs[size_t(kind)];
        // Computer players of one flag colour become one line, in the order the colours appear.
        std::vector<std::pair<uint32_t, std::vector<uint32_t>>> computers;
        for (int32_t i = 0; i < gPlayers->Count(); i++) {
            const TVynPlayer& p = gPlayers->GetPlayer(i);
            const std::vector<uint32_t> s = Samples(Series(p.Stats, kind), p.Stats.ChartCount, len);
            // Humans always get a line each, even when two of them share a colour.
            if (p.PlayerType == pct_Human) {
                g->AddLine(p.GetPlayerName(), p.FlagColor, s, -1);
                continue;
            }
            auto it = std::find_if(computers.begin(), computers.end(),
                                   [&](const auto& C) { return C.first == p.FlagColor; });
            if (it == computers.end()) {
                // At most eight colours get a line. A ninth colour is dropped, while further
                // players of the eight known colours are still added.
                if (computers.size() >= 8) continue;
                computers.emplace_back(p.FlagColor, s);
            } else {
                // Samples does not cut a long series, so the sum may have to grow first: 1, 2 plus
                // 3, 4, 5 gives 4, 6, 5.
                if (it->second.size() < s.size()) it->second.resize(s.size(), 0);
                for (size_t k = 0; k < s.size(); k++) it->second[k] += s[k];
            }
        }
        // The numbers start at 1. The colours are collected in player order for each series, so a
        // computer line has the same number in all three graphs.
        for (size_t c = 0; c < computers.size(); c++)
            g->AddLine(FormatText(MenuText(2749), std::to_string(c + 1)), computers[c].first, computers[c].second, -1);
    }

    // This graph is about the local player alone. Wares are numbered from 1 and the colour table
    // from 0, hence w - 1; the table has no alpha, so full opacity is added.
    for (int32_t w = 1; w <= 28; w++) {
        const std::vector<uint32_t> s = Samples(st.GetWareGraph(TWareKind(w)), st.ChartCount, len);
        if (!AnyNonZero(s)) continue;
        Graphs[3]->AddLine(TVynResourceDat(TWareKind(w)).DisplayName(), WareColors[w - 1] | 0xFF000000u, s, -1);
    }

    // Outside normal missions only the army tab can be chosen, which is why the page opens on it.
    const bool normal = game->MissionMode == mm_Normal;
    for (size_t i = 1; i < 4; i++) ButtonResultsTab[i]->SetEnabled(normal);
    SwitchResultsTab(ButtonResultsTab[0]);
}

void TVynMainMenuInterface::FillResultsMP(TGameResultMsg Msg) {
    LastResult = Msg;
    TVynGame* game = gGameApp ? gGameApp->GetGame() : nullptr;
    LabelResultsMPCaption->SetCaption(OutcomeText(Msg) + " - " + (game ? game->GameName : "") + " - " +
                                      (game ? FormatDuration(game->GetGameTime()) : ""));
    // The page has eight rows, so players beyond the eighth are not shown.
    const int32_t count = gPlayers ? std::min<int32_t>(gPlayers->Count(), 8) : 0;

    // Done before the early return, so with no players all rows are hidden instead of showing an
    // earlier game.
    for (TStatsPanel& sp : StatsMP) {
        for (int32_t j = 0; j < 8; j++) {
            sp.Names[size_t(j)]->SetVisible(j < count);
            for (size_t c = 0; c < 5; c++) {
                sp.Bars[c][size_t(j)]->SetVisible(j < count);
                sp.Best[c][size_t(j)]->SetVisible(j < count);
            }
        }
        sp.Panel->SetHeight(22 * count + 40);
    }
    const int32_t h = 22 * count + 40;
    // The term in h keeps the lower edge of the first panel fixed at 404 on a page of full design
    // height, 7 above the second panel, which starts at 411. With 8 players h is 216 and the top
    // is 188; with 2 players h is 84 and the top is 320. A lower page moves it up by half the
    // missing height.
    StatsMP[0].Panel->SetTop((520 - 2 * h) / 2 + 144 -
                             (MENU_DESIGN_HEIGHT - std::min(PanelResultsMP->Height, MENU_DESIGN_HEIGHT)) / 2);
    if (!gPlayers || !game) return;

    // Per player the ten values, by panel and column.
    std::vector<std::array<std::array<uint64_t, 5>, 2>> v(static_cast<size_t>(count));
    for (int32_t j = 0; j < count; j++) {
        const TVynPlayerStats& s = gPlayers->GetPlayer(j).Stats;
        // The braces follow the headings of the first panel, and those below follow the second. A
        // value moved here also moves in isLost and scaleOf, which work by column number.
        v[size_t(j)][0] = {uint64_t(s.GetCitizensTrained()), uint64_t(s.GetCitizensLost()),
                           uint64_t(s.GetWarriorsTrained()), uint64_t(s.GetWarriorsLost()),
                           uint64_t(s.GetWarriorsKilled())};
        v[size_t(j)][1] = {uint64_t(s.GetHousesBuilt()), uint64_t(s.GetHousesLost()),
                           uint64_t(s.GetHousesDestroyed()), uint64_t(s.GetCivilProduced()),
                           uint64_t(s.GetWeaponsProduced())};
    }
    // In the columns for lost citizens, lost warriors and lost houses the smallest number is the
    // best one.
    auto isLost = [](size_t P, size_t C) { return (P == 0 && (C == 1 || C == 3)) || (P == 1 && C == 1); };
    for (size_t p = 0; p < 2; p++)
        for (size_t c = 0; c < 5; c++) {
            // The start value is the worst possible one, so the first player always replaces or
            // equals it.
            uint64_t best = isLost(p, c) ? std::numeric_limits<uint64_t>::max() : 0, sum = 0;
            for (int32_t j = 0; j < count; j++) {
                const uint64_t x = v[size_t(j)][p][c];
                best = isLost(p, c) ? std::min(best, x) : std::max(best, x);
                sum += x;
            }
            // Ties all get the mark: losses of 4, 0 and 0 mark both zeros. A column in which
            // everybody has 0 gets no mark, since nobody stands out.
            for (int32_t j = 0; j < count; j++)
                StatsMP[p].Best[c][size_t(j)]->SetVisible(sum > 0 && v[size_t(j)][p][c] == best);
        }
    // Shared scales: the whole first panel, the three house columns, civil wares, weapons.
    auto scaleOf = [&](size_t P, size_t C) {
        auto columnMax = [&](size_t PP, size_t CC) {
            uint64_t m = 0;
            for (int32_t j = 0; j < count; j++) m = std::max(m, v[size_t(j)][PP][CC]);
            return m;
        };
        uint64_t m = 0;
        // Bars with a common scale can be compared across columns: with 40 trained as the maximum,
        // 10 lost fills a quarter of its bar.
        if (P == 0)
            for (size_t cc = 0; cc < 5; cc++) m = std::max(m, columnMax(0, cc));
        else if (C <= 2)
            for (size_t cc = 0; cc < 3; cc++) m = std::max(m, columnMax(1, cc));
        else
            m = columnMax(1, C);
        return m;
    };
    for (int32_t j = 0; j < count; j++) {
        const TVynPlayer& pl = gPlayers->GetPlayer(j);
        for (TStatsPanel& sp : StatsMP) {
            sp.Names[size_t(j)]->SetCaption(pl.GetPlayerName());
            sp.Names[size_t(j)]->FontColor = LightenColor(pl.FlagColor);
        }
        for (size_t p = 0; p < 2; p++)
            for (size_t c = 0; c < 5; c++) {
                const uint64_t x = v[size_t(j)][p][c], scale = scaleOf(p, c);
                TVynPercentBar* bar = StatsMP[p].Bars[c][size_t(j)];
                // A scale of 0 means that nobody has anything in that group, and the check avoids
                // dividing by it.
                bar->SetPosition(scale ? float(double(x) / double(scale)) : 0.0f);
                bar->Caption = x ? std::to_string(x) : "-";
            }
    }

    // Item j, player j and ware graph j belong together, and both SwitchResultsMPTab and
    // SelectWaresPlayer use the item index to pick the graph.
    RadioWaresPlayer->Items.clear();
    for (int32_t j = 0; j < count; j++) {
        const TVynPlayer& pl = gPlayers->GetPlayer(j);
        RadioWaresPlayer->Items.push_back(ColorMarkup(LightenColor(pl.FlagColor)) + pl.GetPlayerName() + "[]");
    }
    RadioWaresPlayer->ItemIndex = 0;
    RadioWaresPlayer->SetHeight(25 * count);
    ImageWaresPlayerBack->SetHeight(25 * count + 24);
    // Lines hidden by hand while looking at an earlier game are shown again.
    WareLineVisible.fill(true);
    // Without a local player the first player's sample count sets the length, and without players
    // it is 0.
    const uint32_t len = gLocalPlayer ? uint32_t(std::max(0, gLocalPlayer->Stats.ChartCount))
                                      : count ? uint32_t(std::max(0, gPlayers->GetPlayer(0).Stats.ChartCount)) : 0;
    const uint32_t time = game->GameTick / 10;
    for (TVynGraph* g : {GraphMPArmy, GraphMPCitizens, GraphMPHouses}) SetupGraph(g, len, time);
    for (int32_t j = 0; j < count; j++) {
        const TVynPlayer& pl = gPlayers->GetPlayer(j);
        GraphMPArmy->AddLine(pl.GetPlayerName(), pl.FlagColor, Samples(pl.Stats.ChartArmy, pl.Stats.ChartCount, len), -1);
        GraphMPCitizens->AddLine(pl.GetPlayerName(), pl.FlagColor,
                                 Samples(pl.Stats.ChartCitizens, pl.Stats.ChartCount, len), -1);
        GraphMPHouses->AddLine(pl.GetPlayerName(), pl.FlagColor, Samples(pl.Stats.ChartHouses, pl.Stats.ChartCount, len),
                               -1);
    }
    for (int32_t k = 0; k < 8; k++) {
        TVynGraph* g = GraphMPWares[size_t(k)];
        // All eight graphs are reset, also those beyond the player count, so none keeps lines from
        // a game with more players.
        SetupGraph(g, len, time);
        if (k >= count) continue;
        const TVynPlayer& pl = gPlayers->GetPlayer(k);
        g->Caption = MenuText(2754) + " - " + ColorMarkup(LightenColor(pl.FlagColor)) + pl.GetPlayerName() + "[]";
        for (int32_t w = 1; w <= 28; w++) {
            // The ware number is passed as the line's tag. Empty wares are skipped, so line
            // positions differ between players, and only the tag tells SelectWaresPlayer which
            // lines belong to the same ware.
            const std::vector<uint32_t> s = Samples(pl.Stats.GetWareGraph(TWareKind(w)), pl.Stats.ChartCount, len);
            if (AnyNonZero(s))
                g->AddLine(TVynResourceDat(TWareKind(w)).DisplayName(), WareColors[w - 1] | 0xFF000000u, s, w);
        }
    }
    // The two tabs with citizens, houses and wares are closed outside normal missions; the page
    // then opens on the figures, which are always available.
    const bool normal = game->MissionMode == mm_Normal;
    ButtonResultsMPTab[2]->SetEnabled(normal);
    ButtonResultsMPTab[3]->SetEnabled(normal);
    SwitchResultsMPTab(ButtonResultsMPTab[0]);
}

void TVynMainMenuInterface::SwitchResultsMPTab(TVynControl* Sender) {
    // The first tab shows the two panels of bars; any other sender shows the chart panel instead,
    // provided charts are switched on.
    const bool stats = Sender == ButtonResultsMPTab[0];
    for (TStatsPanel& sp : StatsMP) sp.Panel->SetVisible(stats);
    PanelGraphsMP->SetVisible(!stats && SW_STATISTICS_CHARTS);
    GraphMPArmy->SetVisible(Sender == ButtonResultsMPTab[1]);
    GraphMPCitizens->SetVisible(Sender == ButtonResultsMPTab[2]);
    GraphMPHouses->SetVisible(Sender == ButtonResultsMPTab[2]);
    const bool wares = Sender == ButtonResultsMPTab[3];
    RadioWaresPlayer->SetVisible(wares);
    ImageWaresPlayerBack->SetVisible(wares);
    // Only the chosen player's graph is made visible, and SelectWaresPlayer later recognises the
    // previous player by that.
    for (size_t k = 0; k < 8; k++)
        GraphMPWares[k]->SetVisible(wares && int32_t(k) == RadioWaresPlayer->ItemIndex);
    for (TVynButtonFlat* b : ButtonResultsMPTab) b->Down = b == Sender;
}

// Carries the hidden and shown ware lines over from one player's graph to the next, so they must
// be read from the old graph before the new one is set up.
void TVynMainMenuInterface::SelectWaresPlayer() {
    const int32_t chosen = RadioWaresPlayer->ItemIndex;
    // Guards the upper end of the eight graphs; a negative index is allowed and handled below.
    VYN_ASSERT(chosen <= 7, "Assertion failure");
    for (TVynGraph* g : GraphMPWares) {
        // Hidden graphs are skipped, because their older line states would overwrite the latest
        // choice.
        if (!g->IsVisible()) continue;
        g->Hide();
        for (const TGraphLine& l : g->Lines)
            if (l.Tag >= 1 && l.Tag <= 28) WareLineVisible[size_t(l.Tag)] = l.Visible;
    }
    // With no player chosen the old graph is already hidden and its choices are kept.
    if (chosen < 0) return;
    TVynGraph* g = GraphMPWares[size_t(chosen)];
    g->Show();
    // If ware 5 was hidden for the last player, entry 5 is false and the line tagged 5 is hidden
    // here too. A ware without a line on this graph keeps its entry for the next player.
    for (int32_t i = 0; i < g->LineCount(); i++) {
        const int32_t tag = g->Lines[size_t(i)].Tag;
        if (tag >= 1 && tag <= 28) g->SetLineVisible(i, WareLineVisible[size_t(tag)]);
    }
}
