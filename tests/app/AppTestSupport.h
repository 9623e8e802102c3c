#pragma once
// The game application under test: a program folder with the demo pack, its maps and campaign,
// a log, the fake clock, and recording fakes of every service the application makes. Each fake
// writes what it is asked into one call log; creations and frees note which of the globals they
// found, so the log shows the order of the application's steps.
#include <memory>
#include <string>
#include <vector>

#include "DataGen_Campaigns.h"
#include "DataGen_Demo.h"
#include "DataGen_Fonts.h"
#include "DataGen_Maps.h"
#include "DataGen_Sprites.h"
#include "DemoMenu.h"
#include "TestSupport.h"
#include "Vyn_Campaigns.h"
#include "Vyn_Defaults.h"
#include "Vyn_Settings.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_GameCommands.h"
#include "Vyn_GameReplay.h"
#include "Vyn_Locales.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_Render.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_TextLibrary.h"

namespace appfix {

using TCallLog = std::vector<std::string>;

// Pointers may be passed too: a non-null one converts to true. That is how the fakes log whether a
// global is set at that moment.
inline std::string Flag(bool B) {
    return B ? "1" : "0";
}

// Passes for a working renderer of a given size and GL level while only logging.
class TFakeRenderer : public TVynAppRenderer {
public:
    TFakeRenderer(TCallLog& ALog, uint16_t W, uint16_t H, bool Old) : Log(ALog), X(W), Y(H), BelowGL14(Old) {}
    ~TFakeRenderer() override {
        // The test of gGameApp comes first because the renderer may be freed when no application
        // is registered. So net=0 means either no application or no networking object.
        Log.push_back("renderer freed net=" + Flag(gGameApp && gGameApp->Networking));
    }
    TRender& Textures() override { return Recorder; }
    // Answers false although nothing is drawn, so callers treat it as a real renderer.
    bool IsInert() const override { return false; }
    bool IsBelowGL14() const override { return BelowGL14; }
    uint16_t ScreenX() const override { return X; }
    uint16_t ScreenY() const override { return Y; }
    std::string VersionText() const override { return "2.1 Fake"; }
    // The log gets the full values while the stored size is cut to 16 bits: a width of 70000 is
    // logged as 70000, but ScreenX then returns 4464.
    void SetViewportSize(int32_t W, int32_t H) override {
        X = uint16_t(W);
        Y = uint16_t(H);
        Log.push_back("viewport " + std::to_string(W) + " " + std::to_string(H));
    }
    void StartFrame() override { Log.push_back("frame"); }
    void ApplyBrightness(uint8_t B) override { Log.push_back("brightness " + std::to_string(B)); }
    void PresentFrame() override { Log.push_back("present"); }
    // The attempt is logged before the throw, so it shows in the log even when FailScreenshot is
    // set.
    void SaveScreenshot(const std::string& FileName) override {
        Log.push_back("screenshot " + FileName);
        if (FailScreenshot) throw EGameError("Cannot write " + FileName);
    }
    TCallLog& Log;
    TRenderRecorder Recorder{false};
    uint16_t X, Y;
    bool BelowGL14;
    bool FailScreenshot = false;
};

class TFakeSound : public TSoundLibNull {
public:
    explicit TFakeSound(TCallLog& ALog) : Log(ALog) {}
    // Shows whether the resources and texts were still set when the sound library went.
    ~TFakeSound() override {
        Log.push_back("sound freed resource=" + Flag(gResource) + " texts=" + Flag(gTextLibrary));
    }
    void StopFadingSounds() override { Log.push_back("sound stop fading"); }
    // No sound ever plays here, so "when done" is at once: the callback runs before this returns.
    // The check matters because calling an empty std::function throws.
    void UnfadeMusicWhenDone() override {
        if (Unfade) Unfade();
    }
    TCallLog& Log;
    // Handed over by CreateSoundLib. Fade is only stored, so a test that wants the music faded
    // calls it itself.
    std::function<void()> Fade, Unfade;
};

class TFakeMusic : public TVynMusic {
public:
    explicit TFakeMusic(TCallLog& ALog) : Log(ALog) {}
    ~TFakeMusic() override { Log.push_back("music freed texts=" + Flag(gTextLibrary)); }
    void PlayMenuTrack() override { Log.push_back("music menu track"); }
    void SetShuffle(bool On) override { Log.push_back("music shuffle " + Flag(On)); }
    void StopMusic() override { Log.push_back("music stop"); }
    bool IsMusicEnded() override { return Ended; }
    void PlayNextTrack() override { Log.push_back("music next"); }
    void UpdateStateIdle() override { Log.push_back("music idle"); }
    // std::to_string prints six decimals, so a volume of 0.5 is logged as 0.500000, and an exact
    // match must spell it that way.
    void PlayVoice(const std::string& FileName, float Volume) override {
        Log.push_back("music voice " + FileName + " " + std::to_string(Volume));
    }
    void FadeMusic() override { Log.push_back("music fade"); }
    void UnfadeMusic() override { Log.push_back("music unfade"); }
    TCallLog& Log;
    // Set by the test and never cleared here, not even by PlayNextTrack, so while it is true each
    // poll reports an ended track.
    bool Ended = false;
};

class TFakeMenu : public TVynMainMenuNull {
public:
    explicit TFakeMenu(TCallLog& ALog) : Log(ALog) {}
    ~TFakeMenu() override {
        // Looks on disk at the moment of the free, so the line tells whether settings and progress
        // were written before the menu went. It tests existence only: a file left from earlier
        // also gives 1.
        Log.push_back("menu freed locales=" + Flag(gLocales) + " resource=" + Flag(gResource) +
                      " settings saved=" + Flag(FileExists(ExeDir + SETTINGS_FILE)) +
                      " progress saved=" + Flag(FileExists(ExeDir + "Saves/Campaigns.dat")));
    }
    // The text is added only when there is one, so a page without text has no trailing space to
    // match.
    void ShowScreen(TMenuScreen S, const std::string& Text, TGameResultMsg R) override {
        Log.push_back(std::string("page ") + MenuScreenName(S) + " " + GameResultName(R) +
                      (Text.empty() ? "" : " " + Text));
    }
    void AppendLoadingText(const std::string& Text) override { Log.push_back("loading " + Text); }
    // The game flag shows whether the game still existed when its results were asked for.
    void FillResults(TGameResultMsg R) override {
        Log.push_back(std::string("results ") + GameResultName(R) + " game=" + Flag(gGame));
    }
    void FillResultsMP(TGameResultMsg R) override {
        Log.push_back(std::string("results mp ") + GameResultName(R) + " game=" + Flag(gGame));
    }
    // Fixed texts that can be recognised again: if they are passed on to the game screen,
    // TFakeScreen logs them as "chat text unsent line" and "chat messages old messages".
    std::string GetChatText() const override { return "unsent line"; }
    std::string GetChatMessages() const override { return "old messages"; }
    void KeyUp(uint16_t Key, uint8_t) override { Log.push_back("menu keyup " + std::to_string(Key)); }
    void MouseMove(uint8_t, int32_t X, int32_t Y) override {
        Log.push_back("menu move " + std::to_string(X) + " " + std::to_string(Y));
    }
    void Resize(int32_t W, int32_t H) override {
        Log.push_back("menu resize " + std::to_string(W) + " " + std::to_string(H));
    }
    void UpdateState(uint32_t Tick) override { Log.push_back("menu tick " + std::to_string(Tick)); }
    void Paint() override { Log.push_back("menu paint"); }
    TCallLog& Log;
};

class TFakeNet : public TVynNetworking {
public:
    explicit TFakeNet(TCallLog& ALog) : Log(ALog) {}
    ~TFakeNet() override { Log.push_back("net freed texts=" + Flag(gTextLibrary)); }
    bool IsConnected() const override { return Connected; }
    void AnnounceDisconnect() override { Log.push_back("net announce disconnect"); }
    // The state changes too, so IsConnected is false from here on.
    void Disconnect() override {
        Connected = false;
        Log.push_back("net disconnect");
    }
    void UpdateState(uint32_t Tick) override { Log.push_back("net tick " + std::to_string(Tick)); }
    void UpdateStateIdle() override { Log.push_back("net idle"); }
    // The brackets keep an empty name visible, as in "net game info [] 0.000000".
    void AnnounceGameInfo(const std::string& Name, double Time) override {
        Log.push_back("net game info [" + Name + "] " + std::to_string(Time));
    }
    // The lobby: the own slot alone, at start location 1.
    int32_t SlotCount() const override { return int32_t(Lobby.size()); }
    // Slots count from 1, so slot 1 is Lobby[0]; slot 0 or one past the end makes at() throw. The
    // result is a copy, so a location is changed through SetSlotStartLocation.
    TVynNetSlot GetSlot(int32_t Slot) const override { return Lobby.at(size_t(Slot - 1)); }
    void SetSlotStartLocation(int32_t Slot, int32_t Location) override {
        Lobby.at(size_t(Slot - 1)).StartLocation = Location;
    }
    // Must stay the position of the own entry in Lobby, counted from 1.
    int32_t MyIndex() const override { return 1; }
    bool SaveChosen() const override { return SaveChosenFlag; }
    TCallLog& Log;
    bool Connected = true;
    bool SaveChosenFlag = false;
    std::vector<TVynNetSlot> Lobby{TVynNetSlot{"me", 1, 0, 0, 1, 0xFF0000FF}};
};

class TFakeScreen : public TVynGamePlayInterface {
public:
    explicit TFakeScreen(TCallLog& ALog) : Log(ALog) {}
    ~TFakeScreen() override { Log.push_back("screen freed"); }
    void SetChatText(const std::string& T) override { Log.push_back("chat text " + T); }
    void SetChatMessages(const std::string& T) override { Log.push_back("chat messages " + T); }
    void UpdateState(uint32_t Tick) override { Log.push_back("screen tick " + std::to_string(Tick)); }
    void Paint() override { Log.push_back("screen paint"); }
    void MouseMove(uint8_t, int32_t X, int32_t Y) override {
        Log.push_back("screen move " + std::to_string(X) + " " + std::to_string(Y));
    }
    TCallLog& Log;
};

class TFakeServices : public TVynAppServices {
public:
    TCallLog Log;
    // Read when the renderer is created, so it has to be set before the application is
    // constructed.
    bool OldGL = false;
    bool ContinueReplay = true;
    // Borrowed pointers to the latest fakes made, which the caller of the Create methods owns.
    // They are not reset when a fake is freed, so use them only while it lives.
    TFakeRenderer* Renderer = nullptr;
    TFakeSound* Sound = nullptr;
    TFakeMusic* Music = nullptr;
    TFakeNet* Net = nullptr;

