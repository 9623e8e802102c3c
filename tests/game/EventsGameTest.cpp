#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GameFixture.h"
#include "Vyn_Events.h"

namespace {
// The application's part of a game: the events hear every tick.
class TEventsHost : public gamefix::TRecordingHost {
public:
    TVynEventsManager Events;
    void HandleTime(uint32_t Tick) override {
        gamefix::TRecordingHost::HandleTime(Tick);
        Events.HandleTime(Tick);
    }
};
} // namespace

// Without a session of its own the events act on the running game.
TEST(EventsInAGame, MessagesAndVictoryReachTheRunningGame) {
    TEventsHost host;
    gamefix::TGameWorld w(sm_Single, gamefix::OpenRows(8, 8), 2);
    w.Start();
    host.Events.AddEvent(MakeEventTrigger(et_Time, -1, 5), MakeEventAction(ea_ShowMessage, 0, 3));
    host.Events.AddEvent(MakeEventTrigger(et_Time, -1, 7), MakeEventAction(ea_Victory, 1)); // the computer's
    host.Events.AddEvent(MakeEventTrigger(et_Time, -1, 9), MakeEventAction(ea_Victory, 0));
    w.RunToTick(20);
    EXPECT_NE(std::find(host.Log.begin(), host.Log.end(), "message 0 ~~~MissionString 3 out of range!~~~"),
              host.Log.end());
    EXPECT_EQ(w.Game().GameTick, 9u);
    EXPECT_EQ(w.Game().GameResult, gr_Win);
    EXPECT_EQ(host.Log.back(), "playmore gr_Win");
}
