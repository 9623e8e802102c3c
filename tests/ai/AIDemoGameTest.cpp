/*
 * Plays a whole single player mission on a fake clock and judges each computer player by its
 * statistics. The test writes the game data to a temporary folder, installs the full AI, makes the
 * game and polls its timer up to tick 24000. Report then boils one player's statistics down to
 * totals for the checks and a text for the failure message. The game is reached through the global
 * gGame throughout, so it has to be deleted before the objects it was started with go away.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AITestSupport.h"
#include "DataGen_Fonts.h"
#include "DataGen_Maps.h"
#include "DataGen_Sprites.h"
#include "DemoMenu.h"
#include "GameFixture.h"
#include "TestSupport.h"
#include "Vyn_Game.h"
#include "Vyn_ResourceMapElements.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

// What one computer player has made of its start, from its statistics.
struct TTownReport {
    int32_t Built = 0, BuiltKinds = 0, CitizensTrained = 0;
    int64_t WaresProduced = 0;
    std::string Text;
};

TTownReport Report(const TVynPlayer& P) {
    TTownReport r;
    const TVynPlayerStats& s = P.Stats;
    r.Text = "built:";
    // Two houses of kind 3 and one of kind 5 give Built 3, BuiltKinds 2 and the text " 3x2 5x1".
    for (int k = HOUSE_MIN; k <= HOUSE_MAX; k++) {
        const THouseStats& h = s.HouseStats(THouseKind(k));
        if (h.Built > 0) {
            r.Built += h.Built;
            r.BuiltKinds++;
            r.Text += " " + std::to_string(k) + "x" + std::to_string(h.Built);
        }
        // Houses still going up show in the text only; they count neither as built nor as a kind.
        if (s.GetHouseWip(THouseKind(k)) > 0)
            r.Text += " (wip " + std::to_string(k) + "x" + std::to_string(s.GetHouseWip(THouseKind(k))) + ")";
    }
    r.Text += "; trained:";
    for (int k = uk_Serf; k <= uk_Recruit; k++) {
        const TUnitStats& u = s.UnitStats(TUnitKind(k));
        // The text lists every kind in the range with a trained unit, while the total takes
        // citizens alone.
        if (IsCitizenKind(TUnitKind(k))) r.CitizensTrained += u.Trained;
        if (u.Trained > 0) r.Text += " " + std::to_string(k) + "x" + std::to_string(u.Trained);
    }
    r.Text += "; produced:";
    for (int w = WARE_MIN; w <= WARE_MAX; w++) {
        const TWareStats& ws = s.WareStats(TWareKind(w));
        r.WaresProduced += ws.Produced;
        if (ws.Produced > 0) r.Text += " " + std::to_string(w) + "x" + std::to_string(ws.Produced);
    }
    return r;
}

} // namespace

// The demo building mission, started as a player starts it, with its computer players left to
// themselves for a long game: each of them grows a working town out of its store.
TEST(AIDemoGame, ComputerPlayersBuildWorkingTowns) {
    TTempExeDir exe;
    WriteDemoGameData(exe.Path());
    {
        TDemoMenu menu(exe.Path());
        aifix::TFullAIInstalled full;
        gamefix::TRecordingHost host;
        host.KeepUnitsBusy = false;
        TFakeClock clock;
        // Declared after the menu, AI, host and clock, so it is destroyed before them, also when a
        // failed ASSERT leaves the test early.
        struct TGameGuard {
            ~TGameGuard() { delete gGame; }
        } guard;
        new TVynGame(sm_Single, nullptr, nullptr);
        ASSERT_NO_THROW(gGame->GameStart(exe.File("Maps/Highlands/Highlands.dat"), "Demo"));
        constexpr uint32_t TICKS = 24000;
        // Each pass moves the clock by one timer interval and polls once. A game that ends or
        // pauses early also leaves the loop, which the two asserts below tell apart from a full
        // run.
        while (gGame && gGame->GameTick < TICKS && !gGame->IsPaused) {
            clock.Advance(gGame->Timer.Interval);
            gGame->Timer.Poll();
        }
        ASSERT_NE(gGame, nullptr);
        ASSERT_EQ(gGame->GameTick, TICKS);
        int32_t computers = 0;
        for (int32_t i = 0; i < gPlayers->Count(); i++) {
            const TVynPlayer& p = gPlayers->GetPlayer(i);
            if (p.PlayerType != pct_Computer) continue;
            computers++;
            const TTownReport r = Report(p);
            SCOPED_TRACE("player " + std::to_string(i) + " " + r.Text);
            EXPECT_GE(r.Built, 8);
            EXPECT_GE(r.BuiltKinds, 5);
            EXPECT_GT(r.CitizensTrained, 0);
            EXPECT_GT(r.WaresProduced, 0);
        }
        EXPECT_EQ(computers, 2);
    }
    ResetMapElements();
}
