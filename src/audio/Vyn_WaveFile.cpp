/*
 * Turns a RIFF WAVE image in memory into raw sample bytes plus an OpenAL format and a rate, and
 * estimates playing time. Bytes from a file or a caller go through the same chunk walk, which
 * stops at the first data chunk, so a valid format chunk has to come before it. Stream errors met
 * in the walk leave with one common prefix, while errors from opening the file pass through
 * unchanged.
 */
#include "Vyn_WaveFile.h"

#include <algorithm>
#include <cstring>

#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_Stream.h"

namespace {
std::string ReadTag(TVynMemoryStream& S) {
    char tag[4];
    S.ReadBuffer(tag, 4);
    return std::string(tag, 4);
}
} // namespace

TWaveData ReadWaveBytes(const uint8_t* Data, size_t Size) {
    TVynMemoryStream s;
    s.LoadFromBytes(Data, Size);
    try {
        if (ReadTag(s) != "RIFF") throw EStreamError("not a RIFF file");
        uint32_t riffSize = s.ReadCardinal();
        if (riffSize > uint64_t(s.BytesLeft())) throw EStreamError("RIFF size beyond the end of the file");
        if (riffSize < 4 || ReadTag(s) != "WAVE") throw EStreamError("not a WAVE file");
        // The RIFF size leaves out the tag and the size field themselves, hence the 8: a size of
        // 36 ends at byte 44.
        const int64_t riffEnd = 8 + int64_t(riffSize);

        bool haveFmt = false;
        uint16_t channels = 0, bits = 0;
        TWaveData w;
        // A chunk header takes 8 bytes, so a shorter tail is ignored.
        while (s.Position() + 8 <= riffEnd) {
            std::string id = ReadTag(s);
            uint32_t size = s.ReadCardinal();
            if (size > uint64_t(riffEnd - s.Position())) throw EStreamError("chunk \"" + id + "\" beyond the end of the file");
            const int64_t next = s.Position() + int64_t(size) + (size & 1); // chunks are padded to even sizes
            if (id == "fmt ") {
                if (size < 16) throw EStreamError("format chunk too short");
                uint16_t tag = s.ReadWord();
                channels = s.ReadWord();
                w.SampleRate = s.ReadCardinal();
                s.ReadCardinal(); // byte rate
                s.ReadWord(); // block align
                bits = s.ReadWord();
                if (tag == 0xFFFE && size >= 40) { // extensible: the sub-format's first word is the tag
                    // The 16 common bytes are already read; 8 more bytes of extension fields lie
                    // before the sub-format.
                    s.SetPosition(s.Position() + 8);
                    tag = s.ReadWord();
                }
                if (tag != 1) throw EStreamError("not PCM samples");
                if (channels < 1 || channels > 2 || (bits != 8 && bits != 16))
                    throw EStreamError("only 8- or 16-bit mono or stereo samples are played");
                if (w.SampleRate == 0) throw EStreamError("sample rate 0");
                haveFmt = true;
            } else if (id == "data") {
                if (!haveFmt) throw EStreamError("data before the format chunk");
                // The format checks above keep this from being 0. For 16-bit stereo it is 4, so a
                // 10-byte chunk gives 8 usable bytes.
                const uint32_t frame = uint32_t(channels) * (bits / 8u);
                const uint32_t usable = size - size % frame;
                if (usable == 0) throw EStreamError("no samples");
                w.Samples.resize(usable);
                s.ReadBuffer(w.Samples.data(), usable);
                w.Format = channels == 1 ? (bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                         : (bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
                return w;
            }
            // The last chunk may lack its pad byte, which puts next one past the end.
            if (next > riffEnd) break;
            // Jumping to an absolute position also skips format bytes that were not read.
            s.SetPosition(next);
        }
        throw EStreamError("no data chunk");
    } catch (const EStreamError& e) {
        throw EStreamError(std::string("bad WAV file: ") + e.what());
    }
}

TWaveData LoadWaveFile(const std::string& FileName) {
    TVynMemoryStream s;
    s.LoadFromFile(FileName);
    return ReadWaveBytes(s.Memory(), size_t(s.Size()));
}

uint32_t WaveDurationMs(uint32_t Size, uint32_t Rate, ALenum Format) {
    if (Rate == 0) return 0;
    // Rounding comes before the integer division: 44100 bytes of 16-bit mono at 22050 give 2000,
    // then 1000 ms.
    int64_t ms = RoundI64(double(Size) / double(Rate) * 1000);
    if (Format == AL_FORMAT_MONO16 || Format == AL_FORMAT_STEREO8) ms /= 2;
    if (Format == AL_FORMAT_STEREO16) ms /= 4;
    return uint32_t(std::min<int64_t>(ms, UINT32_MAX));
}
