#pragma once
// The real hosts the lower libraries ask through: mouse cursors over SDL, the interface's
// clipboard and click sounds, the viewport's window and settings, and the sound listener that
// follows the camera.
#include <memory>
#include <string>

class TVynMain;
class TVynSDLCursorHost;
class TVynUIHost;
class TViewportHost;
class TVynSoundListener;

class TVynProgramHosts {
public:
    explicit TVynProgramHosts(TVynMain& Main);
    ~TVynProgramHosts();
    // Before the game application: the cursor host its resources register with.
    void InstallEarly();
    void UninstallEarly();
    // With the game application: the hosts that read its settings and locale.
    void InstallLate();
    void UninstallLate();
    // The code page of the player's language, for typed and pasted text and the message boxes;
    // FollowLocale takes it anew after a change of language.
    const std::string& CodePage() const { return FCodePage; }
    void FollowLocale();

private:
    TVynMain& FMain;
    std::unique_ptr<TVynSDLCursorHost> FCursors;
    std::unique_ptr<TVynUIHost> FUI;
    std::unique_ptr<TViewportHost> FViewport;
    std::unique_ptr<TVynSoundListener> FListener;
    std::string FCodePage;
};
