/*
 * Puts fixed-function OpenGL behind virtual methods with empty default bodies, so a layer
 * overrides just the calls it needs. TVynGLDriver passes them on and fixes details such as pixel
 * alignment, data types and the 2D texture target. TVynGLRecorder keeps a current vertex and
 * render state, copies both into TGLPrim entries and writes state changes as text. Order matters
 * as in OpenGL itself: a texture or buffer is bound before data is uploaded to it, and vertices
 * belong between Begin and End. SetGL decides which layer receives the calls.
 */
#pragma once
// Every OpenGL call of the renderer goes through gGL. The real layer forwards to the driver
// (entry points bound by libepoxy); the recording layer keeps the geometry, so drawing can be
// checked without a GPU; the base class does nothing, as a renderer without a window must.
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// Because the defaults are empty, a method added here compiles without an override and is then
// silently ignored by that layer. The recorder relies on this for calls it does not track, such as
// ShadeModel, Hint, Finish and ReadPixels.
class TVynGL {
public:
    // Virtual so that a layer can be destroyed through a pointer to this class.
    virtual ~TVynGL() = default;

    // Which optional groups of entry points the driver offers.
    virtual bool HasTextures() const { return false; }
    // While this is false, the buffer methods of this class do nothing and GenBuffer returns 0.
    virtual bool HasBuffers() const { return false; }
    // The version as 10 x major + minor, 0 without a driver.
    virtual int32_t Version() const { return 0; }
    virtual std::string GetString(GLenum) { return ""; }

    // Colour and texture coordinate calls set current values that the following vertices pick up,
    // so they go before the vertex they are meant for.
    virtual void Begin(GLenum) {}
    virtual void End() {}
    virtual void Vertex2f(float, float) {}
    virtual void Vertex3f(float, float, float) {}
    virtual void TexCoord1f(float) {}
    virtual void TexCoord2f(float, float) {}
    virtual void Color4ub(uint8_t, uint8_t, uint8_t, uint8_t) {}
    virtual void Color4f(float, float, float, float) {}
    // Not virtual: it goes through Color4ub, so a layer overrides the four-channel form only.
    // Alpha is set to opaque as well; an earlier translucent alpha does not carry over.
    void Color3ub(uint8_t R, uint8_t G, uint8_t B) { Color4ub(R, G, B, 255); }
    // Same rule as Color3ub, with 1 as full alpha.
    void Color3f(float R, float G, float B) { Color4f(R, G, B, 1); }
    // $AABBGGRR as four bytes.
    void ColorABGR(uint32_t C) { Color4ub(uint8_t(C), uint8_t(C >> 8), uint8_t(C >> 16), uint8_t(C >> 24)); }

    // OpenGL never generates the name 0, so 0 can stand for no texture.
    virtual uint32_t GenTexture() { return 0; }
    virtual void DeleteTexture(uint32_t) {}
    // The target is implied: this call, TexParameteri and both uploads act on the 2D texture bound
    // last.
    virtual void BindTexture(uint32_t) {}
    virtual void TexParameteri(GLenum, GLint) {}
    virtual void TexEnvi(GLenum, GLint) {}
    // Takes internal format, width, height and pixels of four bytes each in R, G, B, A order. In
    // OpenGL, null pixels allocate the image without filling it.
    virtual void TexImage2D(GLint, int32_t, int32_t, const void*) {}

    virtual void Enable(GLenum) {}
    virtual void Disable(GLenum) {}
    virtual void BlendFunc(GLenum, GLenum) {}
    virtual void DepthFunc(GLenum) {}
    virtual void StencilFunc(GLenum, GLint, GLuint) {}
    virtual void StencilOp(GLenum, GLenum, GLenum) {}
    virtual void ColorMask(bool, bool, bool, bool) {}
    virtual void AlphaFunc(GLenum, float) {}
    // Each push needs its PopAttrib; the attribute stack of OpenGL has a limited depth.
    virtual void PushAttrib(GLbitfield) {}
    virtual void PopAttrib() {}
    virtual void LineWidth(float) {}
    virtual void PointSize(float) {}
    virtual void ShadeModel(GLenum) {}
    virtual void PolygonMode(GLenum, GLenum) {}
    virtual void Hint(GLenum, GLenum) {}
    virtual void ClearColor(float, float, float, float) {}
    virtual void ClearStencil(GLint) {}
    virtual void Clear(GLbitfield) {}
    virtual void Viewport(int32_t, int32_t, int32_t, int32_t) {}

