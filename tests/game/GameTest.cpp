// The running game: speeds, the order of a tick, holds, peacetime, stepping, starts and ends.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "Vyn_Defaults.h"
#include "Vyn_GameReplay.h"
#include "WorldFixture.h"

using namespace gamefix;

namespace {

// A queue that notes every step the tick loop calls.
class TStepRecorder : public TGameInputProcess {
public:
    // The log is the caller's, normally the host's own, so queue steps and world parts land in one
    // list and their order can be compared. It must outlive the queue.
    explicit TStepRecorder(TCallLog& ALog) : TGameInputProcess(rs_Recording), Log(ALog) {}
    TCallLog& Log;
    // The answer given to the tick loop; a test sets it to false to make the loop wait instead of
    // running the tick.
    bool Ready = true;
    int32_t Waits = 0;
    void AcceptCommand(const TGameInputCommand&) override {}
    bool TickCommandsReady(uint32_t Tick) override {
        // Logged before answering, so a refused tick leaves its "ready" entry too.
        Log.push_back("ready " + std::to_string(Tick));
        return Ready;
    }
    void WaitStep(uint32_t Tick) override {
        // Never reset here, so WaitCount gives all the waits since the queue was made.
        Waits++;
        Log.push_back("wait " + std::to_string(Tick));
    }
    int32_t WaitCount() const override { return Waits; }
    void ReplayStep(uint32_t Tick) override { Log.push_back("replay " + std::to_string(Tick)); }
    void PlayStep(uint32_t Tick) override { Log.push_back("play " + std::to_string(Tick)); }
    void UpdateStep(uint32_t Tick) override { Log.push_back("update " + std::to_string(Tick)); }
};

// The speeds in Asked are set one after the other on a fresh game; the last three fields are what
// must hold after the last of them.
struct TSpeedCase {
    TSessionMode Mode;
    std::vector<uint16_t> Asked;
    uint16_t Speed, Ticks, Interval;
};

} // namespace

TEST(GameSpeed, TicksAndIntervalRoundHalvesToEven) {
    // Ticks per event are a quarter of the speed, rounded, but at least 1: speed 2 gives 0.5,
    // which would round to 0, yet expects 1. The interval is then 100 / speed x ticks, so speed 14
    // gives 4 ticks and 28.57, rounded to 29. Asking for the current speed again goes back to 1,
    // while {3, 6} just changes to 6. A live multiplayer game and the editor stay at 1 whatever is
    // asked, but a multiplayer replay takes any speed listed here.
    const std::vector<TSpeedCase> cases = {
        {sm_Single, {1}, 1, 1, 100},       {sm_Single, {2}, 2, 1, 50},
        {sm_Single, {3}, 3, 1, 33},        {sm_Single, {5}, 5, 1, 20},
        {sm_Single, {6}, 6, 2, 33},        {sm_Single, {10}, 10, 2, 20},   // 2.5 ticks round to 2
        {sm_Single, {14}, 14, 4, 29},      {sm_Single, {18}, 18, 4, 22},   // 3.5 to 4, 4.5 to 4
        {sm_Single, {300}, 300, 75, 25},   {sm_Single, {3, 3}, 1, 1, 100}, // asked again: normal
        {sm_Single, {3, 6}, 6, 2, 33},     {sm_SingleReplay, {10}, 10, 2, 20},
        {sm_Multiplayer, {10}, 1, 1, 100}, {sm_Multiplayer, {3, 3}, 1, 1, 100},
        {sm_MapEditor, {6}, 1, 1, 100},    {sm_MultiplayerReplay, {300}, 300, 75, 25},
    };
    TRecordingHost host;
    TFakeClock clock;
    for (const TSpeedCase& c : cases) {
        // Lives for one round of the loop only, so each case starts from a new game and no two
        // games exist at once.
        TVynGame game(c.Mode, nullptr, nullptr);
        for (uint16_t s : c.Asked) game.SetSpeed(s);
        SCOPED_TRACE(testing::Message() << "mode " << int(c.Mode) << " last asked " << c.Asked.back());
        EXPECT_EQ(game.GameSpeed, c.Speed);
        EXPECT_EQ(game.TicksPerStep, c.Ticks);
        EXPECT_EQ(game.Timer.Interval, c.Interval);
    }
    {
        // With this switch on, a live multiplayer game takes a new speed too: 6 / 4 is 1.5, so 2
        // ticks. The block ends this game before the next one is made.
        TScopedSwitch<bool> speedup(SW_MULTIPLAYER_SPEEDUP, true);
        TVynGame game(sm_Multiplayer, nullptr, nullptr);
        game.SetSpeed(6);
        EXPECT_EQ(game.TicksPerStep, 2);
    }
    // The pace replaces the 100 behind the table's intervals, and it is set before the game that
    // uses it is made.
    host.Pace = 150;
    TVynGame game(sm_Single, nullptr, nullptr);
    game.SetSpeed(6);
    EXPECT_EQ(game.Timer.Interval, 50u); // Round(150 / 6 x 2)
    EXPECT_EQ(host.Log.back(), "clock 6");
}

