// qor_shot: draws a map of a data pack off-screen into a PNG: with its mission (houses, units and
// animals, the whole map revealed) when MAP.dat is there, else the bare map; and the minimap.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "Vyn_CommonUtils.h"
#include "Vyn_Defaults.h"
#include "Vyn_Paths.h"
#include "Vyn_Game.h"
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
#include "players/Vyn_PlayersCollection.h"

// Returns the exit code, so main can print the help and leave in one statement. Bad arguments give
// 2, while an exception later on gives 1.
static int Usage() {
    std::fprintf(stderr, "usage: qor_shot DIR MAP OUT.png [WIDTH HEIGHT [ZOOM [X Y]]]\n"
                         "  draws DIR/Maps/MAP/MAP.map with the data pack under DIR into OUT.png, with\n"
                         "  the players, houses and units of MAP.dat when it is there (all revealed)\n"
                         "  (default 1280 x 720, zoom 1, the camera on the local player's start or\n"
                         "  else on the middle of the map)\n"
                         "       qor_shot DIR --gallery OUT.png [WIDTH HEIGHT]\n"
                         "  draws every interface control in its states with the menu resources\n"
                         "  With QOR_SHOT_BUILD=P (0 < P < 1) in the environment every finished house is\n"
                         "  drawn at that build progress: below 0.5 its wood stage, above it its stone stage.\n");
    return 2;
}

// The toolbar column with the minimap, outlined where the view is. The column covers the margin
// of tiles drawn left of the view, as the game's toolbar does.
static void DrawToolbar(const TVynMinimap& M, const TViewport& V) {
    // The coordinates below are window pixels, so the caller must have chosen the 2D projection,
    // and any transform left from drawing the map is cleared here.
    gGL->LoadIdentity();
    gGL->BindTexture(0);
    gGL->Color4f(0, 0, 0, 1);
    gGL->Begin(GL_QUADS);
    gGL->Vertex2f(0, 0);
    gGL->Vertex2f(float(V.ToolbarWidth), 0);
    gGL->Vertex2f(float(V.ToolbarWidth), float(V.ScreenHeight));
    gGL->Vertex2f(0, float(V.ScreenHeight));
    gGL->End();
    // Besides skipping a missing texture, this keeps the division below away from a map size of
    // zero.
    if (M.TextureID == 0 || M.MapX == 0 || M.MapY == 0) return;
    const float size = 200, x0 = 12, y0 = 12;
    // The longer side of the map fills 200 pixels and the other keeps its proportion: a 128 x 64
    // map gives k = 1.5625 and a picture of 200 x 100.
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
    // Tiles count from 1 and both ends belong to the frame, so the near edges subtract 1 and the
    // far edges don't. With k = 2, Left 1 and Right 10 run from x = 12 to x = 32, the full width
    // of ten tiles.
    gGL->Vertex2f(x0 + (f.Left - 1) * k, y0 + (f.Top - 1) * k);
    gGL->Vertex2f(x0 + f.Right * k, y0 + (f.Top - 1) * k);
    gGL->Vertex2f(x0 + f.Right * k, y0 + f.Bottom * k);
    gGL->Vertex2f(x0 + (f.Left - 1) * k, y0 + f.Bottom * k);
    gGL->End();
}

