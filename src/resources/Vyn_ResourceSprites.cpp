/*
 * Loads sprite sets from zlib-packed archives, lays replacement pictures from a folder over them,
 * and hands the result to texture creation or PNG export. An archive is inflated piece by piece
 * into scratch entries, which are moved into the pack once the whole file has proved readable. A
 * pack keeps pixels either in full, for later reading and export, or as rows trimmed of empty
 * edges, for sets that are only turned into textures. Trimmed rows live in word arenas that are
 * freed as a whole. The order for a set is archive, replacements, textures, and then release of
 * the pixels.
 */
#include "Vyn_ResourceSprites.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Images.h"
#include "Vyn_Log.h"
#include "Vyn_Math.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"
#include "Vyn_TextLibrary.h"
#include "Vyn_Utils.h"

// Indexed by TRXType, so the rows must keep its order. The 0 or 1 before the last number is Usage:
// LoadMenuSprites takes the sets with 0 and LoadGameSprites those with 1. The last number is the
// id of the loading text, which is read for the game sets.
const TRXInfo RXInfo[RX_COUNT] = {
    {"Trees", false, 1, 1903}, {"Houses", true, 1, 1902}, {"Units", true, 1, 1901},    {"GUI", true, 0, 0},
    {"GUIMain", false, 0, 0},  {"GUIMainH", false, 0, 0}, {"Tileset", false, 0, 1905},
};

// A damaged archive cannot make us allocate more than this while inflating it.
static constexpr int64_t RXX_MAX_UNPACKED = int64_t(1) << 30;
// The most that one Pull is asked for, so a huge claimed size grows the buffer by about 1 MiB of
// real data at a time.
static constexpr int64_t INFLATE_STEP = int64_t(1) << 20;

TVynSpritePack::TVynSpritePack(TRXType RT) : FRT(RT), FPad(RT == rx_Tileset ? 1 : 0) {}

// Makes N + 1 slots, so index N can be addressed although it is not counted. Sprites start at 1
// and slot 0 stays unused, so a set of 10 sprites has Count 11 and loops run while the index is
// below Count. Slots that already exist below the new size keep their contents.
void TVynSpritePack::ResizeArrays(int32_t N) {
    VYN_ASSERT(N >= 0, "Negative sprite count");
    FRXData.Count = N;
    const size_t n = size_t(N) + 1;
    FRXData.Flags.resize(n);
    FRXData.Size.resize(n);
    FRXData.Pivot.resize(n);
    FRXData.RGBA.resize(n);
    FRXData.Mask.resize(n);
    FRXData.HasMask.resize(n);
    FSpriteTex.resize(n);
}

// Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
// FTrimmed goes together with the arenas because its entries point into them. Flags, sizes, pivots
// and Count stay, so the set is still described after its pixels are gone.
void TVynSpritePack::FreePixelData() {
    for (auto& p : FRXData.RGBA) std::vector<uint32_t>().swap(p);
    for (auto& m : FRXData.Mask) std::vector<uint8_t>().swap(m);
    std::vector<TTrimmedSprite>().swap(FTrimmed);
    FTrimmedPx.Clear();
    FTrimmedMask.Clear();
}

// Empties both pixel forms of one sprite. The arena words behind a trimmed sprite stay allocated
// until FreePixelData, since an arena cannot release a single piece.
void TVynSpritePack::DropPixels(int32_t Index) {
    const size_t i = size_t(Index);
    std::vector<uint32_t>().swap(FRXData.RGBA[i]);
    std::vector<uint8_t>().swap(FRXData.Mask[i]);
    if (i < FTrimmed.size()) FTrimmed[i] = {};
}