    virtual void MatrixMode(GLenum) {}
    virtual void LoadIdentity() {}
    // Saves the matrix of the current MatrixMode, so the matching pop must happen in the same
    // mode.
    virtual void PushMatrix() {}
    virtual void PopMatrix() {}
    virtual void Ortho(double, double, double, double, double, double) {}
    virtual void Frustum(double, double, double, double, double, double) {}
    virtual void Translatef(float, float, float) {}
    virtual void Rotatef(float, float, float, float) {}
    virtual void Scalef(float, float, float) {}

    virtual void RasterPos2f(float, float) {}
    // Calls up to EndList are compiled into the list with this number.
    virtual void NewList(uint32_t, GLenum) {}
    virtual void EndList() {}
    virtual void Bitmap(int32_t, int32_t, float, float, float, float, const uint8_t*) {}
    // The base is added to each byte given to CallLists: with BITMAP_FONT_BASE, the character 'A'
    // (65) runs list 20065. It must be set before CallLists.
    virtual void ListBase(uint32_t) {}
    virtual void CallLists(int32_t, const uint8_t*) {}

    virtual uint32_t GenBuffer() { return 0; }
    virtual void DeleteBuffer(uint32_t) {}
    virtual void BindBuffer(GLenum, uint32_t) {}
    // Fills the buffer currently bound to the given target; the size is in bytes.
    virtual void BufferData(GLenum, size_t, const void*, GLenum) {}
    virtual void EnableClientState(GLenum) {}
    virtual void DisableClientState(GLenum) {}
    // Selects the texture unit that later TexCoordPointer and texture coordinate array switches
    // apply to.
    virtual void ClientActiveTexture(GLenum) {}
    // Takes components per vertex, byte stride and byte offset into the bound array buffer; the
    // components are floats.
    virtual void VertexPointer(int32_t, int32_t, size_t) {}
    virtual void TexCoordPointer(int32_t, int32_t, size_t) {}
    // Takes primitive mode, number of indices and byte offset into the bound element buffer.
    virtual void DrawElements(GLenum, int32_t, size_t) {}

    virtual void Finish() {}
    // The caller provides the memory for the whole rectangle; the base class leaves it unwritten.
    virtual void ReadPixels(int32_t, int32_t, int32_t, int32_t, GLenum, void*) {}

    // --- Clip planes (the interface toolkit clips texts and scrolling labels) ---
    // Plane is GL_CLIP_PLANE0 + n; Equation holds four coefficients.
    virtual void ClipPlane(GLenum, const double*) {}

    // Pixels of the given client format and type, rows tightly packed: data already in the
    // texture's own layout is copied by the driver as it is, without a conversion.
    virtual void TexImage2DPacked(GLint, int32_t, int32_t, GLenum, GLenum, const void*) {}
};

// Forwards to the driver of the current context.
class TVynGLDriver : public TVynGL {
public:
    // Tests turn the buffer entry points off to take the path of drivers without them.
    bool BuffersAllowed = true;

    bool HasTextures() const override { return true; }
    // Answers from the driver's version and extensions, so a context must be current unless
    // BuffersAllowed is false.
    bool HasBuffers() const override;
    int32_t Version() const override;
    std::string GetString(GLenum Name) override;

