/*
 * Shows an open-file dialog over the running game and reports which file was picked. The
 * constructor turns the filter into patterns, walks the folder for matching files and builds the
 * controls, whose handlers all end in SelectFile, Confirm or Cancel. RunOpenDialog then pumps SDL
 * events itself: each is converted, passed to HandleInput, and once the queue is empty a frame is
 * rendered. Confirm and Cancel only set FDone and FChosen, which the pump reads to stop and to
 * decide whether the caller's FileName changes.
 */
#include "Vyn_OpenDialog.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>

#include "Vyn_Controls.h"
#include "Vyn_GameApp.h"
#include "Vyn_Paths.h"

namespace {

// Points at the dialog on RunOpenDialog's stack, so it is valid only while that call runs. It also
// serves as the guard against opening a second dialog from within the first.
TVynOpenDialog* gActiveDialog = nullptr;

// Compares without regard to case, where '?' takes exactly one character and '*' any run, even an
// empty one. For "*.dat" against "a.dat" the rest ".dat" is tried at "a.dat", fails, then matches
// one character further on.
bool WildMatch(const char* P, const char* S) {
    for (; *P; P++, S++) {
        if (*P == '*') {
            for (; *S; S++)
                if (WildMatch(P + 1, S)) return true;
            // With the name used up, the rest of the pattern can still match if it is empty or
            // only more stars.
            return WildMatch(P + 1, S);
        }
        if (!*S) return false;
        if (*P != '?' && std::tolower(uint8_t(*P)) != std::tolower(uint8_t(*S))) return false;
    }
    return *S == 0;
}

} // namespace