namespace {

// Inflates an archive only as far as its reader asks: a small file cannot make us hold more than
// its entries claim, and the limit is checked before the stream grows.
class TRXXInflater {
public:
    // In must outlive the inflater.
    TRXXInflater(const uint8_t* In, size_t Count) {
        // zlib counts its input in 32 bits, so a larger size would be cut by the cast below.
        if (Count > UINT32_MAX) throw EStreamError("archive is too large");
        if (inflateInit(&FZ) != Z_OK) throw EStreamError("zlib init failed");
        FZ.next_in = const_cast<Bytef*>(In);
        FZ.avail_in = uInt(Count);
    }
    ~TRXXInflater() { inflateEnd(&FZ); }
    TRXXInflater(const TRXXInflater&) = delete;
    TRXXInflater& operator=(const TRXXInflater&) = delete;

    // The next Count bytes, valid until the next call.
    const uint8_t* Take(size_t Count) {
        // Fill may move or replace the buffer, which is why a pointer from an earlier call must
        // not be used after this one.
        if (FEnd - FPos < Count) Fill(Count);
        const uint8_t* p = FBuf.get() + FPos;
        FPos += Count;
        return p;
    }
    uint8_t Byte() { return *Take(1); }
    uint16_t Word() {
        const uint8_t* p = Take(2);
        // Values are stored low byte first and put together byte by byte, so neither alignment nor
        // the byte order of the machine matters: 0x34 0x12 gives 0x1234.
        return uint16_t(p[0] | p[1] << 8);
    }
    int32_t Integer() {
        const uint8_t* p = Take(4);
        return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    // Refuses bytes after the last entry, and data whose zlib stream does not end properly.
    void ExpectEnd() {
        uint8_t extra;
        // Asking for one more byte also drives zlib through the end of the stream, where it
        // compares its checksum. Without it, a buffer filled exactly by the last entry would leave
        // that end unread.
        if (FEnd > FPos || (!FEnded && Pull(&extra, 1) > 0)) throw EStreamError("data beyond the last entry");
        if (!FEnded) throw EStreamError("compressed data is truncated");
    }

private:
    // A little more than asked is inflated at a time, so small reads do not each call zlib.
    static constexpr size_t READ_AHEAD = size_t(1) << 16;
    z_stream FZ{};
    std::unique_ptr<uint8_t[]> FBuf; // never zeroed: every byte handed out was inflated into it
    size_t FCap = 0, FPos = 0, FEnd = 0;
    int64_t FDropped = 0; // bytes taken and dropped from the front of FBuf
    bool FEnded = false;

    void Fill(size_t Count) {
        // What was taken is copied out already: only the rest is kept.
        const size_t rest = FEnd - FPos;
        // The ranges can overlap when much is left over, so memmove is needed instead of memcpy.
        if (FPos > 0 && rest > 0) std::memmove(FBuf.get(), FBuf.get() + FPos, rest);
        FDropped += int64_t(FPos);
        FPos = 0;
        FEnd = rest;
        // The limit covers everything unpacked so far, not just the buffer: after 1000 MiB taken,
        // a request for 30 MiB more exceeds the 1024 MiB and is refused before memory grows.
        if (uint64_t(FDropped) + Count > uint64_t(RXX_MAX_UNPACKED))
            throw EStreamError("unpacked data is too large");
        // In steps, so that memory follows the data that is really there, not what is claimed.
        while (FEnd < Count) {
            if (FEnded) throw EStreamError("entries run past the end of the data");
            // A 4-byte read on an empty buffer inflates up to 65540 bytes, and later small reads
            // are served from those. A 5 MiB read is done in five steps of 1 MiB.
            const size_t step = std::min(Count - FEnd + READ_AHEAD, size_t(INFLATE_STEP));
            if (FEnd + step > FCap) {
                // Capacity at least doubles, so a large entry read in many steps is not copied
                // again at each of them.
                const size_t cap = std::max(FEnd + step, FCap * 2);
                std::unique_ptr<uint8_t[]> grown(new uint8_t[cap]);
                if (FEnd > 0) std::memcpy(grown.get(), FBuf.get(), FEnd);
                FBuf = std::move(grown);
                FCap = cap;
            }
            // Pull comes back short only when the stream has ended. The next round then throws if
            // the request is still not met.
            FEnd += size_t(Pull(FBuf.get() + FEnd, step));
        }
    }

    int64_t Pull(uint8_t* To, size_t Count) {
        FZ.next_out = To;
        FZ.avail_out = uInt(Count);
        while (FZ.avail_out > 0 && !FEnded) {
            // There is still room for output here, so Z_BUF_ERROR means the input ran out before
            // the end of the stream, and the message calls it truncated.
            const int rc = inflate(&FZ, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                FEnded = true;
            else if (rc != Z_OK)
                throw EStreamError(rc == Z_BUF_ERROR ? "compressed data is truncated"
                                                     : "compressed data is damaged");
        }
        return int64_t(Count - FZ.avail_out);
    }
};

} // namespace

// Hands out uninitialised words that stay at their address until Clear, because blocks are added
// but not resized. Requests above 65536 words get their own block and leave the current one as it
// is. A smaller request that does not fit starts a new block, which abandons fewer than 65536
// words. A request for 0 words takes nothing and may return null.
uint32_t* TWordArena::Alloc(size_t Count) {
    constexpr size_t BLOCK = size_t(1) << 18; // words: 1 MiB
    // Large requests get a block of their own, so they never waste the rest of the current one.
    if (Count > BLOCK / 4) {
        FBlocks.emplace_back(new uint32_t[Count]);
        return FBlocks.back().get();
    }
    if (Count > FLeft) {
        FBlocks.emplace_back(new uint32_t[BLOCK]);
        FNext = FBlocks.back().get();
        FLeft = BLOCK;
    }
    uint32_t* p = FNext;
    FNext += Count;
    FLeft -= Count;
    return p;
}

// Takes over the blocks themselves, not their contents, so pointers handed out by Other remain
// valid and now live as long as this arena.
void TWordArena::Adopt(TWordArena& Other) {
    for (auto& b : Other.FBlocks) FBlocks.push_back(std::move(b));
    Other.Clear();
    FNext = nullptr; // the next request starts a block of its own
    FLeft = 0;
}

void TWordArena::Clear() {
    std::vector<std::unique_ptr<uint32_t[]>>().swap(FBlocks);
    FNext = nullptr;
    FLeft = 0;
}

// Cuts the Height rows of Width values at Src (as stored in the archive, sizeof(T) bytes each) to
// their spans from the first to the last non-zero value: one word per row (first | count << 16),
// then the values, packed into words. Spans is scratch.
template <typename T>
static const uint32_t* TrimRows(const uint8_t* Src, int32_t Width, int32_t Height, TWordArena& Arena,
                                std::vector<uint32_t>& Spans) {
    // The bytes come from any offset in the archive, so a value is copied out instead of being
    // read through a pointer that may be misaligned for T.
    auto zero = [&](size_t P) {
        T v;
        std::memcpy(&v, Src + P * sizeof(T), sizeof(T));
        return v == 0;
    };
    Spans.clear();
    size_t count = 0;
    for (int32_t y = 0; y < Height; y++) {
        const size_t row = size_t(y) * size_t(Width);
        int32_t l = 0, r = Width;
        while (l < r && zero(row + size_t(l))) l++;
        while (r > l && zero(row + size_t(r) - 1)) r--;
        // A row of 0 0 5 0 7 0 gives first 2 and count 3, and the zero between the values is kept.
        // An empty row gives first = Width and count 0. Both halves have 16 bits, which is enough
        // because the sides are read as 16-bit words.
        Spans.push_back(uint32_t(l) | uint32_t(r - l) << 16);
        count += size_t(r - l);
    }
    // The values are rounded up to whole words: two rows with 5 mask bytes in total need 2 + 2
    // words.
    uint32_t* out = Arena.Alloc(size_t(Height) + (count * sizeof(T) + 3) / 4);
    std::copy(Spans.begin(), Spans.end(), out);
    uint8_t* v = reinterpret_cast<uint8_t*>(out + Height);
    // The spans are followed by the values of the rows without gaps, so a reader finds a row by
    // adding up the counts of the rows before it.
    for (int32_t y = 0; y < Height; y++) {
        const size_t n = (Spans[size_t(y)] >> 16) * sizeof(T);
        std::memcpy(v, Src + (size_t(y) * size_t(Width) + (Spans[size_t(y)] & 0xFFFF)) * sizeof(T), n);
        v += n;
    }
    return out;
}

// The whole file in one read: archives are megabytes, too many to take a byte at a time.
static std::vector<uint8_t> ReadArchiveFile(const std::string& FileName) {
    // Opening at the end makes tellg give the file size, so the buffer can be allocated once.
    std::ifstream f(FileName, std::ios::binary | std::ios::ate);
    if (!f) throw EStreamError("Cannot open file \"" + FileName + "\"");
    const std::streamoff size = f.tellg();
    std::vector<uint8_t> data(size > 0 ? size_t(size) : 0);
    f.seekg(0);
    if (size < 0 || !f.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size())))
        throw EStreamError("Cannot read file \"" + FileName + "\"");
    return data;
}

