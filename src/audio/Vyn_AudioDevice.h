#pragma once
// The one OpenAL device and context of the program, shared by the sound library and the music
// players: the sound library is made again on a change of language while the music plays on.
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <functional>
#include <vector>

enum TAudioOpenResult : uint8_t { aor_Ok, aor_NoDevice, aor_NoContext, aor_NotCurrent };

// How the device is opened; tests install the loopback device. The attribute list ends with 0 and
// may be empty (no list).
struct TAudioDeviceOpener {
    std::function<ALCdevice*()> OpenDevice;
    std::vector<ALCint> ContextAttributes;
};
// Installs an opener (not owned; nullptr restores alcOpenDevice with the default device) and
// forgets an earlier failure. Only while no one holds the device.
void SetAudioDeviceOpener(const TAudioDeviceOpener* Opener);

// Opens the device and makes its context current for the first holder, shares it with later ones.
// After a failed opening a holder that does not ask to retry gets the same failure at once.
TAudioOpenResult AudioDeviceAcquire(bool Retry);
// The last holder destroys the context and closes the device.
void AudioDeviceRelease();
// Null while nobody holds an open device.
ALCdevice* AudioDevice();
// True once per failed opening: whoever sees it first writes the one log line.
bool AudioDeviceTakeFailureReport();
