// The loading window (and the about box) draws its name, version and status line.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "ProgramFixture.h"
#include "Vyn_FormLoading.h"
#include "Vyn_Main.h"

namespace {

using progfix::ProgramTest;

// The pixels of one text line of the window (7 pixels high, twice that for the name), as bytes of
// "is this the text colour": what tells whether and what is written there.
std::string Line(const TFormLoading& F, int32_t Top, int32_t Height) {
    SDL_Surface* s = SDL_GetWindowSurface(F.Window());
    std::string out;
    if (!s) return out;
    SDL_LockSurface(s);
    for (int32_t y = Top; y < Top + Height && y < s->h; y++)
        for (int32_t x = 0; x < s->w; x++) {
            Uint32 px = 0;
            SDL_memcpy(&px, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                       s->format->BytesPerPixel);
            Uint8 r, g, b;
            SDL_GetRGB(px, s->format, &r, &g, &b);
            out += r == 230 && g == 190 && b == 90 ? '#' : '.';
        }
    SDL_UnlockSurface(s);
    return out;
}

size_t Inked(const std::string& L) {
    size_t n = 0;
    for (char c : L) n += c == '#';
    return n;
}

} // namespace

TEST_F(ProgramTest, LoadingWindowAndAboutBoxDrawTheirTexts) {
    TVynMain main(Hidden());
    main.Start();
    TFormLoading& f = main.FormLoading;
    main.ShowAbout();
    ASSERT_TRUE(f.Visible());
    ASSERT_NE(f.Window(), nullptr);
    const std::string name = Line(f, TFormLoading::NAME_TOP, 14), version = Line(f, TFormLoading::VERSION_TOP, 7),
                      status = Line(f, TFormLoading::STATUS_TOP, 7);
    EXPECT_GT(Inked(name), 100u) << "the name";
    EXPECT_GT(Inked(version), 50u) << "the version";
    EXPECT_EQ(Inked(status), 0u) << "the about box has no status line";

    f.LoadingText("Reading the houses");
    const std::string reading = Line(f, TFormLoading::STATUS_TOP, 7);
    EXPECT_GT(Inked(reading), 50u);
    f.LoadingText("Textures");
    const std::string textures = Line(f, TFormLoading::STATUS_TOP, 7);
    EXPECT_GT(Inked(textures), 20u);
    EXPECT_TRUE(textures != reading) << "the status line shows the text it was given";
    EXPECT_TRUE(Line(f, TFormLoading::VERSION_TOP, 7) == version);

    // Another version is drawn differently.
    f.VersionText = "test 2";
    f.Repaint();
    EXPECT_TRUE(Line(f, TFormLoading::VERSION_TOP, 7) != version);
    f.Hide();
}