// Loads an archive into the slots from FirstIndex on. A missing file counts as success and changes
// nothing, while false means the file is there but could not be read, and the set is then left as
// it was. With ForTexturesOnly the pixels are kept as trimmed rows and RGBA and Mask stay empty,
// so code that needs full pixels must load without it.
bool TVynSpritePack::ReadRXX(const std::string& FileName, int32_t FirstIndex, bool ForTexturesOnly) {
    if (!FileExists(FileName)) return true;
    VYN_ASSERT(FirstIndex >= 1, "Sprites are numbered from 1");
    // Everything is read into a scratch set first so a damaged archive changes nothing.
    struct TEntry {
        uint8_t Flag = 0;
        TSpriteSize Size;
        TSpritePivot Pivot;
        std::vector<uint32_t> RGBA;
        std::vector<uint8_t> Mask;
        uint8_t HasMask = 0;
        TTrimmedSprite Trimmed;
    };
    std::vector<TEntry> entries;
    TWordArena trimmedPx, trimmedMask;
    std::vector<uint32_t> spans;
    int32_t n;
    try {
        const std::vector<uint8_t> packed = ReadArchiveFile(FileName);
        TRXXInflater z(packed.data(), packed.size());
        n = z.Integer();
        LogLineWithNumber(std::string(RXInfo[FRT].FileName) + " -", n);
        // The sum is made in 64 bits because a count taken from a damaged file could overflow 32.
        // The check comes before any array is sized by that count.
        if (n < 0 || n > RX_MAX_SPRITES || int64_t(FirstIndex) + n - 1 > RX_MAX_SPRITES)
            throw EStreamError("bad sprite count " + std::to_string(n));
        if (n > 0) {
            // The flags of all entries come first in one run. They are copied out at once, because
            // the next Take may overwrite them.
            const uint8_t* flags = z.Take(size_t(n));
            entries.resize(size_t(n));
            for (size_t i = 0; i < entries.size(); i++) entries[i].Flag = flags[i];
        }
        for (int32_t i = 0; i < n; i++) {
            TEntry& e = entries[size_t(i)];
            // An entry with another flag has no further data in the archive, so nothing may be
            // read for it. Its slot is still cleared in the final loop.
            if (e.Flag != 1) continue;
            e.Size.X = z.Word();
            e.Size.Y = z.Word();
            if (e.Size.X > RX_MAX_SIDE || e.Size.Y > RX_MAX_SIDE)
                throw EStreamError("sprite " + std::to_string(FirstIndex + i) + " is too large");
            e.Pivot.X = z.Integer();
            e.Pivot.Y = z.Integer();
            const size_t px = size_t(e.Size.X) * e.Size.Y;
            const uint8_t* rgba = z.Take(px * 4);
            if (ForTexturesOnly)
                e.Trimmed.Px = TrimRows<uint32_t>(rgba, e.Size.X, e.Size.Y, trimmedPx, spans);
            else {
                e.RGBA.resize(px);
                if (px > 0) std::memcpy(e.RGBA.data(), rgba, px * 4);
            }
            e.HasMask = z.Byte();
            if (e.HasMask != 0) {
                const uint8_t* mask = z.Take(px);
                if (ForTexturesOnly)
                    e.Trimmed.Mask = TrimRows<uint8_t>(mask, e.Size.X, e.Size.Y, trimmedMask, spans);
                else
                    e.Mask.assign(mask, mask + px);
            }
        }
        // This must pass before the set is touched, as everything up to here went into scratch
        // objects.
        z.ExpectEnd();
        if (n == 0) return true;
    } catch (const EGameError& e) {
        LogLine("Sprite archive " + FileName + " could not be read: " + e.what());
        return false;
    }
    // Count becomes one past the last sprite: FirstIndex 1 with 10 entries gives 11.
    ResizeArrays(FirstIndex + n);
    if (ForTexturesOnly) {
        if (FTrimmed.size() < size_t(FirstIndex + n)) FTrimmed.resize(size_t(FirstIndex + n));
        // The scratch arenas end with this function, so their blocks must move over before the
        // trimmed pointers are stored.
        FTrimmedPx.Adopt(trimmedPx);
        FTrimmedMask.Adopt(trimmedMask);
    }
    for (int32_t i = 0; i < n; i++) {
        TEntry& e = entries[size_t(i)];
        const int32_t k = FirstIndex + i;
        // Clears both forms first, so a slot loaded earlier in the other form does not keep old
        // pixels beside the new ones.
        DropPixels(k);
        FRXData.Flags[size_t(k)] = e.Flag;
        FRXData.Size[size_t(k)] = e.Size;
        FRXData.Pivot[size_t(k)] = e.Pivot;
        FRXData.HasMask[size_t(k)] = e.HasMask != 0;
        if (ForTexturesOnly) {
            FTrimmed[size_t(k)] = e.Trimmed;
            FTrimmed[size_t(k)].Read = true;
            continue;
        }
        FRXData.RGBA[size_t(k)] = std::move(e.RGBA);
        // A sprite without a mask gets a zero mask of the same length, so in a full load both
        // arrays can be walked with one index.
        if (e.Mask.empty()) e.Mask.assign(FRXData.RGBA[size_t(k)].size(), 0);
        FRXData.Mask[size_t(k)] = std::move(e.Mask);
    }
    return true;
}