TEST(GameTimer, FiresOnceTheIntervalHasPassedOnTheClock) {
    TFakeClock clock(1000);
    TVynGameTimer t;
    int n = 0;
    t.OnTimer = [&] { n++; };
    t.Interval = 33;
    t.SetEnabled(true);
    // The clock starts at 1000, so 1032 is one short of the interval and 1033 is the first time
    // that fires.
    clock.Advance(32);
    EXPECT_FALSE(t.Poll());
    clock.Advance(1);
    EXPECT_TRUE(t.Poll());
    clock.Advance(500); // a late event is one event
    // 500 on the clock covers 15 whole intervals. The missed ones are dropped, not queued, which
    // is why the next poll finds nothing due.
    EXPECT_TRUE(t.Poll());
    EXPECT_FALSE(t.Poll());
    t.SetEnabled(false);
    clock.Advance(100);
    EXPECT_FALSE(t.Poll());
    EXPECT_EQ(n, 2);
}

TEST(GameTick, RunsItsPartsInOrder) {
    TRecordingHost host;
    TGameWorld w(sm_Single, OpenRows(8, 8), 1);
    auto q = std::make_unique<TStepRecorder>(host.Log);
    // Ownership of the queue moves into Start; this plain pointer lets the test change Ready while
    // the game runs.
    TStepRecorder* rec = q.get();
    w.Start("", std::move(q));
    // Switched on only after the start, and the log is emptied, so the list below holds just the
    // one event.
    host.LogTicks = true;
    host.Log.clear();
    w.Run(1);
    // The queue is asked before anything in the world moves, and its play and update steps come
    // after the whole world has been updated.
    EXPECT_EQ(host.Log, (TCallLog{"ready 1", "events 1", "terrain", "players 1", "projectiles", "play 1",
                                  "update 1", "alerts"}));

    // A tick that cannot run yet waits; after more than 5 waits in a row the wait screen shows,
    // and the next tick that runs hides it.
    rec->Ready = false;
    host.Log.clear();
    w.Run(1);
    // The queue is asked about the coming tick, 2, but the wait step gets the current one, 1,
    // because the tick counter has not moved. No world part runs, while the update step and the
    // alerts still do.
    EXPECT_EQ(host.Log, (TCallLog{"ready 2", "wait 1", "update 1", "alerts"}));
    // That makes 5 waits, which is not yet more than 5; the sixth, in the next event, brings up
    // the wait screen.
    w.Run(4);
    EXPECT_FALSE(w.Game().WaitingForNetwork);
    w.Run(1);
    EXPECT_TRUE(w.Game().WaitingForNetwork);
    // Third from the end because the update step and the alerts still follow it in the same event.
    EXPECT_EQ(host.Log[host.Log.size() - 3], "netwait on");
    rec->Ready = true;
    host.Log.clear();
    w.Run(1);
    // Entry 0 is the "ready" question, so the wait screen goes as soon as the answer is yes,
    // before the events and the world run.
    EXPECT_EQ(host.Log[1], "netwait off");
    EXPECT_FALSE(w.Game().WaitingForNetwork);
    EXPECT_EQ(w.Game().GameTick, 2u);
}

