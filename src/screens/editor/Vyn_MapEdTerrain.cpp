// The terrain tab: height brushes, tile painting and map objects. Its pages only choose the tool;
// the map edits happen in the screen's mouse handling and the game's per-frame brush step.
#include "Vyn_InterfaceMapEditor.h"

#include "Vyn_CursorState.h"
#include "Vyn_MapEdCommon.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceMapElements.h"

// clang-format off
const std::array<uint8_t, 256> MapEdTilePalette = {
    1, 73, 74, 75, 37, 21, 22, 38, 33, 34, 32, 181, 173, 177, 129, 130, 131, 132, 133, 49, 193, 197, 217, 225, 0, 0, 45, 24, 13, 23, 208, 224,
    27, 76, 77, 78, 36, 39, 40, 198, 100, 101, 102, 189, 169, 185, 134, 135, 136, 137, 138, 124, 125, 126, 229, 218, 219, 220, 46, 11, 5, 0, 26, 216,
    28, 79, 80, 81, 35, 88, 89, 90, 70, 71, 72, 182, 174, 178, 196, 139, 140, 141, 142, 127, 128, 0, 230, 226, 227, 228, 47, 204, 205, 206, 203, 207,
    29, 82, 83, 84, 85, 86, 87, 0, 112, 113, 114, 190, 170, 186, 161, 162, 163, 164, 165, 106, 107, 108, 233, 234, 231, 0, 48, 221, 213, 214, 199, 200,
    30, 94, 95, 96, 57, 58, 59, 0, 103, 104, 105, 183, 175, 179, 157, 202, 158, 159, 160, 117, 118, 119, 209, 210, 241, 245, 194, 248, 65, 66, 195, 25,
    31, 9, 19, 20, 41, 42, 43, 44, 6, 7, 10, 191, 171, 187, 149, 150, 151, 152, 16, 242, 243, 244, 235, 238, 239, 240, 0, 50, 172, 52, 222, 223,
    18, 67, 68, 69, 91, 92, 93, 0, 3, 4, 2, 184, 176, 180, 145, 146, 147, 148, 8, 115, 116, 120, 236, 237, 143, 144, 0, 53, 167, 55, 215, 232,
    17, 97, 98, 99, 0, 0, 0, 0, 12, 14, 15, 192, 168, 188, 153, 154, 155, 156, 0, 121, 122, 123, 211, 212, 201, 0, 246, 166, 51, 54, 0, 0,
};
// clang-format on

using mapedit::Contains;

namespace {

// Null until the game resources exist, so callers test the result or rely on ValidObjectCount
// being 0.
const TVynMapElements* MapElements() {
    return gResource ? gResource->MapElements() : nullptr;
}

// With no resources the count is 0. The object scroll bar then gets the range 0 to 0 and
// ObjectsChange disables all nine object buttons.
int32_t ValidObjectCount() {
    const TVynMapElements* m = MapElements();
    return m ? m->ValidCount : 0;
}

TVynPanel* SubTabPage(TVynPanel* Tab) {
    return new TVynPanel(Tab, 0, 28, 196, 400);
}

} // namespace

