/*
 * Turns SDL events into the game's input events and recodes text between UTF-8 and the locale's
 * code page. Key, button and motion events first update the remembered modifiers, buttons and
 * pointer position, and the event is then stamped with that state, so updating has to come before
 * emitting. Resize and quit events skip the stamping. Typed text passes through the same iconv
 * routine that serves the two public conversion functions.
 */
#include "Vyn_PlatformInput.h"

#include <SDL.h>
#include <iconv.h>

TVynInputConverter::TVynInputConverter(std::string CodePage) : FCodePage(std::move(CodePage)) {}

TShiftState TVynInputConverter::Shift() const {
    // FButtons already has its bits at the ssLeft, ssRight and ssMiddle positions, so it converts
    // directly. The KMOD masks cover the left and the right key of each modifier.
    TShiftState s = TShiftState::FromBits(FButtons);
    if (FMod & KMOD_SHIFT) s.Include(ssShift);
    if (FMod & KMOD_CTRL) s.Include(ssCtrl);
    if (FMod & KMOD_ALT) s.Include(ssAlt);
    return s;
}

static TShiftStateKind ButtonBit(TMouseButton B) {
    return B == mbLeft ? ssLeft : B == mbRight ? ssRight : ssMiddle;
}

void TVynInputConverter::Convert(const SDL_Event& E, std::vector<TVynInputEvent>& Out) {
    TVynInputEvent ev;
    // Every event carries the held keys and buttons and the pointer position.
    auto emit = [&](TVynInputKind Kind) {
        ev.Kind = Kind;
        // Adding the event's own Shift keeps the ssDouble that a double click set before this
        // call.
        ev.Shift = Shift() + ev.Shift;
        ev.X = FX;
        ev.Y = FY;
        Out.push_back(ev);
    };
    switch (E.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Taken before the unknown-key return, so a key that yields no event still refreshes the
        // modifiers that later mouse events report.
        FMod = E.key.keysym.mod;
        const uint16_t vk = SDLKeyToVirtualKey(E.key.keysym.sym);
        if (vk == 0) return;
        ev.Key = vk;
        emit(E.type == SDL_KEYDOWN ? ik_KeyDown : ik_KeyUp);
        return;
    }
    case SDL_TEXTINPUT: {
        // One SDL text event can hold several characters, and each becomes its own key press. In
        // code page 1252 an "é" arrives as the two bytes C3 A9 and leaves as the single byte E9.
        const std::string text = Utf8ToCodePage(E.text.text, FCodePage);
        for (char c : text) {
            ev.Char = c;
            emit(ik_KeyPress);
        }
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        TMouseButton b;
        if (E.button.button == SDL_BUTTON_LEFT)
            b = mbLeft;
        else if (E.button.button == SDL_BUTTON_RIGHT)
            b = mbRight;
        else if (E.button.button == SDL_BUTTON_MIDDLE)
            b = mbMiddle;
        else
            return;
        // The click's own position is stored first, so the event is right even if no motion event
        // came before it.
        FX = E.button.x;
        FY = E.button.y;
        // A press reports its own button as held, a release no longer.
        const uint8_t bit = uint8_t(1u << ButtonBit(b));
        if (E.type == SDL_MOUSEBUTTONDOWN)
            FButtons |= bit;
        else
            FButtons &= uint8_t(~bit);
        ev.Button = b;
        // SDL counts successive clicks, so the second press has clicks 2 and is marked double, as
        // are a third and later ones. Releases are never marked.
        if (E.type == SDL_MOUSEBUTTONDOWN && E.button.clicks >= 2) ev.Shift.Include(ssDouble);
        emit(E.type == SDL_MOUSEBUTTONDOWN ? ik_MouseDown : ik_MouseUp);
        return;
    }
    case SDL_MOUSEMOTION: {
        FX = E.motion.x;
        FY = E.motion.y;
        // Motion events carry the state of all buttons, so FButtons is rebuilt instead of
        // adjusted. A press or release that never arrived is corrected by the next move.
        uint8_t held = 0;
        if (E.motion.state & SDL_BUTTON_LMASK) held |= 1u << ssLeft;
        if (E.motion.state & SDL_BUTTON_RMASK) held |= 1u << ssRight;
        if (E.motion.state & SDL_BUTTON_MMASK) held |= 1u << ssMiddle;
        FButtons = held;
        emit(ik_MouseMove);
        return;
    }
    case SDL_MOUSEWHEEL: {
        int32_t y = E.wheel.y;
        // A flipped wheel reports the opposite sign, and negating restores the usual direction: a
        // flipped y of 2 becomes -2 and gives a WheelDelta of -240.
        if (E.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        // Purely horizontal scrolling has y 0 and produces no event.
        if (y == 0) return;
        ev.WheelDelta = y * 120;
        emit(ik_MouseWheel);
        return;
    }
    case SDL_WINDOWEVENT:
        if (E.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // Pushed without emit, which would overwrite X and Y with the pointer position.
            ev.Kind = ik_Resize;
            ev.X = E.window.data1;
            ev.Y = E.window.data2;
            Out.push_back(ev);
        } else if (E.window.event == SDL_WINDOWEVENT_MOVED) {
            // A moved window sends its size again, so the game adjusts to where the panel now is.
            SDL_Window* w = SDL_GetWindowFromID(E.window.windowID);
            // The window may be gone by the time its queued event is handled.
            if (!w) return;
            int cw = 0, ch = 0;
            SDL_GetWindowSize(w, &cw, &ch);
            ev.Kind = ik_Resize;
            ev.X = cw;
            ev.Y = ch;
            Out.push_back(ev);
        }
        return;
    case SDL_QUIT:
        ev.Kind = ik_Quit;
        Out.push_back(ev);
        return;
    default:
        return;
    }
}

