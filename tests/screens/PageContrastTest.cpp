// Every page of the walk drawn on Mesa's software rasteriser at two window sizes, written as
// pictures under the build folder (page_shots/) for a look, and every enabled text checked for
// a contrast of at least 4.5:1 (relative luminance of the ink against the ground around it).
#include "PageWalkSteps.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "PixelScreen.h"
#include "ScreenPng.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_RenderGL.h"

namespace {

using walkfix::TRect;
using walkfix::TShown;

double Channel(uint32_t C, int Shift) {
    const double v = double((C >> Shift) & 0xFF) / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Relative luminance of a read-back pixel (red in the low byte).
double Luminance(uint32_t C) { return 0.2126 * Channel(C, 0) + 0.7152 * Channel(C, 8) + 0.0722 * Channel(C, 16); }

double Contrast(double A, double B) { return (std::max(A, B) + 0.05) / (std::min(A, B) + 0.05); }

struct TFrame {
    int32_t W, H;
    const std::vector<uint32_t>& P;
    uint32_t At(int32_t X, int32_t Y) const { return P[size_t(Y) * size_t(W) + size_t(X)]; }
};

// The contrast of a text: the ground is the median luminance of a ring two to four pixels
// around the text; the ink is the glyph pixel that stands out most, taken as the 97th
// percentile of the pixels inside so that a stray pixel of a picture does not count.
double TextContrast(const TFrame& F, const TRect& T) {
    std::vector<double> ring, inside;
    auto in = [&](int32_t X, int32_t Y) { return X >= 0 && Y >= 0 && X < F.W && Y < F.H; };
    for (int32_t y = T.T - 4; y < T.B() + 4; y++)
        for (int32_t x = T.L - 4; x < T.R() + 4; x++) {
            if (!in(x, y)) continue;
            const bool inner = x >= T.L && x < T.R() && y >= T.T && y < T.B();
            const bool near = x >= T.L - 2 && x < T.R() + 2 && y >= T.T - 2 && y < T.B() + 2;
            if (inner) inside.push_back(Luminance(F.At(x, y)));
            else if (!near) ring.push_back(Luminance(F.At(x, y)));
        }
    if (ring.empty() || inside.empty()) return 99;
    std::nth_element(ring.begin(), ring.begin() + long(ring.size() / 2), ring.end());
    const double ground = ring[ring.size() / 2];
    std::vector<double> c;
    for (double l : inside) c.push_back(Contrast(l, ground));
    std::sort(c.begin(), c.end());
    // Thin glyphs cover a small share of their box: the ink is among the few that stand out most.
    return c[std::min(c.size() - 1, size_t(double(c.size()) * 0.97))];
}

std::vector<std::string> ContrastFaults(const TFrame& F, const std::vector<TShown>& Page) {
    std::vector<std::string> out;
    const TRect screen{0, 0, F.W, F.H};
    // What a pop-up's screen-wide dimmer covers is not meant to be read.
    size_t first = 0;
    for (size_t i = 0; i < Page.size(); i++)
        if (Page[i].Kind == "Bevel" && Page[i].Box.Contains(screen)) first = i;
    for (size_t i = first; i < Page.size(); i++) {
        const TShown& s = Page[i];
        // Inactive controls are exempt, as they are from the contrast rule.
        if (s.Text.Empty() || !s.C->Enabled || !s.C->IsVisible() || !screen.Contains(s.Text)) continue;
        const double c = TextContrast(F, s.Text);
        if (c < 4.5) {
            std::ostringstream o;
            o << s.Page << ": contrast " << std::round(c * 10) / 10 << " for " << s.Kind << " \""
              << (s.Captions.empty() ? "" : s.Captions.back().substr(0, 40)) << "\" at " << s.Text.L << ","
              << s.Text.T;
            out.push_back(o.str());
        }
    }
    return out;
}

std::string Join(const std::vector<std::string>& V) {
    std::string s;
    for (const std::string& l : V) s += l + "\n";
    return s;
}

class TSizedHost : public TVynMainHost {
public:
    int32_t W = 1024, H = 768;
    TVynRect GetScreenBounds() const override { return {0, 0, int16_t(W), int16_t(H)}; }
    bool IsFormActive() const override { return true; }
};

class TGLMenuServices : public menufix::TMenuServices {
public:
    std::unique_ptr<TVynAppRenderer> CreateRenderer(TVynGLContext* Context, uint16_t W, uint16_t H,
                                                    bool VSync) override {
        return TVynAppServices::CreateRenderer(Context, W, H, VSync);
    }
};

struct TSize {
    int32_t W, H;
};
const TSize Sizes[] = {{1024, 768}, {1920, 1080}};

// A window and the application at one size; the pictures of each page and the faults found.
class PageContrast : public ::testing::Test {
protected:
    appfix::TDemoProgram Program;
    TFakeClock Clock{100000};
    TSizedHost Host;
    // The services outlive the application, which logs into them while it closes.
    TGLMenuServices MenuServices;
    playfix::TPlayServices PlayServices;
    mapedfix::TEditorServices EditorServices;
    std::unique_ptr<TVynWindow> Window;
    std::unique_ptr<TVynGameApp> App;
    std::vector<std::string> Faults;

    void Open(TVynAppServices& Services, TSize Z) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "0", 1);
        Close();
        Host.W = Z.W;
        Host.H = Z.H;
        SetMainHost(&Host);
        Window = std::make_unique<TVynWindow>("pages", Z.W, Z.H, true);
        App = std::make_unique<TVynGameApp>(Window.get(), Z.W, Z.H, false, nullptr, nullptr, nullptr, &Services);
    }
    void Close() {
        App.reset();
        Window.reset();
        SetMainHost(nullptr);
        gMainLoopQueue.Clear();
    }
    void TearDown() override { Close(); }
    TRenderGL& Render() { return dynamic_cast<TRenderGL&>(App->Renderer->Textures()); }