TEST(GameTick, ReplayRunsTheReplayStepAfterTheWorld) {
    TRecordingHost host;
    TGameWorld w(sm_SingleReplay, OpenRows(8, 8), 1);
    w.Start("", std::make_unique<TStepRecorder>(host.Log));
    host.LogTicks = true;
    host.Log.clear();
    w.Run(1);
    // A replay neither asks whether the tick is ready nor calls the play and update steps; the
    // replay step takes their place.
    EXPECT_EQ(host.Log, (TCallLog{"events 1", "terrain", "players 1", "projectiles", "replay 1", "alerts"}));
}

TEST(GameTick, GameFreedInsideThePlayersUpdateEndsTheEventThere) {
    TRecordingHost host;
    TGameWorld w(sm_Single, OpenRows(8, 8), 1);
    w.Start("", std::make_unique<TStepRecorder>(host.Log));
    // 300 gives 75 ticks an event, so the game disappears with 73 ticks of the same event still
    // due.
    w.Game().SetSpeed(300);
    host.LogTicks = true;
    host.Log.clear();
    host.DuringPlayers = [&](uint32_t Tick) {
        // Frees the game while its own tick loop is still on the call stack. After this call the
        // loop may touch neither the game nor the world.
        if (Tick == 2) host.StopGame(gr_Cancel, "");
    };
    w.Run(1);
    EXPECT_EQ(gGame, nullptr);
    ASSERT_GE(host.Log.size(), 2u);
    EXPECT_EQ(host.Log[host.Log.size() - 2], "players 2");
    // As the last entry it shows that the projectiles, the queue's steps, the alerts and the
    // remaining ticks were all skipped.
    EXPECT_EQ(host.Log.back(), "stop gr_Cancel");
    EXPECT_EQ(gTerrain, nullptr);
    EXPECT_EQ(gPlayers, nullptr);
}

TEST(GameOutcome, SinglePlayerWinHoldsAfterTheTickAndSkipsTheRestOfTheEvent) {
    TRecordingHost host;
    worldfix::TSoundRecorder sound;
    TGameWorld w(sm_Single, OpenRows(8, 8), 2);
    w.Start();
    w.Game().SetSpeed(300); // 75 ticks an event
    host.DuringPlayers = [&](uint32_t Tick) {
        // Only requests the hold. Tick 3 is finished first, then the other 72 ticks of the event
        // are dropped.
        if (Tick == 3) w.Game().PlayerWon(0);
    };
    host.LogTicks = true;
    host.Log.clear();
    w.Run(1);
    EXPECT_EQ(w.Game().GameTick, 3u);
    EXPECT_TRUE(w.Game().IsPaused);
    // The request is used up once the hold is in force; IsPaused carries the state from then on.
    EXPECT_FALSE(w.Game().HoldRequested);
    EXPECT_EQ(w.Game().GameResult, gr_Win);
    EXPECT_EQ(sound.FileSounds, std::vector<TFileSound>{fs_Victory});
    EXPECT_EQ(host.Log.back(), "playmore gr_Win");
    // The alerts are still updated in the shortened event, before the panel is shown.
    EXPECT_EQ(host.Log[host.Log.size() - 2], "alerts");
    w.Run(5); // on hold: nothing runs
    EXPECT_EQ(w.Game().GameTick, 3u);
    w.Game().HoldGame(false, gr_Win); // continue playing
    w.Run(1);
    // 3 ticks before the hold and one full event of 75 after it.
    EXPECT_EQ(w.Game().GameTick, 78u);

    // A defeat outside multiplayer is requested the same way.
    w.Game().PlayerLost(0);
    // No event has run since the call, so the request is still open and its result can be read.
    EXPECT_TRUE(w.Game().HoldRequested);
    EXPECT_EQ(w.Game().HoldResult, gr_Defeat);
    EXPECT_EQ(sound.FileSounds.back(), fs_Defeat);
}