uint16_t SDLKeyToVirtualKey(int32_t Sym) {
    // Virtual-key codes of letters and digits equal their uppercase ASCII codes, so SDLK_c becomes
    // 'C'. These range tests rely on the SDL symbols being consecutive.
    if (Sym >= SDLK_a && Sym <= SDLK_z) return uint16_t('A' + (Sym - SDLK_a));
    if (Sym >= SDLK_0 && Sym <= SDLK_9) return uint16_t('0' + (Sym - SDLK_0));
    if (Sym >= SDLK_F1 && Sym <= SDLK_F12) return uint16_t(VK_F1 + (Sym - SDLK_F1));
    // SDL places keypad 0 after keypad 9, so only 1 to 9 can be computed here; 0 has its own case
    // below. SDLK_KP_3 gives VK_NUMPAD0 + 3.
    if (Sym >= SDLK_KP_1 && Sym <= SDLK_KP_9) return uint16_t(VK_NUMPAD0 + 1 + (Sym - SDLK_KP_1));
    switch (Sym) {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    // Left and right modifier keys share one code, so the game cannot tell them apart.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_KP_0:
        return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
        return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
        return VK_SCROLL;
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    case SDLK_LEFTBRACKET:
        return VK_OEM_4;
    case SDLK_BACKSLASH:
        return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
        return VK_OEM_6;
    case SDLK_QUOTE:
        return VK_OEM_7;
    default:
        return 0;
    }
}

// Builds the iconv name from the bare number: "1250" becomes "CP1250" and an empty code page
// "CP1252".
static std::string IconvName(const std::string& CodePage) {
    return "CP" + (CodePage.empty() ? std::string("1252") : CodePage);
}

// Converts with iconv, one input character at a time so that a character the target lacks
// becomes Replacement instead of ending the conversion.
static std::string Recode(const std::string& Text, const std::string& From, const std::string& To,
                          const char* Replacement, bool FromUtf8) {
    // iconv_open takes the target encoding first, then the source.
    iconv_t cd = iconv_open(To.c_str(), From.c_str());
    if (cd == iconv_t(-1)) {
        // An unknown code page: keep plain ASCII only.
        std::string out;
        // From UTF-8, the bytes C3 A9 give one "?": C3 is a lead byte, while A9 masked with C0 is
        // 80, a continuation byte, and is skipped. From a code page each high byte is a character
        // of its own and gives a "?".
        for (unsigned char c : Text)
            if (c < 128)
                out += char(c);
            else if (!FromUtf8 || (c & 0xC0) != 0x80) // one "?" per UTF-8 character
                out += '?';
        return out;
    }
    std::string out;
    size_t i = 0;
    while (i < Text.size()) {
        size_t len = 1;
        if (FromUtf8) {
            const unsigned char c = static_cast<unsigned char>(Text[i]);
            // The top bits of the lead byte give the sequence length: C3 >> 5 is 6, so 2 bytes; E2
            // >> 4 is 14, so 3; F0 >> 3 is 30, so 4. A stray continuation byte such as A9 matches
            // none and gives 0.
            len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
            // The second test catches a sequence cut off at the end of the text, which the copy
            // below would otherwise read past.
            if (len == 0 || i + len > Text.size()) { // not UTF-8: drop the byte
                i++;
                continue;
            }
        }
        // len is at most 4 here, so the character fits. It is copied because iconv wants a
        // non-const input pointer and advances it.
        char inBuf[4];
        for (size_t k = 0; k < len; k++) inBuf[k] = Text[i + k];
        char outBuf[8];
        char* in = inBuf;
        char* o = outBuf;
        size_t inLeft = len, outLeft = sizeof(outBuf);
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
            out += Replacement;
            // Puts the converter back in its initial state, so a failed character cannot affect
            // the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else
            out.append(outBuf, size_t(o - outBuf));
        // Steps over the whole character whether it was converted or replaced, so the loop always
        // advances.
        i += len;
    }
    iconv_close(cd);
    return out;
}

std::string Utf8ToCodePage(const std::string& Text, const std::string& CodePage) {
    return Recode(Text, "UTF-8", IconvName(CodePage), "?", true);
}

std::string CodePageToUtf8(const std::string& Text, const std::string& CodePage) {
    return Recode(Text, IconvName(CodePage), "UTF-8", "?", false);
}
