#pragma once
// The demo pack's menu resources loaded into a recording renderer and installed as the globals
// (locales, cursor host, resource loader) while the object lives. Dir is the program folder
// that holds the written demo pack.
#include <memory>
#include <string>

#include "DataGen_Demo.h"
#include "DataGen_Fonts.h"
#include "DataGen_Maps.h"
#include "DataGen_Sprites.h"
#include "Vyn_Locales.h"
#include "Vyn_Render.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceCursors.h"

// The demo pack with its sprites, fonts and maps, as a program folder holds it.
inline void WriteDemoGameData(const std::string& Dir) {
    WriteDemoPack(Dir);
    WriteDemoSprites(Dir);
    WriteDemoFonts(Dir);
    DataGenWriteDemoMaps(Dir);
}

struct TDemoMenu {
    TVynLocales Locales;
    TVynCursorHostNull Host;
    TRenderRecorder Render{false};
    std::unique_ptr<TResource> Res;

    explicit TDemoMenu(const std::string& Dir) : Locales(Dir + "data/locales.txt") {
        gLocales = &Locales;
        SetCursorHost(&Host);
        Res = std::make_unique<TResource>(&Render, nullptr, nullptr);
        Res->LoadMenuResources(DemoLocale().Code);
        gResource = Res.get();
    }
    ~TDemoMenu() {
        gResource = nullptr;
        Res.reset();
        SetCursorHost(nullptr);
        gLocales = nullptr;
    }
    TDemoMenu(const TDemoMenu&) = delete;
    TDemoMenu& operator=(const TDemoMenu&) = delete;
};
