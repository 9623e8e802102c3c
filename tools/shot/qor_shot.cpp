// qor_shot: draws a map of a data pack off-screen (terrain, map objects, minimap) into a PNG.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "Vyn_CommonUtils.h"
#include "Vyn_Defaults.h"
#include "Vyn_GL.h"
#include "Vyn_Images.h"
#include "Vyn_Locales.h"
#include "Vyn_Minimap.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_RenderGL.h"
#include "Vyn_RenderPool.h"
#include "Vyn_RenderTerrain.h"
#include "Shot_Gallery.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_Terrain.h"
#include "Vyn_Viewport.h"

static int Usage() {
    std::fprintf(stderr, "usage: qor_shot DIR MAP OUT.png [WIDTH HEIGHT [ZOOM [X Y]]]\n"
                         "  draws DIR/Maps/MAP/MAP.map with the data pack under DIR into OUT.png\n"
                         "  (default 1280 x 720, zoom 1, the camera on the middle of the map)\n"
                         "       qor_shot DIR --gallery OUT.png [WIDTH HEIGHT]\n"
                         "  draws every interface control in its states with the menu resources\n");
    return 2;
}

// The map objects of the visible tiles, each at its first animation frame, depth-sorted.
static void QueueMapObjects(TRenderList& List, const TTerrain& T, const TVynRect& R) {
    const TRXData& rx = gResource->Sprites()->GetSpritePack(rx_Trees).RXData();
    for (int32_t y = R.Top; y <= R.Bottom; y++)
        for (int32_t x = R.Left; x <= R.Right; x++) {
            const uint8_t obj = T.Land(y, x).Obj;
            if (obj == TILE_NO_OBJ || obj == 61) continue; // 61 is the invisible blocker
            const TVynAnimation& a = gMapElem[obj].Anim;
            if (a.Count <= 0 || a.Step[0] < 0) continue;
            const int32_t s = a.Step[0] + 1;
            if (s >= rx.Count) continue;
            const TSpritePivot pv = rx.Pivot[size_t(s)];
            const TSpriteSize sz = rx.Size[size_t(s)];
            const float bx = x - 1 + (pv.X + sz.X / 2.0f) / 40, by = y - 1 + (pv.Y + sz.Y) / 40.0f;
            const float h = T.InterpolateHeight(bx, by);
            List.AppendParent(rx_Trees, uint16_t(s), x - 1 + pv.X / 40.0f, y - 1 - h + (pv.Y + sz.Y) / 40.0f,
                              bx, by, 0, -1);
        }
}

