// SDL events into the game's input vocabulary, fed as SDL_Event records without a window.
#include <gtest/gtest.h>

#include <SDL.h>

#include "Vyn_PlatformClipboard.h"
#include "Vyn_PlatformInput.h"
#include "Vyn_PlatformWindow.h"

#include <cstdlib>

namespace {

// The record starts zeroed, so fields not set here are 0 and not leftovers from the stack.
SDL_Event Key(Uint32 Type, SDL_Keycode Sym, Uint16 Mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = Type;
    e.key.keysym.sym = Sym;
    e.key.keysym.mod = Mod;
    return e;
}

SDL_Event Button(Uint32 Type, Uint8 B, int X, int Y, Uint8 Clicks = 1) {
    SDL_Event e{};
    e.type = Type;
    e.button.button = B;
    e.button.x = X;
    e.button.y = Y;
    e.button.clicks = Clicks;
    return e;
}

SDL_Event Motion(int X, int Y, Uint32 State) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = X;
    e.motion.y = Y;
    e.motion.state = State;
    return e;
}

// One converter takes all the events in order, so held buttons and the pointer position carry over
// from one to the next. An event may give no output or several, so places in the result need not
// match places in the input.
std::vector<TVynInputEvent> Feed(TVynInputConverter& C, const std::vector<SDL_Event>& Events) {
    std::vector<TVynInputEvent> out;
    for (const SDL_Event& e : Events) C.Convert(e, out);
    return out;
}

TEST(PlatformInput, KeysBecomeVirtualKeys) {
    // Some keys share a code: both Enter keys give VK_RETURN, and the left or right Ctrl and Shift
    // lose their side.
    struct {
        SDL_Keycode Sym;
        uint16_t VK;
    } cases[] = {{SDLK_a, 'A'},
                 {SDLK_z, 'Z'},
                 {SDLK_0, '0'},
                 {SDLK_F1, VK_F1},
                 {SDLK_F12, VK_F12},
                 {SDLK_LEFT, VK_LEFT},
                 {SDLK_UP, VK_UP},
                 {SDLK_DOWN, VK_DOWN},
                 {SDLK_RIGHT, VK_RIGHT},
                 {SDLK_HOME, VK_HOME},
                 {SDLK_END, VK_END},
                 {SDLK_BACKSPACE, VK_BACK},
                 {SDLK_DELETE, VK_DELETE},
                 {SDLK_ESCAPE, VK_ESCAPE},
                 {SDLK_RETURN, VK_RETURN},
                 {SDLK_KP_ENTER, VK_RETURN},
                 {SDLK_LCTRL, VK_CONTROL},
                 {SDLK_RSHIFT, VK_SHIFT},
                 {SDLK_SPACE, VK_SPACE},
                 {SDLK_KP_5, VK_NUMPAD0 + 5},
                 {SDLK_PAGEUP, VK_PRIOR}};
    for (auto c : cases) EXPECT_EQ(SDLKeyToVirtualKey(c.Sym), c.VK) << c.Sym;
    // 0 means the game has no code for this key.
    EXPECT_EQ(SDLKeyToVirtualKey(SDLK_APPLICATION), 0);
}

TEST(PlatformInput, KeyEventsCarryTheModifiers) {
    TVynInputConverter c;
    // Four events go in and three come out, as SDLK_APPLICATION has no code. The left Ctrl and
    // right Shift modifiers appear as plain ssCtrl and ssShift.
    auto ev = Feed(c, {Key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL), Key(SDL_KEYDOWN, SDLK_v, KMOD_LCTRL),
                       Key(SDL_KEYUP, SDLK_v, KMOD_LCTRL | KMOD_RSHIFT), Key(SDL_KEYDOWN, SDLK_APPLICATION)});
    ASSERT_EQ(ev.size(), 3u) << "keys the game does not know give nothing";
    EXPECT_EQ(ev[1].Kind, ik_KeyDown);
    EXPECT_EQ(ev[1].Key, 'V');
    EXPECT_EQ(ev[1].Shift, (TShiftState{ssCtrl}));
    EXPECT_EQ(ev[2].Kind, ik_KeyUp);
    EXPECT_EQ(ev[2].Shift, (TShiftState{ssCtrl, ssShift}));
}

TEST(PlatformInput, MouseButtonsAreHeldInTheShiftState) {
    TVynInputConverter c;
    // Seven events give six results, since the X1 button is dropped. The two presses overlap on
    // purpose: right goes down while left is held, and then left is released first.
    auto ev = Feed(c, {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), Motion(15, 25, SDL_BUTTON_LMASK),
                       Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 15, 25),
                       Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 16, 26),
                       Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 16, 26),
                       Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 2, 2),
                       Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 2)});
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_EQ(ev[0].Kind, ik_MouseDown);
    EXPECT_EQ(ev[0].Button, mbLeft);
    EXPECT_EQ(ev[0].Shift, (TShiftState{ssLeft})) << "a press holds its own button";
    EXPECT_EQ(ev[0].X, 10);
    EXPECT_EQ(ev[1].Kind, ik_MouseMove);
    EXPECT_EQ(ev[1].Shift, (TShiftState{ssLeft}));
    EXPECT_EQ(ev[2].Button, mbRight);
    EXPECT_EQ(ev[2].Shift, (TShiftState{ssLeft, ssRight}));
    EXPECT_EQ(ev[3].Kind, ik_MouseUp);
    EXPECT_EQ(ev[3].Shift, (TShiftState{ssRight})) << "a release no longer holds its button";
    EXPECT_EQ(ev[4].Shift, TShiftState{});
    EXPECT_EQ(ev[5].Button, mbMiddle);
    // The second click count passed to Button is what adds ssDouble; a press with one click does
    // not have it.
    EXPECT_EQ(ev[5].Shift, (TShiftState{ssMiddle, ssDouble}));
    // The bits match the map cursor's record: left 3, right 4.
    EXPECT_EQ((TShiftState{ssLeft}).Bits(), 1 << 3);
    EXPECT_EQ((TShiftState{ssRight}).Bits(), 1 << 4);
}

