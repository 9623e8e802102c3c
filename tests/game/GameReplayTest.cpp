// The single-player queue and the replay file: the file's bytes, damaged files, and a recorded game
// whose replay from the same start reaches the same world and the same seed.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "Vyn_GameReplay.h"
#include "Vyn_Random.h"

using namespace gamefix;

namespace {

std::vector<std::string> Rows32() {
    return PondRows32();
}

void Populate(TGameWorld& W) {
    PopulateTwoTowns(W);
}

// The commands issued after the given tick ran (0: before the first tick).
void IssueAt(uint32_t Tick, TGameInputProcess& Q) {
    IssueOpening(Tick, Q);
    // Looked up on each call, because the house belongs to the world now running and a pointer
    // kept from one game would not hold in the next.
    const TVynHouse* quarry = gPlayers->GetPlayer(0).Houses.Items(0);
    switch (Tick) {
    case 7:
        Q.IssueFieldPlan(pc_ToggleFieldPlan, P(12, 10), 1);
        Q.IssueFieldPlan(pc_ToggleFieldPlan, P(13, 10), 1);
        break;
    case 300:
        Q.IssueRemoveAt(pc_RemoveFieldPlan, P(12, 10));
        Q.IssueHouseToggle(pc_HouseRepairToggle, quarry);
        break;
    case 444:
        Q.IssueBeacon(pc_MapBeacon, {5.5f, 6.25f});
        Q.IssueDebugCommand(pc_RandomCheck);
        break;
    case 640:
        Q.IssueFieldPlan(pc_ToggleFieldPlan, P(4, 14), 2);
        Q.IssueFieldPlan(pc_ToggleFieldPlan, P(5, 14), 2);
        break;
    case 901:
        // The save goes through the queue like the other commands, so it gets an entry, text
        // included, that the replay has to pass over without saving.
        Q.IssueSaveGame(pc_SaveGame, "Late");
        Q.IssueRemoveAt(pc_RemoveHousePlan, P(8, 18));
        break;
    }
}

struct TRun {
    // Compared besides the world bytes, since one random draw too many or too few can leave the
    // world equal and still shift the seed.
    int32_t Seed;
    std::vector<uint8_t> Bytes;
    std::vector<uint8_t> AfterStart; // the world once the commands of tick 0 ran
};

// Where entry I (1-based) of replay file bytes starts.
size_t EntryOffset(const std::vector<uint8_t>& B, int32_t I) {
    // Two length bytes, the version text and a four-byte count come first. With the 13 characters
    // of "Brenlow r4001" the first entry starts at 2 + 13 + 4 = 19. Only the low length byte is
    // read, so the text must stay under 256 characters.
    size_t at = 2 + B[0] + 4;
    for (int32_t e = 1; e < I; e++) {
        // An entry is a four-byte tick, 20 bytes of command plus its text, and a four-byte draw.
        // The text length sits low byte first at bytes 17 and 18 of the command, so the entries
        // have to be walked from the start.
        const size_t text = B[at + 4 + 17] | size_t(B[at + 4 + 18]) << 8;
        at += 4 + 20 + text + 4;
    }
    return at;
}

} // namespace