TEST(GameOutcome, MultiplayerOutcomeShowsThePanelAndGoesOn) {
    TRecordingHost host;
    TFakeNetwork net;
    TGameWorld w(sm_Multiplayer, OpenRows(8, 8), 2, &net);
    w.Game().Options.Peacetime = 0;
    w.Start("", std::make_unique<TStepRecorder>(host.Log));
    w.Game().PlayerLost(1);
    // One player's defeat must not stop the game for the others, so no hold is requested and a
    // network message tells them.
    EXPECT_FALSE(w.Game().HoldRequested);
    ASSERT_EQ(net.Log.size(), 1u);
    EXPECT_NE(net.Log[0].find(" sound"), std::string::npos);
    w.Game().PlayerWon(0);
    EXPECT_FALSE(w.Game().HoldRequested);
    EXPECT_EQ(w.Game().GameResult, gr_Win);
    EXPECT_EQ(host.Log.back(), "mpplaymore gr_Win");
}

TEST(GamePeacetime, SoundsAtOneTickLeftOnlyInMultiplayerAndItsReplay) {
    struct TCase {
        TSessionMode Mode;
        bool Sounds;
    };
    for (const TCase& c : {TCase{sm_Single, false}, TCase{sm_Multiplayer, true},
                           TCase{sm_SingleReplay, false}, TCase{sm_MultiplayerReplay, true}}) {
        SCOPED_TRACE(int(c.Mode));
        TRecordingHost host;
        TFakeNetwork net;
        worldfix::TSoundRecorder sound;
        TGameWorld w(c.Mode, OpenRows(8, 8), 1, &net);
        // One unit of peacetime is 600 ticks, so the moment with one tick left is tick 599.
        w.Game().Options.Peacetime = 1;
        w.Start("", c.Mode == sm_Multiplayer ? std::make_unique<TStepRecorder>(host.Log) : nullptr);
        // Without this a replay with no commands would hold after its first tick, and the loop
        // below would never reach 700.
        w.Game().SkipReplayEndCheck = true;
        uint32_t soundedAt = 0;
        while (w.Game().GameTick < 700) {
            // At the starting speed one event is one tick, so the tick noted is exactly the one
            // that sounded.
            w.Run(1);
            if (!sound.FileSounds.empty() && soundedAt == 0) soundedAt = w.Game().GameTick;
        }
        if (c.Sounds) {
            EXPECT_EQ(sound.FileSounds, std::vector<TFileSound>{fs_PeaceTime});
            EXPECT_EQ(soundedAt, 599u);
        } else
            EXPECT_TRUE(sound.FileSounds.empty());
        // A multiplayer replay plays the sound but sends no text; only the live game writes to the
        // network.
        EXPECT_EQ(net.Log.size(), c.Mode == sm_Multiplayer ? 1u : 0u); // text 1878, without the chat sound
        if (!net.Log.empty()) {
            EXPECT_EQ(net.Log[0].find(" sound"), std::string::npos);
        }
        EXPECT_FALSE(w.Game().IsPeacetime());
    }
}

TEST(GameTick, AutosavesEveryMinuteOnlyWhileTheSettingIsOn) {
    TRecordingHost host;
    TGameWorld w(sm_Single, OpenRows(8, 8), 1);
    w.Start();
    w.Game().SetSpeed(300);
    w.RunToTick(1300);
    // The saves due at 600 and 1200 have passed with the setting off and are not made up for: the
    // next one comes at 1800.
    host.AutosaveOn = true;
    w.RunToTick(2500);
    TCallLog saves;
    for (const std::string& s : host.Log)
        if (s.rfind("autosave", 0) == 0) saves.push_back(s);
    EXPECT_EQ(saves, (TCallLog{"autosave 1800", "autosave 2400"}));
}

TEST(GameReplayBar, StepOneTickRunsExactlyOneTickThenPauses) {
    TRecordingHost host;
    TGameWorld w(sm_SingleReplay, OpenRows(8, 8), 1);
    w.Start();
    w.Game().SkipReplayEndCheck = true;
    w.Game().SetSpeed(300);
    w.Run(1);
    EXPECT_EQ(w.Game().GameTick, 75u);
    w.Game().IsPaused = true;
    // Drops the speed to 1, so that the next event holds one tick instead of 75.
    w.Game().StepOneTick();
    w.Game().IsPaused = false;
    EXPECT_EQ(w.Game().GameSpeed, 1);
    // Three events are offered, but the first one pauses the game again after tick 76 and the
    // other two do nothing.
    w.Run(3);
    EXPECT_EQ(w.Game().GameTick, 76u);
    EXPECT_TRUE(w.Game().IsPaused);
}