TEST(PlatformInput, WheelTextResizeAndQuit) {
    TVynInputConverter c("1250");
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    // One wheel step is worth 120, so -2 gives -240.
    w.wheel.y = -2;
    SDL_Event f = w;
    f.wheel.y = 1;
    // A flipped wheel reports the opposite sign, so its 1 counts as -1 and gives -120.
    f.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    SDL_strlcpy(t.text.text, "a\xC4\x85", sizeof(t.text.text)); // "a" and a with ogonek
    SDL_Event r{};
    r.type = SDL_WINDOWEVENT;
    r.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    r.window.data1 = 1024;
    r.window.data2 = 768;
    SDL_Event q{};
    q.type = SDL_QUIT;
    // Six events give seven results because the text holds two characters. Each becomes a key
    // press of one byte in the converter's code page: the two UTF-8 bytes C4 85 turn into the
    // single byte B9. The motion comes first so that the wheel has a position to report.
    auto ev = Feed(c, {Motion(40, 50, 0), w, f, t, r, q});
    ASSERT_EQ(ev.size(), 7u);
    EXPECT_EQ(ev[1].Kind, ik_MouseWheel);
    EXPECT_EQ(ev[1].WheelDelta, -240) << "towards the user is negative";
    EXPECT_EQ(ev[1].X, 40) << "the wheel comes at the last pointer position";
    EXPECT_EQ(ev[2].WheelDelta, -120);
    EXPECT_EQ(ev[3].Kind, ik_KeyPress);
    EXPECT_EQ(ev[3].Char, 'a');
    EXPECT_EQ(uint8_t(ev[4].Char), 0xB9) << "code page 1250";
    EXPECT_EQ(ev[5].Kind, ik_Resize);
    EXPECT_EQ(ev[5].X, 1024);
    EXPECT_EQ(ev[6].Kind, ik_Quit);
}

TEST(PlatformInput, CodePageTextAtTheBoundary) {
    EXPECT_EQ(Utf8ToCodePage("abc", ""), "abc");
    EXPECT_EQ(Utf8ToCodePage("\xC3\xA9", ""), "\xE9") << "1252 by default";
    EXPECT_EQ(Utf8ToCodePage("\xE2\x98\x83!", "1250"), "?!") << "a snowman has no place in 1250";
    // The literal is split because a hex escape takes in every hex digit after it, and "b" is one.
    EXPECT_EQ(Utf8ToCodePage("a\xFF"
                             "b",
                             "1252"),
              "ab")
        << "bytes that are not UTF-8 are dropped";
    EXPECT_EQ(CodePageToUtf8("\xB9", "1250"), "\xC4\x85");
    EXPECT_EQ(CodePageToUtf8("\xE9", "1252"), "\xC3\xA9");
    // With an unknown code page plain ASCII still passes, and any other character becomes "?".
    EXPECT_EQ(Utf8ToCodePage("\xC3\xA9x", "nonsense"), "?x");
}

} // namespace

namespace {

TEST(PlatformClipboard, TextTravelsInTheCodePage) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The game's side of the clipboard is in code page 1252, where E9 is the e with an acute
    // accent that UTF-8 writes as C3 A9.
    const TVynSDLClipboard clip("1252");
    clip.SetText("caf\xE9");
    // SDL hands over a copy that the caller must release with SDL_free.
    char* raw = SDL_GetClipboardText();
    EXPECT_STREQ(raw, "caf\xC3\xA9") << "the system holds UTF-8";
    SDL_free(raw);
    EXPECT_EQ(clip.GetText(), "caf\xE9");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(clip.GetText(), "") << "no video system: an empty clipboard";
}

TEST(PlatformClipboard, DoubleClickTimeFromTheHint) {
    // 500 ms is the value used without a hint, and also when the hint is not a number.
    EXPECT_EQ(SystemDoubleClickTime(), 500u);
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "350");
    EXPECT_EQ(SystemDoubleClickTime(), 350u);
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "nonsense");
    EXPECT_EQ(SystemDoubleClickTime(), 500u);
    // Hints hold for the whole process, so this one is cleared to keep it from reaching later
    // tests.
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, nullptr);
}

} // namespace

// A moved window sends its size again; a move of a window that is gone sends nothing.
TEST(PlatformInput, MovedWindowResendsItsSize) {
    // SDL reads the driver name when its video system starts, so it has to be set before the
    // window is made.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TVynWindow win("test", 1100, 700, true);
    TVynInputConverter c;
    SDL_Event m{};
    m.type = SDL_WINDOWEVENT;
    m.window.event = SDL_WINDOWEVENT_MOVED;
    m.window.windowID = win.WindowID();
    // For a move these are the new position, 30 and 40. They must not be taken for a size: the
    // result has to be 1100 x 700, looked up from the window with this ID.
    m.window.data1 = 30;
    m.window.data2 = 40;
    SDL_Event gone = m;
    // An ID that belongs to no window, as when a move is still queued after its window has closed.
    gone.window.windowID = win.WindowID() + 1000;
    auto ev = Feed(c, {m, gone});
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].Kind, ik_Resize);
    EXPECT_EQ(ev[0].X, 1100);
    EXPECT_EQ(ev[0].Y, 700);
}
