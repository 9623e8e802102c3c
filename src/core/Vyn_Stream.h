/*
 * Keeps a growable byte buffer with one position that reads and writes share. The typed calls pass
 * through WriteLE and ReadLE to Write and ReadBuffer, which do the bounds work and move the
 * position. Writing past the end enlarges the stream, while a typed read past it raises
 * EStreamError. No type marks are stored, so a reader has to repeat the order and widths of the
 * writes.
 */
#pragma once
// The typed little-endian byte stream behind every save, replay, map, data file and network message.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Vyn_Points.h"

// FSize never exceeds FData.size(), and neither size nor position is negative. The position may
// lie beyond FSize after SetPosition; the next write fills the gap.
class TVynMemoryStream {
public:
    TVynMemoryStream() = default;
    virtual ~TVynMemoryStream() = default;

    // The raw memory stream.
    int64_t Size() const { return FSize; }
    int64_t Position() const { return FPosition; }
    void SetPosition(int64_t P);
    void SetSize(int64_t NewSize);
    // Gives 0, not a negative number, past the end: position 12 in a stream of 10 bytes leaves 0.
    int64_t BytesLeft() const { return FPosition < Size() ? Size() - FPosition : 0; }
    void Clear();
    // The pointer holds until the buffer grows, is cleared or is reloaded; only the first Size()
    // bytes are contents.
    const uint8_t* Memory() const { return FData.data(); }
    uint8_t* Memory() { return FData.data(); }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(FData.data(), FData.data() + FSize); }
    // At position 14 in a 10-byte stream, writing 2 bytes zeroes 10..13, fills 14 and 15 and makes
    // the size 16. Writing inside the contents leaves the size alone. Buf must not point into this
    // stream, as Grow may move the buffer.
    void Write(const void* Buf, size_t Count) {
        size_t end = size_t(FPosition) + Count;
        if (end > FData.size()) Grow(end);
        // Spare capacity may still hold bytes from before a shrink, so the gap is cleared by hand.
        // This comes after Grow, since the old buffer may end before the gap does.
        if (FPosition > FSize)
            std::memset(FData.data() + FSize, 0, size_t(FPosition - FSize)); // a gap reads as zeros
        if (Count) std::memcpy(FData.data() + FPosition, Buf, Count);
        FPosition = int64_t(end);
        if (FPosition > FSize) FSize = FPosition;
    }
    // Reads up to Count bytes; returns how many were read.
    size_t Read(void* Buf, size_t Count);
    // Reads exactly Count bytes or raises EStreamError.
    void ReadBuffer(void* Buf, size_t Count) {
        // Checked before anything moves, so a failed read leaves Buf and the position unchanged.
        if (uint64_t(BytesLeft()) < Count) ShortRead(Count);
        if (Count) std::memcpy(Buf, FData.data() + FPosition, Count);
        FPosition += int64_t(Count);
    }
    void SaveToFile(const std::string& FileName) const;
    void LoadFromFile(const std::string& FileName);
    void LoadFromBytes(const void* Buf, size_t Count);

    void WriteString(const std::string& S);
    void WriteByte(uint8_t V);
    void WriteSignedByte(int8_t V);
    void WriteBoolean(bool V);
    void WriteWord(uint16_t V);
    void WriteSmallInt(int16_t V);
    void WriteInteger(int32_t V);
    void WriteCardinal(uint32_t V);
    void WriteInt64(int64_t V);
    void WriteSingle(float V);
    void WriteDouble(double V);
    void WriteDirection(TVynDirection V);
    void WritePoint(TVynPoint V);
    void WritePointF(TVynPointF V);
    void WritePointDir(const TVynPointDir& V);

    // Every read raises EStreamError when the stream ends before the value does.
    void ReadString(std::string& S);
    // These forms forward to the ones that return a value, so V keeps its old value when the read
    // fails. ReadString works the other way round: its returning form calls the one with a
    // reference, which clears S first.
    void ReadByte(uint8_t& V) { V = ReadByte(); }
    void ReadSignedByte(int8_t& V) { V = ReadSignedByte(); }
    void ReadBoolean(bool& V) { V = ReadBoolean(); }
    void ReadWord(uint16_t& V) { V = ReadWord(); }
    void ReadSmallInt(int16_t& V) { V = ReadSmallInt(); }
    void ReadInteger(int32_t& V) { V = ReadInteger(); }
    void ReadCardinal(uint32_t& V) { V = ReadCardinal(); }
    void ReadInt64(int64_t& V) { V = ReadInt64(); }
    void ReadSingle(float& V) { V = ReadSingle(); }
    void ReadDouble(double& V) { V = ReadDouble(); }
    void ReadDirection(TVynDirection& V) { V = ReadDirection(); }
    void ReadPoint(TVynPoint& V) { V = ReadPoint(); }
    void ReadPointF(TVynPointF& V) { V = ReadPointF(); }
    void ReadPointDir(TVynPointDir& V) { V = ReadPointDir(); }

    std::string ReadString();
    uint8_t ReadByte();
    int8_t ReadSignedByte();
    bool ReadBoolean();
    uint16_t ReadWord();
    int16_t ReadSmallInt();
    int32_t ReadInteger();
    uint32_t ReadCardinal();
    int64_t ReadInt64();
    float ReadSingle();
    double ReadDouble();
    TVynDirection ReadDirection();
    TVynPoint ReadPoint();
    TVynPointF ReadPointF();
    TVynPointDir ReadPointDir();

    // Reads a signed 32-bit count and checks 0 <= N and N * ItemSize <= the bytes left.
    int32_t ReadCount(int64_t ItemSize, int32_t MaxCount = INT32_MAX);
    // Raises EStreamError with "TVynMemoryStream.Read <> Value: " + Expected when the marker differs.
    void ReadAssert(const std::string& Expected);

    // The whole contents as one byte string, whatever the position.
    std::string ReadAsText() const;
    // Writes Text at position 0 and goes back to 0; bytes beyond the text stay.
    void WriteAsText(const std::string& Text);

