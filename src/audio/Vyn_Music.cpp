/*
 * Turns a folder into a numbered playlist and ties music and voice together through one fade
 * state. Playing a track goes from the play position through the play order to a file name and
 * then to the music player. A voice first starts a fade; UpdateStateIdle, which must be called
 * regularly, then starts the queued voice, pauses the music and brings it back when the voice has
 * ended. Track changes are refused while the fade state is anything but mfs_None.
 */
#include "Vyn_Music.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "Vyn_Clock.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Log.h"
#include "Vyn_Math.h"
#include "Vyn_Paths.h"
#include "Vyn_Random.h"

namespace {
constexpr uint32_t FADE_TIME = 2000;
constexpr uint32_t VOICE_DELAY = 1000;

bool IsMusicExtension(const std::string& FileName) {
    const size_t dot = FileName.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = FileName.substr(dot + 1);
    for (char& c : ext) c = char(std::toupper(uint8_t(c)));
    for (const char* e : {"MP3", "MP2", "MP1", "WAV", "OGG", "FLAC", "OGA", "AC3", "AAC"})
        if (ext == e) return true;
    return false;
}

std::string LowerCase(std::string S) {
    for (char& c : S) c = char(std::tolower(uint8_t(c)));
    return S;
}
} // namespace

// The scan comes first because the play order is filled up to the track count it finds, and both
// players must exist before the volume is set on one of them.
TMusicLib::TMusicLib(float MusicVolume, TMusicPlayerFactory Factory) {
    ScanMusicFolder(ExePath("Music\\"));
    if (!Factory) Factory = CreateMusicPlayer;
    FMusicPlayer = Factory();
    if (!FMusicPlayer) throw EGameError("Can't create music player interface.");
    FVoicePlayer = Factory();
    if (!FVoicePlayer) throw EGameError("Can't create music player interface.");
    UpdateMusicVolume(MusicVolume);
    for (int32_t i = 1; i <= FTrackCount; i++) FPlayOrder[size_t(i)] = uint8_t(i);
    LogLine("Music init done, " + std::to_string(FTrackCount) + " tracks found");
}

TMusicLib::~TMusicLib() = default;

void TMusicLib::ScanMusicFolder(const std::string& Path) {
    FTrackCount = 0;
    FCurrentPosition = 0;
    if (!DirectoryExists(Path)) return;
    // Sorted by name, so the menu track is the same on every file system.
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that can't be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(Path, ec)) {
        std::error_code ec2;
        if (entry.is_directory(ec2)) continue;
        const std::string name = entry.path().filename().string();
        if (name == "." || name == ".." || !IsMusicExtension(name)) continue;
        names.push_back(name);
    }
    // Case is ignored first and decides only between names that are otherwise equal, so the order
    // never depends on the listing: "A.ogg" comes before "a.ogg".
    std::sort(names.begin(), names.end(), [](const std::string& A, const std::string& B) {
        const std::string a = LowerCase(A), b = LowerCase(B);
        return a != b ? a < b : A < B;
    });
    if (int32_t(names.size()) > MAX_MUSIC_TRACKS)
        LogLine("Music: " + std::to_string(names.size()) + " files found, only the first " +
                std::to_string(MAX_MUSIC_TRACKS) + " are played");
    std::string folder = Path;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    for (const std::string& n : names) {
        if (FTrackCount >= MAX_MUSIC_TRACKS) break;
        FTrackCount++;
        FTracks[size_t(FTrackCount)] = folder + n;
    }
    FCurrentPosition = 0;
}

// Limits the volume to 0..1 before scaling: 0.75 gives 75, 1.5 gives 100 and -1 gives 0.
int32_t TMusicLib::VolumePercent(float Volume) {
    if (!(Volume >= 0)) Volume = 0; // NaN too
    return Round(std::min(Volume, 1.0f) * 100);
}

void TMusicLib::UpdateMusicVolume(float Volume) {
    FMusicVolume = Volume;
    const int32_t v = VolumePercent(Volume);
    FMusicPlayer->SetPlayerVolume(v, v);
}

