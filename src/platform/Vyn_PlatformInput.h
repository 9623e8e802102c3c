#pragma once
// SDL events into the game's input vocabulary, in one place. The converter keeps what SDL does
// not repeat in every event: the held mouse buttons, the modifier keys and the pointer position.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_InputTypes.h"

union SDL_Event;

enum TVynInputKind : uint8_t {
    ik_KeyDown,
    ik_KeyUp,
    ik_KeyPress, // one typed character in the locale's code page
    ik_MouseDown,
    ik_MouseUp,
    ik_MouseMove,
    ik_MouseWheel,
    ik_Resize,
    ik_Quit
};

struct TVynInputEvent {
    TVynInputKind Kind = ik_KeyDown;
    uint16_t Key = 0; // virtual-key code
    char Char = 0;
    TMouseButton Button = mbLeft;
    TShiftState Shift;
    int32_t X = 0, Y = 0;   // pointer, or the new client size of a resize
    int32_t WheelDelta = 0; // 120 per notch, positive away from the user
};

class TVynInputConverter {
public:
    // Typed text is converted from UTF-8 into this code page ("1250"; empty means 1252).
    explicit TVynInputConverter(std::string CodePage = "");
    // The player's language changed.
    void SetCodePage(const std::string& CodePage) { FCodePage = CodePage; }
    const std::string& CodePage() const { return FCodePage; }
    // Appends the game's events for one SDL event; events the game does not use add nothing.
    void Convert(const SDL_Event& E, std::vector<TVynInputEvent>& Out);
    TShiftState Shift() const;

private:
    std::string FCodePage;
    uint16_t FMod = 0;      // SDL modifier bits of the last key event
    uint8_t FButtons = 0;   // ssLeft, ssRight, ssMiddle bits held
    int32_t FX = 0, FY = 0; // the last pointer position
};

// The virtual-key code of an SDL key symbol; 0 for keys the game does not know.
uint16_t SDLKeyToVirtualKey(int32_t Sym);

// Text at the platform boundary: the game keeps texts in the locale's 8-bit code page. Characters
// the code page lacks become "?"; bytes that are not valid UTF-8 are dropped.
std::string Utf8ToCodePage(const std::string& Text, const std::string& CodePage);
std::string CodePageToUtf8(const std::string& Text, const std::string& CodePage);
