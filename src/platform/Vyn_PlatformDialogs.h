#pragma once
// Modal message boxes over the game window, through SDL. Texts are in the locale's code page.
// When SDL cannot show a box (no display) or the video driver shows nothing (offscreen, dummy,
// also when only SDL_VIDEODRIVER names it), the text goes to stderr and a question takes its
// default answer.
#include <cstdint>
#include <string>

struct SDL_Window;

enum TVynBoxIcon : uint8_t {
    bi_Information,
    bi_Warning,
    bi_Error
};

// The window the boxes are modal to; nullptr for none. Not owned.
void SetDialogParent(SDL_Window* Window);
void SetDialogCodePage(const std::string& CodePage);

void ShowMessageDialog(const std::string& Text, const std::string& Caption, TVynBoxIcon Icon);
// Yes and No buttons; Return answers Yes and Escape No. A box that cannot be shown answers
// DefaultAnswer.
bool AskYesNoDialog(const std::string& Text, const std::string& Caption, bool DefaultAnswer);

// Tests answer the boxes themselves: the hook gets each box and returns the answer (for plain
// boxes the answer is ignored). nullptr shows real boxes again.
using TVynDialogHook = bool (*)(const std::string& Text, const std::string& Caption, bool Question);
void SetDialogHook(TVynDialogHook Hook);