TEST(ReplayFile, BytesRoundTripAndDamagedCopiesChangeNothing) {
    TRecordingHost host;
    TGameWorld w(sm_Single, OpenRows(16, 16), 1);
    w.Start();
    w.Queue().IssueFieldPlan(pc_ToggleFieldPlan, P(3, 3), 1);
    w.Run(2);
    w.Queue().IssueSaveGame(pc_SaveGame, "Morning");
    w.Queue().IssueDebugCommand(pc_RandomCheck);
    const std::vector<uint8_t> bytes = w.Queue().ReplayBytes();
    // The text "Morning" adds 7 bytes to the three entries of 28, which makes 110 in all.
    ASSERT_EQ(bytes.size(), 15u + 4 + 3 * 28 + 7);

    TGameInputProcess_Single back(rs_Replaying);
    TVynMemoryStream s = worldfix::StreamOf(bytes, bytes.size());
    back.LoadReplayBytes(s);
    EXPECT_EQ(back.ReplayBytes(), bytes);
    // Stored counts from 1: the field plan of tick 0 is entry 1 and the save is entry 2.
    EXPECT_EQ(back.Stored(2).Command.Text, "Morning");
    EXPECT_EQ(back.Stored(2).Tick, 2u);
    EXPECT_EQ(back.LastStoredTick(), 2u);

    std::vector<uint8_t> version = bytes;
    // Offset 14 is the last character of the version text, so the length and all that follows stay
    // valid.
    version[14] = '2'; // "Brenlow r4002"
    std::vector<uint8_t> huge = bytes;
    huge[15] = huge[16] = huge[17] = 0xFF;
    huge[18] = 0x7F;
    // Offset 15 is the entry count. Writing 2 there leaves the 28 bytes of the third entry unread.
    // After each failed load the queue must still give the bytes it held before.
    worldfix::ExpectDamagedCopiesFail(
        bytes, 1,
        {{15, {0xFF, 0xFF, 0xFF, 0x7F}, "a count far beyond the bytes"},
         {15, {0xFF, 0xFF, 0xFF, 0xFF}, "a negative count"},
         {15, {0x02, 0, 0, 0}, "bytes past the last entry"}},
        [&](TVynMemoryStream& S) { back.LoadReplayBytes(S); }, [&] { return back.ReplayBytes(); });
    TVynMemoryStream v = worldfix::StreamOf(version, version.size());
    try {
        back.LoadReplayBytes(v);
        FAIL();
    } catch (const EStreamError& E) {
        EXPECT_EQ(E.Message(), "Old or unexpected replay file. Brenlow r4001 is required.");
    }

    TTempDir dir;
    w.Queue().SaveToFile(dir.File("a.rpl"));
    EXPECT_EQ(ReadFileBytes(dir.File("a.rpl")), bytes);
    TGameInputProcess_Single fromFile(rs_Replaying);
    // A missing file is no error: the load returns and the queue stays empty.
    fromFile.LoadFromFile(dir.File("missing.rpl"));
    EXPECT_EQ(fromFile.Count(), 0);
    fromFile.LoadFromFile(dir.File("a.rpl"));
    EXPECT_EQ(fromFile.ReplayBytes(), bytes);
    // 40 bytes hold the 19 of the header and 21 of the first entry's 28, so reading stops inside
    // an entry.
    WriteFileBytes(dir.File("cut.rpl"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40));
    try {
        fromFile.LoadFromFile(dir.File("cut.rpl"));
        FAIL();
    } catch (const EStreamError& E) {
        EXPECT_NE(E.Message().find("cut.rpl"), std::string::npos) << E.Message();
    }
    // The failed load must keep the entries of the good file read before it.
    EXPECT_EQ(fromFile.ReplayBytes(), bytes);
}

// Record writes game.rpl into Dir, so it has to run before a Replay of that file. Both log to the
// same Host, which is why the tests clear the log in between.
class ReplayGame : public testing::Test {
protected:
    TTempDir Dir;
    TRecordingHost Host;
    bool CornSown = false; // the real build task made the corn field of the opening

    TRun Record() {
        TGameWorld w(sm_Single, Rows32(), 2);
        Populate(w);
        w.Start();
        IssueAt(0, w.Queue());
        TRun r;
        r.AfterStart = TGameWorld::WorldBytes();
        const TVynPoint start = w.Player(0).Units.Items(0)->CurrPosition;
        for (uint32_t t = 1; t <= 1000; t++) {
            w.Run(1);
            EXPECT_EQ(w.Game().GameTick, t);
            // Issued after tick t has run, so the commands carry t and come before tick t + 1.
            IssueAt(t, w.Queue());
        }
        EXPECT_NE(w.Player(0).Units.Items(0)->CurrPosition, start) << "the serfs walk";
        // Kept in the fixture because the world is gone once Record returns.
        CornSown = gTerrain->IsCornFieldAt(P(11, 10));
        w.Queue().SaveToFile(Dir.File("game.rpl"));
        r.Seed = GetRandomSeed();
        r.Bytes = TGameWorld::WorldBytes();
        return r;
    }