// The toolbar column with the minimap, outlined where the view is. The column covers the margin
// of tiles drawn left of the view, as the game's toolbar does.
static void DrawToolbar(const TVynMinimap& M, const TViewport& V) {
    gGL->LoadIdentity();
    gGL->BindTexture(0);
    gGL->Color4f(0, 0, 0, 1);
    gGL->Begin(GL_QUADS);
    gGL->Vertex2f(0, 0);
    gGL->Vertex2f(float(V.ToolbarWidth), 0);
    gGL->Vertex2f(float(V.ToolbarWidth), float(V.ScreenHeight));
    gGL->Vertex2f(0, float(V.ScreenHeight));
    gGL->End();
    if (M.TextureID == 0 || M.MapX == 0 || M.MapY == 0) return;
    const float size = 200, x0 = 12, y0 = 12;
    const float k = size / std::max(M.MapX, M.MapY);
    const float w = M.MapX * k, h = M.MapY * k;
    gGL->Color4f(1, 1, 1, 1);
    gGL->BindTexture(M.TextureID);
    gGL->Begin(GL_QUADS);
    gGL->TexCoord2f(0, 0);
    gGL->Vertex2f(x0, y0);
    gGL->TexCoord2f(M.TexRangeX, 0);
    gGL->Vertex2f(x0 + w, y0);
    gGL->TexCoord2f(M.TexRangeX, M.TexRangeY);
    gGL->Vertex2f(x0 + w, y0 + h);
    gGL->TexCoord2f(0, M.TexRangeY);
    gGL->Vertex2f(x0, y0 + h);
    gGL->End();
    gGL->BindTexture(0);
    const TVynRect f = V.GetMinimapFrame();
    gGL->Color4f(1, 1, 1, 1);
    gGL->Begin(GL_LINE_LOOP);
    gGL->Vertex2f(x0 + (f.Left - 1) * k, y0 + (f.Top - 1) * k);
    gGL->Vertex2f(x0 + f.Right * k, y0 + (f.Top - 1) * k);
    gGL->Vertex2f(x0 + f.Right * k, y0 + f.Bottom * k);
    gGL->Vertex2f(x0 + (f.Left - 1) * k, y0 + f.Bottom * k);
    gGL->End();
}

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6 && argc != 7 && argc != 9) return Usage();
    if (std::string(argv[2]) == "--gallery" && argc != 4 && argc != 6) return Usage();
    const std::string dir = argv[1], map = argv[2], out = argv[3];
    const int32_t width = argc >= 6 ? std::atoi(argv[4]) : 1280,
                  height = argc >= 6 ? std::atoi(argv[5]) : 720;
    const float zoom = argc >= 7 ? float(std::atof(argv[6])) : 1.0f;
    if (width < 256 || height < 64 || width > 8192 || height > 8192 || !(zoom > 0)) return Usage();
    // Off-screen unless the caller chose a video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    try {
        SetExeDir(dir);
        TVynLocales locales(ExeDir + "data/locales.txt");
        if (locales.Count() == 0) throw EGameError("No locale in " + ExeDir + "data/locales.txt");
        gLocales = &locales;
        TVynWindow window("qor_shot", width, height, true);
        TVynGLDriver driver;
        SetGL(&driver);
        TRenderGL render(&window, width, height, false);
        TResource res(&render, nullptr, nullptr);
        gResource = &res;
        res.LoadMenuResources(locales.GetLocaleByIndex(0).Code);
        if (map == "--gallery") {
            render.SetViewportSize(width, height);
            render.StartFrame();
            DrawControlGallery(width, height);
            SavePNG(out, TVynBitmap{render.ScreenX, render.ScreenY, render.ReadFrame()});
            std::printf("wrote %s (%d x %d, control gallery)\n", out.c_str(), render.ScreenX, render.ScreenY);
            gResource = nullptr;
            gLocales = nullptr;
            SetGL(nullptr);
            return 0;
        }
        res.LoadGameResources(false);

        TTerrain terrain;
        gTerrain = &terrain;
        terrain.LoadMapFile(MapFilePath(map, "map", false), false);
        TViewport view(width, height);
        view.SetMapSize(terrain.MapX, terrain.MapY);
        view.SetZoom(zoom);
        view.SetPosition(argc == 9 ? TVynPointF{float(std::atof(argv[7])), float(std::atof(argv[8]))}
                                   : TVynPointF{terrain.MapX / 2.0f, terrain.MapY / 2.0f});

        TVynMinimap minimap(nullptr, false, false, &render);
        minimap.AttachToTerrain(nullptr);
        minimap.Refresh();

        TRenderPoolGL pool(&render);
        render.StartFrame();
        TRenderPoolGL::ApplyMapCamera(view);
        const TVynRect r = view.GetVisibleTiles();
        pool.RenderTerrain->Render(r, terrain.AnimStep, nullptr);
        QueueMapObjects(*pool.RenderList, terrain, r);
        pool.RenderList->Render(nullptr);
        render.SetProjection(rp_2D);
        DrawToolbar(minimap, view);
        SavePNG(out, TVynBitmap{render.ScreenX, render.ScreenY, render.ReadFrame()});
        std::printf("wrote %s (%d x %d, %d sprites)\n", out.c_str(), render.ScreenX, render.ScreenY,
                    pool.RenderList->StatRendered);
        gTerrain = nullptr;
        gResource = nullptr;
        gLocales = nullptr;
        SetGL(nullptr);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qor_shot: %s\n", e.what());
        return 1;
    }
}
