/*
 * Runs the same mission three times to tick 24000 and compares the final save files byte for byte:
 * once with a save at tick 12000, once without, and once resumed from that save. TDemoRun owns the
 * game behind the global gGame, so each run sits in its own block and is gone before the next
 * begins. The half.sav written by the first run is what the third one loads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AITestSupport.h"
#include "DemoMenu.h"
#include "GameFixture.h"
#include "TestSupport.h"
#include "Vyn_AIFieldsFull.h"
#include "Vyn_Defaults.h"
#include "Vyn_Game.h"
#include "Vyn_ResourceMapElements.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

// The demo building mission with its computer players and the fields switched on, started or
// loaded as a player does, ticked by the game timer on a fake clock.
class TDemoRun {
public:
    explicit TDemoRun(const std::string& Dir) : Dir(Dir) {
        host.KeepUnitsBusy = false;
        new TVynGame(sm_Single, nullptr, nullptr);
    }
    // The game is deleted in the destructor's body, while the host and clock members still exist.
    ~TDemoRun() { delete gGame; }
    void Start() { gGame->GameStart(Dir + "Maps/Highlands/Highlands.dat", "Demo"); }
    void Load(const std::string& File) { gGame->Load(File); }
    // Returns void because the fatal asserts at its end need that. They catch a game that ended or
    // paused before the wanted tick.
    void RunTo(uint32_t Tick) {
        while (gGame && gGame->GameTick < Tick && !gGame->IsPaused) {
            clock.Advance(gGame->Timer.Interval);
            gGame->Timer.Poll();
        }
        ASSERT_NE(gGame, nullptr);
        ASSERT_EQ(gGame->GameTick, Tick);
    }
    // The file stays in Dir after its bytes are returned, so a later run can load it by name.
    std::vector<uint8_t> Saved(const std::string& Name) {
        const std::string file = Dir + Name + ".sav";
        gGame->Save(file);
        return ReadFileBytes(file);
    }

private:
    std::string Dir;
    gamefix::TRecordingHost host;
    TFakeClock clock;
};

struct TFieldsOn {
    // The initialisers keep the old switches before the constructor body turns both on; the
    // destructor puts them back.
    bool Influence = SW_AI_INFLUENCE_MAPS, NavMesh = SW_AI_NAVMESH;
    TFieldsOn() { SW_AI_INFLUENCE_MAPS = SW_AI_NAVMESH = true; }
    ~TFieldsOn() {
        SW_AI_INFLUENCE_MAPS = Influence;
        SW_AI_NAVMESH = NavMesh;
    }
};

} // namespace

TEST(AIFieldsDeterminism, TheDemoMissionRunsAlikeTwiceAndFromItsSaveHalfway) {
    TTempExeDir exe;
    const std::string dir = exe.Path();
    WriteDemoGameData(exe.Path());
    constexpr uint32_t HALF = 12000, WHOLE = 24000;
    {
        TDemoMenu menu(exe.Path());
        aifix::TFullAIInstalled full;
        TFieldsOn fields;
        std::vector<uint8_t> first, second, resumed;
        {
            TDemoRun run(dir);
            run.Start();
            // The fields are made for the mission's map.
            auto* f = dynamic_cast<TVynAIFieldsFull*>(gAIFields);
            ASSERT_NE(f, nullptr);
            EXPECT_GT(f->NavMesh.Polygons.size(), 0u);
            EXPECT_EQ(int32_t(f->Influence.size()), gPlayers->Count());
            run.RunTo(HALF);
            // Only the file is wanted here. As the second run makes no save halfway, a save that
            // disturbed the game would show as a difference between the first two results.
            run.Saved("half");
            run.RunTo(WHOLE);
            first = run.Saved("first");
        }
        {
            TDemoRun run(dir);
            run.Start();
            run.RunTo(WHOLE);
            second = run.Saved("second");
        }
        {
            TDemoRun run(dir);
            run.Load(dir + "half.sav");
            ASSERT_EQ(gGame->GameTick, HALF);
            run.RunTo(WHOLE);
            resumed = run.Saved("resumed");
        }
        // Empty results would compare equal, so this keeps the checks below from passing on
        // nothing.
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == second) << "two runs of the mission differ";
        EXPECT_TRUE(first == resumed) << "the run from the save at " << HALF << " differs";
    }
    ResetMapElements();
}
