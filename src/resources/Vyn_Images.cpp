/*
 * Decodes PNG files into TVynBitmap and encodes bitmaps as PNG or 24-bit BMP. All of it passes
 * through memory: LoadPNG reads the whole file before decoding, and both writers finish their
 * output in a stream before WriteFileAtomic gets it. libpng leaves on errors by longjmp, so the
 * outer functions own the strings, vectors and streams, and the functions that call setjmp reach
 * them through references and callbacks. The reason for a failure travels back in a TPngError.
 */
#include "Vyn_Images.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "Vyn_Errors.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"

namespace {

// A read cursor over the file bytes, which it does not own. Pos stays at or below Size, so Size -
// Pos cannot wrap.
struct TPngReadSource {
    const uint8_t* Data;
    size_t Size;
    size_t Pos;
};

struct TPngError {
    std::string Text;
};

// Must not return to libpng, hence the jump to the setjmp of DecodePng or EncodePng. Msg may point
// into err->Text itself when it comes from TooLargeText; the text is then already in place and is
// not assigned to itself.
void PngErrorFn(png_structp Png, png_const_charp Msg) {
    auto* err = static_cast<TPngError*>(png_get_error_ptr(Png));
    if (Msg != err->Text.c_str()) err->Text = Msg ? Msg : "PNG error";
    png_longjmp(Png, 1);
}

void PngWarningFn(png_structp, png_const_charp) {}

void PngReadFn(png_structp Png, png_bytep Out, png_size_t Count) {
    auto* src = static_cast<TPngReadSource*>(png_get_io_ptr(Png));
    // png_error does not return, so a short file never reaches the copy below.
    if (src->Size - src->Pos < Count) png_error(Png, "unexpected end of file");
    std::memcpy(Out, src->Data + src->Pos, Count);
    src->Pos += Count;
}

void PngWriteFn(png_structp Png, png_bytep In, png_size_t Count) {
    static_cast<TVynMemoryStream*>(png_get_io_ptr(Png))->Write(In, Count);
}

void PngFlushFn(png_structp) {}

// Kept out of DecodePng so no string lives in the frame that longjmp leaves.
[[gnu::noinline]] const char* TooLargeText(TPngError& Err, int32_t MaxSide) {
    Err.Text = "Image size should be less than " + std::to_string(MaxSide) + "x" + std::to_string(MaxSide) +
               " pixels";
    // The pointer stays valid after the return because the string belongs to the caller's
    // TPngError, which outlives the jump.
    return Err.Text.c_str();
}

// The libpng part lives apart from C++ objects with destructors, because of its longjmp.
bool DecodePng(TPngReadSource& Src, TPngError& Err, int32_t MaxSide, int32_t& W, int32_t& H,
               uint8_t* (*Alloc)(void*, size_t), void* AllocCtx) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &Err, PngErrorFn, PngWarningFn);
    if (!png) {
        Err.Text = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Volatile because it is set after setjmp: an ordinary local changed there would have an
    // indeterminate value after longjmp. Null until the table exists, which png_free accepts.
    png_bytep* volatile rows = nullptr;
    // setjmp gives 0 on the first pass; a later png_error comes back here with another value and
    // runs the cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_free(png, rows);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        // Failing to create the info struct calls no error handler, so the text can still be empty
        // here.
        if (Err.Text.empty()) Err.Text = "damaged PNG";
        return false;
    }
    png_set_read_fn(png, &Src, PngReadFn);
    // libpng itself refuses sides over IMAGE_MAX_SIDE while reading the header; the check below
    // then applies the caller's limit, which may be smaller.
    png_set_user_limits(png, IMAGE_MAX_SIDE, IMAGE_MAX_SIDE);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // Refused before any pixel memory is taken.
    if (w > png_uint_32(MaxSide) || h > png_uint_32(MaxSide)) png_error(png, TooLargeText(Err, MaxSide));
    const int colorType = png_get_color_type(png, info);
    png_set_expand(png); // palette -> RGB, grey < 8 bits -> 8 bits, tRNS -> alpha
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds an opaque fourth byte only where neither a tRNS chunk nor the colour type supplies
    // alpha; otherwise the pixels already have four channels.
    if (!png_get_valid(png, info, PNG_INFO_tRNS) && !(colorType & PNG_COLOR_MASK_ALPHA))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below are w * 4 bytes apart, so any other row length would make libpng
    // write across row borders.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unsupported PNG layout");
    // The buffer belongs to the bitmap behind AllocCtx, so a jump out of the reading below leaks
    // no pixels.
    uint8_t* pixels = Alloc(AllocCtx, size_t(w) * h * 4);
    rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * (h ? h : 1)));
    for (png_uint_32 y = 0; y < h; y++) rows[y] = pixels + size_t(y) * w * 4;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_free(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    W = int32_t(w);
    H = int32_t(h);
    return true;
}

