/*
 * Holds the installed layer pointer and the method bodies too long for the class declarations. In
 * the recorder, colour and texture coordinate calls only change a current vertex, and state calls
 * change tracked fields and append a line of text to Calls. NewPrim copies the tracked state into
 * a primitive, which End or DrawElements then appends to Prims. Buffer draws are expanded from the
 * bytes that BufferData copied, so buffers must be bound and filled and the pointers set before
 * the draw.
 */
#include "Vyn_GL.h"

#include <cstring>
#include <sstream>

// SetGL maps nullptr to this object, so code that draws through gGL needs no null check.
static TVynGL gNullGL;
TVynGL* gGL = &gNullGL;

void SetGL(TVynGL* GL) {
    gGL = GL ? GL : &gNullGL;
}

bool TVynGLDriver::HasBuffers() const {
    // Buffer objects are core from OpenGL 1.5, which epoxy_gl_version reports as 15; older drivers
    // may still offer them as an extension. Both queries need a current context.
    return BuffersAllowed &&
           (epoxy_gl_version() >= 15 || epoxy_has_gl_extension("GL_ARB_vertex_buffer_object"));
}

int32_t TVynGLDriver::Version() const {
    return epoxy_gl_version();
}

std::string TVynGLDriver::GetString(GLenum Name) {
    const GLubyte* s = glGetString(Name);
    // glGetString returns null on an error, and building a std::string from null is undefined, so
    // it becomes an empty string.
    return s ? reinterpret_cast<const char*>(s) : "";
}

uint32_t TVynGLDriver::GenTexture() {
    GLuint t = 0;
    glGenTextures(1, &t);
    return t;
}

void TVynGLDriver::TexImage2D(GLint Internal, int32_t W, int32_t H, const void* Px) {
    // Rows of 4-byte pixels are multiples of four at every width, so this alignment adds no
    // padding. It is set on each upload because TexImage2DPacked and Bitmap leave it at 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, Internal, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, Px);
}

void TVynGLDriver::TexImage2DPacked(GLint Internal, int32_t W, int32_t H, GLenum Format, GLenum Type,
                                    const void* Px) {
    // With alignment 4, a row of 3 one-byte pixels would be read as 4 bytes and each later row
    // would be shifted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, Internal, W, H, 0, Format, Type, Px);
}

uint32_t TVynGLDriver::GenBuffer() {
    GLuint b = 0;
    glGenBuffers(1, &b);
    return b;
}

// A plain text match at position 0: "BindTexture 1" also finds "BindTexture 12", and an empty
// prefix returns every call.
std::vector<std::string> TVynGLRecorder::CallsStarting(const std::string& Prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : Calls)
        if (c.rfind(Prefix, 0) == 0) out.push_back(c);
    return out;
}

std::string TVynGLRecorder::GetString(GLenum Name) {
    switch (Name) {
    case GL_VENDOR:
        return "Recorder";
    case GL_RENDERER:
        return "Recording GL layer";
    case GL_VERSION:
        return std::to_string(GLVersion / 10) + "." + std::to_string(GLVersion % 10);
    default:
        return "";
    }
}

void TVynGLRecorder::Log(const char* Name, std::initializer_list<int64_t> Args) {
    std::string s = Name;
    for (int64_t a : Args) {
        s += ' ';
        s += std::to_string(a);
    }
    Calls.push_back(std::move(s));
}

// Uses the default stream format of six significant digits: 2.0 is logged as "2" and 1234567 as
// "1.23457e+06".
void TVynGLRecorder::LogF(const char* Name, std::initializer_list<double> Args) {
    std::ostringstream s;
    s << Name;
    for (double a : Args) s << ' ' << a;
    Calls.push_back(s.str());
}

TGLPrim TVynGLRecorder::NewPrim(GLenum Mode) const {
    TGLPrim p;
    p.Mode = Mode;
    // A texture can stay bound while texturing is off; such a primitive gets 0, since the texture
    // would not be sampled.
    p.Texture = Enabled.count(GL_TEXTURE_2D) ? BoundTexture : 0;
    p.BlendSrc = FBlendSrc;
    p.BlendDst = FBlendDst;
    p.Stencil = Enabled.count(GL_STENCIL_TEST) != 0;
    p.AlphaTest = Enabled.count(GL_ALPHA_TEST) != 0;
    p.DepthTest = Enabled.count(GL_DEPTH_TEST) != 0;
    p.ColorWrite = FColorWrite;
    return p;
}

