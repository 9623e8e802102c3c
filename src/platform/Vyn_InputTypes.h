#pragma once
// The input vocabulary every screen speaks: virtual-key codes, mouse buttons and shift states
// that hold the held keys and mouse buttons. The platform layer turns window events into it once.
#include <cstdint>
#include <initializer_list>

// A small set of enumeration values, one bit per value.
template <typename E> class TVynSet {
public:
    constexpr TVynSet() = default;
    constexpr TVynSet(std::initializer_list<E> Values) {
        for (E v : Values) FBits |= uint8_t(1u << uint8_t(v));
    }
    static constexpr TVynSet FromBits(uint8_t Bits) {
        TVynSet s;
        s.FBits = Bits;
        return s;
    }
    constexpr bool Contains(E V) const { return (FBits >> uint8_t(V)) & 1u; }
    constexpr void Include(E V) { FBits |= uint8_t(1u << uint8_t(V)); }
    constexpr void Exclude(E V) { FBits &= uint8_t(~(1u << uint8_t(V))); }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr uint8_t Bits() const { return FBits; }
    constexpr TVynSet operator+(TVynSet O) const { return FromBits(FBits | O.FBits); }
    constexpr TVynSet operator-(TVynSet O) const { return FromBits(FBits & ~O.FBits); }
    constexpr bool operator==(const TVynSet&) const = default;

private:
    uint8_t FBits = 0;
};

// In this order, so the bits match the map cursor's record (left button bit 3, right bit 4).
enum TShiftStateKind : uint8_t {
    ssShift,
    ssAlt,
    ssCtrl,
    ssLeft,
    ssRight,
    ssMiddle,
    ssDouble
};
using TShiftState = TVynSet<TShiftStateKind>;

enum TMouseButton : uint8_t {
    mbLeft,
    mbRight,
    mbMiddle
};

// Virtual-key codes; letters and digits are their upper-case character codes.
enum : uint16_t {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_SNAPSHOT = 44,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_NUMPAD0 = 96,
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112,
    VK_F12 = 123,
    VK_NUMLOCK = 144,
    VK_SCROLL = 145,
    VK_OEM_1 = 186,      // ;
    VK_OEM_PLUS = 187,   // =
    VK_OEM_COMMA = 188,  // ,
    VK_OEM_MINUS = 189,  // -
    VK_OEM_PERIOD = 190, // .
    VK_OEM_2 = 191,      // /
    VK_OEM_3 = 192,      // `
    VK_OEM_4 = 219,      // [
    VK_OEM_5 = 220,      // backslash
    VK_OEM_6 = 221,      // ]
    VK_OEM_7 = 222       // '
};