bool TMusicLib::PlayMusicFile(const std::string& FileName) {
    if (FFadeState != mfs_None) return false; // no track changes during a fade or a voice
    // The old track stops before the new file is checked, so a missing or unreadable file leaves
    // silence, not the previous track.
    FMusicPlayer->Stop();
    if (!FileExists(FileName)) return false;
    if (!FMusicPlayer->OpenFile(FileName)) return false;
    if (!FMusicPlayer->Play()) return false;
    UpdateMusicVolume(FMusicVolume);
    return true;
}

// Position 1 counts as already on the menu track and doesn't restart it. Shuffling leaves slot 1
// alone, so this is the first file by name in either order.
void TMusicLib::PlayMenuTrack() {
    if (FCurrentPosition == 1) return;
    FCurrentPosition = 1;
    if (FTrackCount > 0) PlayMusicFile(FTracks[FPlayOrder[1]]);
}

void TMusicLib::PlayNextTrack() {
    if (FTrackCount == 0 || FFadeState != mfs_None) return;
    // Wraps within 1..track count: of 3 tracks, 3 leads to 1, and the stopped position 0 also
    // leads to 1.
    FCurrentPosition = FCurrentPosition % FTrackCount + 1;
    PlayMusicFile(FTracks[FPlayOrder[size_t(FCurrentPosition)]]);
}

void TMusicLib::PlayPreviousTrack() {
    if (FTrackCount == 0 || FFadeState != mfs_None) return;
    FCurrentPosition--;
    if (FCurrentPosition <= 0) FCurrentPosition = FTrackCount;
    PlayMusicFile(FTracks[FPlayOrder[size_t(FCurrentPosition)]]);
}

void TMusicLib::StopMusic() {
    FMusicPlayer->Stop();
    // Position 0 means no track is chosen; without this reset PlayMenuTrack could take the stopped
    // menu track for a current one.
    FCurrentPosition = 0;
}

void TMusicLib::SetMusicEnabled(bool On) {
    if (On)
        PlayMenuTrack();
    else
        StopMusic();
}

// A paused track isn't ended, so music held back by a voice doesn't look finished.
bool TMusicLib::IsMusicEnded() {
    const TMusicPlayerStatus s = FMusicPlayer->GetStatus();
    return s != mps_Playing && s != mps_Paused;
}

bool TMusicLib::IsVoiceEnded() {
    return FVoicePlayer->GetStatus() != mps_Playing;
}

