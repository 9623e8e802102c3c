#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestGameSession.h"
#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_Events.h"
#include "Vyn_Log.h"
#include "Vyn_Stream.h"

namespace {

// Runs the ticks From..To as the tick loop does: the time happening first, then the world, where
// Built says which house a player finishes in that tick.
void RunTicks(TTestGameSession& Game, TVynEventsManager& Events, uint32_t From, uint32_t To,
              uint32_t BuiltAt = 0) {
    for (uint32_t t = From; t <= To; t++) {
        Game.Tick = t;
        Events.HandleTime(t);
        if (t == BuiltAt) Events.HandleHouseBuilt(24, 0);
    }
}

std::vector<uint8_t> Saved(const TVynEventsManager& E) {
    TVynMemoryStream s;
    E.Save(s);
    return s.Bytes();
}

const char* const EVENTS_FILE = "// timed and delayed\r\n"
                                "TIME -1 600 SHOW_MESSAGE 0 5\r\n"
                                "HOUSE_BUILT 0 24 DELAYED_MESSAGE 0 100 7\r\n";

} // namespace

TEST(Events, TimedAndDelayedMessagesFireOnceAtTheirTicks) {
    TTestGameSession game;
    TTempDir dir;
    WriteFileText(dir.File("m.evt"), EVENTS_FILE);
    TVynEventsManager events;
    events.LoadFromFile(dir.File("m.evt"));
    ASSERT_EQ(events.Count(), 2);

    // The tannery is finished in tick 250: its message comes at 350, the timed one at 600.
    RunTicks(game, events, 1, 1000, 250);
    EXPECT_EQ(game.Messages, (std::vector<std::string>{"350: 0 text 7", "600: 0 text 5"}));
    EXPECT_EQ(events.Count(), 0);
}

TEST(Events, SaveBetweenTheHouseAndItsMessageKeepsTheMessage) {
    TTestGameSession game;
    TTempDir dir;
    WriteFileText(dir.File("m.evt"), EVENTS_FILE);
    TVynEventsManager events;
    events.LoadFromFile(dir.File("m.evt"));
    RunTicks(game, events, 1, 300, 250);
    const std::vector<uint8_t> bytes = Saved(events);
    ASSERT_EQ(bytes.size(), 4u + 2 * 26); // the delayed message and the timed one

    TVynEventsManager loaded;
    loaded.AddEvent(MakeEventTrigger(et_Defeated, 3), MakeEventAction(ea_Victory, 3)); // replaced
    TVynMemoryStream s;
    s.Write(bytes.data(), bytes.size());
    s.SetPosition(0);
    loaded.Load(s);
    EXPECT_EQ(Saved(loaded), bytes);
    RunTicks(game, loaded, 301, 1000);
    EXPECT_EQ(game.Messages, (std::vector<std::string>{"350: 0 text 7", "600: 0 text 5"}));

    // A cut or damaged section fails and leaves the list as it was.
    for (size_t n = 0; n < bytes.size(); n++) {
        TVynMemoryStream cut;
        cut.Write(bytes.data(), n);
        cut.SetPosition(0);
        EXPECT_THROW(events.Load(cut), EStreamError) << n;
        EXPECT_EQ(Saved(events), bytes) << n;
    }
    std::vector<uint8_t> bad = bytes;
    bad[4] = 3; // no such trigger kind
    TVynMemoryStream s2;
    s2.Write(bad.data(), bad.size());
    s2.SetPosition(0);
    EXPECT_THROW(events.Load(s2), EStreamError);
    EXPECT_EQ(Saved(events), bytes);
}

