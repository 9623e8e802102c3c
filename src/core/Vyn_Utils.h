#pragma once
// Stateless utilities: the file checksum, file-name helpers, padded numbers, float helpers.
#include <cstdint>
#include <string>
#include <utility>

class TVynMemoryStream;

// Adler-32 with its halves swapped and the first sum reduced only at the end.
uint32_t Adler32OfStream(const TVynMemoryStream& S);
uint32_t Adler32OfBytes(const void* Data, size_t Size);
// 0 when the file does not exist.
uint32_t Adler32OfFile(const std::string& FileName);

std::string GetFileExt(const std::string& FileName);
std::string StripFileExt(const std::string& Text);
int64_t GetFileSizeByName(const std::string& FileName);
// When the file is missing and not Silent, shows "Unable to locate file:" and the name.
bool CheckFileExists(const std::string& FileName, bool Silent);

// Message boxes are drawn by the platform layer; until it installs its handler they go to stderr.
using TMessageBoxHandler = void (*)(const std::string& Text, const std::string& Caption);
void SetMessageBoxHandler(TMessageBoxHandler Handler);
void ShowMessageBox(const std::string& Text, const std::string& Caption);

std::string IntToStrPadded(int32_t N, int32_t Width);
int32_t NextPowerOfTwo(int32_t N);
float MaxOfThree(float A, float B, float C);
float VectorLength(float X, float Y);
float MixFloat(float A, float B, float T);
int32_t MixInt(int32_t A, int32_t B, float T);
bool SegmentsIntersect(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4, float Y4);
std::string ExtractQuotedText(const std::string& Text);

inline void SwapByte(uint8_t& A, uint8_t& B) {
    std::swap(A, B);
}
inline void SwapSmallInt(int16_t& A, int16_t& B) {
    std::swap(A, B);
}
inline void SwapWord(uint16_t& A, uint16_t& B) {
    std::swap(A, B);
}
inline void SwapInt(int32_t& A, int32_t& B) {
    std::swap(A, B);
}

template <typename T> inline void FreeAndClear(T*& Obj) {
    delete Obj;
    Obj = nullptr;
}

extern const char* const sLineBreak; // CR LF