// Builds the four pages and wires each control to one handler per page. The handlers read the
// controls back through the member pointers and tell events apart by comparing Sender with them,
// so the pointers must be set before a handler runs. For that reason the calls that set the
// starting state come last.
void TVynMapEdInterface::CreateTerrainTab() {
    Panel_Terrain = new TVynPanel(Panel_Common, 0, 128, 196, 428);
    static const std::array<uint16_t, 4> icons{383, 388, 382, 385};
    for (int32_t i = 0; i < 4; i++) {
        auto* b = new TVynButton(Panel_Terrain, 8 + 40 * i, 4, 36, 24, icons[size_t(i)], rx_GUI, bb_Game);
        b->OnClick = [this](TVynControl* Sender) { ShowEditorPage(Sender); };
        Button_Terrain[size_t(i)] = b;
    }

    // The brushes page edits nothing: its controls have no events.
    Panel_Brushes = SubTabPage(Panel_Terrain);
    new TVynTrackBar(Panel_Brushes, 8, 10, 100, 1, 12);
    new TVynButtonFlat(Panel_Brushes, 114, 8, 24, 24, 359);
    new TVynButtonFlat(Panel_Brushes, 142, 8, 24, 24, 352);
    new TVynButtonFlat(Panel_Brushes, 8, 30, 32, 32, 1, rx_Tileset);

    Panel_Heights = SubTabPage(Panel_Terrain);
    const TNotifyEvent heights = [this](TVynControl* Sender) { HeightsChange(Sender); };
    TrackBar_HeightSize = new TVynTrackBar(Panel_Heights, 8, 10, 100, 1, 15);
    TrackBar_HeightSize->OnChange = heights;
    TrackBar_HeightSlope = new TVynTrackBar(Panel_Heights, 8, 30, 100, 1, 15);
    TrackBar_HeightSlope->OnChange = heights;
    Button_HeightCircle = new TVynButtonFlat(Panel_Heights, 114, 8, 24, 24, 359);
    Button_HeightCircle->OnClick = heights;
    Button_HeightSquare = new TVynButtonFlat(Panel_Heights, 142, 8, 24, 24, 352);
    Button_HeightSquare->OnClick = heights;
    Button_HeightElevate = new TVynButtonFlat(Panel_Heights, 8, 70, 180, 20, 0);
    Button_HeightElevate->Caption = "Elevate";
    Button_HeightElevate->Down = true;
    Button_HeightElevate->OnClick = heights;
    Button_HeightUnequalize = new TVynButtonFlat(Panel_Heights, 8, 100, 180, 20, 0);
    Button_HeightUnequalize->Caption = "Unequalize/flatten";
    Button_HeightUnequalize->OnClick = heights;

    Panel_Tiles = SubTabPage(Panel_Terrain);
    const TNotifyEvent tiles = [this](TVynControl* Sender) { TilesChange(Sender); };
    CheckBox_TileRandom = new TVynCheckBox(Panel_Tiles, 4, 4, 192, 20, "Random Direction", fnt_Metal);
    CheckBox_TileRandom->Checked = true;
    CheckBox_TileRandom->OnClick = tiles;
    ScrollBar_Tiles = new TVynScrollBar(Panel_Tiles, 2, 290, 194, 20, sa_Horizontal, bb_Game);
    ScrollBar_Tiles->SetMinValue(0);
    // A palette row has 32 entries and six columns are visible, so position 26 shows entries 26 to
    // 31. A larger maximum would let the window run into the next palette row.
    ScrollBar_Tiles->SetMaxValue(26);
    ScrollBar_Tiles->SetPosition(0);
    ScrollBar_Tiles->OnChange = tiles;
    for (int32_t r = 1; r <= 8; r++)
        for (int32_t c = 1; c <= 6; c++) {
            auto* b = new TVynButtonFlat(Panel_Tiles, 32 * c - 30, 32 * r - 2, 32, 32, 0, rx_Tileset);
            // Tags count from 1 along the rows: row 2, column 3 gets 6 + 3 = 9. TileFromTag undoes
            // this formula, and the index into Button_Tile is the tag less one.
            b->Tag = 6 * (r - 1) + c;
            b->OnClick = tiles;
            // The buttons cover most of the page, so they pass the wheel on to the scroll bar.
            b->OnMouseWheel = [this](TVynControl* Sender, int32_t Delta) {
                ScrollBar_Tiles->MouseWheel(Sender, Delta);
            };
            Button_Tile[size_t(b->Tag - 1)] = b;
        }

    Panel_Objects = SubTabPage(Panel_Terrain);
    const TNotifyEvent objects = [this](TVynControl* Sender) { ObjectsChange(Sender); };
    Button_ObjectErase = new TVynButtonFlat(Panel_Objects, 8, 8, 32, 32, 340);
    // 255 means erase both here and in CursorState.Tag1. The object buttons use the tags 0 to 8.
    Button_ObjectErase->Tag = 255;
    Button_ObjectErase->OnClick = objects;
    for (int32_t k = 0; k < 3; k++)
        for (int32_t m = 0; m < 3; m++) {
            auto* b = new TVynButtonFlat(Panel_Objects, 8 + 62 * k, 40 + 80 * m, 60, 78, 0, rx_Trees);
            // Tags run down the columns: column 1, row 2 gets 5. One scroll step adds three to the
            // object number, which moves the picture grid sideways by exactly one column.
            b->Tag = 3 * k + m;
            b->CapOffsetY = 26; // the object's number on the bevel below its picture
            b->OnClick = objects;
            b->OnMouseWheel = [this](TVynControl* Sender, int32_t Delta) {
                // The scroll bar is created only after this loop. That works because the lambda
                // captures this and reads the member when the wheel turns.
                ScrollBar_Objects->MouseWheel(Sender, Delta);
            };
            Button_Object[size_t(b->Tag)] = b;
        }
    ScrollBar_Objects = new TVynScrollBar(Panel_Objects, 8, 282, 180, 20, sa_Horizontal, bb_Game);
    ScrollBar_Objects->SetMinValue(0);
    // Three columns are visible, so the last position must still reach a partly filled column.
    // With 31 objects the maximum is 10 - 2 = 8, which shows places 24 to 32 and so includes
    // object 30. Short lists would give a negative maximum, hence the lower bound of 0.
    ScrollBar_Objects->SetMaxValue(std::max(ValidObjectCount() / 3 - 2, 0));
    ScrollBar_Objects->SetPosition(0);
    ScrollBar_Objects->OnChange = objects;

    // The scroll bar calls fill the pictures and the enabled states, then the button calls choose
    // the first entry. Both pages write the same CursorState, so the objects page, coming last,
    // decides which tool is left active if the object list has entries.
    TilesChange(ScrollBar_Tiles);
    TilesChange(Button_Tile[0]);
    ObjectsChange(ScrollBar_Objects);
    ObjectsChange(Button_Object[0]);
}

