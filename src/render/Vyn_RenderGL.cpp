/*
 * Prepares the GL context, turns pixel arrays into textures, frames the drawing and encodes the
 * picture as a JPEG. A frame runs from StartFrame through the drawing and ApplyBrightness to
 * PresentFrame. The size kept by SetViewportSize is shared by the projection, the brightness quad
 * and ReadFrame, so it must be current before a frame starts. Blind is fixed at construction, and
 * a blind renderer makes no GL call.
 */
#include "Vyn_RenderGL.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include "OstrelOGLUtils.h"
#include "Vyn_Errors.h"
#include "Vyn_GL.h"
#include "Vyn_Log.h"
#include "Vyn_Math.h"
#include "Vyn_Paths.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_Utils.h"

TRenderGL::TRenderGL(TVynGLContext* Context, int32_t Width, int32_t Height, bool VSync)
    : Blind(Context == nullptr), FContext(Context) {
    // A blind renderer keeps its 1 x 1 size and empty driver names, and FContext stays null.
    if (Blind) return;
    // GL calls act on the current context, so this precedes all of them.
    FContext->MakeCurrent();
    SetRenderDefaults();
    gGL->Disable(GL_LIGHTING);
    Vendor = gGL->GetString(GL_VENDOR);
    RendererName = gGL->GetString(GL_RENDERER);
    Version = gGL->GetString(GL_VERSION);
    LogLineNoTime("OpenGL Vendor: " + Vendor);
    LogLineNoTime("OpenGL Renderer: " + RendererName);
    LogLineNoTime("OpenGL Version: " + Version);
    // Without swap control the setting simply has no effect.
    FContext->SetSwapInterval(VSync ? 1 : 0);
    BuildBitmapFont(16);
    SetViewportSize(Width, Height);
}

TRenderGL::~TRenderGL() = default;

void TRenderGL::SetViewportSize(int32_t Width, int32_t Height) {
    if (Blind) return;
    // Clamped to what uint16_t holds and to at least 1, because SetProjection divides by ScreenY
    // and a projection without width or height is invalid.
    ScreenX = uint16_t(EnsureRange<int32_t>(Width, 1, 65535));
    ScreenY = uint16_t(EnsureRange<int32_t>(Height, 1, 65535));
    // The stored size, so a 0 side still gives a 1-pixel viewport.
    gGL->Viewport(0, 0, ScreenX, ScreenY);
}

// Leaves the modelview matrix selected and reset, so the transforms that follow do not alter the
// projection.
void TRenderGL::SetProjection(TRenderProjection Projection) {
    if (Blind) return;
    gGL->MatrixMode(GL_PROJECTION);
    gGL->LoadIdentity();
    // One unit per pixel with the origin at the upper left, so Y runs downwards.
    if (Projection == rp_2D)
        gGL->Ortho(0, ScreenX, ScreenY, 0, 512, 0);
    else {
        // 80 degrees vertically; the negative aspect mirrors the picture left to right.
        const double zNear = 0.1, zFar = 5000;
        // Half of the 80 degrees is 40, so top is 0.1 * tan(40), about 0.084. For 1920 x 1080
        // right becomes about -0.149, which puts the left plane on the positive side.
        const double top = zNear * std::tan(80.0 * M_PI / 360.0);
        const double right = top * -(double(ScreenX) / ScreenY);
        gGL->Frustum(-right, right, -top, top, zNear, zFar);
    }
    gGL->MatrixMode(GL_MODELVIEW);
    gGL->LoadIdentity();
}