std::string TMusicLib::GetTrackTitle() const {
    // Within the tracks found: with an empty folder the menu position names no track.
    if (FCurrentPosition < 1 || FCurrentPosition > FTrackCount) return "";
    std::string name = FTracks[FPlayOrder[size_t(FCurrentPosition)]];
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // Only the last extension is cut: "Song.v2.ogg" gives "Song.v2".
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void TMusicLib::SetShuffle(bool On) {
    if (On)
        ShuffleTracks();
    else
        UnshuffleTracks();
}

void TMusicLib::ShuffleTracks() {
    if (FCurrentPosition == 0) return;
    // The current track keeps playing: its position is found again after the exchanges.
    const uint8_t current = FPlayOrder[size_t(FCurrentPosition)];
    // Slot 1 is never exchanged. With 4 tracks, slot 4 trades with 2 or 3, slot 3 with 2, and slot
    // 2 with itself.
    for (int32_t i = FTrackCount; i >= 2; i--) {
        const int32_t r = i == 2 ? 2 : 2 + GeneralRandom::Random(i - 2); // 2 .. i - 1
        std::swap(FPlayOrder[size_t(r)], FPlayOrder[size_t(i)]);
    }
    for (int32_t p = 1; p <= FTrackCount; p++)
        if (FPlayOrder[size_t(p)] == current) FCurrentPosition = p;
}

void TMusicLib::UnshuffleTracks() {
    if (FCurrentPosition == 0) return;
    // In plain order a position equals its track number, so the current track stays current: with
    // the order 1, 3, 2, position 2 plays track 3 and becomes position 3. This must be read before
    // the order is reset.
    if (FCurrentPosition <= FTrackCount) FCurrentPosition = FPlayOrder[size_t(FCurrentPosition)];
    for (int32_t i = 1; i <= FTrackCount; i++) FPlayOrder[size_t(i)] = uint8_t(i);
}

// The slide is measured in track position, not clock time, and starts from the volume reached so
// far. A fade reversed halfway therefore goes on from its present level without a jump.
void TMusicLib::SlideMusic(int32_t EndVolume) {
    const uint32_t pos = FMusicPlayer->GetPosition();
    int32_t left = 0, right = 0;
    FMusicPlayer->GetPlayerVolume(left, right);
    FMusicPlayer->SlideVolume(pos, pos + FADE_TIME, left, right, EndVolume, EndVolume);
}

void TMusicLib::FadeMusic(TSoundLib*) {
    FFadeState = mfs_FadingOut;
    FFadeStart = GetTimeMs();
    SlideMusic(0);
}

void TMusicLib::UnfadeMusic(TSoundLib*) {
    FFadeState = mfs_FadingIn;
    FFadeStart = GetTimeMs();
    // A paused track's position stands still, and the slide with it, so the music has to run again
    // for the volume to rise.
    FMusicPlayer->Resume();
    SlideMusic(VolumePercent(FMusicVolume));
}

bool TMusicLib::PlayVoiceFile(const std::string& FileName) {
    FVoicePlayer->Stop();
    if (!FileExists(FileName)) return false;
    if (!FVoicePlayer->OpenFile(FileName) || !FVoicePlayer->Play()) return false;
    const int32_t v = VolumePercent(FVoiceVolume);
    FVoicePlayer->SetPlayerVolume(v, v);
    return true;
}

// From full or returning music, the voice waits for a new fade out. If the music is already
// paused, or a voice has started over it, the new voice plays at once. Otherwise a fade out is
// still in its first part and the name just waits in the queue.
void TMusicLib::PlayVoice(const std::string& FileName, float Volume) {
    FVoiceVolume = Volume;
    if (FFadeState == mfs_None || FFadeState == mfs_FadingIn) {
        FadeMusic();
        FQueuedVoice = FileName;
    } else if (FFadeState == mfs_Faded || FVoiceOverMusic) {
        FVoiceOverMusic = true;
        PlayVoiceFile(FileName);
    } else {
        FQueuedVoice = FileName; // replaces one queued before
    }
}

void TMusicLib::StopVoice() {
    FVoicePlayer->Stop();
    FQueuedVoice.clear();
    if (FFadeState == mfs_FadingOut) FVoiceOverMusic = true; // the music comes back once faded
}

// Called every frame, this starts a queued voice just after 1000 ms of fading out and pauses the
// music just after 2000 ms. Once the voice has ended too, the fade in begins, and about 2000 ms
// later the state is mfs_None again.
void TMusicLib::UpdateStateIdle() {
    FMusicPlayer->Update();
    FVoicePlayer->Update();
    const uint32_t since = GetTimeMs() - FFadeStart;
    if ((FFadeState == mfs_FadingOut || FFadeState == mfs_FadingIn) && since > FADE_TIME) {
        if (FFadeState == mfs_FadingOut) {
            FFadeState = mfs_Faded;
            FMusicPlayer->Pause();
        } else {
            FFadeState = mfs_None;
        }
    }
    if (FFadeState == mfs_FadingOut && since > VOICE_DELAY && !FQueuedVoice.empty()) {
        // Set even if the file then fails to play: the voice counts as ended, and the music still
        // returns after the fade.
        FVoiceOverMusic = true;
        const std::string voice = FQueuedVoice;
        FQueuedVoice.clear();
        PlayVoiceFile(voice);
    }
    if (FVoiceOverMusic && FFadeState == mfs_Faded && IsVoiceEnded()) {
        FVoiceOverMusic = false;
        UnfadeMusic();
    }
}
