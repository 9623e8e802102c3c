#pragma once
// The open-file dialog, drawn with the interface toolkit over the frame: the folder, the files
// below it that match the filter, a path box, OK and Cancel. A typed path that does not exist is
// refused and the dialog stays open.
#include <memory>
#include <string>
#include <vector>

#include "Vyn_PlatformInput.h"

class TVynMasterControl;
class TVynEdit;
class TVynLabel;
class TVynListBox;

class TVynOpenDialog {
public:
    static constexpr int32_t WIDTH = 600, HEIGHT = 420;

    // Folder with a trailing '/'; Filter as "Description (*.dat)|*.dat" (several "|" pairs and
    // ";"-separated patterns allowed).
    TVynOpenDialog(const std::string& FileName, const std::string& Folder, const std::string& Filter,
                   int32_t ScreenWidth, int32_t ScreenHeight);
    ~TVynOpenDialog();
    TVynOpenDialog(const TVynOpenDialog&) = delete;
    TVynOpenDialog& operator=(const TVynOpenDialog&) = delete;

    // The files below the folder that match, relative to it, sorted.
    const std::vector<std::string>& Files() const { return FFiles; }
    std::string PathText() const;
    void SetPathText(const std::string& Text);
    void SelectFile(int32_t Index);
    // OK: a path that exists ends the dialog with it; else the refusal is shown.
    void Confirm();
    void Cancel();
    bool Done() const { return FDone; }
    bool Chosen() const { return FChosen; }
    const std::string& FileName() const { return FFileName; }
    std::string MessageText() const;

    void HandleInput(const TVynInputEvent& E);
    void Paint();

    static bool Matches(const std::string& Name, const std::vector<std::string>& Patterns);
    static std::vector<std::string> FilterPatterns(const std::string& Filter);

private:
    std::unique_ptr<TVynMasterControl> FMaster;
    std::string FFolder;
    std::vector<std::string> FFiles;
    TVynEdit* FPath = nullptr;
    TVynListBox* FList = nullptr;
    TVynLabel* FMessage = nullptr;
    bool FDone = false, FChosen = false;
    std::string FFileName;
};

// Runs the dialog as a nested pump of the main loop until OK or Cancel; true with FileName set
// when a file was chosen. A quit request cancels it and stays queued for the main loop.
bool RunOpenDialog(std::string& FileName, const std::string& InitialDir, const std::string& Filter);

// The dialog being run, painted over each frame; nullptr when none.
TVynOpenDialog* ActiveOpenDialog();