    void Begin(GLenum M) override { glBegin(M); }
    void End() override { glEnd(); }
    void Vertex2f(float X, float Y) override { glVertex2f(X, Y); }
    void Vertex3f(float X, float Y, float Z) override { glVertex3f(X, Y, Z); }
    void TexCoord1f(float S) override { glTexCoord1f(S); }
    void TexCoord2f(float S, float T) override { glTexCoord2f(S, T); }
    void Color4ub(uint8_t R, uint8_t G, uint8_t B, uint8_t A) override { glColor4ub(R, G, B, A); }
    void Color4f(float R, float G, float B, float A) override { glColor4f(R, G, B, A); }

    uint32_t GenTexture() override;
    // OpenGL takes an array of names; the address of the parameter serves as an array of one. The
    // name 0 is ignored by OpenGL.
    void DeleteTexture(uint32_t T) override { glDeleteTextures(1, &T); }
    void BindTexture(uint32_t T) override { glBindTexture(GL_TEXTURE_2D, T); }
    void TexParameteri(GLenum P, GLint V) override { glTexParameteri(GL_TEXTURE_2D, P, V); }
    void TexEnvi(GLenum P, GLint V) override { glTexEnvi(GL_TEXTURE_ENV, P, V); }
    void TexImage2D(GLint Internal, int32_t W, int32_t H, const void* Px) override;

    void Enable(GLenum C) override { glEnable(C); }
    void Disable(GLenum C) override { glDisable(C); }
    void BlendFunc(GLenum S, GLenum D) override { glBlendFunc(S, D); }
    void DepthFunc(GLenum F) override { glDepthFunc(F); }
    void StencilFunc(GLenum F, GLint R, GLuint M) override { glStencilFunc(F, R, M); }
    void StencilOp(GLenum A, GLenum B, GLenum C) override { glStencilOp(A, B, C); }
    void ColorMask(bool R, bool G, bool B, bool A) override { glColorMask(R, G, B, A); }
    void AlphaFunc(GLenum F, float R) override { glAlphaFunc(F, R); }
    void PushAttrib(GLbitfield M) override { glPushAttrib(M); }
    void PopAttrib() override { glPopAttrib(); }
    void LineWidth(float W) override { glLineWidth(W); }
    void PointSize(float S) override { glPointSize(S); }
    void ShadeModel(GLenum M) override { glShadeModel(M); }
    void PolygonMode(GLenum F, GLenum M) override { glPolygonMode(F, M); }
    void Hint(GLenum T, GLenum M) override { glHint(T, M); }
    void ClearColor(float R, float G, float B, float A) override { glClearColor(R, G, B, A); }
    void ClearStencil(GLint S) override { glClearStencil(S); }
    void Clear(GLbitfield M) override { glClear(M); }
    void Viewport(int32_t X, int32_t Y, int32_t W, int32_t H) override { glViewport(X, Y, W, H); }

    void MatrixMode(GLenum M) override { glMatrixMode(M); }
    void LoadIdentity() override { glLoadIdentity(); }
    void PushMatrix() override { glPushMatrix(); }
    void PopMatrix() override { glPopMatrix(); }
    void Ortho(double L, double R, double B, double T, double N, double F) override {
        glOrtho(L, R, B, T, N, F);
    }
    void Frustum(double L, double R, double B, double T, double N, double F) override {
        glFrustum(L, R, B, T, N, F);
    }
    void Translatef(float X, float Y, float Z) override { glTranslatef(X, Y, Z); }
    void Rotatef(float A, float X, float Y, float Z) override { glRotatef(A, X, Y, Z); }
    void Scalef(float X, float Y, float Z) override { glScalef(X, Y, Z); }

    void RasterPos2f(float X, float Y) override { glRasterPos2f(X, Y); }
    void NewList(uint32_t L, GLenum M) override { glNewList(L, M); }
    void EndList() override { glEndList(); }
    void Bitmap(int32_t W, int32_t H, float X0, float Y0, float XM, float YM, const uint8_t* B) override {
        // Glyph rows are whole bytes without padding: a glyph 8 pixels wide uses 1 byte per row,
        // where alignment 4 would step 4 bytes. Inside NewList this setting acts at once instead
        // of being compiled, and the bitmap is unpacked while the list is built, so the order
        // holds there too.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBitmap(W, H, X0, Y0, XM, YM, B);
    }
    void ListBase(uint32_t B) override { glListBase(B); }
    // One byte per list number, so a text can be passed as it is and reaches 256 lists above the
    // base.
    void CallLists(int32_t N, const uint8_t* L) override { glCallLists(N, GL_UNSIGNED_BYTE, L); }

