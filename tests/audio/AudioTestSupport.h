#pragma once
// Audio fixtures: the openal-soft loopback device, which renders only when asked, and a device
// that is never there.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Vyn_AudioDevice.h"

constexpr int LOOPBACK_RATE = 44100;

// Installs the loopback device for its lifetime; the objects made meanwhile play into it.
class TLoopbackAudio {
public:
    TLoopbackAudio() {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        FRender = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        FOpener.OpenDevice = [open]() { return open ? open(nullptr) : nullptr; };
        FOpener.ContextAttributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                     ALC_FREQUENCY, LOOPBACK_RATE, 0};
        SetAudioDeviceOpener(&FOpener);
    }
    ~TLoopbackAudio() { SetAudioDeviceOpener(nullptr); }
    // Renders stereo frames of the open device, interleaved.
    std::vector<int16_t> Render(int Frames) {
        std::vector<int16_t> out(size_t(Frames) * 2, 0);
        if (AudioDevice() && FRender) FRender(AudioDevice(), out.data(), Frames);
        return out;
    }

private:
    TAudioDeviceOpener FOpener;
    LPALCRENDERSAMPLESSOFT FRender = nullptr;
};

// No sound card: the device cannot be opened.
class TNoAudioDevice {
public:
    TNoAudioDevice() {
        FOpener.OpenDevice = []() -> ALCdevice* { return nullptr; };
        SetAudioDeviceOpener(&FOpener);
    }
    ~TNoAudioDevice() { SetAudioDeviceOpener(nullptr); }

private:
    TAudioDeviceOpener FOpener;
};

// Power of one frequency in the left channel of interleaved stereo frames (Goertzel).
inline double TonePower(const std::vector<int16_t>& Stereo, double Freq, int Rate) {
    const double w = 2 * M_PI * Freq / Rate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < Stereo.size(); i += 2) {
        const double s = Stereo[i] / 32768.0 + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}