private:
    std::vector<uint8_t> FData; // its length is the capacity
    int64_t FSize = 0;
    int64_t FPosition = 0;

    void Grow(size_t MinCapacity);
    [[noreturn]] void ShortRead(size_t Count) const;

    // The host is little-endian (checked in the .cpp), so values are copied as they are.
    template <typename T> void WriteLE(T V) { Write(&V, sizeof(T)); }
    // T has to be trivially copyable, as its bytes are filled in directly. ReadBuffer throws on a
    // short stream, so v is never returned unset.
    template <typename T> T ReadLE() {
        T v;
        ReadBuffer(&v, sizeof(T));
        return v;
    }
};

inline void TVynMemoryStream::WriteByte(uint8_t V) {
    WriteLE(V);
}
inline void TVynMemoryStream::WriteSignedByte(int8_t V) {
    WriteLE(V);
}
inline void TVynMemoryStream::WriteBoolean(bool V) {
    WriteLE<uint8_t>(V ? 1 : 0);
}
inline void TVynMemoryStream::WriteWord(uint16_t V) {
    WriteLE(V);
}
inline void TVynMemoryStream::WriteSmallInt(int16_t V) {
    WriteLE(V);
}
inline void TVynMemoryStream::WriteInteger(int32_t V) {
    WriteLE(V);
}
inline void TVynMemoryStream::WriteCardinal(uint32_t V) {
    WriteLE(V);
}
inline void TVynMemoryStream::WriteInt64(int64_t V) {
    WriteLE(V);
}
inline void TVynMemoryStream::WriteSingle(float V) {
    WriteLE(V);
}
inline void TVynMemoryStream::WriteDouble(double V) {
    WriteLE(V);
}
inline void TVynMemoryStream::WriteDirection(TVynDirection V) {
    // The uint8_t is spelled out so that a direction takes one byte even if its type is wider.
    WriteLE<uint8_t>(V);
}
inline void TVynMemoryStream::WritePoint(TVynPoint V) {
    // The member types set the widths here, while ReadPoint asks for two uint16_t; a change to one
    // side needs the same change in the other.
    WriteLE(V.X);
    WriteLE(V.Y);
}
inline void TVynMemoryStream::WritePointF(TVynPointF V) {
    WriteLE(V.X);
    WriteLE(V.Y);
}
inline void TVynMemoryStream::WritePointDir(const TVynPointDir& V) {
    WritePoint(V.Loc);
    WriteDirection(V.Dir);
}
inline uint8_t TVynMemoryStream::ReadByte() {
    return ReadLE<uint8_t>();
}
inline int8_t TVynMemoryStream::ReadSignedByte() {
    return ReadLE<int8_t>();
}
inline bool TVynMemoryStream::ReadBoolean() {
    // Any nonzero byte counts as true, not just the 1 that WriteBoolean stores.
    return ReadLE<uint8_t>() != 0;
}
inline uint16_t TVynMemoryStream::ReadWord() {
    return ReadLE<uint16_t>();
}
inline int16_t TVynMemoryStream::ReadSmallInt() {
    return ReadLE<int16_t>();
}
inline int32_t TVynMemoryStream::ReadInteger() {
    return ReadLE<int32_t>();
}
inline uint32_t TVynMemoryStream::ReadCardinal() {
    return ReadLE<uint32_t>();
}
inline int64_t TVynMemoryStream::ReadInt64() {
    return ReadLE<int64_t>();
}
inline float TVynMemoryStream::ReadSingle() {
    return ReadLE<float>();
}
inline double TVynMemoryStream::ReadDouble() {
    return ReadLE<double>();
}
inline TVynDirection TVynMemoryStream::ReadDirection() {
    return TVynDirection(ReadLE<uint8_t>());
}
inline TVynPoint TVynMemoryStream::ReadPoint() {
    TVynPoint p;
    // Separate statements fix the order X, then Y; reads placed as arguments of one function call
    // could run in either order.
    p.X = ReadLE<uint16_t>();
    p.Y = ReadLE<uint16_t>();
    return p;
}
inline TVynPointF TVynMemoryStream::ReadPointF() {
    TVynPointF p;
    p.X = ReadLE<float>();
    p.Y = ReadLE<float>();
    return p;
}
inline TVynPointDir TVynMemoryStream::ReadPointDir() {
    TVynPointDir p;
    // Loc before Dir, as WritePointDir stores them.
    p.Loc = ReadPoint();
    p.Dir = ReadDirection();
    return p;
}