    uint32_t GenBuffer() override;
    void DeleteBuffer(uint32_t B) override { glDeleteBuffers(1, &B); }
    void BindBuffer(GLenum T, uint32_t B) override { glBindBuffer(T, B); }
    void BufferData(GLenum T, size_t N, const void* D, GLenum U) override {
        glBufferData(T, GLsizeiptr(N), D, U);
    }
    void EnableClientState(GLenum A) override { glEnableClientState(A); }
    void DisableClientState(GLenum A) override { glDisableClientState(A); }
    void ClientActiveTexture(GLenum T) override { glClientActiveTexture(T); }
    void VertexPointer(int32_t Size, int32_t Stride, size_t Offset) override {
        // With a buffer bound to GL_ARRAY_BUFFER, OpenGL takes this pointer as a byte offset into
        // it; without one it would be read as a memory address. The buffer must therefore be bound
        // before this call, which also remembers it for the draw.
        glVertexPointer(Size, GL_FLOAT, Stride, reinterpret_cast<const void*>(Offset));
    }
    void TexCoordPointer(int32_t Size, int32_t Stride, size_t Offset) override {
        // Follows the same offset rule as VertexPointer, for the texture unit chosen by
        // ClientActiveTexture.
        glTexCoordPointer(Size, GL_FLOAT, Stride, reinterpret_cast<const void*>(Offset));
    }
    void DrawElements(GLenum M, int32_t Count, size_t Offset) override {
        // Indices are 32 bits wide, so a draw that starts at index 6 needs Offset 24.
        glDrawElements(M, Count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(Offset));
    }

    void Finish() override { glFinish(); }
    void ReadPixels(int32_t X, int32_t Y, int32_t W, int32_t H, GLenum Format, void* Px) override {
        // Makes the rows tightly packed: 5 RGB pixels take 15 bytes, where the default alignment
        // of 4 would write 16 and overrun a buffer sized for 15.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(X, Y, W, H, Format, GL_UNSIGNED_BYTE, Px);
    }

    // --- Clip planes ---
    void ClipPlane(GLenum Plane, const double* Equation) override { glClipPlane(Plane, Equation); }

    void TexImage2DPacked(GLint Internal, int32_t W, int32_t H, GLenum Format, GLenum Type,
                          const void* Px) override;
};

// One vertex as the recorder saw it, with the state current when it was given.
struct TGLVertex {
    float X = 0, Y = 0, Z = 0;
    float S = 0, T = 0;
    // Opaque white, the colour OpenGL itself starts with.
    uint8_t R = 255, G = 255, B = 255, A = 255;
};

// One primitive: a glBegin/glEnd pair or one buffer draw, expanded to its vertices.
struct TGLPrim {
    GLenum Mode = 0;
    // 0 when texturing was disabled, even if a texture was bound.
    uint32_t Texture = 0;
    // One and zero are the initial blend factors of OpenGL: the source replaces the destination.
    GLenum BlendSrc = GL_ONE, BlendDst = GL_ZERO;
    bool Stencil = false, AlphaTest = false, ColorWrite = true, DepthTest = false;
    // True for primitives from DrawElements, false for those from Begin and End.
    bool FromBuffer = false;
    // In drawing order; an index used twice in a buffer draw gives two entries.
    std::vector<TGLVertex> V;
};

