#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "TestGameContext.h"
#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Log.h"
#include "Vyn_MainLoopQueue.h"
#include "Vyn_Paths.h"
#include "Vyn_Saves.h"
#include "Vyn_Stream.h"
#include "Vyn_Utils.h"

namespace {

struct TSaveSpec {
    std::string Title = "Game";
    uint32_t Ticks = 0;
    uint8_t Players = 1;
    uint16_t Peacetime = 0;
    uint32_t DataCRC = 5; // the data checksum of the program that wrote it
};

class SavesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Context.DATCRC = 5;
        Context.Texts = {{1890, "Not a save: %s"}, {1891, "Saved by version %s"}, {2781, "Other data files"}};
        FOldLog = gLog;
        gLog = new TVynLog(Exe.File("Logs/test.log"));
        while (gMainLoopQueue.Drain() > 0) {
        }
    }
    void TearDown() override {
        delete gLog;
        gLog = FOldLog;
    }

    std::string Saves() const { return ExeDir + "Saves/"; }

    // A save's head as the game lays it out: the header, the options and the multiplayer flag;
    // the body is left out, the list never reads it.
    void WriteSave(const std::string& Name, const TSaveSpec& S) {
        TVynGameInfo g;
        g.Title = S.Title;
        g.TickCount = S.Ticks;
        g.MapSizeX = g.MapSizeY = 64;
        g.VictoryCondition = "Win";
        g.DefeatCondition = "Lose";
        g.PlayerCount = S.Players;
        TVynGameOptions o;
        o.Peacetime = S.Peacetime;
        const uint32_t crc = Context.DATCRC;
        Context.DATCRC = S.DataCRC; // the header stores the checksum of the data now loaded
        TVynMemoryStream s;
        g.Save(s);
        o.Save(s);
        s.WriteBoolean(false);
        Context.DATCRC = crc;
        WriteFileBytes(Saves() + Name, s.Bytes());
    }

    // Runs the main loop's queue until Done holds; false after ten seconds.
    static bool PumpUntil(const std::function<bool()>& Done, int Ms = 10000) {
        for (int i = 0; i < Ms; i++) {
            gMainLoopQueue.Drain();
            if (Done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    std::vector<std::string> Names(TVynSavesCollection& L) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < L.Count(); i++) out.push_back(L.GetSave(i)->FileName);
        return out;
    }

    TTempExeDir Exe;
    TTestGameContext Context;

private:
    TVynLog* FOldLog = nullptr;
};

} // namespace

TEST_F(SavesTest, ScanListsEverySaveWithItsTitleOrWhyItCannotBeUsed) {
    WriteSave("valid.sav", {.Title = "Valley", .Ticks = 600, .Players = 2, .Peacetime = 30});
    {
        TVynMemoryStream s;
        s.WriteString("Other_Format_Header");
        s.WriteCardinal(1);
        WriteFileBytes(Saves() + "foreign.sav", s.Bytes());
    }
    WriteSave("crc.sav", {.Title = "Checked", .DataCRC = 6});
    WriteSave("a.b.sav", {.Title = "Dotted", .Ticks = 36000});
    {
        TVynMemoryStream s;
        s.WriteString(TVynGameInfo::TAG);
        s.WriteString("r3999");
        WriteFileBytes(Saves() + "old.sav", s.Bytes());
    }
    // Left out: a cut header, names that are no safe names, a folder, other files.
    std::vector<uint8_t> cut = ReadFileBytes(Saves() + "valid.sav");
    cut.resize(cut.size() - 12);
    WriteFileBytes(Saves() + "cut.sav", cut);
    WriteSave("...sav", {});
    WriteSave("bell\x07.sav", {});
    ForceDirectories(Saves() + "folder.sav");
    WriteSave("valid.rpl", {});

    TVynSavesCollection list(ssByFileNameAsc);
    EXPECT_TRUE(list.ScanFinished);
    int refreshed = 0;
    list.Refresh(false, [&](TVynSavesCollection* Sender) {
        EXPECT_EQ(Sender, &list);
        EXPECT_FALSE(list.Scanning); // the handler may read the list
        refreshed++;
    });
    EXPECT_TRUE(list.Scanning);
    EXPECT_FALSE(list.ScanFinished);
    ASSERT_TRUE(PumpUntil([&] { return bool(list.ScanFinished); }));
    EXPECT_FALSE(list.Scanning);
    EXPECT_EQ(refreshed, 5);

    ASSERT_EQ(Names(list), (std::vector<std::string>{"a.b", "crc", "foreign", "old", "valid"}));
    const struct {
        const char* Title;
        const char* Error;
        bool Valid;
    } expect[] = {
        {"Dotted", "", true},
        {"Other data files", "Other data files", false},
        {"Not a save: Other_Fo", "Not a save: Other_Fo", false},
        {"Saved by version r3999", "Saved by version r3999", false},
        {"Valley", "", true},
    };
    for (int i = 0; i < 5; i++) {
        const TVynSaveInfo& s = *list.GetSave(i);
        EXPECT_EQ(s.GameInfo->Title, expect[i].Title) << s.FileName;
        EXPECT_EQ(s.SaveError, expect[i].Error) << s.FileName;
        EXPECT_EQ(s.IsValid(), expect[i].Valid) << s.FileName;
        EXPECT_EQ(s.Path, Saves());
        EXPECT_EQ(s.CRC, Adler32OfFile(Saves() + s.FileName + ".sav"));
    }
    EXPECT_EQ(list.GetSave(0)->GameInfo->GetTitleWithTime(), "Dotted 01:00:00");
    EXPECT_EQ(list.GetSave(4)->GameOptions->Peacetime, 30);
    EXPECT_EQ(list.GetSave(4)->GameInfo->PlayerCount, 2);
    EXPECT_THROW(list.GetSave(5), EAssertionFailed);

    const std::string log = ReadFileText(Exe.File("Logs/test.log"));
    EXPECT_NE(log.find("Save cut skipped"), std::string::npos) << log;
    EXPECT_NE(log.find("Save skipped: its name is not a usable file name"), std::string::npos);

    TVynSaveInfo missing(Saves(), "nothing");
    EXPECT_EQ(missing.SaveError, "File not exists");
    EXPECT_FALSE(missing.IsValid());
}