    TRun Replay(const std::string& File) {
        TGameWorld w(sm_SingleReplay, Rows32(), 2);
        Populate(w);
        w.Start(File);
        TRun r;
        // No commands are issued here: those of tick 0 must already have run from the file when
        // Start returns.
        r.AfterStart = TGameWorld::WorldBytes();
        w.Game().SkipReplayEndCheck = true;
        // A declined inconsistency ends the game and clears gGame, so it is tested before each
        // use. The last recorded command is from tick 901, yet the run goes on to 1000 to match
        // Record.
        while (gGame && gGame->GameTick < 1000) {
            w.Run(1);
            if (gGame && gGame->IsPaused) break;
        }
        // Only AfterStart is filled in here, so a caller that lets the replay end early must not
        // compare Seed or Bytes.
        if (!gGame) return r;
        // Issued while watching: nothing changes, nothing is recorded.
        const std::vector<uint8_t> before = TGameWorld::WorldBytes();
        const int32_t count = w.Queue().Count();
        w.Queue().IssueFieldPlan(pc_ToggleFieldPlan, P(20, 20), 1);
        EXPECT_EQ(TGameWorld::WorldBytes(), before);
        EXPECT_EQ(w.Queue().Count(), count);
        // Read after the ignored command, so a random draw made by it would show up as a different
        // seed.
        r.Seed = GetRandomSeed();
        r.Bytes = before;
        return r;
    }
};

TEST_F(ReplayGame, ReplayReachesTheRecordedWorldAndSeed) {
    const TRun rec = Record();
    EXPECT_TRUE(CornSown) << "the workers work";
    EXPECT_NE(std::find(Host.Log.begin(), Host.Log.end(), "save Late"), Host.Log.end());
    Host.Log.clear();
    const TRun rep = Replay(Dir.File("game.rpl"));
    EXPECT_EQ(rep.AfterStart, rec.AfterStart) << "the commands of tick 0 run before the first tick";
    EXPECT_EQ(rep.Seed, rec.Seed);
    EXPECT_TRUE(rep.Bytes == rec.Bytes) << "world bytes differ at tick 1000";
    EXPECT_NE(rec.Bytes, rec.AfterStart);
    // Without its commands the same start ends elsewhere: the comparison has teeth.
    TGameInputProcess_Single(rs_Recording).SaveToFile(Dir.File("empty.rpl"));
    // Copied before the next replay adds its own lines, so the checks below see the full replay
    // alone.
    const std::vector<std::string> log = Host.Log;
    const TRun bare = Replay(Dir.File("empty.rpl"));
    EXPECT_NE(bare.Bytes, rec.Bytes);
    EXPECT_NE(bare.Seed, rec.Seed);
    for (const std::string& s : log) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(s.rfind("ask", 0), std::string::npos) << s;
        EXPECT_EQ(s.rfind("save", 0), std::string::npos) << "a replay saves nothing";
        EXPECT_EQ(s.rfind("beacon", 0), std::string::npos) << "a replay shows no beacons";
    }
}

TEST_F(ReplayGame, TamperedEntryIsTheInconsistencyAtItsTick) {
    Record();
    std::vector<uint8_t> b = ReadFileBytes(Dir.File("game.rpl"));
    // Entry 5 is the house plan issued after tick 55; its draw is the last 4 bytes of the entry.
    const size_t at = EntryOffset(b, 5), next = EntryOffset(b, 6);
    ASSERT_EQ(b[at] | b[at + 1] << 8, 55);
    ASSERT_EQ(b[at + 4], pc_AddHousePlan);
    // Flips the lowest bit of the stored draw. The value is sure to differ while the file keeps
    // its length and its commands.
    b[next - 4] ^= 0x01;
    WriteFileBytes(Dir.File("tampered.rpl"), b);

    Host.Log.clear();
    Replay(Dir.File("tampered.rpl"));
    std::vector<std::string> asks;
    for (const std::string& s : Host.Log)
        if (s.rfind("ask", 0) == 0) asks.push_back(s);
    // One question only: the game's own draws are untouched, so the later entries still agree.
    EXPECT_EQ(asks, std::vector<std::string>{"ask tick 55"});

    // Declining to go on ends the replay with an error.
    Host.Log.clear();
    Host.ContinueReplay = false;
    Replay(Dir.File("tampered.rpl"));
    EXPECT_EQ(gGame, nullptr);
    ASSERT_FALSE(Host.Log.empty());
    EXPECT_EQ(Host.Log.back(), "stop gr_Error");
}
