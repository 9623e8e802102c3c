/*
 * Sizes the stream's buffer, moves whole files in and out of it, and handles length-prefixed
 * strings and checked counts. The buffer's length is its capacity, so FSize marks where the
 * contents end, and bytes behind it may be leftovers. Loading replaces the contents and puts the
 * position back to 0. Reads that run short raise EStreamError, apart from Read, which returns a
 * smaller number.
 */
#include "Vyn_Stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>

#include "Vyn_Errors.h"
#include "Vyn_Paths.h"

static_assert(std::endian::native == std::endian::little,
              "the stream writes host order on a little-endian host");

void TVynMemoryStream::SetPosition(int64_t P) {
    if (P < 0) throw EStreamError("Stream position out of range");
    FPosition = P;
}

void TVynMemoryStream::SetSize(int64_t NewSize) {
    if (NewSize < 0) throw EStreamError("Stream size out of range");
    // Grows first, because the memset below writes up to NewSize.
    if (size_t(NewSize) > FData.size()) Grow(size_t(NewSize));
    // Bytes that come back into the stream after a shrink read as zeros.
    if (NewSize > FSize) std::memset(FData.data() + FSize, 0, size_t(NewSize - FSize));
    FSize = NewSize;
    if (FPosition > NewSize) FPosition = NewSize;
}

void TVynMemoryStream::Clear() {
    FData.clear();
    FSize = 0;
    FPosition = 0;
}

void TVynMemoryStream::Grow(size_t MinCapacity) {
    // At least doubling keeps a run of small writes from copying the buffer each time: from 256, a
    // need of 300 gives 512 and one of 1000 gives 1000.
    size_t cap = std::max<size_t>({MinCapacity, FData.size() * 2, 256});
    FData.resize(cap);
}

size_t TVynMemoryStream::Read(void* Buf, size_t Count) {
    size_t n = std::min<size_t>(Count, size_t(BytesLeft()));
    if (n) std::memcpy(Buf, FData.data() + FPosition, n);
    FPosition += int64_t(n);
    return n;
}

void TVynMemoryStream::ShortRead(size_t Count) const {
    throw EStreamError("Stream read error: " + std::to_string(Count) + " bytes wanted at position " +
                       std::to_string(FPosition) + ", " + std::to_string(BytesLeft()) + " left");
}

// Through a temporary file and a rename, so a failed write keeps the previous copy.
void TVynMemoryStream::SaveToFile(const std::string& FileName) const {
    WriteFileAtomic(FileName, FData.data(), size_t(FSize));
}

void TVynMemoryStream::LoadFromFile(const std::string& FileName) {
    std::ifstream f(FileName, std::ios::binary);
    if (!f) throw EStreamError("Cannot open file \"" + FileName + "\"");
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) throw EStreamError("Cannot read file \"" + FileName + "\"");
    // The stream changes only from here on, after both checks, so a failed load keeps the old
    // contents.
    FSize = int64_t(data.size());
    FData = std::move(data);
    FPosition = 0;
}

void TVynMemoryStream::LoadFromBytes(const void* Buf, size_t Count) {
    // Buf must not point into this stream, since assign replaces the bytes it would be reading.
    FData.assign(static_cast<const uint8_t*>(Buf), static_cast<const uint8_t*>(Buf) + Count);
    FSize = int64_t(Count);
    FPosition = 0;
}

void TVynMemoryStream::WriteString(const std::string& S) {
    // The length goes in front as 16 bits, so "abc" takes 5 bytes. The check precedes the first
    // write, so a refused string leaves the stream as it was.
    if (S.size() > 65535)
        throw ERangeError("String of " + std::to_string(S.size()) + " bytes is too long to write");
    WriteLE<uint16_t>(uint16_t(S.size()));
    Write(S.data(), S.size());
}

void TVynMemoryStream::ReadString(std::string& S) {
    S.clear();
    uint16_t len = ReadLE<uint16_t>();
    if (len > BytesLeft())
        throw EStreamError("Stream read error: string of " + std::to_string(len) + " bytes at position " +
                           std::to_string(FPosition - 2) + " runs past the end");
    S.resize(len);
    if (len) Read(S.data(), len);
}

std::string TVynMemoryStream::ReadString() {
    std::string s;
    ReadString(s);
    return s;
}

int32_t TVynMemoryStream::ReadCount(int64_t ItemSize, int32_t MaxCount) {
    int64_t at = FPosition;
    int32_t n = ReadInteger();
    // With 100 bytes left and ItemSize 4, a count of 25 passes and 26 is refused before the caller
    // can allocate for it. ItemSize 0 leaves only MaxCount as the upper limit.
    if (n < 0 || n > MaxCount || (ItemSize > 0 && int64_t(n) * ItemSize > BytesLeft()))
        throw EStreamError("Stream read error: bad count " + std::to_string(n) + " at position " +
                           std::to_string(at));
    return n;
}

void TVynMemoryStream::ReadAssert(const std::string& Expected) {
    std::string s;
    try {
        // A marker cut short gives the same message as a wrong one.
        ReadString(s);
    } catch (const EStreamError&) {
        throw EStreamError("TVynMemoryStream.Read <> Value: " + Expected);
    }
    if (s != Expected) throw EStreamError("TVynMemoryStream.Read <> Value: " + Expected);
}

std::string TVynMemoryStream::ReadAsText() const {
    return std::string(reinterpret_cast<const char*>(FData.data()), size_t(FSize));
}

void TVynMemoryStream::WriteAsText(const std::string& Text) {
    FPosition = 0;
    Write(Text.data(), Text.size());
    FPosition = 0;
}
