#pragma once
// What the interface toolkit asks of the system: the clipboard, the double-click time and the
// click sounds. The null host answers "empty", 500 ms and plays nothing; the program installs
// the platform's one and tests a fake.
#include <cstdint>
#include <string>

#include "Vyn_SoundHooks.h"


class TVynUIHost {
public:
    virtual ~TVynUIHost() = default;
    // Texts in the locale's code page.
    virtual std::string GetClipboardText() { return ""; }
    virtual void SetClipboardText(const std::string&) {}
    virtual uint32_t DoubleClickTime() { return 500; }
    virtual void PlayFileSound(TFileSound, bool /*FadeMusic*/, float /*Volume*/) {}
    virtual void PlayEffect(TSoundFX, float /*Volume*/) {}
};

// The system clipboard and double-click time over SDL; effects through gSoundLib at the listener.
class TVynUIHostSDL : public TVynUIHost {
public:
    explicit TVynUIHostSDL(std::string CodePage) : FCodePage(std::move(CodePage)) {}
    std::string GetClipboardText() override;
    void SetClipboardText(const std::string& Text) override;
    uint32_t DoubleClickTime() override;
    void PlayFileSound(TFileSound Sound, bool FadeMusic, float Volume) override;
    void PlayEffect(TSoundFX Sound, float Volume) override;

private:
    std::string FCodePage;
};

// Never null: the null host until another is installed.
TVynUIHost& UIHost();
// Installs a host (not owned); nullptr restores the null one.
void SetUIHost(TVynUIHost* Host);
