/*
 * Keeps the current host behind one pointer that starts at the static null host; the SDL host
 * passes its calls on to the clipboard wrapper, SystemDoubleClickTime and gSoundLib.
 */
#include "Vyn_UIHost.h"

#include "Vyn_PlatformClipboard.h"

static TVynUIHost gNullUIHost;
static TVynUIHost* gUIHost = &gNullUIHost;

TVynUIHost& UIHost() {
    return *gUIHost;
}

void SetUIHost(TVynUIHost* Host) {
    // The pointer never becomes null, so UIHost can dereference it unchecked.
    gUIHost = Host ? Host : &gNullUIHost;
}

std::string TVynUIHostSDL::GetClipboardText() {
    return TVynSDLClipboard(FCodePage).GetText();
}

void TVynUIHostSDL::SetClipboardText(const std::string& Text) {
    TVynSDLClipboard(FCodePage).SetText(Text);
}

uint32_t TVynUIHostSDL::DoubleClickTime() {
    return SystemDoubleClickTime();
}

void TVynUIHostSDL::PlayFileSound(TFileSound Sound, bool FadeMusic, float Volume) {
    gSoundLib->PlayFileSound(Sound, FadeMusic, Volume);
}

void TVynUIHostSDL::PlayEffect(TSoundFX Sound, float Volume) {
    gSoundLib->PlayEffect(Sound, Volume);
}