// The index in "k_dddd" + Tail, or -1 when Name is not of that form.
static int32_t ReplacementIndex(const std::string& Name, const std::string& Prefix, const std::string& Tail) {
    // The exact length keeps mask files out: with prefix "3_" and tail ".png", "3_0012.png" gives
    // 12 and "3_0012a.png" gives -1.
    if (Name.size() != Prefix.size() + 4 + Tail.size()) return -1;
    if (Name.compare(0, Prefix.size(), Prefix) != 0) return -1;
    if (strcasecmp(Name.c_str() + Prefix.size() + 4, Tail.c_str()) != 0) return -1;
    int32_t v = 0;
    for (size_t i = 0; i < 4; i++) {
        const char c = Name[Prefix.size() + i];
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Applies replacements from Folder and then from its subfolder named after the set's number, so
// the subfolder wins. Within a folder the pictures are added first and the removals follow: an
// empty-tailed name such as "3_0012" removes sprite 12 even if "3_0012.png" lies beside it.
void TVynSpritePack::OverloadFromFolder(const std::string& Folder) {
    const std::string k = std::to_string(int(FRT) + 1);
    const std::string prefix = k + "_";
    std::string base = Folder;
    if (!base.empty() && base.back() != '/') base += '/';
    for (const std::string& dir : {base, base + k + "/"}) {
        if (!DirectoryExists(dir)) continue;
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec))
            if (e.is_regular_file(ec)) names.push_back(e.path().filename().string());
        // Directory order is not defined, so sorting makes the log and the result the same on
        // every run.
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            const int32_t i = ReplacementIndex(name, prefix, ".png");
            if (i < 0) continue;
            if (i == 0) {
                LogLine("Replacement sprite " + dir + name + " skipped: sprites are numbered from 1");
                continue;
            }
            AddImage(dir, name, i);
        }
        for (const auto& name : names) {
            const int32_t i = ReplacementIndex(name, prefix, "");
            // A removal beyond the set has nothing to remove.
            if (i < 1 || i >= FRXData.Count) continue;
            FRXData.Flags[size_t(i)] = 0;
            FRXData.Size[size_t(i)] = {};
            FRXData.HasMask[size_t(i)] = false;
            DropPixels(i);
        }
    }
}

