#include "Vyn_Stream.h"

#include <bit>
#include <cstring>
#include <fstream>

#include "Vyn_Errors.h"
#include "Vyn_Paths.h"

static_assert(std::endian::native == std::endian::little, "the stream writes host order on a little-endian host");

void TVynMemoryStream::SetPosition(int64_t P) {
    if (P < 0) throw EStreamError("Stream position out of range");
    FPosition = P;
}

void TVynMemoryStream::SetSize(int64_t NewSize) {
    if (NewSize < 0) throw EStreamError("Stream size out of range");
    FData.resize(size_t(NewSize));
    if (FPosition > NewSize) FPosition = NewSize;
}

void TVynMemoryStream::Clear() {
    FData.clear();
    FPosition = 0;
}

void TVynMemoryStream::Write(const void* Buf, size_t Count) {
    if (Count == 0) return;
    size_t end = size_t(FPosition) + Count;
    if (end > FData.size()) FData.resize(end);
    std::memcpy(FData.data() + FPosition, Buf, Count);
    FPosition = int64_t(end);
}

size_t TVynMemoryStream::Read(void* Buf, size_t Count) {
    size_t n = std::min<size_t>(Count, size_t(BytesLeft()));
    if (n) std::memcpy(Buf, FData.data() + FPosition, n);
    FPosition += int64_t(n);
    return n;
}

void TVynMemoryStream::ReadBuffer(void* Buf, size_t Count) {
    if (uint64_t(BytesLeft()) < Count)
        throw EStreamError("Stream read error: " + std::to_string(Count) + " bytes wanted at position " +
                           std::to_string(FPosition) + ", " + std::to_string(BytesLeft()) + " left");
    Read(Buf, Count);
}

// Through a temporary file and a rename, so a failed write keeps the previous copy.
void TVynMemoryStream::SaveToFile(const std::string& FileName) const {
    WriteFileAtomic(FileName, FData.data(), FData.size());
}

void TVynMemoryStream::LoadFromFile(const std::string& FileName) {
    std::ifstream f(FileName, std::ios::binary);
    if (!f) throw EStreamError("Cannot open file \"" + FileName + "\"");
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) throw EStreamError("Cannot read file \"" + FileName + "\"");
    FData = std::move(data);
    FPosition = 0;
}

void TVynMemoryStream::LoadFromBytes(const void* Buf, size_t Count) {
    FData.assign(static_cast<const uint8_t*>(Buf), static_cast<const uint8_t*>(Buf) + Count);
    FPosition = 0;
}

template <typename T>
void TVynMemoryStream::WriteLE(T V) {
    Write(&V, sizeof(T));
}

template <typename T>
T TVynMemoryStream::ReadLE() {
    T v;
    ReadBuffer(&v, sizeof(T));
    return v;
}

void TVynMemoryStream::WriteString(const std::string& S) {
    if (S.size() > 65535) throw ERangeError("String of " + std::to_string(S.size()) + " bytes is too long to write");
    WriteLE<uint16_t>(uint16_t(S.size()));
    Write(S.data(), S.size());
}

void TVynMemoryStream::WriteByte(uint8_t V) { WriteLE(V); }
void TVynMemoryStream::WriteSignedByte(int8_t V) { WriteLE(V); }
void TVynMemoryStream::WriteBoolean(bool V) { WriteLE<uint8_t>(V ? 1 : 0); }
void TVynMemoryStream::WriteWord(uint16_t V) { WriteLE(V); }
void TVynMemoryStream::WriteSmallInt(int16_t V) { WriteLE(V); }
void TVynMemoryStream::WriteInteger(int32_t V) { WriteLE(V); }
void TVynMemoryStream::WriteCardinal(uint32_t V) { WriteLE(V); }
void TVynMemoryStream::WriteInt64(int64_t V) { WriteLE(V); }
void TVynMemoryStream::WriteSingle(float V) { WriteLE(V); }
void TVynMemoryStream::WriteDouble(double V) { WriteLE(V); }
void TVynMemoryStream::WriteDirection(TVynDirection V) { WriteLE<uint8_t>(V); }
void TVynMemoryStream::WritePoint(TVynPoint V) {
    WriteLE(V.X);
    WriteLE(V.Y);
}
void TVynMemoryStream::WritePointF(TVynPointF V) {
    WriteLE(V.X);
    WriteLE(V.Y);
}
void TVynMemoryStream::WritePointDir(const TVynPointDir& V) {
    WritePoint(V.Loc);
    WriteDirection(V.Dir);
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

uint8_t TVynMemoryStream::ReadByte() { return ReadLE<uint8_t>(); }
int8_t TVynMemoryStream::ReadSignedByte() { return ReadLE<int8_t>(); }
bool TVynMemoryStream::ReadBoolean() { return ReadLE<uint8_t>() != 0; }
uint16_t TVynMemoryStream::ReadWord() { return ReadLE<uint16_t>(); }
int16_t TVynMemoryStream::ReadSmallInt() { return ReadLE<int16_t>(); }
int32_t TVynMemoryStream::ReadInteger() { return ReadLE<int32_t>(); }
uint32_t TVynMemoryStream::ReadCardinal() { return ReadLE<uint32_t>(); }
int64_t TVynMemoryStream::ReadInt64() { return ReadLE<int64_t>(); }
float TVynMemoryStream::ReadSingle() { return ReadLE<float>(); }
double TVynMemoryStream::ReadDouble() { return ReadLE<double>(); }
TVynDirection TVynMemoryStream::ReadDirection() { return TVynDirection(ReadLE<uint8_t>()); }

TVynPoint TVynMemoryStream::ReadPoint() {
    TVynPoint p;
    p.X = ReadLE<uint16_t>();
    p.Y = ReadLE<uint16_t>();
    return p;
}

TVynPointF TVynMemoryStream::ReadPointF() {
    TVynPointF p;
    p.X = ReadLE<float>();
    p.Y = ReadLE<float>();
    return p;
}

TVynPointDir TVynMemoryStream::ReadPointDir() {
    TVynPointDir p;
    p.Loc = ReadPoint();
    p.Dir = ReadDirection();
    return p;
}

int32_t TVynMemoryStream::ReadCount(int64_t ItemSize, int32_t MaxCount) {
    int64_t at = FPosition;
    int32_t n = ReadInteger();
    if (n < 0 || n > MaxCount || (ItemSize > 0 && int64_t(n) * ItemSize > BytesLeft()))
        throw EStreamError("Stream read error: bad count " + std::to_string(n) + " at position " +
                           std::to_string(at));
    return n;
}

void TVynMemoryStream::ReadAssert(const std::string& Expected) {
    std::string s;
    try {
        ReadString(s);
    } catch (const EStreamError&) {
        throw EStreamError("TVynMemoryStream.Read <> Value: " + Expected);
    }
    if (s != Expected) throw EStreamError("TVynMemoryStream.Read <> Value: " + Expected);
}

std::string TVynMemoryStream::ReadAsText() const {
    return std::string(reinterpret_cast<const char*>(FData.data()), FData.size());
}

void TVynMemoryStream::WriteAsText(const std::string& Text) {
    FPosition = 0;
    Write(Text.data(), Text.size());
    FPosition = 0;
}
