#pragma once
// The OpenGL renderer: owns the drawing state of the window's GL context, makes the textures of
// every loader, opens and closes the frames, lays the brightness pass and takes screenshots.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_Render.h"

class TVynGLContext;

enum TRenderProjection : uint8_t {
    rp_2D,
    rp_3D
};

class TRenderGL : public TRender {
public:
    // Without a context the renderer is blind: nothing is drawn and no texture is made. With one,
    // the context is made current and the calls go to gGL (installed by the caller: the driver
    // layer, or the recording one in tests).
    TRenderGL(TVynGLContext* Context, int32_t Width, int32_t Height, bool VSync);
    ~TRenderGL() override;
    TRenderGL(const TRenderGL&) = delete;
    TRenderGL& operator=(const TRenderGL&) = delete;

    std::string Vendor;
    std::string RendererName;
    std::string Version;
    uint16_t ScreenX = 1;
    uint16_t ScreenY = 1;
    const bool Blind;

    bool IsInert() const override { return Blind; }
    void SetViewportSize(int32_t Width, int32_t Height);
    void SetProjection(TRenderProjection Projection);
    // 0 when there are no texture entry points; the texture stays bound.
    uint32_t AllocTexture();
    void UploadTexture(uint32_t TexID, int32_t Width, int32_t Height, TTexFormat Format,
                       const uint32_t* Pixels);
    bool IsBelowGL14() const;
    void StartFrame();
    // Multiplies every pixel of the finished frame by 1 + Brightness / 20.
    void ApplyBrightness(uint8_t Brightness);
    void PresentFrame();
    // The whole drawing area as a JPEG (progressive, quality 90). Raises EGameError when the file
    // cannot be written.
    void SaveScreenshot(const std::string& FileName);
    // The drawing area as opaque $FFBBGGRR colours, rows from the top.
    std::vector<uint32_t> ReadFrame();

protected:
    uint32_t DoCreateTexture(int32_t Width, int32_t Height, TTexFormat Format,
                             const uint32_t* Pixels) override;

private:
    TVynGLContext* FContext;
    std::vector<uint16_t> FStaging; // the last upload in the texture's own layout
};

// Encodes RGBA pixels ($AABBGGRR, rows from the top) as a progressive JPEG of quality 90 and
// writes it through a temporary file.
void SaveJPEG(const std::string& FileName, int32_t Width, int32_t Height,
              const std::vector<uint32_t>& Pixels);