// Both track bars are copied whichever control sent the event, so a click on a shape or mode
// button also brings size and slope up to date. Moving a track bar changes neither the shape nor
// the mode.
void TVynMapEdInterface::HeightsChange(TVynControl* Sender) {
    CursorState.BrushSize = uint8_t(TrackBar_HeightSize->Position);
    CursorState.BrushSlope = uint8_t(TrackBar_HeightSlope->Position);
    if (Sender == Button_HeightCircle || Sender == Button_HeightSquare) {
        Button_HeightCircle->Down = Sender == Button_HeightCircle;
        Button_HeightSquare->Down = Sender == Button_HeightSquare;
        CursorState.BrushShape = Sender == Button_HeightCircle ? 0 : 1;
    } else if (Sender == Button_HeightElevate || Sender == Button_HeightUnequalize) {
        // Only this pair sets the cursor mode. The shape buttons leave it alone, so a shape can be
        // chosen without switching between elevating and flattening.
        Button_HeightElevate->Down = Sender == Button_HeightElevate;
        Button_HeightUnequalize->Down = Sender == Button_HeightUnequalize;
        CursorState.Mode = Sender == Button_HeightElevate ? cm_Elevate : cm_Equalize;
    }
}

// Turns a button tag and the scroll position into a palette entry, which is the tile number plus
// one, with 0 for a gap. Tag 9 at scroll position 10 gives column 2, row 1 and index 32 + 2 + 10 =
// 44, where the palette holds 169, so the tile is 168.
uint8_t TVynMapEdInterface::TileFromTag(int32_t Tag) const {
    const int32_t c = (Tag - 1) % 6, r = (Tag - 1) / 6;
    const int32_t i = 32 * r + c + ScrollBar_Tiles->Position;
    return i >= 0 && i < int32_t(MapEdTilePalette.size()) ? MapEdTilePalette[size_t(i)] : 0;
}

// Keeps the screen's own copy and the cursor's value in step. Writing CursorState.Tag2 alone would
// leave TileRotation behind.
void TVynMapEdInterface::SetTileRotation(uint8_t Rotation) {
    TileRotation = Rotation;
    CursorState.Tag2 = Rotation;
}

// Null when the chosen tile is scrolled out of view, because TilesChange releases buttons that no
// longer show it.
TVynButtonFlat* TVynMapEdInterface::GetSelectedTileButton() const {
    for (TVynButtonFlat* b : Button_Tile)
        if (b->Down) return b;
    return nullptr;
}