TEST_F(SavesTest, SortsByEachKeyBothWays) {
    WriteSave("b.sav", {.Title = "zeta", .Ticks = 6000, .Players = 1});
    WriteSave("A.sav", {.Title = "Eta", .Ticks = 600, .Players = 3});
    WriteSave("c.sav", {.Title = "theta", .Ticks = 60, .Players = 2});
    TVynSavesCollection list(ssByTimeAsc);
    list.Refresh(false, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return bool(list.ScanFinished); }));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"c", "A", "b"}));

    const struct {
        TSavesSortMethod Method;
        std::vector<std::string> Order;
    } cases[] = {
        {ssByFileNameDesc, {"c", "b", "A"}},    {ssByFileNameAsc, {"A", "b", "c"}},
        {ssByDescriptionDesc, {"b", "c", "A"}}, {ssByDescriptionAsc, {"A", "c", "b"}},
        {ssByTimeDesc, {"b", "A", "c"}},        {ssByTimeAsc, {"c", "A", "b"}},
        {ssByPlayersDesc, {"A", "c", "b"}},     {ssByPlayersAsc, {"b", "c", "A"}},
    };
    for (const auto& k : cases) {
        int done = 0;
        list.Sort(k.Method, [&](TVynSavesCollection*) { done++; });
        EXPECT_EQ(Names(list), k.Order) << int(k.Method);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(list.SortMethod, k.Method);
    }
}

TEST_F(SavesTest, DeletingASaveRemovesItsFilesAndKeepsTheOrder) {
    for (const char* n : {"a", "b", "c"}) {
        WriteSave(std::string(n) + ".sav", {});
        WriteFileText(Saves() + n + ".rpl", "r");
        WriteFileText(Saves() + n + ".bas", "b");
    }
    TVynSavesCollection list(ssByFileNameAsc);
    list.Refresh(false, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return bool(list.ScanFinished); }));
    EXPECT_TRUE(list.GetSave(1)->IsReplayValid());
    list.DeleteSave(1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c"}));
    for (const char* ext : {".sav", ".rpl", ".bas"}) {
        EXPECT_FALSE(FileExists(Saves() + "b" + ext)) << ext;
        EXPECT_TRUE(FileExists(Saves() + "c" + ext)) << ext;
    }
    EXPECT_THROW(list.DeleteSave(2), EAssertionFailed);
    std::remove((Saves() + "a.rpl").c_str());
    EXPECT_FALSE(list.GetSave(0)->IsReplayValid());
}

