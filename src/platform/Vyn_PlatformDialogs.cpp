/*
 * Shows a message or a yes/no question as a modal SDL box, or hands it to an installed hook that
 * takes the place of the box entirely. Both entry points share one routine, which recodes the
 * texts to UTF-8, falls back to stderr and returns the id of the pressed button. Parent window,
 * code page and hook are file-wide state, so each setter affects the boxes opened after it.
 */
#include "Vyn_PlatformDialogs.h"

#include <SDL.h>

#include <cstdio>

#include "Vyn_PlatformInput.h"
#include "Vyn_PlatformWindow.h"

namespace {
SDL_Window* gParent = nullptr;
std::string gCodePage;
TVynDialogHook gHook = nullptr;

Uint32 IconFlag(TVynBoxIcon Icon) {
    switch (Icon) {
    case bi_Warning:
        return SDL_MESSAGEBOX_WARNING;
    case bi_Error:
        return SDL_MESSAGEBOX_ERROR;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

// -1 when SDL could not show the box.
int RunBox(const std::string& Text, const std::string& Caption, Uint32 Flags, const SDL_MessageBoxButtonData* Buttons,
           int Count) {
    // SDL takes UTF-8. The recoded strings must be named locals, because data only borrows their
    // c_str() pointers while the box is open.
    const std::string text = CodePageToUtf8(Text, gCodePage), caption = CodePageToUtf8(Caption, gCodePage);
    SDL_MessageBoxData data{};
    data.flags = Flags;
    data.window = gParent;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = Count;
    data.buttons = Buttons;
    int pressed = -1;
    // On a driver that shows nothing, SDL would still open its box on any display it can reach
    // and wait there for a click nobody sees.
    if (HeadlessVideoDriver() || SDL_ShowMessageBox(&data, &pressed) != 0) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return -1;
    }
    return pressed;
}
} // namespace

void SetDialogParent(SDL_Window* Window) {
    gParent = Window;
}

void SetDialogCodePage(const std::string& CodePage) {
    gCodePage = CodePage;
}

void SetDialogHook(TVynDialogHook Hook) {
    gHook = Hook;
}

void ShowMessageDialog(const std::string& Text, const std::string& Caption, TVynBoxIcon Icon) {
    if (gHook) {
        gHook(Text, Caption, false);
        return;
    }
    // The single button owns both Return and Escape, so either key closes the box.
    const SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                      0, "OK"};
    RunBox(Text, Caption, IconFlag(Icon), &ok, 1);
}

bool AskYesNoDialog(const std::string& Text, const std::string& Caption, bool DefaultAnswer) {
    if (gHook) return gHook(Text, Caption, true);
    // The ids are what RunBox returns: 0 for No, 1 for Yes.
    const SDL_MessageBoxButtonData buttons[2] = {{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
                                                 {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"}};
    const int r = RunBox(Text, Caption, SDL_MESSAGEBOX_WARNING, buttons, 2);
    // A negative result means no button was chosen, so it must be tested before r == 1, or it
    // would count as No.
    return r < 0 ? DefaultAnswer : r == 1;
}