void TVynMapEdInterface::TilesChange(TVynControl* Sender) {
    // In Tag2 the value 4 asks for a random direction. Unticking the box goes back to direction 0.
    if (Sender == CheckBox_TileRandom) CursorState.Tag2 = CheckBox_TileRandom->Checked ? 4 : 0;
    if (Sender == ScrollBar_Tiles)
        for (TVynButtonFlat* b : Button_Tile) {
            const uint8_t entry = TileFromTag(b->Tag);
            b->TexID = entry;
            b->SetEnabled(entry != 0);
            // Tag1 is shared with the other tools, so it names a tile only in tile mode. Adding
            // one converts it to a palette entry, and since the sum is at least 1, a gap is never
            // marked as chosen.
            if (CursorState.Mode == cm_Tiles) b->Down = entry == CursorState.Tag1 + 1;
        }
    // Events from the check box and the scroll bar end here, as neither is one of the tile
    // buttons.
    auto* tile = dynamic_cast<TVynButtonFlat*>(Sender);
    if (!tile || !Contains(Button_Tile, tile)) return;
    const uint8_t entry = TileFromTag(tile->Tag);
    // A gap holds no tile, so the current tool stays as it was.
    if (entry == 0) return;
    CursorState.Mode = cm_Tiles;
    CursorState.Tag1 = uint8_t(entry - 1);
    // Tag2 may hold a fixed rotation from SetTileRotation, so a ticked box has to set the random
    // value again with each tile picked.
    if (CheckBox_TileRandom->Checked) CursorState.Tag2 = 4;
    for (TVynButtonFlat* b : Button_Tile) b->Down = b == tile;
}

// Looks at the nine object buttons only, so the result is null while erase is chosen or the chosen
// object is scrolled out of view.
TVynButtonFlat* TVynMapEdInterface::GetSelectedObjectButton() const {
    for (TVynButtonFlat* b : Button_Object)
        if (b->Down) return b;
    return nullptr;
}

// Releases every button first, then either redraws the grid for a new scroll position or takes the
// clicked button as the tool. Scrolling leaves the cursor mode and Tag1 unchanged.
void TVynMapEdInterface::ObjectsChange(TVynControl* Sender) {
    for (TVynButtonFlat* b : Button_Object) b->Down = false;
    Button_ObjectErase->Down = false;
    const TVynMapElements* elements = MapElements();
    const int32_t valid = ValidObjectCount();
    const int32_t scroll = ScrollBar_Objects->Position;
    if (Sender == ScrollBar_Objects) {
        // Only an object of the list has a place in it.
        int32_t chosen = -1;
        if (elements && CursorState.Tag1 != 255) {
            const int32_t v = elements->ObjectToValid[CursorState.Tag1];
            // Looking the place up in the other direction confirms it. An object outside the list
            // fails this test, and chosen stays -1, which matches no button.
            if (v < valid && elements->ValidToObject[v] == CursorState.Tag1) chosen = v;
        }
        for (TVynButtonFlat* b : Button_Object) {
            const int32_t n = b->Tag + 3 * scroll;
            if (n < valid) {
                const int32_t step = gMapElem[elements->ValidToObject[n]].Anim.Step[0];
                // Sprites are numbered one above the animation step. The lower bound keeps a
                // negative step from wrapping to a large sprite number in the unsigned cast.
                b->TexID = uint16_t(std::max(step + 1, 0));
                b->Caption = std::to_string(n);
                b->Enable();
            } else {
                b->TexID = 0;
                b->Caption.clear();
                b->Disable();
            }
            b->Down = n == chosen;
        }
        Button_ObjectErase->Down = CursorState.Tag1 == 255;
        return;
    }
    auto* button = dynamic_cast<TVynButtonFlat*>(Sender);
    if (!button || (button != Button_ObjectErase && !Contains(Button_Object, button))) return;
    const int32_t p = 3 * scroll + button->Tag;
    // Without resources valid is 0, so every object button returns here and elements is not null
    // when the next lines read it. Erase skips the test because it needs no list entry.
    if (button->Tag != 255 && p >= valid) return;
    CursorState.Mode = cm_Objects;
    // Tag1 holds the map element's own number, not its place in the list: button 4 at scroll
    // position 2 stores ValidToObject[10].
    CursorState.Tag1 = button->Tag == 255 ? 255 : elements->ValidToObject[p];
    button->Down = true;
}
