#pragma once
// The sound effects the world asks for. The audio library derives the real TSoundLib and installs
// it in gSoundLib; the null one plays nothing, so the world runs without a sound device.
#include <cstdint>
#include <string>

#include "Vyn_Kinds.h"
#include "Vyn_Points.h"

enum TSoundFX : uint8_t {
    sfx_None,
    sfx_CornCut,
    sfx_Dig,
    sfx_Pave,
    sfx_MineStone,
    sfx_CornSow,
    sfx_ChopTree,
    sfx_housebuild,
    sfx_placemarker,
    sfx_Click,
    sfx_mill,
    sfx_saw,
    sfx_wineStep,
    sfx_wineDrain,
    sfx_metallurgists,
    sfx_coalDown,
    sfx_Pig1,
    sfx_Pig2,
    sfx_Pig3,
    sfx_Pig4,
    sfx_Mine,
    sfx_unknown21,
    sfx_Leather,
    sfx_BakerSlap,
    sfx_CoalMineThud,
    sfx_ButcherCut,
    sfx_SausageString,
    sfx_QuarryClink,
    sfx_TreeDown,
    sfx_WoodcutterDig,
    sfx_CantPlace,
    sfx_MessageOpen,
    sfx_MessageClose,
    sfx_MessageNotice,
    sfx_Melee34,
    sfx_Melee35,
    sfx_Melee36,
    sfx_Melee37,
    sfx_Melee38,
    sfx_Melee39,
    sfx_Melee40,
    sfx_Melee41,
    sfx_Melee42,
    sfx_Melee43,
    sfx_Melee44,
    sfx_Melee45,
    sfx_Melee46,
    sfx_Melee47,
    sfx_Melee48,
    sfx_Melee49,
    sfx_Melee50,
    sfx_Melee51,
    sfx_Melee52,
    sfx_Melee53,
    sfx_Melee54,
    sfx_Melee55,
    sfx_Melee56,
    sfx_Melee57,
    sfx_BowDraw,
    sfx_ArrowHit,
    sfx_CrossbowShoot,
    sfx_CrossbowDraw,
    sfx_BowShoot,
    sfx_BlacksmithBang,
    sfx_BlacksmithFire,
    sfx_CarpenterHammer,
    sfx_Horse1,
    sfx_Horse2,
    sfx_Horse3,
    sfx_Horse4,
    sfx_RockThrow,
    sfx_HouseDestroy,
    sfx_SchoolDing,
    sfx_SlingerShoot,
    sfx_BalistaShoot,
    sfx_CatapultShoot,
    sfx_unknown76,
    sfx_CatapultReload,
    sfx_SiegeBuildingSmash
};

static_assert(sfx_TreeDown == 28 && sfx_Melee34 == 34 && sfx_SiegeBuildingSmash == 78);

// The program's own WAV sounds under "Sounds\".
enum TFileSound : uint8_t {
    fs_ButtonClick,
    fs_Trade,
    fs_ChatArrive,
    fs_ChatOpen,
    fs_ChatClose,
    fs_Victory,
    fs_Defeat,
    fs_Beacon,
    fs_Error,
    fs_PeaceTime
};
constexpr int FILE_SOUND_COUNT = 10;

enum TUnitSpeech : uint8_t {
    sp_Select,
    sp_Eat,
    sp_Left,
    sp_Right,
    sp_Halve,
    sp_Join,
    sp_Halt,
    sp_Send,
    sp_Attack,
    sp_Format,
    sp_Death,
    sp_Battle,
    sp_Storm
};
constexpr int UNIT_SPEECH_COUNT = 13;

enum TAttackNotification : uint8_t { an_Citizens, an_Town, an_Troops };
constexpr int ATTACK_NOTIFICATION_COUNT = 3;

// What the sound debug overlay draws with; the renderer's debug drawer provides it.
// Colours are $AABBGGRR.
class TSoundDebugPainter {
public:
    virtual ~TSoundDebugPainter() = default;
    virtual void DrawTerrainCircle(uint32_t FillColor, uint32_t LineColor, float X, float Y, float Radius) = 0;
    virtual void DrawTileText(int32_t X, int32_t Y, const std::string& Text, uint32_t Color) = 0;
};

class TSoundLib {
public:
    virtual ~TSoundLib() = default;
    // Plays the effect at the tile; does nothing while there is no sound device.
    virtual void PlayEffectAtTile(TSoundFX SoundID, TVynPoint Loc, float Volume, bool Attenuated) = 0;
    // The operations below play nothing unless the audio library overrides them.
    // The effect at the listener, not attenuated.
    virtual void PlayEffect(TSoundFX SoundID, float Volume) {}
    // The effect at an exact map position (a unit's); at the tile under it unless overridden.
    virtual void PlayEffectAt(TSoundFX SoundID, TVynPointF Loc, float Volume, bool Attenuated) {
        PlayEffectAtTile(SoundID, RoundPointF(Loc), Volume, Attenuated);
    }
    // A program sound at the listener.
    virtual void PlayFileSound(TFileSound Sound, bool FadeMusic, float Volume) {}
    virtual void PlayFileSoundAt(TFileSound Sound, TVynPoint Loc, bool FadeMusic, float Volume, bool Attenuated) {}
    // A random variant of the warrior kind's (16..29) speech; (0, 0) means at the listener.
    virtual void PlayWarriorSpeechAt(TUnitKind Kind, TUnitSpeech Speech, TVynPointF Loc) {}
    // The citizen kind's (2..15) fixed variant of its voice.
    virtual void PlayCitizenSpeechAt(TUnitKind Kind, TUnitSpeech Speech, TVynPointF Loc) {}
    virtual void PlayAttackNotice(TAttackNotification Notice) {}
    // The listener follows the view centre, in tiles.
    virtual void SetListenerPosition(float X, float Y) {}
    // Stops every sound that faded the music.
    virtual void StopFadingSounds() {}
    // Every frame: gives the music back once the sounds that faded it have ended.
    virtual void UnfadeMusicWhenDone() {}
    virtual void PaintSources(TSoundDebugPainter& Painter) {}
    // Writes every stored effect as a WAV file into "Export\SoundsDat\".
    virtual void ExportSoundsDat() {}
};

class TSoundLibNull : public TSoundLib {
public:
    void PlayEffectAtTile(TSoundFX, TVynPoint, float, bool) override {}
};

// Never null: points at a null library until the audio installs the real one.
extern TSoundLib* gSoundLib;
// Installs a library (not owned); nullptr restores the null one.
void SetSoundLib(TSoundLib* Lib);