TEST(GameReplayBar, RestartStartsTheBaseSaveAndKeepsTheCamera) {
    TRecordingHost host;
    TTempExeDir exe;
    TGameWorld w(sm_SingleReplay, OpenRows(8, 8), 1);
    w.Start();
    w.Game().SaveFile = "Saves/Evening.sav";
    w.Game().ActiveInterface->SetViewPosition({5, 6});
    w.Game().ActiveInterface->SetViewZoom(2);
    w.Game().RestartReplay();
    // The base save has the save's name with the ending .bas, and the relative path is resolved
    // against the program folder.
    EXPECT_EQ(host.Log[host.Log.size() - 2], "replay " + exe.Path() + "Saves/Evening.bas");
    EXPECT_EQ(w.Game().ActiveInterface->ViewPosition().X, 5);
    EXPECT_EQ(w.Game().ActiveInterface->ViewZoom(), 2);
}

TEST(GameReplayBar, StepOneTickOutsideAReplayIsAnAssertion) {
    TRecordingHost host;
    TFakeClock clock;
    TVynGame game(sm_Single, nullptr, nullptr);
    try {
        game.StepOneTick();
        FAIL();
    } catch (const EAssertionFailed& E) {
        EXPECT_EQ(E.Message(), "We can work step-by-step only in Replay");
    }
}

TEST(GameReplay, AReplayWithoutCommandsEndsAfterItsFirstTick) {
    TRecordingHost host;
    TGameWorld w(sm_SingleReplay, OpenRows(8, 8), 1);
    w.Start();
    EXPECT_FALSE(w.Queue().ReplayEnded() && w.Game().GameTick > 0);
    w.Run(5);
    // The end is checked after a tick, so one tick runs before the hold and the other four events
    // do nothing.
    EXPECT_EQ(w.Game().GameTick, 1u);
    EXPECT_TRUE(w.Game().IsPaused);
    EXPECT_EQ(w.Game().GameResult, gr_ReplayEnd);
    // Continued after its end it runs on without asking again.
    w.Game().SkipReplayEndCheck = true;
    w.Game().HoldGame(false, gr_ReplayEnd);
    w.Run(5);
    EXPECT_EQ(w.Game().GameTick, 6u);
}

TEST(GameStart, HumanPlayerOfAnotherTypeIsAMissionError) {
    TRecordingHost host;
    TGameWorld w(sm_Single, OpenRows(8, 8), 2);
    try {
        w.Game().StartFromWorld("Test", 1, "");
        FAIL();
    } catch (const EAssertionFailed&) {
        // The mission data is at fault here, so the player has to get a readable game error and
        // not an assertion.
        FAIL() << "an assertion";
    } catch (const EGameError& E) {
        EXPECT_EQ(E.Message(), "The human player 1 is not of player type human");
    }
    // Player 5 does not exist in a world of two, and this too must be a game error.
    EXPECT_THROW(w.Game().StartFromWorld("Test", 5, ""), EGameError);
    // A refused start leaves no command queue behind.
    EXPECT_EQ(w.Game().GameInputProcess, nullptr);
}

