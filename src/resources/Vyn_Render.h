#pragma once
// The renderer's texture service as the data loaders see it. The OpenGL renderer of the render
// library derives from TRender and is installed at start-up; the inert one makes no textures.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_Errors.h"

// Texture formats and their bytes per texel: 16-bit RGB with 1-bit alpha, RGBA, alpha only.
enum TTexFormat : uint8_t {
    tf_RGB5A1 = 0,
    tf_RGBA8 = 1,
    tf_Alpha8 = 2
};
constexpr int TexFormatSize[3] = {2, 4, 1};

class TRender {
public:
    virtual ~TRender() = default;
    // True when there is no window: no textures are made, nothing is drawn.
    virtual bool IsInert() const = 0;
    // Pixels are Width x Height colours $AABBGGRR row by row. Sizes must be powers of two.
    // Returns the texture identifier, 0 when there is no OpenGL.
    uint32_t CreateTexture(int32_t Width, int32_t Height, TTexFormat Format, const uint32_t* Pixels);

protected:
    virtual uint32_t DoCreateTexture(int32_t Width, int32_t Height, TTexFormat Format,
                                     const uint32_t* Pixels) = 0;
};

// No window: every call is checked the same way and does nothing.
class TRenderInert : public TRender {
public:
    bool IsInert() const override { return true; }

protected:
    uint32_t DoCreateTexture(int32_t, int32_t, TTexFormat, const uint32_t*) override { return 0; }
};

// Keeps every texture it is given, for tests, benchmarks and texture exports without OpenGL.
class TRenderRecorder : public TRender {
public:
    struct TTexture {
        int32_t Width, Height;
        TTexFormat Format;
        std::vector<uint32_t> Pixels; // empty when KeepPixels is off
    };
    explicit TRenderRecorder(bool KeepPixels = true) : FKeepPixels(KeepPixels) {}
    bool IsInert() const override { return false; }
    // Texture ID n is Textures[n - 1].
    std::vector<TTexture> Textures;
    const TTexture& Texture(uint32_t ID) const {
        if (ID == 0 || ID > Textures.size()) throw ERangeError("No texture " + std::to_string(ID));
        return Textures[ID - 1];
    }
    int64_t TotalTexels() const { return FTexels; }

protected:
    uint32_t DoCreateTexture(int32_t Width, int32_t Height, TTexFormat Format,
                             const uint32_t* Pixels) override;

private:
    bool FKeepPixels;
    int64_t FTexels = 0;
};