void TVynGLRecorder::Begin(GLenum M) {
    // State is captured at Begin, so a later change shows up in the next primitive and not in this
    // one.
    FPrim = NewPrim(M);
    FInPrim = true;
}

void TVynGLRecorder::End() {
    // An End without a Begin adds no primitive.
    if (FInPrim) Prims.push_back(std::move(FPrim));
    FPrim = {};
    FInPrim = false;
}

void TVynGLRecorder::Vertex3f(float X, float Y, float Z) {
    // The vertex starts as a copy of the current colour and texture coordinates, so these must be
    // set before it. Outside Begin and End it is dropped.
    TGLVertex v = FCur;
    v.X = X;
    v.Y = Y;
    v.Z = Z;
    if (FInPrim) FPrim.V.push_back(v);
}

void TVynGLRecorder::Color4ub(uint8_t R, uint8_t G, uint8_t B, uint8_t A) {
    FCur.R = R;
    FCur.G = G;
    FCur.B = B;
    FCur.A = A;
}

static uint8_t FloatToByte(float V) {
    // Clamping comes first because converting an out-of-range float to uint8_t is undefined.
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    const float c = V < 0 ? 0 : V > 1 ? 1 : V;
    return uint8_t(c * 255.0f + 0.5f);
}

void TVynGLRecorder::Color4f(float R, float G, float B, float A) {
    Color4ub(FloatToByte(R), FloatToByte(G), FloatToByte(B), FloatToByte(A));
}

void TVynGLRecorder::DeleteTexture(uint32_t T) {
    TexImages.erase(T);
    Log("DeleteTexture", {T});
}

void TVynGLRecorder::BindTexture(uint32_t T) {
    BoundTexture = T;
    Log("BindTexture", {T});
}

void TVynGLRecorder::TexImage2D(GLint Internal, int32_t W, int32_t H, const void* Px) {
    TTexImage img{W, H, Internal, {}};
    // Null data still records the size and format but leaves Pixels empty. Otherwise Px must hold
    // W x H four-byte pixels.
    if (Px) {
        img.Pixels.resize(size_t(W) * size_t(H));
        std::memcpy(img.Pixels.data(), Px, img.Pixels.size() * 4);
    }
    TexImages[BoundTexture] = std::move(img);
    Log("TexImage2D", {Internal, W, H});
}

void TVynGLRecorder::TexImage2DPacked(GLint Internal, int32_t W, int32_t H, GLenum Format, GLenum Type,
                                      const void* Px) {
    TTexImage img{W, H, Internal, {}};
    const size_t n = size_t(W) * size_t(H);
    if (Px && Format == GL_BGRA && Type == GL_UNSIGNED_SHORT_1_5_5_5_REV) {
        img.Pixels.resize(n);
        const uint16_t* p = static_cast<const uint16_t*>(Px);
        // Repeats the top bits of a 5-bit channel in the low bits so the full range is reached: 31
        // becomes 255 and 16 becomes 128 | 4 = 132.
        auto widen = [](uint32_t V) { return (V << 3 | V >> 2) & 0xFF; };
        // Red moves from bits 10 to 14 into the low byte and bit 15 becomes full or zero alpha, so
        // 0xFC00 turns into 0xFF0000FF.
        for (size_t i = 0; i < n; i++)
            img.Pixels[i] = widen(p[i] >> 10 & 31) | widen(p[i] >> 5 & 31) << 8 | widen(p[i] & 31) << 16 |
                            (p[i] & 0x8000 ? 0xFF000000u : 0);
    } else if (Px && Format == GL_ALPHA && Type == GL_UNSIGNED_BYTE) {
        img.Pixels.resize(n);
        const uint8_t* p = static_cast<const uint8_t*>(Px);
        // The byte lands in alpha and the colour channels stay 0: 0x80 becomes 0x80000000.
        for (size_t i = 0; i < n; i++) img.Pixels[i] = uint32_t(p[i]) << 24;
    }
    TexImages[BoundTexture] = std::move(img);
    // Logged under the same name as the plain upload, so one prefix finds both kinds.
    Log("TexImage2D", {Internal, W, H});
}

