#pragma once
// The system clipboard and the double-click time, as the interface toolkit asks for them.
#include <cstdint>
#include <string>

class TVynSDLClipboard {
public:
    // Texts are in the locale's code page (empty means 1252); the clipboard holds UTF-8.
    explicit TVynSDLClipboard(std::string CodePage = "") : FCodePage(std::move(CodePage)) {}
    // Empty when the clipboard holds no text or there is no video system.
    std::string GetText() const;
    void SetText(const std::string& Text) const;

private:
    std::string FCodePage;
};

// SDL's double-click time in milliseconds (its hint, else 500).
uint32_t SystemDoubleClickTime();