TEST(Events, TriggersMatchExactly) {
    TTestGameSession game;
    TVynEventsManager events;
    // Time happenings carry player -1: a rule for player 0 never fires.
    events.AddEvent(MakeEventTrigger(et_Time, 0, 10), MakeEventAction(ea_ShowMessage, 0, 1));
    events.AddEvent(MakeEventTrigger(et_HouseBuilt, 1, 22), MakeEventAction(ea_ShowMessage, 0, 2));
    events.AddEvent(MakeEventTrigger(et_Defeated, 2), MakeEventAction(ea_ShowMessage, 0, 3));
    // Two rules on one happening: the later one first.
    events.AddEvent(MakeEventTrigger(et_Time, -1, 20), MakeEventAction(ea_ShowMessage, 0, 4));
    events.AddEvent(MakeEventTrigger(et_Time, -1, 20), MakeEventAction(ea_ShowMessage, 0, 5));
    // A delay of 0 is never reached, a delay of 1 shows at the next tick.
    events.AddEvent(MakeEventTrigger(et_Time, -1, 30), MakeEventAction(ea_DelayedMessage, 0, 0, 6));
    events.AddEvent(MakeEventTrigger(et_Time, -1, 30), MakeEventAction(ea_DelayedMessage, 0, 1, 7));
    // Messages for another player are not shown here.
    events.AddEvent(MakeEventTrigger(et_Time, -1, 40), MakeEventAction(ea_ShowMessage, 1, 8));

    RunTicks(game, events, 1, 50);
    events.HandleHouseBuilt(22, 0); // another player's store
    events.HandleHouseBuilt(22, 1);
    events.HandleHouseBuilt(22, 1);
    events.HandleDefeated(2);
    events.HandleDefeated(2);
    EXPECT_EQ(game.Messages, (std::vector<std::string>{"20: 0 text 5", "20: 0 text 4", "31: 0 text 7",
                                                       "50: 0 text 2", "50: 0 text 3"}));
    ASSERT_EQ(events.Count(), 2); // the rule for player 0 at 10 and the delay of 0
    EXPECT_EQ(events.GetEvent(0).Trigger.Player, 0);
    EXPECT_EQ(events.GetEvent(1).Trigger.Params[0], 30);
}

TEST(Events, VictoryActsOnlyForThePlayerItNames) {
    TTestGameSession game;
    game.LocalPlayer = 0;
    TVynEventsManager events;
    events.AddEvent(MakeEventTrigger(et_Defeated, 0), MakeEventAction(ea_Victory, 1));
    events.AddEvent(MakeEventTrigger(et_Defeated, 2), MakeEventAction(ea_Victory, 0));
    // In single player the computer player's rule does not end the human's game.
    events.HandleDefeated(0);
    EXPECT_TRUE(game.Won.empty());
    events.HandleDefeated(2);
    EXPECT_EQ(game.Won, std::vector<int32_t>{0});

    // In multiplayer every player's victory counts on every computer.
    game.Multiplayer = true;
    events.AddEvent(MakeEventTrigger(et_Defeated, 0), MakeEventAction(ea_Victory, 1));
    events.HandleDefeated(0);
    EXPECT_EQ(game.Won, (std::vector<int32_t>{0, 1}));
}

TEST(Events, FileLinesThatAreNoRulesAreSkipped) {
    TTestGameSession game;
    TTempDir dir;
    gLog = new TVynLog(dir.File("Qor_events.log"));
    WriteFileText(dir.File("m.evt"), "//comment\r\n"
                                     "ab\r\n"
                                     "TIME -1 6x0 SHOW_MESSAGE 0 5\r\n"         // bad number
                                     "TIME -1 600 SHOW_MESSAGE 0 5 9\r\n"       // too many values
                                     "TIME -1 600 SHOW_MESSAGE 0\r\n"           // too few
                                     "TIME -1 600 SHOUT 0 5\r\n"                // unknown action
                                     "TIME -1 99999999999 SHOW_MESSAGE 0 5\r\n" // beyond 32 bits
                                     "TIME -1  600 SHOW_MESSAGE 0 5\r\n"        // an empty token
                                     "DEFEATED 1 VICTORY 1\r\n"
                                     "TIME -1 600 SHOW_MESSAGE 0 5 \r\n");
    TVynEventsManager events;
    events.LoadFromFile(dir.File("m.evt"));
    events.LoadFromFile(dir.File("none.evt")); // a mission without events keeps what it has
    delete gLog;
    gLog = nullptr;
    ASSERT_EQ(events.Count(), 2);
    EXPECT_EQ(events.GetEvent(0).Action.Kind, ea_Victory);
    EXPECT_EQ(events.GetEvent(1).Trigger.Params[0], 600);
    const std::string log = ReadFileText(dir.File("Qor_events.log"));
    for (int line : {3, 4, 5, 6, 7, 8})
        EXPECT_NE(log.find("m.evt line " + std::to_string(line) + " skipped"), std::string::npos) << line;
    EXPECT_EQ(log.find("line 1 "), std::string::npos);
    EXPECT_NE(log.find("none.evt was not found. It is okay for mission to have no events."),
              std::string::npos);
}