// Splits at '|' first and at ';' second, so "Data|*.dat; *.txt" gives "*.dat" and "*.txt".
std::vector<std::string> TVynOpenDialog::FilterPatterns(const std::string& Filter) {
    // "Desc|pattern|Desc|pattern": every second part holds patterns separated by ';'.
    std::vector<std::string> parts, out;
    size_t start = 0;
    for (;;) {
        const size_t bar = Filter.find('|', start);
        parts.push_back(Filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Starting at 1 and stepping by 2 skips the descriptions; a filter without any '|' has only
    // part 0 and falls through to the "*" below.
    for (size_t i = 1; i < parts.size(); i += 2) {
        size_t s = 0;
        for (;;) {
            const size_t semi = parts[i].find(';', s);
            std::string p = parts[i].substr(s, semi == std::string::npos ? std::string::npos : semi - s);
            // Drops the blanks after a ';'. For a piece of blanks only, the search returns npos,
            // the whole piece is erased and it is not added.
            p.erase(0, p.find_first_not_of(' '));
            if (!p.empty()) out.push_back(p);
            if (semi == std::string::npos) break;
            s = semi + 1;
        }
    }
    if (out.empty()) out.push_back("*");
    return out;
}

bool TVynOpenDialog::Matches(const std::string& Name, const std::vector<std::string>& Patterns) {
    for (const std::string& p : Patterns)
        if (WildMatch(p.c_str(), Name.c_str())) return true;
    return false;
}

TVynOpenDialog::TVynOpenDialog(const std::string& FileName, const std::string& Folder, const std::string& Filter,
                               int32_t ScreenWidth, int32_t ScreenHeight)
    : FFolder(Folder) {
    // Confirm joins the folder and a relative path by plain concatenation, so the separator has to
    // be in place here.
    if (!FFolder.empty() && FFolder.back() != '/') FFolder += '/';
    const auto patterns = FilterPatterns(Filter);
    std::error_code ec;
    namespace fs = std::filesystem;
    // A missing or empty folder just leaves the list empty; the dialog still opens and a path can
    // be typed.
    if (!FFolder.empty() && fs::is_directory(FFolder, ec)) {
        // The error_code forms end the walk on an error instead of throwing out of the
        // constructor; folders without read permission are passed over.
        for (auto it = fs::recursive_directory_iterator(FFolder, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            // Patterns are tested against the bare file name, while the list keeps the path below
            // the folder, so files in subfolders stay distinguishable.
            if (Matches(it->path().filename().string(), patterns))
                FFiles.push_back(fs::relative(it->path(), FFolder, ec).generic_string());
        }
    }
    // Sorting must come before the list box is filled: SelectFile uses the row number as an index
    // into FFiles.
    std::sort(FFiles.begin(), FFiles.end());

    FMaster = std::make_unique<TVynMasterControl>();
    auto* top = new TVynPanel(FMaster.get(), 0, 0, std::max(ScreenWidth, 1), std::max(ScreenHeight, 1));
    // A dim layer over the whole frame keeps the clicks off what lies below.
    auto* shade = new TVynShape(top, 0, 0, top->Width, top->Height);
    shade->FillColor = 0x80000000;
    shade->LineWidth = 0;
    // Centred in the frame: at 1024 x 768 the panel's corner is at (212, 174).
    auto* p = new TVynPanel(top, (top->Width - WIDTH) / 2, (top->Height - HEIGHT) / 2, WIDTH, HEIGHT);
    auto* back = new TVynBevel(p, 0, 0, WIDTH, HEIGHT);
    back->BackAlpha = 0.9f;
    new TVynLabel(p, 12, 10, WIDTH - 24, 20, "Open", fnt_Outline, ta_Left);
    new TVynLabel(p, 12, 36, WIDTH - 24, 16, "Folder: " + FFolder, fnt_Game, ta_Left);
    FList = new TVynListBox(p, 12, 56, WIDTH - 24, 240, fnt_Metal, bb_Menu);
    for (const std::string& f : FFiles) FList->AddItem(f);
    FList->OnChange = [this](TVynControl*) { SelectFile(FList->ItemIndex); };
    FList->OnDoubleClick = [this](TVynControl*) { Confirm(); };
    FPath = new TVynEdit(p, 12, 306, WIDTH - 24, 22, fnt_Metal);
    FPath->AllowedChars = acText;
    FPath->SetText(FileName);
    // Return typed in the path box is handled here; HandleInput leaves that case alone so that one
    // key press does not confirm twice.
    FPath->OnKeyDown = [this](TVynControl*, uint16_t Key) {
        if (Key == VK_RETURN) Confirm();
    };
    FMessage = new TVynLabel(p, 12, 334, WIDTH - 24, 16, "", fnt_Game, ta_Left);
    FMessage->FontColor = 0xFF4040FF;
    // The buttons keep the 12 pixel margin: Cancel spans 474 to 588 of the 600, and OK spans 348
    // to 462.
    auto* ok = new TVynButton(p, WIDTH - 252, HEIGHT - 44, 114, 30, "OK", bb_Menu);
    ok->OnClick = [this](TVynControl*) { Confirm(); };
    auto* cancel = new TVynButton(p, WIDTH - 126, HEIGHT - 44, 114, 30, "Cancel", bb_Menu);
    cancel->OnClick = [this](TVynControl*) { Cancel(); };
    FMaster->SetCtrlFocus(FPath);
}

// Defined here because the header only forward-declares TVynMasterControl, and unique_ptr needs
// the complete type to delete it.
TVynOpenDialog::~TVynOpenDialog() = default;

std::string TVynOpenDialog::PathText() const {
    return FPath->Text;
}

void TVynOpenDialog::SetPathText(const std::string& Text) {
    FPath->SetText(Text);
}

std::string TVynOpenDialog::MessageText() const {
    return FMessage->Caption;
}

// Copies the chosen row into the path box, which is what Confirm reads, and clears any earlier
// refusal. An index outside the list, such as -1 for no selection, changes nothing.
void TVynOpenDialog::SelectFile(int32_t Index) {
    if (Index < 0 || Index >= int32_t(FFiles.size())) return;
    FList->ItemIndex = int16_t(Index);
    SetPathText(FFiles[size_t(Index)]);
    FMessage->SetCaption("");
}

void TVynOpenDialog::Confirm() {
    const std::string text = FixPath(PathText());
    if (text.empty()) return;
    // A leading '/' marks an absolute path; otherwise "a.dat" with the folder "/data/" becomes
    // "/data/a.dat".
    const std::string path = text[0] == '/' ? text : FFolder + text;
    std::error_code ec;
    // Directories are refused too, since only a regular file passes. FDone stays false, so the
    // pump carries on.
    if (!std::filesystem::is_regular_file(path, ec)) {
        FMessage->SetCaption("Unable to locate file: \"" + PathText() + "\"");
        return;
    }
    FFileName = path;
    FChosen = true;
    FDone = true;
}

void TVynOpenDialog::Cancel() {
    FChosen = false;
    FDone = true;
}

// Escape cancels before the controls see it, and Return confirms unless the path box has the
// focus. Everything else goes to the master control.
void TVynOpenDialog::HandleInput(const TVynInputEvent& E) {
    switch (E.Kind) {
    case ik_KeyDown:
        if (E.Key == VK_ESCAPE) {
            Cancel();
            return;
        }
        if (E.Key == VK_RETURN && FMaster->CtrlFocus != FPath) {
            Confirm();
            return;
        }
        FMaster->KeyDown(E.Key, E.Shift);
        break;
    case ik_KeyUp:
        FMaster->KeyUp(E.Key, E.Shift);
        break;
    case ik_KeyPress:
        FMaster->KeyPress(E.Char);
        break;
    case ik_MouseDown:
        // The pointer is moved to the click's position first, so the press does not rely on an
        // earlier move event.
        FMaster->MouseMove(E.X, E.Y, E.Shift);
        FMaster->MouseDown(E.X, E.Y, E.Shift, E.Button);
        break;
    case ik_MouseMove:
        FMaster->MouseMove(E.X, E.Y, E.Shift);
        break;
    case ik_MouseUp:
        FMaster->MouseUp(E.X, E.Y, E.Shift, E.Button);
        break;
    case ik_MouseWheel:
        FMaster->MouseWheel(E.X, E.Y, E.WheelDelta);
        break;
    default:
        break;
    }
    FMaster->RunDeferred();
}

void TVynOpenDialog::Paint() {
    FMaster->Paint();
}

TVynOpenDialog* ActiveOpenDialog() {
    return gActiveDialog;
}

// Returns false both for a cancel and when the dialog cannot run, because one is already open or
// SDL video is not initialised. FileName is left untouched in each of these cases.
bool RunOpenDialog(std::string& FileName, const std::string& InitialDir, const std::string& Filter) {
    if (gActiveDialog || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const int32_t w = gGameApp && gGameApp->Renderer ? gGameApp->Renderer->ScreenX() : 1024;
    const int32_t h = gGameApp && gGameApp->Renderer ? gGameApp->Renderer->ScreenY() : 768;
    TVynOpenDialog dialog(FileName, InitialDir, Filter, w, h);
    gActiveDialog = &dialog;
    TVynInputConverter input;
    std::vector<TVynInputEvent> out;
    bool quit = false;
    while (!dialog.Done()) {
        SDL_Event e;
        // Done is tested before each poll, so events queued behind the closing one stay there for
        // the main loop.
        while (!dialog.Done() && SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
                quit = true;
                dialog.Cancel();
                break;
            }
            out.clear();
            input.Convert(e, out);
            for (const TVynInputEvent& ev : out) dialog.HandleInput(ev);
        }
        if (dialog.Done()) break;
        if (gGameApp) gGameApp->Render(); // the frame below with the dialog painted over it
        SDL_Delay(16);
    }
    // Cleared before the local dialog is destroyed, so ActiveOpenDialog cannot hand out a dangling
    // pointer.
    gActiveDialog = nullptr;
    // The main loop still gets the close request.
    if (quit) {
        // Pushed only after the pump has ended; inside it, the event would be polled again here. A
        // window close also comes back as SDL_QUIT.
        SDL_Event q{};
        q.type = SDL_QUIT;
        SDL_PushEvent(&q);
    }
    if (dialog.Chosen()) FileName = dialog.FileName();
    return dialog.Chosen();
}
