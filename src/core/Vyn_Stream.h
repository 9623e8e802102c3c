#pragma once
// The typed little-endian byte stream behind every save, replay, map, data file and network message.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_Points.h"

class TVynMemoryStream {
public:
    TVynMemoryStream() = default;
    virtual ~TVynMemoryStream() = default;

    // The raw memory stream.
    int64_t Size() const { return int64_t(FData.size()); }
    int64_t Position() const { return FPosition; }
    void SetPosition(int64_t P);
    void SetSize(int64_t NewSize);
    int64_t BytesLeft() const { return FPosition < Size() ? Size() - FPosition : 0; }
    void Clear();
    const uint8_t* Memory() const { return FData.data(); }
    uint8_t* Memory() { return FData.data(); }
    const std::vector<uint8_t>& Bytes() const { return FData; }
    void Write(const void* Buf, size_t Count);
    // Reads up to Count bytes; returns how many were read.
    size_t Read(void* Buf, size_t Count);
    // Reads exactly Count bytes or raises EStreamError.
    void ReadBuffer(void* Buf, size_t Count);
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
    std::vector<uint8_t> FData;
    int64_t FPosition = 0;

    template <typename T>
    void WriteLE(T V);
    template <typename T>
    T ReadLE();
};