TEST(GameStart, EmptyMapInTheEditorHasEightRevealedPlayersAndTheCameraAtItsCentre) {
    TRecordingHost host;
    TFakeClock clock;
    // Made with new because the test frees it itself and then checks that gGame is cleared.
    TVynGame* game = new TVynGame(sm_MapEditor, nullptr, nullptr);
    game->SetKindTables(&worldfix::TestUnitDat(), &worldfix::TestHouseDat());
    gTerrain->SetDataTables(asciimap::TestTileData(), asciimap::TestObjectData());
    game->StartEmptyMap(40, 24);
    EXPECT_EQ(gPlayers->Count(), 8);
    EXPECT_EQ(gLocalPlayer, &gPlayers->GetPlayer(0));
    EXPECT_EQ(gLocalPlayer->PlayerType, pct_Human);
    EXPECT_EQ(game->GameInputProcess, nullptr);
    // On a map of 40 x 24, 39 and 23 are one less than the size, so the far corner is checked and
    // not just the area around the camera.
    for (int i = 0; i < 8; i++) EXPECT_EQ(gPlayers->PlayerTileVisibility(i, 39, 23), 255) << i;
    EXPECT_EQ(host.Log.back(), "view 20 12");
    // The editor counts no ticks; its animations step once an event.
    const uint32_t anim = gTerrain->AnimStep;
    clock.Advance(100);
    game->Timer.Poll();
    EXPECT_EQ(game->GameTick, 0u);
    EXPECT_EQ(gTerrain->AnimStep, anim + 1);
    delete game;
    EXPECT_EQ(gGame, nullptr);
}

TEST(GameContext, TheGameAnswersTheWorld) {
    TRecordingHost host;
    TGameWorld w(sm_SingleReplay, OpenRows(8, 8), 1);
    EXPECT_TRUE(GameContext().HasGame());
    EXPECT_TRUE(GameContext().IsReplay());
    const int32_t id = GameContext().NextID();
    // The counter is raised first and then returned, so the new ID equals the counter's value
    // after the call.
    EXPECT_EQ(id, int32_t(w.Game().IDCounter));
    w.Game().IsPaused = true;
    EXPECT_TRUE(GameContext().IsPaused());
    GameContext().AddMessage(2, "hello", P(1, 1));
    EXPECT_EQ(host.Log.back(), "message 2 hello");
}

namespace {
// Notes the program sounds in the host's log, where the tick's parts are.
class TLoggedSound : public TSoundLibNull {
public:
    // Makes itself the sound library at once; the destructor sets none rather than the one that
    // was there before.
    explicit TLoggedSound(TCallLog& ALog) : Log(ALog) { SetSoundLib(this); }
    ~TLoggedSound() override { SetSoundLib(nullptr); }
    void PlayFileSound(TFileSound S, bool, float) override {
        Log.push_back("sound " + std::to_string(int(S)));
    }
    TCallLog& Log;
};
} // namespace

TEST(GameTick, PeacetimeIsCheckedAfterTheEventsAndBeforeTheTerrain) {
    TRecordingHost host;
    // Declared after the host, so it is destroyed first and never holds a log that is gone.
    TLoggedSound sound(host.Log);
    TFakeNetwork net;
    TGameWorld w(sm_Multiplayer, OpenRows(8, 8), 1, &net);
    w.Game().Options.Peacetime = 1;
    w.Game().MissionMode = mm_Tactic;
    w.Start("", std::make_unique<TStepRecorder>(host.Log));
    // One tick short of the peacetime sound, so the single event below is tick 599.
    w.RunToTick(598);
    host.LogTicks = true;
    host.Log.clear();
    w.Run(1);
    EXPECT_EQ(host.Log, (TCallLog{"ready 599", "events 599", "sound 9", "terrain", "players 599",
                                  "projectiles", "play 599", "update 599", "alerts"}));
    // The host reports the map once, at tick 1200 of a tactic mission.
    w.RunToTick(1300);
    EXPECT_EQ(net.Log.back(), "mapinfo Test");
    EXPECT_EQ(std::count(net.Log.begin(), net.Log.end(), "mapinfo Test"), 1);
}

TEST(GameTick, RandomCheckCommandAfterEveryPlayedTickWhileItsSwitchIsOn) {
    TRecordingHost host;
    TScopedSwitch<bool> on(SW_RANDOM_CHECK_COMMANDS, true);
    TGameWorld w(sm_Single, OpenRows(8, 8), 1);
    w.Start();
    w.Run(3);
    // Nobody gives a command here, so the three stored ones all come from the check. The queue
    // counts its commands from 1.
    ASSERT_EQ(w.Queue().Count(), 3);
    for (int32_t i = 1; i <= 3; i++) {
        EXPECT_EQ(w.Queue().Stored(i).Command.Kind, pc_RandomCheck);
        EXPECT_EQ(w.Queue().Stored(i).Tick, uint32_t(i));
    }
}
