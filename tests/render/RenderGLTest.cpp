/*
 * Checks TRenderGL at two levels. The GLTest cases draw on a real driver, read the framebuffer or
 * a texture back and compare colours. The recorded cases declare a TRecordingGL before the
 * renderer and compare the GL calls, uploads and primitives it logs, so they can pin exact
 * arguments. Pixels are 32-bit values with red in the lowest byte and alpha in the highest. In the
 * driver cases drawing comes first, then any brightness pass, then ReadFrame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include "RenderTestSupport.h"
#include "TestSupport.h"
#include "OstrelOGLUtils.h"
#include "Vyn_Errors.h"

namespace {

std::vector<uint32_t> DecodeJPEG(const std::vector<uint8_t>& Bytes, int32_t& Width, int32_t& Height) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The error handler goes in before the decompressor is created, because creation itself can
    // already report errors through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, Bytes.data(), Bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    // jpeg_read_header fills in the default output colour space, so this must follow it;
    // jpeg_start_decompress then fixes the choice and the output size.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Width = int32_t(cinfo.output_width);
    Height = int32_t(cinfo.output_height);
    std::vector<uint32_t> px(size_t(Width) * size_t(Height));
    std::vector<uint8_t> row(size_t(Width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, since jpeg_read_scanlines advances output_scanline.
        const size_t y = cinfo.output_scanline;
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        for (int32_t x = 0; x < Width; x++)
            px[y * size_t(Width) + size_t(x)] = 0xFF000000u | uint32_t(row[size_t(x) * 3]) |
                                                uint32_t(row[size_t(x) * 3 + 1]) << 8 |
                                                uint32_t(row[size_t(x) * 3 + 2]) << 16;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return px;
}

// Compares the three colour bytes and ignores alpha. The tolerance is inclusive: with Tol 12, 243
// matches 255 and 242 does not.
bool Near(uint32_t A, uint32_t B, int Tol) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((A >> s) & 255) - int((B >> s) & 255)) > Tol) return false;
    return true;
}

} // namespace

using RenderGL = GLTest;

TEST_F(RenderGL, ContextIsCompatibilityWithDriverStrings) {
    EXPECT_FALSE(Render->Blind);
    EXPECT_FALSE(Render->IsBelowGL14());
    EXPECT_FALSE(Render->Version.empty());
    EXPECT_FALSE(Render->RendererName.empty());
    // Immediate mode works only in a compatibility context.
    FillRect(0, 0, W, H, 10, 20, 30);
    EXPECT_EQ(RGB(Pixel(Render->ReadFrame(), 5, 5)), 0x1E140Au);
}

TEST_F(RenderGL, BrightnessLiftsEveryChannel) {
    struct Case {
        uint8_t Brightness;
        // Out is In + In * Brightness / 20, capped at 255: 100 at step 1 gives 105, and 200 at
        // step 20 would give 400, so 255.
        uint8_t In, Out;
    } cases[] = {{0, 100, 100}, {1, 100, 105}, {10, 100, 150}, {20, 100, 200}, {20, 200, 255}};
    for (const Case& c : cases) {
        Render->StartFrame();
        FillRect(0, 0, W, H, c.In, c.In / 2, 0);
        Render->ApplyBrightness(c.Brightness);
        const uint32_t p = Pixel(Render->ReadFrame(), 10, 10);
        EXPECT_NEAR(int(p & 255), c.Out, 1) << int(c.Brightness) << " on " << int(c.In);
        const int g = c.In / 2;
        // Integer division drops the fraction: 50 at step 1 gives 52 rather than 52.5, which the
        // tolerance of 1 absorbs.
        EXPECT_NEAR(int((p >> 8) & 255), std::min(255, g + g * c.Brightness / 20), 1);
        EXPECT_EQ((p >> 16) & 255, 0u); // black stays black
    }
}

TEST_F(RenderGL, ScreenshotOfThreeBandsIsUpright) {
    TTempDir dir;
    for (int32_t h : {H, H - 1}) { // an odd number of rows keeps its middle row in place
        Render->SetViewportSize(W, h);
        Render->StartFrame();
        FillRect(0, 0, W, float(h) / 3, 255, 0, 0);
        FillRect(0, float(h) / 3, W, 2.0f * h / 3, 0, 255, 0);
        FillRect(0, 2.0f * h / 3, W, float(h), 0, 0, 255);
        const std::string file = dir.File("shot" + std::to_string(h) + ".jpg");
        Render->SaveScreenshot(file);
        int32_t w2 = 0, h2 = 0;
        const std::vector<uint32_t> px = DecodeJPEG(ReadFileBytes(file), w2, h2);
        // These stop the test on a mismatch, because the indexing below relies on both sizes.
        ASSERT_EQ(w2, W);
        ASSERT_EQ(h2, h);
        // The samples lie well inside their bands, and the tolerance takes up JPEG loss. A flipped
        // picture would show blue in row 4; the green middle alone could not reveal it.
        EXPECT_TRUE(Near(px[size_t(4) * W + 30], 0xFF0000FFu, 12));
        EXPECT_TRUE(Near(px[size_t(h / 2) * W + 30], 0xFF00FF00u, 12));
        EXPECT_TRUE(Near(px[size_t(h - 4) * W + 30], 0xFFFF0000u, 12));
    }
    EXPECT_THROW(Render->SaveScreenshot(dir.File("no/such/folder/x.jpg")), EGameError);
}

TEST_F(RenderGL, TexturesMustBePowersOfTwo) {
    std::vector<uint32_t> px(256, 0xFF00FF00u);
    // One row is allowed, as 1 is itself a power of two.
    EXPECT_NE(Render->CreateTexture(256, 1, tf_RGBA8, px.data()), 0u);
    std::vector<uint32_t> big(100 * 100);
    EXPECT_THROW(Render->CreateTexture(100, 100, tf_RGBA8, big.data()), EAssertionFailed);
    const uint32_t t = Render->AllocTexture();
    // A side of 0 is refused in the same way as 100.
    EXPECT_THROW(Render->UploadTexture(t, 0, 4, tf_RGBA8, px.data()), EAssertionFailed);
}

TEST_F(RenderGL, UploadsHoldWhatTheDriverMakesOfRGBABytes) {
    // Every value of every channel, then noise; the renderer hands 16-bit and alpha textures over
    // in their own layout, which must give the texels the driver's conversion of the bytes gives.
    std::vector<uint32_t> px(64 * 32);
    // A fixed seed gives the same texels on every run.
    uint32_t seed = 99;
    for (size_t i = 0; i < px.size(); i++) {
        seed = seed * 1103515245u + 12345u;
        // The product copies i into all four bytes, so 18 becomes 0x12121212. For the noise, the
        // shift binds tighter than the XOR and mixes high bits into the weaker low ones.
        px[i] = i < 256 ? uint32_t(i) * 0x01010101u : seed ^ seed >> 15;
    }
    struct Case {
        TTexFormat Format;
        GLint Internal;
    } cases[] = {{tf_RGB5A1, GL_RGB5_A1}, {tf_Alpha8, GL_ALPHA}, {tf_RGBA8, GL_RGBA}};
    // Reads both textures back as RGBA bytes, so they compare in one layout whatever their
    // internal format.
    auto texels = [](GLuint Tex) {
        std::vector<uint32_t> out(64 * 32);
        glBindTexture(GL_TEXTURE_2D, Tex);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    };
    for (const Case& c : cases) {
        const uint32_t ours = Render->CreateTexture(64, 32, c.Format, px.data());
        // The reference gets the same bytes as plain RGBA and leaves the conversion to the driver.
        GLuint ref = 0;
        glGenTextures(1, &ref);
        glBindTexture(GL_TEXTURE_2D, ref);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, c.Internal, 64, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        EXPECT_TRUE(texels(ours) == texels(ref)) << int(c.Format);
        glDeleteTextures(1, &ref);
        gGL->DeleteTexture(ours);
    }
}

TEST(RenderGLRecorded, PackedUploadsAreRecordedAsRGBA) {
    TRecordingGL rec;
    TNoWindowContext ctx;
    TRenderGL r(&ctx, 8, 8, false);
    // 128 is 16 of 31, which reads back as 132; alpha keeps one bit.
    const std::vector<uint32_t> px = {0xFF0000FFu, 0x7F808080u};
    const uint32_t t16 = r.CreateTexture(2, 1, tf_RGB5A1, px.data());
    // Alpha 0x7F lies just below half, so its single bit becomes 0, while each 0x80 comes back as
    // 0x84.
    EXPECT_EQ(rec.TexImages.at(t16).Pixels, (std::vector<uint32_t>{0xFF0000FFu, 0x00848484u}));
    EXPECT_EQ(rec.TexImages.at(t16).Internal, GL_RGB5_A1);
    const uint32_t t8 = r.CreateTexture(2, 1, tf_Alpha8, px.data());
    // The alpha format drops colour but keeps all eight alpha bits, so 0x7F survives here.
    EXPECT_EQ(rec.TexImages.at(t8).Pixels, (std::vector<uint32_t>{0xFF000000u, 0x7F000000u}));
    EXPECT_EQ(rec.CallsStarting("TexImage2D").size(), 2u);
}

TEST(RenderGLRecorded, ViewportTakesTheClampedSize) {
    TRecordingGL rec;
    struct TCtx : TNoWindowContext { // no swap control: no error
        void SwapBuffers() override { Swaps++; }
        int Swaps = 0;
    } ctx;
    TRenderGL r(&ctx, 800, 600, true);
    EXPECT_EQ(rec.CallsStarting("Viewport").back(), "Viewport 0 0 800 600");
    r.SetViewportSize(0, 0);
    EXPECT_EQ(r.ScreenX, 1);
    EXPECT_EQ(r.ScreenY, 1);
    EXPECT_EQ(rec.CallsStarting("Viewport").back(), "Viewport 0 0 1 1");
    // Each side is clamped on its own: 640 by 0 becomes 640 by 1.
    r.SetViewportSize(640, 0);
    EXPECT_EQ(rec.CallsStarting("Viewport").back(), "Viewport 0 0 640 1");
    r.StartFrame();
    // Bottom is 1 and top is 0, so Y grows downwards in 2D.
    EXPECT_EQ(rec.CallsStarting("Ortho").back(), "Ortho 0 640 1 0 512 0");
    // 80 degrees vertically; the negative aspect mirrors the picture left to right.
    r.SetViewportSize(800, 600);
    r.SetProjection(rp_3D);
    const std::string f = rec.CallsStarting("Frustum").back();
    double l, rt, b, t, n, fa;
    ASSERT_EQ(std::sscanf(f.c_str(), "Frustum %lf %lf %lf %lf %lf %lf", &l, &rt, &b, &t, &n, &fa), 6);
    // Half of 80 degrees at near distance 0.1 gives a top of about 0.0839, and so a right edge of
    // about -0.1119.
    EXPECT_NEAR(t, 0.1 * std::tan(40 * M_PI / 180), 1e-6);
    EXPECT_NEAR(rt, -t * 800 / 600, 1e-6);
    EXPECT_NEAR(l, -rt, 1e-6);
    EXPECT_DOUBLE_EQ(fa, 5000);
    EXPECT_EQ(rec.Calls.back(), "LoadIdentity");
    // Brightness 0 draws nothing; the pass restores the usual blending.
    rec.Clear();
    r.ApplyBrightness(0);
    EXPECT_TRUE(rec.Prims.empty());
    r.ApplyBrightness(10);
    ASSERT_EQ(rec.Prims.size(), 1u);
    // This blending yields source * destination + destination. Step 10 draws grey 128, about half,
    // so a channel of 100 ends near 150.
    EXPECT_EQ(rec.Prims[0].BlendSrc, GLenum(GL_DST_COLOR));
    EXPECT_EQ(rec.Prims[0].BlendDst, GLenum(GL_ONE));
    EXPECT_EQ(rec.Prims[0].V[0].R, 128);
    // 770 and 771 are GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA.
    EXPECT_EQ(rec.CallsStarting("BlendFunc").back(), "BlendFunc 770 771");
    r.PresentFrame();
    EXPECT_EQ(ctx.Swaps, 1);
}

// A null context makes the renderer blind: its calls return quietly and textures get the id 0.
TEST(RenderGLRecorded, BlindRendererTouchesNothing) {
    TRecordingGL rec;
    TRenderGL r(nullptr, 800, 600, false);
    EXPECT_TRUE(r.Blind);
    EXPECT_TRUE(r.IsInert());
    EXPECT_FALSE(r.IsBelowGL14());
    std::vector<uint32_t> px(4);
    EXPECT_EQ(r.CreateTexture(2, 2, tf_RGBA8, px.data()), 0u);
    r.StartFrame();
    r.ApplyBrightness(20);
    r.PresentFrame();
    // The log was not cleared after construction, so this covers the constructor too.
    EXPECT_TRUE(rec.Calls.empty());
    EXPECT_TRUE(rec.Prims.empty());
}

TEST(RenderGLRecorded, MissingTextureEntryPointsGiveZero) {
    TRecordingGL rec;
    // Set before the renderer is built, so it finds the entry points missing from the start.
    rec.Textures = false;
    TNoWindowContext ctx;
    TRenderGL r(&ctx, 8, 8, false);
    std::vector<uint32_t> px(4);
    EXPECT_EQ(r.CreateTexture(2, 2, tf_RGBA8, px.data()), 0u);
    EXPECT_TRUE(rec.TexImages.empty());
}

TEST_F(RenderGL, BitmapFontDrawsAtTheRasterPosition) {
    // RasterPos2f latches the current colour, so the colour must be set first. Texturing is off
    // because it would also apply to bitmap fragments.
    gGL->Color4f(1, 1, 1, 1);
    gGL->Disable(GL_TEXTURE_2D);
    gGL->RasterPos2f(10, 30); // the baseline: glyphs rise above it
    PrintBitmapText("H8");
    gGL->Enable(GL_TEXTURE_2D);
    const std::vector<uint32_t> f = Render->ReadFrame();
    int lit = 0, outside = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const bool on = RGB(Pixel(f, x, y)) != 0;
            // Two glyphs of 8 columns start at x 10, and the 16 rows above the baseline are 14 to
            // 29.
            const bool inBox = x >= 10 && x < 26 && y >= 14 && y < 30;
            lit += on && inBox;
            outside += on && !inBox;
        }
    // A loose lower bound proves that text appeared without fixing the glyph shapes.
    EXPECT_GT(lit, 20);
    EXPECT_EQ(outside, 0);
}