uint32_t TRenderGL::AllocTexture() {
    if (Blind || !gGL->HasTextures()) return 0;
    const uint32_t t = gGL->GenTexture();
    gGL->BindTexture(t);
    // Modulate multiplies the texels by the current colour; the fog shade and team colour of
    // sprites depend on it.
    gGL->TexEnvi(GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gGL->TexParameteri(GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGL->TexParameteri(GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The base image is the only level, so the GL expects no mipmaps.
    gGL->TexParameteri(GL_TEXTURE_MAX_LEVEL, 0);
    gGL->TexParameteri(GL_TEXTURE_WRAP_S, GL_CLAMP);
    gGL->TexParameteri(GL_TEXTURE_WRAP_T, GL_CLAMP);
    return t;
}

static bool IsPOTSide(int32_t N) {
    return N > 0 && NextPowerOfTwo(N) == N;
}

// An 8-bit channel as 5 bits, rounded to the nearest as the GL's own conversion does:
// (V * 31 + 127) / 255, with the division written so that the loop below vectorises.
static inline uint32_t To5Bits(uint32_t V) {
    // Traced for 255: x is 8032, x >> 8 is 31, and 8064 >> 8 gives 31. For 128: x is 4095, x >> 8
    // is 15, and 4111 >> 8 gives 16.
    const uint32_t x = V * 31 + 127;
    return (x + (x >> 8) + 1) >> 8;
}

void TRenderGL::UploadTexture(uint32_t TexID, int32_t Width, int32_t Height, TTexFormat Format,
                              const uint32_t* Pixels) {
    if (Blind || !gGL->HasTextures()) return;
    VYN_ASSERT(IsPOTSide(Width) && IsPOTSide(Height), "Game designed to handle only POT textures");
    // Indexed by Format, so the order must match TTexFormat, and the range is asserted before the
    // first use.
    static const GLint internal[3] = {GL_RGB5_A1, GL_RGBA, GL_ALPHA};
    VYN_ASSERT(Format <= tf_Alpha8, "Unknown texture format");
    gGL->BindTexture(TexID);
    const size_t n = size_t(Width) * size_t(Height);
    // The 16-bit and alpha-only textures are handed over in their own layout, which the driver
    // copies as it is: its own conversion of RGBA bytes takes about three times as long.
    if (Format == tf_RGB5A1 && Pixels) {
        FStaging.resize(n);
        uint16_t* out = FStaging.data();
        for (size_t i = 0; i < n; i++) {
            const uint32_t c = Pixels[i];
            // Red moves from the lowest byte to bits 10 to 14, green goes to bits 5 to 9 and blue
            // to bits 0 to 4. Alpha keeps only its top bit, so 128 and above is opaque. Opaque
            // red, $FF0000FF, becomes $FC00.
            out[i] = uint16_t(To5Bits(c >> 16 & 0xFF) | To5Bits(c >> 8 & 0xFF) << 5 |
                              To5Bits(c & 0xFF) << 10 | (c >> 31) << 15);
        }
        gGL->TexImage2DPacked(internal[Format], Width, Height, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, out);
    } else if (Format == tf_Alpha8 && Pixels) {
        // FStaging holds 16-bit items but receives one byte per pixel, so the count is halved and
        // rounded up: a 1 x 1 texture still gets one item.
        FStaging.resize((n + 1) / 2);
        uint8_t* out = reinterpret_cast<uint8_t*>(FStaging.data());
        for (size_t i = 0; i < n; i++) out[i] = uint8_t(Pixels[i] >> 24);
        gGL->TexImage2DPacked(internal[Format], Width, Height, GL_ALPHA, GL_UNSIGNED_BYTE, out);
    } else
        gGL->TexImage2D(internal[Format], Width, Height, Pixels);
    // Nothing stays bound after an upload, unlike after AllocTexture.
    gGL->BindTexture(0);
}

uint32_t TRenderGL::DoCreateTexture(int32_t Width, int32_t Height, TTexFormat Format,
                                    const uint32_t* Pixels) {
    const uint32_t t = AllocTexture();
    // A 0 from AllocTexture skips the upload and reaches the caller as "no texture".
    if (t != 0) UploadTexture(t, Width, Height, Format, Pixels);
    return t;
}

bool TRenderGL::IsBelowGL14() const {
    return !Blind && gGL->Version() < 14;
}

void TRenderGL::StartFrame() {
    if (Blind) return;
    gGL->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SetProjection(rp_2D);
}

void TRenderGL::ApplyBrightness(uint8_t Brightness) {
    if (Blind || Brightness == 0) return;
    // The quad is given in pixels, so the camera transform must go; the 2D projection of
    // StartFrame has to be still in force.
    gGL->LoadIdentity();
    // Adds source times destination to the destination. Brightness 10 gives b = 0.5, so a channel
    // of 100 becomes 150, and results above 255 are cut off there.
    gGL->BlendFunc(GL_DST_COLOR, GL_ONE);
    const float b = Brightness / 20.0f;
    gGL->Color4f(b, b, b, b);
    gGL->Begin(GL_QUADS);
    EmitRect(0, 0, ScreenX, ScreenY);
    gGL->End();
    // Back to ordinary alpha blending, which the sprite drawing relies on.
    gGL->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void TRenderGL::PresentFrame() {
    if (Blind) return;
    // Waits until the GL has carried out all commands of the frame before the buffers are swapped.
    gGL->Finish();
    FContext->SwapBuffers();
}

std::vector<uint32_t> TRenderGL::ReadFrame() {
    std::vector<uint32_t> px(size_t(ScreenX) * ScreenY, 0);
    if (Blind) return px;
    gGL->ReadPixels(0, 0, ScreenX, ScreenY, GL_RGBA, px.data());
    // The passes leave the framebuffer's alpha meaningless; a picture of the screen is opaque.
    for (uint32_t& p : px) p |= 0xFF000000u;
    // GL delivers the lowest row first, so rows are exchanged from both ends. With 5 rows, 0 swaps
    // with 4 and 1 with 3, and row 2 stays.
    for (int32_t i = 0; i < ScreenY / 2; i++)
        std::swap_ranges(px.begin() + ptrdiff_t(i) * ScreenX, px.begin() + ptrdiff_t(i + 1) * ScreenX,
                         px.begin() + ptrdiff_t(ScreenY - 1 - i) * ScreenX);
    return px;
}

void TRenderGL::SaveScreenshot(const std::string& FileName) {
    if (Blind) return;
    // GL reads from the lower left corner; the file is upright.
    SaveJPEG(FileName, ScreenX, ScreenY, ReadFrame());
}

namespace {
struct TJpegError {
    // Must stay the first member: JpegErrorExit casts libjpeg's pointer to Mgr back to the whole
    // struct.
    jpeg_error_mgr Mgr;
    jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};
} // namespace

// libjpeg's default handler ends the program; ours jumps back so the error can be raised in C++.
static void JpegErrorExit(j_common_ptr C) {
    TJpegError* e = reinterpret_cast<TJpegError*>(C->err);
    (*C->err->format_message)(C, e->Message);
    std::longjmp(e->Jump, 1);
}

void SaveJPEG(const std::string& FileName, int32_t Width, int32_t Height,
              const std::vector<uint32_t>& Pixels) {
    VYN_ASSERT(Width > 0 && Height > 0 && Pixels.size() >= size_t(Width) * size_t(Height),
               "Screenshot pixels do not match its size");
    // Built before setjmp, so the exception unwinds it normally. No object with a destructor may
    // be created between setjmp and the end of the encoding, since longjmp would skip its
    // destructor.
    std::vector<uint8_t> rgb(size_t(Width) * size_t(Height) * 3);
    for (size_t i = 0; i < size_t(Width) * size_t(Height); i++) {
        rgb[i * 3 + 0] = uint8_t(Pixels[i]);
        rgb[i * 3 + 1] = uint8_t(Pixels[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(Pixels[i] >> 16);
    }
    // Zeroed, so that jpeg_destroy_compress finds nothing to release when jpeg_create_compress
    // itself fails.
    jpeg_compress_struct cinfo{};
    TJpegError err{};
    cinfo.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = JpegErrorExit;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    if (setjmp(err.Jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        std::free(mem);
        throw EGameError(std::string("Unable to encode the screenshot: ") + err.Message);
    }
    jpeg_create_compress(&cinfo);
    // The picture is encoded in memory first, so an encoding error leaves the target file
    // untouched.
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(Width);
    cinfo.image_height = JDIMENSION(Height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space set beforehand and overwrites the other settings, so the quality and
    // the progression come after it.
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg advances next_scanline itself. At a width of 100, row 2 starts at byte 600.
        JSAMPROW r = rgb.data() + size_t(cinfo.next_scanline) * size_t(Width) * 3;
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // mem and memSize are final only after jpeg_finish_compress. The buffer comes from malloc,
    // hence the free.
    std::vector<uint8_t> bytes(mem, mem + memSize);
    std::free(mem);
    WriteFileAtomic(FileName, bytes.data(), bytes.size());
}