int main(int argc, char** argv) {
    // Width and height come as a pair, and so do X and Y, which rules out 5 and 8; the count
    // includes the program name.
    if (argc != 4 && argc != 6 && argc != 7 && argc != 9) return Usage();
    if (std::string(argv[2]) == "--gallery" && argc != 4 && argc != 6) return Usage();
    const std::string dir = argv[1], map = argv[2], out = argv[3];
    const int32_t width = argc >= 6 ? std::atoi(argv[4]) : 1280,
                  height = argc >= 6 ? std::atoi(argv[5]) : 720;
    const float zoom = argc >= 7 ? float(std::atof(argv[6])) : 1.0f;
    // Text that isn't a number is read as 0 and fails here. Writing the zoom test as a negation
    // also rejects NaN, which a plain comparison with zero would let through.
    if (width < 256 || height < 64 || width > 8192 || height > 8192 || !(zoom > 0)) return Usage();
    if (const char* b = std::getenv("QOR_SHOT_BUILD")) {
        const float p = float(std::atof(b));
        if (!(p > 0 && p < 1)) return Usage();
        SW_HOUSE_BUILD_PREVIEW = p;
    }
    // Off-screen unless the caller chose a video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    try {
        SetExeDir(dir);
        TVynLocales locales(ExeDir + "data/locales.txt");
        // Guarantees that the locale at index 0, used below to load the menu resources, exists.
        if (locales.Count() == 0) throw EGameError("No locale in " + ExeDir + "data/locales.txt");
        gLocales = &locales;
        TVynWindow window("qor_shot", width, height, true);
        TVynGLDriver driver;
        // The driver is installed before the renderer is created, and the renderer draws into the
        // window made above, so keep these three in this order.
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
            // The globals point at locals of this block, so they are cleared before those locals
            // go away.
            gResource = nullptr;
            gLocales = nullptr;
            SetGL(nullptr);
            return 0;
        }
        res.LoadGameResources(false);

        // The mission when there is one: its players' houses and units come with it.
        const std::string mission = MapFilePath(map, "dat", false);
        std::unique_ptr<TVynGame> game;
        std::unique_ptr<TTerrain> bare;
        // Both branches must leave gTerrain set, because the view and the camera take the map size
        // from it. In the bare case the unique_ptr owns the terrain and the global only borrows
        // it.
        if (FileExists(mission)) {
            game = std::make_unique<TVynGame>(sm_Single, &render, nullptr);
            game->GameStart(mission, map);
            if (gLocalPlayer) gLocalPlayer->FogOfWar.RevealWholeMap();
        } else {
            bare = std::make_unique<TTerrain>();
            gTerrain = bare.get();
            gTerrain->LoadMapFile(MapFilePath(map, "map", false), false);
        }
        const TTerrain& terrain = *gTerrain;
        TViewport view(width, height);
        view.SetMapSize(terrain.MapX, terrain.MapY);
        view.SetZoom(zoom);
        // The camera takes the first of three choices that applies: X and Y from the command line,
        // the local player's centre if its X is above 0, or the middle of the map, which is (48,
        // 32) for a 96 x 64 map.
        TVynPointF centre{terrain.MapX / 2.0f, terrain.MapY / 2.0f};
        if (argc == 9)
            centre = {float(std::atof(argv[7])), float(std::atof(argv[8]))};
        else if (gLocalPlayer && gLocalPlayer->CenterScreen.X > 0)
            centre = {float(gLocalPlayer->CenterScreen.X), float(gLocalPlayer->CenterScreen.Y)};
        view.SetPosition(centre);

        TVynMinimap minimap(nullptr, false, false, &render);
        minimap.AttachToTerrain(nullptr);
        minimap.Refresh();

        TRenderPoolGL pool(&render);
        render.StartFrame();
        pool.DrawFrame(view);
        // The map is drawn first and the toolbar over it, in pixel coordinates; the frame is read
        // back only after both, so the toolbar is part of the PNG.
        render.SetProjection(rp_2D);
        DrawToolbar(minimap, view);
        SavePNG(out, TVynBitmap{render.ScreenX, render.ScreenY, render.ReadFrame()});
        std::printf("wrote %s (%d x %d, %d sprites)\n", out.c_str(), render.ScreenX, render.ScreenY,
                    pool.RenderList->StatRendered);
        // The game is destroyed while the resources, locales and GL driver are still reachable
        // through their globals. Only a terrain created here is detached by hand.
        game.reset();
        if (bare) gTerrain = nullptr;
        gResource = nullptr;
        gLocales = nullptr;
        SetGL(nullptr);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qor_shot: %s\n", e.what());
        return 1;
    }
}
