/*
 * Checks how TVynResolutions turns a raw list of display modes into sizes with refresh rates, and
 * how it switches to a mode and back. Most tests fill a TFakeModes, build the list from it and
 * read the result through Count, GetResolution or FindResolutionIDs. The fake also keeps a Log of
 * set and restore calls, so the order of switches can be compared as text. The last test puts the
 * same rules to whatever modes SDL reports, so it compares neighbours instead of fixed values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Vyn_Errors.h"
#include "FakeDisplayModes.h"
#include "Vyn_Resolutions.h"

namespace {

// Each size as "WxH:r,r".
std::vector<std::string> Listed(const TVynResolutions& R) {
    std::vector<std::string> out;
    // Count and RefRateCount are kept beside the vectors they describe, so each listing also
    // checks that they agree.
    EXPECT_EQ(R.Count, int32_t(R.Items.size()));
    for (int32_t i = 0; i < R.Count; i++) {
        const TScreenResData d = R.GetResolution(i);
        EXPECT_EQ(d.RefRateCount, int32_t(d.RefRate.size()));
        std::string s = std::to_string(d.Width) + "x" + std::to_string(d.Height) + ":";
        // The comma goes before the second and later rates, so rates 50 and 60 give
        // "1280x720:50,60".
        for (size_t j = 0; j < d.RefRate.size(); j++) s += (j ? "," : "") + std::to_string(d.RefRate[j]);
        out.push_back(s);
    }
    return out;
}

} // namespace

TEST(Resolutions, SizesAndRatesListOnceInAscendingOrder) {
    // Sizes sort by width and then by height, which puts 1280x720 before 1280x1024.
    const std::vector<std::string> want = {"1024x768:60", "1280x720:50,60", "1280x1024:60,75"};
    // Whatever order the system reports them in, and with a rate reported twice.
    const std::vector<std::vector<TVynDisplayMode>> orders = {
        {{1280, 1024, 32, 75}, {1024, 768, 32, 60}, {1280, 1024, 32, 60}, {1280, 720, 32, 60},
         {1280, 720, 32, 50}, {1280, 1024, 32, 75}},
        {{1024, 768, 32, 60}, {1280, 720, 32, 50}, {1280, 720, 32, 60}, {1280, 1024, 32, 60},
         {1280, 1024, 32, 75}},
        {{1280, 720, 32, 60}, {1280, 1024, 32, 60}, {1280, 1024, 32, 75}, {1280, 720, 32, 50},
         {1024, 768, 32, 60}, {1024, 768, 32, 60}}};
    for (const auto& modes : orders) {
        TFakeModes os;
        os.Modes = modes;
        TVynResolutions r(os);
        EXPECT_EQ(Listed(r), want);
    }
}

// Each refused case breaks a single rule and meets the others. 1200x1200 is large enough on both
// sides, so its refusal shows that the width must be strictly greater than the height.
TEST(Resolutions, OnlyLandscapeModesOf32BitsFrom1024x576WithARateQualify) {
    struct TCase {
        TVynDisplayMode Mode;
        bool Allowed;
    } cases[] = {
        {{1024, 576, 32, 60}, true},  {{1024, 575, 32, 60}, false}, {{1023, 768, 32, 60}, false},
        {{1024, 768, 16, 60}, false}, {{1024, 768, 24, 60}, false}, {{1024, 768, 32, 0}, false},
        {{1200, 1200, 32, 60}, false}, {{1080, 1920, 32, 60}, false}, {{3840, 2160, 32, 144}, true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TVynResolutions::ResolutionAllowed(c.Mode), c.Allowed) << c.Mode.Width << "x" << c.Mode.Height;
        TFakeModes os;
        os.Modes = {c.Mode};
        TVynResolutions r(os);
        // The constructor must filter by the same rule as the static check, so one mode gives a
        // list of one size or none.
        EXPECT_EQ(r.Count, c.Allowed ? 1 : 0);
    }
    // A mode too large for the settings' 16-bit fields could never be chosen: it is not listed.
    TFakeModes os;
    // Cut to 16 bits, the width 40000 would turn negative, and the rate 70000 would become 4464
    // and pass for a real one.
    os.Modes = {{40000, 1080, 32, 60}, {1920, 1080, 32, 70000}};
    EXPECT_EQ(TVynResolutions(os).Count, 0);
}

TEST(Resolutions, FindApplyAndRestore) {
    TFakeModes os;
    os.Modes = {{1280, 1024, 32, 75}, {1024, 768, 32, 60}, {1280, 1024, 32, 60}};
    int32_t res = 0, rate = 0;
    {
        // The block ends the list's life before the log is compared, while the fake it refers to
        // lives on.
        TVynResolutions r(os);
        // The ids are positions in the sorted list, not in the reported one: 1024x768 is 0 and
        // 1280x1024 is 1, whose rates 60 and 75 put 75 at 1.
        r.FindResolutionIDs({1280, 1024, 75}, res, rate);
        EXPECT_EQ(res, 1);
        EXPECT_EQ(rate, 1);
        // A known size with an unlisted rate loses both ids, not just the rate's. The triple of -1
        // is what PickDefault gives when no mode qualifies.
        for (TScreenRes missing : {TScreenRes{1280, 1024, 85}, TScreenRes{800, 600, 60}, TScreenRes{-1, -1, -1}}) {
            r.FindResolutionIDs(missing, res, rate);
            EXPECT_EQ(res, -1);
            EXPECT_EQ(rate, -1);
            EXPECT_FALSE(r.IsSupported(missing));
            EXPECT_THROW(r.ApplyResolution(missing), EAssertionFailed);
        }
        EXPECT_TRUE(os.Log.empty()) << "an unlisted mode is never applied";
        // Two sizes are listed, so 2 is the first index past the end.
        EXPECT_THROW(r.GetResolution(2), EAssertionFailed);
        EXPECT_THROW(r.GetResolution(-1), EAssertionFailed);

        r.RestoreResolution();
        EXPECT_TRUE(os.Log.empty()) << "nothing to give back before a switch";
        r.ApplyResolution({1024, 768, 60});
        EXPECT_TRUE(r.Changed);
        r.RestoreResolution();
        EXPECT_FALSE(r.Changed);
        // Left switched on purpose: the last "restore" in the log has to come from the destructor.
        r.ApplyResolution({1280, 1024, 75});
    }
    // Freeing the list gives the desktop back after the last switch.
    EXPECT_EQ(os.Log, (std::vector<std::string>{"set 1024x768x32@60", "restore", "set 1280x1024x32@75", "restore"}));
}

TEST(Resolutions, DefaultIsTheDesktopWhenItQualifiesElseTheNarrowest) {
    TFakeModes os;
    // The narrowest size is 1280x720, and its lowest rate is 50 although 75 is reported first.
    os.Modes = {{1920, 1080, 32, 60}, {1280, 720, 32, 75}, {1280, 720, 32, 50}};
    struct TCase {
        bool HasDesktop;
        TVynDisplayMode Desktop;
        std::vector<TVynDisplayMode> Modes;
        int16_t W, H, Rate;
    } cases[] = {
        {true, {1024, 576, 32, 60}, os.Modes, 1024, 576, 60}, // qualifies even when not listed
        {true, {1024, 575, 32, 60}, os.Modes, 1280, 720, 50},
        {true, {1920, 1080, 16, 60}, os.Modes, 1280, 720, 50},
        {false, {1920, 1080, 32, 60}, os.Modes, 1280, 720, 50},
        {true, {1024, 575, 32, 60}, {}, -1, -1, -1},
    };
    for (const TCase& c : cases) {
        TFakeModes m;
        m.HasDesktop = c.HasDesktop;
        m.Desktop = c.Desktop;
        m.Modes = c.Modes;
        TVynResolutions r(m);
        TScreenRes d;
        r.PickDefault(d);
        EXPECT_EQ(d.Width, c.W);
        EXPECT_EQ(d.Height, c.H);
        EXPECT_EQ(d.RefreshRate, c.Rate);
        if (c.Modes.empty()) {
            EXPECT_FALSE(r.IsSupported(d)) << "no mode: the default is not supported";
        }
    }
}

// The display system's own list keeps to the same rules, whatever the driver reports.
TEST(Resolutions, SDLDisplayListIsSortedAndQualifies) {
    // SDL reads this variable when its video part starts, so it is set before the modes are asked
    // for.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TVynSDLDisplayModes os;
    TVynResolutions r(os);
    for (int32_t i = 0; i < r.Count; i++) {
        const TScreenResData d = r.GetResolution(i);
        EXPECT_TRUE(TVynResolutions::ResolutionAllowed({d.Width, d.Height, 32, d.RefRate[0]}));
        // Strictly less, so a rate listed twice fails as well as one out of order.
        for (size_t j = 1; j < d.RefRate.size(); j++) EXPECT_LT(d.RefRate[j - 1], d.RefRate[j]);
        if (i > 0) {
            const TScreenResData p = r.GetResolution(i - 1);
            EXPECT_TRUE(p.Width < d.Width || (p.Width == d.Width && p.Height < d.Height));
        }
    }
    TScreenRes d;
    r.PickDefault(d);
    // -1 is accepted because the driver may report no mode that qualifies.
    EXPECT_TRUE(d.Width == -1 || TVynResolutions::ResolutionAllowed({d.Width, d.Height, 32, d.RefreshRate}));
    r.RestoreResolution(); // nothing was switched: no window is touched
}