    // Reads the frame the paint call drew, keeps it as a picture and checks its texts.
    void Check(const std::string& Screen, TSize Z, const std::string& Page, const TVynMasterControl& M,
               const std::function<void()>& Paint) {
        App->Renderer->StartFrame();
        Paint();
        const std::vector<uint32_t> f = Render().ReadFrame();
        std::filesystem::create_directories("page_shots");
        SaveScreenPNG("page_shots/" + Screen + "_" + std::to_string(Z.W) + "_" + Page + ".png", Z.W, Z.H, f);
        const TFrame frame{Z.W, Z.H, f};
        for (auto& l : ContrastFaults(frame, walkfix::Gather(M, Page))) Faults.push_back(Screen + " " + l);
    }
};

TEST_F(PageContrast, MenuTextsStandOut) {
    for (const TSize z : Sizes) {
        Open(MenuServices, z);
        App->ShowStartPage(false);
        App->Resize(uint16_t(z.W), uint16_t(z.H));
        TVynMainMenuInterface& m = *MainMenuInterfaceOf(App->MainMenuInterface.get());
        walkfix::WalkMenu(*App, m, [&](const std::string& Page) {
            Check("menu", z, Page, *m.MasterControl, [&] { App->MainMenuInterface->Paint(); });
        });
    }
    EXPECT_TRUE(Faults.empty()) << Join(Faults);
}

TEST_F(PageContrast, GameTextsStandOut) {
    for (const TSize z : Sizes) {
        Open(PlayServices, z);
        App->StartSingleMap(Program.Exe.File("Maps/Highlands/Highlands.dat"), "Highlands");
        TVynInterfaceGamePlay* s = playfix::Screen();
        ASSERT_NE(s, nullptr);
        walkfix::WalkGame(*s, [&](const std::string& Page) {
            Check("game", z, Page, *s->MasterControl, [&] { gGame->Render(); });
        });
    }
    EXPECT_TRUE(Faults.empty()) << Join(Faults);
}

TEST_F(PageContrast, EditorTextsStandOut) {
    for (const TSize z : Sizes) {
        Open(EditorServices, z);
        App->StartMapEditor("", 48, 48);
        TVynMapEdInterface* s = mapedfix::Editor();
        ASSERT_NE(s, nullptr);
        walkfix::WalkEditor(*s, [&](const std::string& Page) {
            Check("editor", z, Page, *s->MasterControl, [&] { gGame->Render(); });
        });
    }
    EXPECT_TRUE(Faults.empty()) << Join(Faults);
}

} // namespace