// Keeps every primitive and the state calls; no pixels are drawn.
class TVynGLRecorder : public TVynGL {
public:
    // This switch and the next only change what HasTextures and HasBuffers answer; the calls
    // themselves are recorded either way.
    bool Textures = true;
    bool Buffers = true;
    // In the form of Version, so 45 is reported by GetString as "4.5".
    int32_t GLVersion = 45;

    // Appended when a primitive is complete, so one still open between Begin and End is not in
    // here.
    std::vector<TGLPrim> Prims;
    // Every state call in order, as "Name a b ..." with numbers in decimal.
    std::vector<std::string> Calls;
    struct TTexImage {
        int32_t Width, Height;
        GLint Internal;
        // Row by row with red in the low byte. Empty if the upload had no data or used a packed
        // format the recorder does not widen.
        std::vector<uint32_t> Pixels;
    };
    // Keyed by texture name; a new upload replaces the earlier image, and one made with no texture
    // bound lands under 0.
    std::map<uint32_t, TTexImage> TexImages;
    uint32_t BoundTexture = 0;
    // A capability is on exactly while it is in this set.
    std::set<GLenum> Enabled;
    // Pushes minus pops over all matrix modes; 0 again after balanced drawing, negative after too
    // many pops.
    int32_t MatrixDepth = 0;

    // Empties the two recordings only. Textures, bindings, enabled capabilities, matrix depth and
    // the current colour stay, as they would in a context between two frames. The overload with a
    // bit mask is the OpenGL call and merely logs itself.
    void Clear() {
        Prims.clear();
        Calls.clear();
    }
    // The calls whose text starts with Prefix.
    std::vector<std::string> CallsStarting(const std::string& Prefix) const;

    bool HasTextures() const override { return Textures; }
    bool HasBuffers() const override { return Buffers; }
    int32_t Version() const override { return GLVersion; }
    std::string GetString(GLenum Name) override;

    void Begin(GLenum M) override;
    void End() override;
    void Vertex2f(float X, float Y) override { Vertex3f(X, Y, 0); }
    void Vertex3f(float X, float Y, float Z) override;
    // As in OpenGL, the one-coordinate form also resets T to 0.
    void TexCoord1f(float S) override { FCur.S = S, FCur.T = 0; }
    void TexCoord2f(float S, float T) override { FCur.S = S, FCur.T = T; }
    void Color4ub(uint8_t R, uint8_t G, uint8_t B, uint8_t A) override;
    void Color4f(float R, float G, float B, float A) override;

    // The counter is raised first, so names start at 1, and a deleted name is not handed out
    // again.
    uint32_t GenTexture() override { return ++FNextTexture; }
    void DeleteTexture(uint32_t T) override;
    void BindTexture(uint32_t T) override;
    void TexParameteri(GLenum P, GLint V) override { Log("TexParameteri", {int64_t(P), V}); }
    void TexEnvi(GLenum P, GLint V) override { Log("TexEnvi", {int64_t(P), V}); }
    void TexImage2D(GLint Internal, int32_t W, int32_t H, const void* Px) override;

    void Enable(GLenum C) override;
    void Disable(GLenum C) override;
    void BlendFunc(GLenum S, GLenum D) override;
    void DepthFunc(GLenum F) override { Log("DepthFunc", {int64_t(F)}); }
    void StencilFunc(GLenum F, GLint R, GLuint M) override {
        Log("StencilFunc", {int64_t(F), R, int64_t(M)});
    }
    void StencilOp(GLenum A, GLenum B, GLenum C) override {
        Log("StencilOp", {int64_t(A), int64_t(B), int64_t(C)});
    }
    void ColorMask(bool R, bool G, bool B, bool A) override;
    void AlphaFunc(GLenum F, float R) override;
    void PushAttrib(GLbitfield M) override;
    void PopAttrib() override;
    void LineWidth(float W) override { LogF("LineWidth", {W}); }
    void PointSize(float S) override { LogF("PointSize", {S}); }
    void ClearStencil(GLint S) override { Log("ClearStencil", {S}); }
    void Clear(GLbitfield M) override { Log("Clear", {int64_t(M)}); }
    void Viewport(int32_t X, int32_t Y, int32_t W, int32_t H) override { Log("Viewport", {X, Y, W, H}); }