// Reads X from the first line and Y from the second. Pivot is written only when both parse, so a
// bad file leaves the old pivot in place.
static bool ReadPivotFile(const std::string& FileName, TSpritePivot& Pivot) {
    std::ifstream f(FileName);
    std::string l1, l2;
    if (!std::getline(f, l1) || !std::getline(f, l2)) return false;
    auto parse = [](const std::string& L, int32_t& V) {
        const char* p = L.c_str();
        while (*p == ' ' || *p == '\t') p++;
        char* end;
        // strtol reports overflow through errno but does not reset it. The range test is still
        // needed where long has 64 bits.
        errno = 0;
        const long v = std::strtol(p, &end, 10);
        if (end == p || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
        while (*end == ' ' || *end == '\t' || *end == '\r') end++;
        if (*end != 0) return false;
        V = int32_t(v);
        return true;
    };
    TSpritePivot p;
    if (!parse(l1, p.X) || !parse(l2, p.Y)) return false;
    Pivot = p;
    return true;
}

// Puts a PNG into slot Index with full pixels, whatever form the archive was loaded in. If the
// picture cannot be read, it returns false before anything in the set has changed.
bool TVynSpritePack::AddImage(const std::string& Folder, const std::string& FileName, int32_t Index) {
    VYN_ASSERT(GetFileExt(FileName) == "PNG", "Replacement sprites must be PNG files");
    VYN_ASSERT(Index >= 1 && Index <= RX_MAX_SPRITES, "Sprite index out of range");
    TVynBitmap img;
    std::string err;
    // A picture over 1024 pixels is refused before its pixels are read.
    if (!LoadPNG(Folder + FileName, img, err, RX_MAX_IMAGE_SIDE)) {
        LogLine("Replacement sprite " + Folder + FileName + " skipped: " + err);
        return false;
    }
    // An index beyond the set extends it. The slots skipped on the way have flag 0 and no pixels.
    if (Index >= FRXData.Count) ResizeArrays(Index + 1);
    DropPixels(Index);
    const size_t i = size_t(Index);
    const size_t px = size_t(img.Width) * img.Height;
    FRXData.Flags[i] = px != 0;
    FRXData.Size[i] = {uint16_t(img.Width), uint16_t(img.Height)};
    FRXData.RGBA[i] = std::move(img.Pixels);
    FRXData.Mask[i].assign(px, 0);

    // The team-colour mask sits beside the picture as "<name>a.png", as the export writes it, or
    // as "<name>.a.png".
    const std::string stem = FileName.substr(0, FileName.size() - 4);
    std::string maskName = FindFileCaseInsensitive(Folder + stem + "a.png");
    if (!FileExists(maskName)) maskName = FindFileCaseInsensitive(Folder + stem + ".a.png");
    FRXData.HasMask[i] = FileExists(maskName);
    if (FRXData.HasMask[i]) {
        TVynBitmap mask;
        if (!LoadPNG(maskName, mask, err, RX_MAX_IMAGE_SIDE))
            LogLine("Replacement mask " + maskName + " ignored: " + err);
        else if (mask.Width == img.Width && mask.Height == img.Height) {
            for (size_t p = 0; p < px; p++) {
                // Only the mask's colour counts, not its alpha: black leaves the pixel as it is.
                if ((mask.Pixels[p] & 0xFFFFFF) == 0) continue;
                const int32_t r = int32_t(FRXData.RGBA[i][p] & 0xFF);
                // The picture's red value sets the mask strength, strongest at middle brightness:
                // 0 and 255 give 0, 64 gives 128 and 128 gives 254. It must be read before the
                // next line turns the pixel into an opaque grey of that value.
                FRXData.Mask[i][p] = uint8_t(255 - std::abs(255 - 2 * r));
                FRXData.RGBA[i][p] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(r) << 8 | uint32_t(r);
            }
        }
    }

    // The first six characters are the set digit, the underscore and the four index digits, which
    // holds while set numbers have one digit. Without such a file the slot keeps the pivot it had.
    const std::string pivotName = FindFileCaseInsensitive(Folder + FileName.substr(0, 6) + ".txt");
    if (FileExists(pivotName) && !ReadPivotFile(pivotName, FRXData.Pivot[i]))
        LogLine("Pivot file " + pivotName + " skipped: it must hold two integers on two lines");
    return true;
}

// Writes names that OverloadFromFolder can read back, so exported pictures can serve as
// replacements.
void TVynSpritePack::SaveToPNG(const std::string& Folder) const {
    ForceDirectories(Folder);
    std::string base = Folder;
    if (!base.empty() && base.back() != '/') base += '/';
    char name[64];
    for (int32_t i = 1; i < FRXData.Count; i++) {
        const size_t k = size_t(i);
        const TSpriteSize sz = FRXData.Size[k];
        const size_t px = size_t(sz.X) * sz.Y;
        // Sprites whose full pixels are not held, because they were freed or loaded for textures
        // only, are skipped.
        if (FRXData.Flags[k] == 0 || px == 0 || FRXData.RGBA[k].size() != px) continue;
        TVynBitmap img{sz.X, sz.Y, FRXData.RGBA[k]};
        snprintf(name, sizeof(name), "%d_%.4d.png", int(FRT) + 1, i);
        SavePNG(base + name, img);
        if (FRXData.HasMask[k] && FRXData.Mask[k].size() == px) {
            // The mask is written as plain white or black, without its strengths. AddImage works
            // them out again from the picture's red values.
            for (size_t p = 0; p < px; p++)
                img.Pixels[p] = FRXData.Mask[k][p] != 0 ? 0xFFFFFFFFu : 0xFF000000u;
            snprintf(name, sizeof(name), "%d_%.4da.png", int(FRT) + 1, i);
            SavePNG(base + name, img);
        }
    }
}

// Out gets one colour per sprite, with sprite i at i - 1, and is shorter than N when the set is
// smaller. Transparent pixels count like the others. It needs full pixels, so after FreePixelData
// the result is black throughout.
void TVynSpritePack::GetAverageColors(uint8_t N, std::vector<TRGB>& Out) const {
    const int32_t m = std::max(0, std::min(FRXData.Count, int32_t(N)));
    Out.assign(size_t(m), TRGB{0, 0, 0});
    for (int32_t i = 1; i <= m; i++) {
        // Sprites without pixels (absent, or the free index Count) average to black.
        if (size_t(i) >= FRXData.RGBA.size() || FRXData.RGBA[size_t(i)].empty()) continue;
        const auto& px = FRXData.RGBA[size_t(i)];
        uint64_t r = 0, g = 0, b = 0;
        for (uint32_t c : px) {
            r += c & 0xFF;
            g += (c >> 8) & 0xFF;
            b += (c >> 16) & 0xFF;
        }
        const double cnt = double(px.size());
        Out[size_t(i - 1)] = {uint8_t(Round(double(r) / cnt)), uint8_t(Round(double(g) / cnt)),
                              uint8_t(Round(double(b) / cnt))};
    }
}

TVynSprites::TVynSprites(TRender* Render, TTextEvent OnText, TStepEvent OnStep)
    : FRender(Render), FOnText(std::move(OnText)), FOnStep(std::move(OnStep)) {
    for (int i = 0; i < RX_COUNT; i++) FPacks[size_t(i)] = std::make_unique<TVynSpritePack>(TRXType(i));
}

// Loads the sets with full pixels and keeps them after the textures are made, until ClearTemp.
// Only the GUI set asks for the archive with alpha shadows.
void TVynSprites::LoadMenuSprites() {
    for (int i = 0; i < RX_COUNT; i++) {
        const TRXType rt = TRXType(i);
        if (RXInfo[rt].Usage != 0) continue;
        if (FOnText) FOnText(std::string("Reading ") + RXInfo[rt].FileName + " ...");
        LoadSprites(rt, rt == rx_GUI);
        FPacks[rt]->CreateTextures(FRender, rt == rx_GUI, 1);
        if (FOnStep) FOnStep();
    }
}

// Works through one set at a time: read, build textures, free. CreateTextures has to run before
// FreePixelData, which takes away what it builds from.
void TVynSprites::LoadGameSprites(bool AlphaShadows) {
    FAlphaShadows = AlphaShadows;
    for (int i = 0; i < RX_COUNT; i++) {
        const TRXType rt = TRXType(i);
        if (RXInfo[rt].Usage != 1) continue;
        if (FOnText)
            FOnText(gTextLibrary ? gTextLibrary->GetText(uint16_t(RXInfo[rt].LoadingTextID)) : std::string());
        LogLine(std::string("Reading ") + RXInfo[rt].FileName + ".rx");
        // Nothing reads a game set's pixels once its textures exist, so at most one set is held.
        LoadSprites(rt, AlphaShadows, true);
        FPacks[rt]->CreateTextures(FRender, AlphaShadows, 1);
        FPacks[rt]->FreePixelData();
    }
}

// Prefers the "_a.rxx" archive when alpha shadows are wanted and falls back to the plain one. With
// neither present it returns early, so replacement pictures are not applied to an empty set.
void TVynSprites::LoadSprites(TRXType RT, bool AlphaShadows, bool ForTexturesOnly) {
    const std::string base = std::string("data\\sprites\\") + RXInfo[RT].FileName;
    std::string file = FindFileCaseInsensitive(ExePath(base + "_a.rxx"));
    if (!AlphaShadows || !FileExists(file)) {
        file = FindFileCaseInsensitive(ExePath(base + ".rxx"));
        if (!FileExists(file)) return;
    }
    // Replacements come after the archive because ReadRXX clears the slots it fills. An unreadable
    // archive skips them too.
    if (FPacks[RT]->ReadRXX(file, 1, ForTexturesOnly)) FPacks[RT]->OverloadFromFolder(ExePath("Sprites\\"));
}

void TVynSprites::ClearTemp() {
    for (auto& p : FPacks) p->FreePixelData();
}

// Reads the set again in full, since a game set has no pixels left after loading. ClearTemp then
// frees the pixels of every set, not just this one, so anything that still needs them must run
// earlier.
void TVynSprites::ExportSetToPNG(TRXType RT) {
    LoadSprites(RT, false);
    FPacks[RT]->SaveToPNG(ExePath(std::string("Export\\") + RXInfo[RT].FileName + ".rx\\"));
    ClearTemp();
}
