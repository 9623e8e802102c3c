/*
 * The checksums of a file, a stream and a buffer all end in the one byte loop of Adler32OfBytes.
 * The extension helpers work on the text alone, while the existence and size checks ask the file
 * system. The message box handler is the only state kept here, and CheckFileExists reports through
 * it.
 */
#include "Vyn_Utils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"

const char* const sLineBreak = "\r\n";

uint32_t Adler32OfBytes(const void* Data, size_t Size) {
    // A is kept in 64 bits so that data beyond 16 MB still gives a defined result; below that the
    // value is the same as with 32-bit sums.
    const uint8_t* p = static_cast<const uint8_t*>(Data);
    uint64_t A = 1, B = 0;
    for (size_t i = 0; i < Size; i++) {
        A += p[i];
        B = (A + B) % 65521;
    }
    A %= 65521;
    // For the single byte 97 both sums are 98, which gives 98 * 65536 + 98 = 6422626. No data at
    // all gives 65536.
    return uint32_t(A * 65536 + B);
}

uint32_t Adler32OfStream(const TVynMemoryStream& S) {
    return Adler32OfBytes(S.Memory(), size_t(S.Size()));
}

uint32_t Adler32OfFile(const std::string& FileName) {
    if (!FileExists(FileName)) return 0;
    TVynMemoryStream s;
    s.LoadFromFile(FileName);
    return Adler32OfStream(s);
}

std::string GetFileExt(const std::string& FileName) {
    std::string name = FixPath(FileName);
    name = name.substr(name.find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return "";
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

std::string StripFileExt(const std::string& Text) {
    size_t dot = Text.find_last_of('.');
    return dot == std::string::npos ? Text : Text.substr(0, dot);
}

int64_t GetFileSizeByName(const std::string& FileName) {
    struct stat st;
    std::string p = FindFileCaseInsensitive(FileName);
    // A folder counts as missing too; -1 keeps both apart from an empty file, whose size is 0.
    if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

static void StderrMessageBox(const std::string& Text, const std::string& Caption) {
    std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Text.c_str());
}

static TMessageBoxHandler gMessageBoxHandler = StderrMessageBox;

void SetMessageBoxHandler(TMessageBoxHandler Handler) {
    // Null brings the stderr output back, so ShowMessageBox can call the pointer without a test.
    gMessageBoxHandler = Handler ? Handler : StderrMessageBox;
}
void ShowMessageBox(const std::string& Text, const std::string& Caption) {
    gMessageBoxHandler(Text, Caption);
}

bool CheckFileExists(const std::string& FileName, bool Silent) {
    if (FileExists(FileName)) return true;
    if (!Silent)
        ShowMessageBox(std::string("Unable to locate file:") + sLineBreak + "\"" + FileName + "\"", "Error");
    return false;
}

std::string IntToStrPadded(int32_t N, int32_t Width) {
    if (Width < 1 || Width > 256) throw ERangeError();
    std::string s = std::to_string(N);
    // A number too long for the field turns into stars instead of losing digits: 12345 at width 3
    // gives "***", while 7 gives "007".
    if (int32_t(s.size()) > Width) return std::string(size_t(Width), '*');
    return std::string(size_t(Width) - s.size(), '0') + s;
}

int32_t NextPowerOfTwo(int32_t N) {
    if (N <= 0) return 0;
    // 2^30 is the highest power of two an int32_t holds, so the doubling below must not go past
    // it. 5 gives 8, and 8 stays 8.
    if (N > (1 << 30)) throw EOverflowError();
    int32_t r = 1;
    while (r < N) r <<= 1;
    return r;
}

float MaxOfThree(float A, float B, float C) {
    return std::max(std::max(A, B), C);
}
float VectorLength(float X, float Y) {
    return float(std::sqrt(double(X) * X + double(Y) * Y));
}
float MixFloat(float A, float B, float T) {
    // T is the weight of A: mixing 10 and 20 at 0.25 gives 2.5 + 15 = 17.5.
    return A * T + B * (1 - T);
}
int32_t MixInt(int32_t A, int32_t B, float T) {
    return Round(double(A) * T + double(B) * (1 - T));
}

bool SegmentsIntersect(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4, float Y4) {
    float rx = X2 - X1, ry = Y2 - Y1;
    float sx = X4 - X3, sy = Y4 - Y3;
    float d = rx * sy - ry * sx;
    if (d == 0) return false; // parallel: the quotients would not be finite
    // u is the crossing's place along the second segment, t along the first. (0,0)-(2,2) against
    // (0,2)-(2,0) gives d = -8 and 0.5 for both. Segments that only touch at an end do not count.
    float u = ((Y1 - Y3) * rx - (X1 - X3) * ry) / d;
    float t = ((Y1 - Y3) * sx - (X1 - X3) * sy) / d;
    return u > 0 && u < 1 && t > 0 && t < 1;
}

std::string ExtractQuotedText(const std::string& Text) {
    size_t q = Text.find('"');
    if (q == std::string::npos || q + 1 >= Text.size()) return "";
    size_t e = Text.find('"', q + 1);
    // Without a closing quote the rest of the text is taken.
    return Text.substr(q + 1, e == std::string::npos ? std::string::npos : e - q - 1);
}