void TVynGLRecorder::Enable(GLenum C) {
    Enabled.insert(C);
    Log("Enable", {int64_t(C)});
}

void TVynGLRecorder::Disable(GLenum C) {
    Enabled.erase(C);
    Log("Disable", {int64_t(C)});
}

void TVynGLRecorder::BlendFunc(GLenum S, GLenum D) {
    FBlendSrc = S;
    FBlendDst = D;
    Log("BlendFunc", {int64_t(S), int64_t(D)});
}

void TVynGLRecorder::ColorMask(bool R, bool G, bool B, bool A) {
    // Reduced to one flag: writing a single channel is enough to count as writing.
    FColorWrite = R || G || B || A;
    Log("ColorMask", {R, G, B, A});
}

void TVynGLRecorder::AlphaFunc(GLenum F, float R) {
    LogF("AlphaFunc", {double(F), R});
}

void TVynGLRecorder::PushAttrib(GLbitfield M) {
    // The whole Enabled set is saved, whatever groups M names.
    FAttribStack.push_back(Enabled);
    Log("PushAttrib", {int64_t(M)});
}

void TVynGLRecorder::PopAttrib() {
    // A pop without a matching push leaves Enabled as it is, but is still logged.
    if (!FAttribStack.empty()) {
        Enabled = FAttribStack.back();
        FAttribStack.pop_back();
    }
    Log("PopAttrib", {});
}

void TVynGLRecorder::PushMatrix() {
    MatrixDepth++;
    Log("PushMatrix", {});
}

void TVynGLRecorder::PopMatrix() {
    MatrixDepth--;
    Log("PopMatrix", {});
}

void TVynGLRecorder::CallLists(int32_t N, const uint8_t* L) {
    // The list numbers are character codes, so the entry reads as the printed text. N gives the
    // length; no terminating zero is needed.
    Calls.push_back("CallLists " + std::string(reinterpret_cast<const char*>(L), size_t(N)));
}

void TVynGLRecorder::BufferData(GLenum T, size_t N, const void* D, GLenum U) {
    std::vector<uint8_t>& b = FBufferData[FBound[T]];
    b.assign(static_cast<const uint8_t*>(D), static_cast<const uint8_t*>(D) + N);
    Log("BufferData", {int64_t(T), int64_t(N), int64_t(U)});
}

void TVynGLRecorder::DrawElements(GLenum M, int32_t Count, size_t Offset) {
    TGLPrim p = NewPrim(M);
    p.FromBuffer = true;
    // Both lookups may insert an empty buffer; std::map keeps earlier references valid, so vb
    // survives the second one.
    const std::vector<uint8_t>& vb = FBufferData[FBound[GL_ARRAY_BUFFER]];
    const std::vector<uint8_t>& ib = FBufferData[FBound[GL_ELEMENT_ARRAY_BUFFER]];
    auto readF = [&](size_t At) {
        float f = 0;
        // Reads beyond the end of the buffer give 0 instead of touching foreign memory; the index
        // read below does the same.
        if (At + 4 <= vb.size()) std::memcpy(&f, vb.data() + At, 4);
        return f;
    };
    for (int32_t i = 0; i < Count; i++) {
        uint32_t idx = 0;
        const size_t at = Offset + size_t(i) * 4;
        if (at + 4 <= ib.size()) std::memcpy(&idx, ib.data() + at, 4);
        TGLVertex v = FCur;
        // Offsets and strides are in bytes: with offset 0 and stride 16, index 3 starts at byte
        // 48.
        const size_t vb0 = FVtx.Offset + size_t(idx) * size_t(FVtx.Stride);
        v.X = readF(vb0);
        v.Y = readF(vb0 + 4);
        v.Z = FVtx.Size > 2 ? readF(vb0 + 8) : 0;
        v.S = readF(FTex.Offset + size_t(idx) * size_t(FTex.Stride));
        v.T = 0;
        p.V.push_back(v);
    }
    Prims.push_back(std::move(p));
}

void TVynGLRecorder::ClipPlane(GLenum Plane, const double* Equation) {
    ClipPlanes[Plane] = {Equation[0], Equation[1], Equation[2], Equation[3]};
    LogF("ClipPlane", {double(Plane), Equation[0], Equation[1], Equation[2], Equation[3]});
}