    std::unique_ptr<TVynAppRenderer> CreateRenderer(TVynGLContext*, uint16_t W, uint16_t H, bool) override {
        Log.push_back("renderer texts=" + Flag(gTextLibrary));
        auto r = std::make_unique<TFakeRenderer>(Log, W, H, OldGL);
        // Taken before the return gives up ownership; the object keeps its address when the
        // unique_ptr moves.
        Renderer = r.get();
        return r;
    }
    std::unique_ptr<TSoundLib> CreateSoundLib(const std::string& Locale, float, std::function<void()> Fade,
                                              std::function<void()> Unfade) override {
        Log.push_back("sound " + Locale + " menu resources=" + Flag(gResource && gResource->State() == rls_Menu));
        auto s = std::make_unique<TFakeSound>(Log);
        s->Fade = std::move(Fade);
        s->Unfade = std::move(Unfade);
        Sound = s.get();
        return s;
    }
    std::unique_ptr<TVynMusic> CreateMusic(float) override {
        // Without the test of Sound, two null pointers would compare equal and log 1 for a sound
        // library that was never made.
        Log.push_back("music sound=" + Flag(Sound && gSoundLib == Sound));
        auto m = std::make_unique<TFakeMusic>(Log);
        Music = m.get();
        return m;
    }
    std::unique_ptr<TVynMainMenu> CreateMainMenu(uint16_t W, uint16_t H) override {
        // Logs -1 when there is no application or campaign list yet, which tells that apart from a
        // list with no campaigns.
        Log.push_back("menu " + std::to_string(W) + "x" + std::to_string(H) + " campaigns=" +
                      std::to_string(gGameApp && gGameApp->Campaigns ? gGameApp->Campaigns->GetCount() : -1));
        return std::make_unique<TFakeMenu>(Log);
    }
    std::unique_ptr<TVynNetworking> CreateNetworking(const std::string& Master, uint16_t Kick, uint16_t Ping,
                                                     uint16_t Announce, const std::string& Locale) override {
        Log.push_back("net [" + Master + "] " + std::to_string(Kick) + " " + std::to_string(Ping) + " " +
                      std::to_string(Announce) + " " + Locale);
        auto n = std::make_unique<TFakeNet>(Log);
        Net = n.get();
        return n;
    }
    // Keeps the handler so that a test can fire the change itself; a later binding replaces it.
    void BindGameInfoChanged(TVynNetworking&, std::function<void()> Handler) override {
        GameInfoChanged = std::move(Handler);
    }
    std::function<void()> GameInfoChanged;
    std::unique_ptr<TVynGamePlayInterface> CreateGameInterface(bool, bool, bool) override {
        Log.push_back("screen");
        return std::make_unique<TFakeScreen>(Log);
    }
    std::unique_ptr<TGameInputProcess> CreateMultiplayerQueue(TVynNetworking*) override {
        // The recording queue stands in for the multiplayer one: the game runs without peers.
        return std::make_unique<TGameInputProcess_Single>(rs_Recording);
    }
    void LoadCrashReportTexts() override { Log.push_back("crash texts"); }
    void ShowWarning(const std::string& Text, const std::string& Caption) override {
        Log.push_back("warning " + Caption + ": " + Text);
    }
    // Gives the same answer to every question. The caption is not logged, unlike in ShowWarning.
    bool AskYesNo(const std::string& Text, const std::string&) override {
        Log.push_back("ask " + Text);
        return ContinueReplay;
    }
    // Empties the lines only, so indexes from Find taken before and after it cannot be compared.
    void Clear() { Log.clear(); }
    // The index of the first line that begins with the text, -1 when none does.
    int Find(const std::string& Prefix) const {
        // Matches at the start of a line only, and the earliest line wins: "renderer" finds the
        // creation line, "renderer freed" the later one. Comparing two indexes gives the order of
        // two steps.
        for (size_t i = 0; i < Log.size(); i++)
            if (Log[i].rfind(Prefix, 0) == 0) return int(i);
        return -1;
    }
    // Needs the whole line, values included, where Find takes a prefix.
    bool Has(const std::string& Line) const {
        for (const std::string& l : Log)
            if (l == Line) return true;
        return false;
    }
};

// The demo program folder, written once per test: data pack, sprites, fonts, maps and campaign.
class TDemoProgram {
public:
    // Declared before Log, so the folder object is destroyed after it.
    TTempExeDir Exe;
    TDemoProgram() {
        WriteDemoGameData(Exe.Path());
        DataGenWriteDemoCampaign(Exe.Path());
        // The folder has to be there before the log is given a file in it.
        ForceDirectories(Exe.File("Logs"));
        Log = std::make_unique<TVynLog>(Exe.File("Logs/test.log"));
        gLog = Log.get();
    }
    ~TDemoProgram() {
        // Cleared before the log is freed, so the global never points to a dead object.
        gLog = nullptr;
        Log.reset();
        ResetMapElements();
    }
    std::string LogText() const { return ReadFileText(Log->FileName()); }
    std::unique_ptr<TVynLog> Log;
};

} // namespace appfix
