// Typed text reaches the menu in the code page of the player's language, as pasted text does.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "DataGen_Demo.h"
#include "DataGen_Texts.h"
#include "ProgramFixture.h"
#include "Vyn_GameApp.h"
#include "Vyn_Main.h"
#include "Vyn_Screens.h"

namespace {

using progfix::ProgramTest;

// A main menu that keeps what is typed into it.
class TTypedMenu : public TVynMainMenuNull {
public:
    explicit TTypedMenu(std::string& Typed) : FTyped(Typed) {}
    void KeyPress(char Key) override { FTyped += Key; }

private:
    std::string& FTyped;
};

class TTypingServices : public TVynGameScreenServices {
public:
    std::string Typed;
    std::unique_ptr<TVynMainMenu> CreateMainMenu(uint16_t, uint16_t) override {
        return std::make_unique<TTypedMenu>(Typed);
    }
};

// The demo pack's locale list with a second language of its own code page, put back afterwards.
class TTwoLocales {
public:
    explicit TTwoLocales(const std::string& CodePage) {
        TVynLocaleInfo eng = DemoLocale(), second;
        second.Code = "tst";
        second.Title = "Test";
        second.FontCodepage = CodePage;
        second.FallbackLocale = "eng";
        WriteLocalesFile(ExeDir + "data/locales.txt", {eng, second});
    }
    ~TTwoLocales() { WriteLocalesFile(ExeDir + "data/locales.txt", {DemoLocale()}); }
};

void Type(const char* Utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, Utf8, sizeof(e.text.text));
    SDL_PushEvent(&e);
}

} // namespace

TEST_F(ProgramTest, TypedTextTakesTheCodePageOfTheLanguage) {
    struct TCase {
        const char* CodePage;
        const char* Want; // "ł" and "é"
    } cases[] = {{"1250", "\xB3\xE9"}, {"1252", "?\xE9"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.CodePage);
        TTwoLocales locales(c.CodePage);
        WriteFileText(ExeDir + SETTINGS_FILE, "[Game]\r\nLocale=tst\r\n");
        TTypingServices services;
        TVynMainOptions o = Hidden();
        o.Services = &services;
        TVynMain main(o);
        main.Start();
        ASSERT_EQ(gGameApp->GameSettings->Locale(), "tst");
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Type("\xC5\x82\xC3\xA9");
        main.RunOnePass();
        EXPECT_EQ(services.Typed, c.Want);
        // Back to English (1252) on the options page: typing follows.
        gGameApp->ChangeLocale("eng");
        services.Typed.clear();
        Type("\xC5\x82\xC3\xA9");
        main.RunOnePass();
        EXPECT_EQ(services.Typed, "?\xE9");
        main.Shutdown();
    }
}