    void MatrixMode(GLenum M) override { Log("MatrixMode", {int64_t(M)}); }
    void LoadIdentity() override { Log("LoadIdentity", {}); }
    void PushMatrix() override;
    void PopMatrix() override;
    void Ortho(double L, double R, double B, double T, double N, double F) override {
        LogF("Ortho", {L, R, B, T, N, F});
    }
    void Frustum(double L, double R, double B, double T, double N, double F) override {
        LogF("Frustum", {L, R, B, T, N, F});
    }
    void Translatef(float X, float Y, float Z) override { LogF("Translatef", {X, Y, Z}); }
    void Rotatef(float A, float X, float Y, float Z) override { LogF("Rotatef", {A, X, Y, Z}); }
    void Scalef(float X, float Y, float Z) override { LogF("Scalef", {X, Y, Z}); }

    void RasterPos2f(float X, float Y) override { LogF("RasterPos2f", {X, Y}); }
    void CallLists(int32_t N, const uint8_t* L) override;

    uint32_t GenBuffer() override { return ++FNextBuffer; }
    // Kept per target and not logged; BufferData and DrawElements look the buffer up here.
    void BindBuffer(GLenum T, uint32_t B) override { FBound[T] = B; }
    void BufferData(GLenum T, size_t N, const void* D, GLenum U) override;
    // Only stored. The position is read at DrawElements, from the buffer bound to GL_ARRAY_BUFFER
    // at that moment.
    void VertexPointer(int32_t Size, int32_t Stride, size_t Offset) override {
        FVtx = {Size, Stride, Offset};
    }
    void TexCoordPointer(int32_t Size, int32_t Stride, size_t Offset) override {
        FTex = {Size, Stride, Offset};
    }
    void DrawElements(GLenum M, int32_t Count, size_t Offset) override;

    // Kept as $AABBGGRR like TexImage2D: BGRA 1-5-5-5 and alpha-only bytes are widened.
    void TexImage2DPacked(GLint Internal, int32_t W, int32_t H, GLenum Format, GLenum Type,
                          const void* Px) override;

private:
    // The current colour and texture coordinates. They outlast a primitive, so one colour call can
    // serve several.
    TGLVertex FCur;
    // The primitive under construction; valid only while FInPrim is true.
    TGLPrim FPrim;
    bool FInPrim = false;
    GLenum FBlendSrc = GL_ONE, FBlendDst = GL_ZERO;
    // True while at least one colour channel is written.
    bool FColorWrite = true;
    uint32_t FNextTexture = 0, FNextBuffer = 0;
    // From buffer target to the name bound there.
    std::map<GLenum, uint32_t> FBound;
    // From buffer name to a copy of its bytes, so the caller's memory may change after the upload.
    std::map<uint32_t, std::vector<uint8_t>> FBufferData;
    struct TPointer {
        // Size counts components; Stride and Offset count bytes.
        int32_t Size = 0, Stride = 0;
        size_t Offset = 0;
    } FVtx, FTex;
    // One copy of Enabled per open PushAttrib, the newest last.
    std::vector<std::set<GLenum>> FAttribStack;

    // int64_t holds both signed GLint and unsigned GLenum values unchanged, so one list can mix
    // them.
    void Log(const char* Name, std::initializer_list<int64_t> Args);
    void LogF(const char* Name, std::initializer_list<double> Args);
    TGLPrim NewPrim(GLenum Mode) const;

public:
    // --- Clip planes: the last equation given to each plane, and a "ClipPlane" call ---
    std::map<GLenum, std::vector<double>> ClipPlanes;
    void ClipPlane(GLenum Plane, const double* Equation) override;
};

// The installed layer; the do-nothing one until a renderer installs another.
extern TVynGL* gGL;
// Installs a layer (not owned); nullptr restores the do-nothing one.
void SetGL(TVynGL* GL);