// Sizes the bitmap's own vector and hands its storage to libpng as bytes. R, G, B, A in memory
// read as $AABBGGRR on a little-endian machine.
uint8_t* AllocImage(void* Ctx, size_t Bytes) {
    auto* img = static_cast<TVynBitmap*>(Ctx);
    img->Pixels.assign(Bytes / 4, 0);
    return reinterpret_cast<uint8_t*>(img->Pixels.data());
}

// Appends the encoded picture to Out. Rows are taken straight from Pixels without a bounds check,
// so the caller must have matched its size to Width x Height, as SavePNG does.
bool EncodePng(TVynMemoryStream& Out, TPngError& Err, const TVynBitmap& Image) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &Err, PngErrorFn, PngWarningFn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &Out, PngWriteFn, PngFlushFn);
    png_set_IHDR(png, info, png_uint_32(Image.Width), png_uint_32(Image.Height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < Image.Height; y++)
        png_write_row(png, reinterpret_cast<png_const_bytep>(Image.Pixels.data() + size_t(y) * Image.Width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

// Decodes into a local bitmap and moves it over at the end, so Image keeps its old content on
// failure.
bool LoadPNG(const std::string& FileName, TVynBitmap& Image, std::string& Error, int32_t MaxSide) {
    TVynMemoryStream file;
    try {
        file.LoadFromFile(FileName);
    } catch (const EGameError& e) {
        Error = e.what();
        return false;
    }
    TPngReadSource src{file.Memory(), size_t(file.Size()), 0};
    TPngError err;
    TVynBitmap img;
    int32_t w = 0, h = 0;
    // A MaxSide of 0 or less counts as 1, and one above IMAGE_MAX_SIDE as IMAGE_MAX_SIDE.
    if (!DecodePng(src, err, std::clamp(MaxSide, 1, IMAGE_MAX_SIDE), w, h, AllocImage, &img)) {
        Error = err.Text;
        return false;
    }
    img.Width = w;
    img.Height = h;
    Image = std::move(img);
    return true;
}

void SavePNG(const std::string& FileName, const TVynBitmap& Image) {
    VYN_ASSERT(Image.Width > 0 && Image.Height > 0 &&
                   Image.Pixels.size() == size_t(Image.Width) * size_t(Image.Height),
               "Bad image size");
    TVynMemoryStream out;
    TPngError err;
    if (!EncodePng(out, err, Image)) throw EGameError("Unable to write PNG " + FileName + ": " + err.Text);
    WriteFileAtomic(FileName, out.Memory(), size_t(out.Size()));
}

void SaveBMP(const std::string& FileName, const TVynBitmap& Image) {
    VYN_ASSERT(Image.Width > 0 && Image.Height > 0 &&
                   Image.Pixels.size() == size_t(Image.Width) * size_t(Image.Height),
               "Bad image size");
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 + 3 = 18, rounded down
    // to 16, so one padding byte.
    const uint32_t rowBytes = (uint32_t(Image.Width) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * uint32_t(Image.Height);
    TVynMemoryStream s;
    s.WriteByte('B');
    s.WriteByte('M');
    // The pixels start after 54 bytes of headers, 14 for the file and 40 for the info. A 5 x 2
    // picture has 32 data bytes and a file size of 86.
    s.WriteCardinal(54 + dataBytes);
    s.WriteCardinal(0);
    s.WriteCardinal(54);
    s.WriteCardinal(40); // BITMAPINFOHEADER
    s.WriteInteger(Image.Width);
    s.WriteInteger(Image.Height); // positive: rows bottom-up
    s.WriteWord(1);
    s.WriteWord(24);
    s.WriteCardinal(0);
    s.WriteCardinal(dataBytes);
    s.WriteInteger(2835);
    s.WriteInteger(2835);
    s.WriteCardinal(0);
    s.WriteCardinal(0);
    // Reused for every row; the pixel loop does not touch the padding, so it stays zero.
    std::vector<uint8_t> row(rowBytes, 0);
    for (int32_t y = Image.Height - 1; y >= 0; y--) {
        for (int32_t x = 0; x < Image.Width; x++) {
            const uint32_t c = Image.Pixels[size_t(y) * Image.Width + x];
            // A pixel $FF102030 is stored as the bytes $10, $20, $30.
            row[x * 3 + 0] = uint8_t(c >> 16); // B
            row[x * 3 + 1] = uint8_t(c >> 8);  // G
            row[x * 3 + 2] = uint8_t(c);       // R
        }
        s.Write(row.data(), row.size());
    }
    WriteFileAtomic(FileName, s.Memory(), size_t(s.Size()));
}
