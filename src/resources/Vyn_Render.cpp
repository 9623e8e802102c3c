/*
 * Checks texture requests in one place before passing them to the renderer's own DoCreateTexture,
 * and implements the one that records textures in a list.
 */
#include "Vyn_Render.h"

#include "Vyn_Errors.h"

// 8 & 7 is 0, 6 & 5 is 4; zero needs the separate test.
static bool IsPowerOfTwo(int32_t N) {
    return N > 0 && (N & (N - 1)) == 0;
}

uint32_t TRender::CreateTexture(int32_t Width, int32_t Height, TTexFormat Format, const uint32_t* Pixels) {
    VYN_ASSERT(IsPowerOfTwo(Width) && IsPowerOfTwo(Height), "Game designed to handle only POT textures");
    VYN_ASSERT(Format <= tf_Alpha8, "Unknown texture format");
    return DoCreateTexture(Width, Height, Format, Pixels);
}

uint32_t TRenderRecorder::DoCreateTexture(int32_t Width, int32_t Height, TTexFormat Format,
                                          const uint32_t* Pixels) {
    TTexture t{Width, Height, Format, {}};
    if (FKeepPixels && Pixels) t.Pixels.assign(Pixels, Pixels + size_t(Width) * size_t(Height));
    Textures.push_back(std::move(t));
    FTexels += int64_t(Width) * Height;
    // The size after the push, so identifiers start at 1.
    return uint32_t(Textures.size());
}