// A file that cannot be removed (here a folder with something in it in its place) is named, and
// the list keeps only what is still a save on disk.
TEST_F(SavesTest, DeletingReportsTheFilesThatStayed) {
    for (const char* n : {"a", "b"}) {
        WriteSave(std::string(n) + ".sav", {});
        WriteFileText(Saves() + n + ".bas", "b");
    }
    WriteFileText(Saves() + "b.rpl", "r");
    TVynSavesCollection list(ssByFileNameAsc);
    list.Refresh(false, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return bool(list.ScanFinished); }));
    ASSERT_EQ(Names(list), (std::vector<std::string>{"a", "b"}));

    // A replay that was never written is not a failure; a stuck one is.
    std::remove((Saves() + "a.bas").c_str());
    ForceDirectories(Saves() + "a.bas/x");
    EXPECT_EQ(list.DeleteSave(0), (std::vector<std::string>{"a.bas"}));
    EXPECT_FALSE(FileExists(Saves() + "a.sav"));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b"}));

    // Where the .sav cannot go, the other files still do; a folder is no save, so it leaves the list.
    std::remove((Saves() + "b.sav").c_str());
    ForceDirectories(Saves() + "b.sav/x");
    EXPECT_EQ(list.DeleteSave(0), (std::vector<std::string>{"b.sav"}));
    EXPECT_FALSE(FileExists(Saves() + "b.rpl"));
    EXPECT_FALSE(FileExists(Saves() + "b.bas"));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_NE(ReadFileText(Exe.File("Logs/test.log")).find("Could not delete"), std::string::npos);
}

// A save the scanner read but that was deleted before its turn on the main thread is not listed.
TEST_F(SavesTest, ASaveDeletedWhileQueuedIsNotListed) {
    WriteSave("gone.sav", {});
    WriteSave("kept.sav", {});
    TVynSavesCollection list(ssByFileNameAsc);
    list.Refresh(false, nullptr);
    // Both reads and the scan's end are posted; none has run yet.
    for (int i = 0; i < 10000 && gMainLoopQueue.Pending() < 5; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(gMainLoopQueue.Pending(), 5u);
    std::remove((Saves() + "gone.sav").c_str());
    ASSERT_TRUE(PumpUntil([&] { return bool(list.ScanFinished); }));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"kept"}));
}

TEST_F(SavesTest, StoppingAScanNeverDeadlocksAndLeavesNoStaleWork) {
    TScopedSwitch<bool> slow(SW_SLOW_SAVE_SCAN, true);
    for (int i = 0; i < 8; i++) WriteSave("s" + std::to_string(i) + ".sav", {});
    TVynSavesCollection list(ssByFileNameAsc);

    // Stopped at once, with nothing drained yet: what was found is listed, the scan has ended.
    list.Refresh(false, nullptr);
    list.TerminateScan();
    EXPECT_FALSE(list.Scanning);
    EXPECT_TRUE(list.ScanFinished);
    const int32_t found = list.Count();
    EXPECT_LT(found, 8);
    PumpUntil([] { return false; }, 200); // nothing of the stopped scan is left to arrive
    EXPECT_EQ(list.Count(), found);

    // A handler that stops the scan from inside the collection's own notification: the save the
    // scanner was reading then still arrives, nothing after it.
    int calls = 0;
    list.Refresh(false, [&](TVynSavesCollection* L) {
        if (++calls == 1) L->TerminateScan();
    });
    ASSERT_TRUE(PumpUntil([&] { return bool(list.ScanFinished); }));
    EXPECT_FALSE(list.Scanning);
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 2);
    EXPECT_EQ(list.Count(), calls);

    // A second refresh replaces the first one's scan; only its own saves are listed, once each.
    list.Refresh(false, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return list.Count() > 0; }));
    EXPECT_THROW(list.Clear(), EAssertionFailed); // "Guarding from access to inconsistent data"
    list.TerminateScan();                         // before the switch changes under the scanner thread
    TScopedSwitch<bool> fast(SW_SLOW_SAVE_SCAN, false);
    list.Refresh(false, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return bool(list.ScanFinished); }));
    EXPECT_EQ(list.Count(), 8);

    // Freed while scanning, with its work still queued.
    {
        TScopedSwitch<bool> slowAgain(SW_SLOW_SAVE_SCAN, true);
        TVynSavesCollection gone(ssByFileNameAsc);
        gone.Refresh(false, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    PumpUntil([] { return false; }, 100); // what it had queued finds it gone and does nothing
}

TEST_F(SavesTest, MissingMultiplayerFolderGivesAnEmptyListAtOnce) {
    WriteSave("single.sav", {});
    TVynSavesCollection list(ssByFileNameAsc);
    list.Refresh(true, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return bool(list.ScanFinished); }));
    EXPECT_EQ(list.Count(), 0);
}
