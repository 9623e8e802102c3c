/*
 * Builds one tree of interface controls in fixed states and paints it a single time, so the result
 * is a still picture and no input is handled. Controls join the tree by naming their parent in the
 * constructor, which is why many are created without keeping the pointer. Small local sources
 * stand in for a real minimap and viewport, and helpers repeat the caption and four-state
 * patterns. Positions are fixed pixels laid out by hand, so moving or widening one control means
 * checking its neighbours.
 */
#include "Shot_Gallery.h"

#include <memory>
#include <string>
#include <vector>

#include "Vyn_Clock.h"
#include "Vyn_Controls.h"

namespace {

// A minimap without a texture (the view draws its bevel) with four start locations.
class TGalleryMinimap : public TVynMinimapSource {
public:
    uint16_t MapX() const override { return 96; }
    uint16_t MapY() const override { return 64; }
    uint32_t TextureID() const override { return 0; }
    float TexRangeX() const override { return 1; }
    float TexRangeY() const override { return 1; }
    uint32_t PlayerColor(int32_t P) const override {
        static const uint32_t c[8] = {0xFF0000FF, 0xFFFF0000, 0xFF00FF00, 0xFF00FFFF,
                                      0xFFFF00FF, 0xFFFFFF00, 0xFF808080, 0xFFFFFFFF};
        // Players count from 1, and the mask keeps the index inside the eight entries: player 1
        // reads entry 0, player 8 entry 7, and player 9 wraps round to entry 0.
        return c[(P - 1) & 7];
    }
    TVynPoint PlayerStart(int32_t P) const override {
        static const TVynPoint s[8] = {{10, 10}, {86, 10}, {10, 54}, {86, 54}, {}, {}, {}, {}};
        return s[(P - 1) & 7];
    }
};

class TGalleryFrame : public TVynViewportFrameSource {
public:
    // Lies inside the 96 x 64 map above, so the view has a frame to outline without a real
    // viewport.
    TVynRect GetMinimapFrame() const override { return {30, 20, 60, 40}; }
};

void Caption(TVynPanel* P, int32_t X, int32_t Y, const std::string& Text) {
    new TVynLabel(P, X, Y, Text, fnt_Grey, ta_Left);
}

// Four copies of a button-like control: normal, under the pointer, pressed, disabled.
template <typename TMake> void FourStates(TMake Make) {
    // Make receives the index so that it can place each copy and vary its own fields. The states
    // are applied after it returns: copy 1 adds to the state the control already has, while copy 2
    // replaces the whole set.
    for (int i = 0; i < 4; i++) {
        TVynControl* c = Make(i);
        if (i == 1) c->State.Include(csOver);
        if (i == 2) c->State = {csDown, csOver};
        if (i == 3) c->Disable();
    }
}

} // namespace

void DrawControlGallery(int32_t Width, int32_t Height) {
    TVynMasterControl master;
    TVynPanel* top = new TVynPanel(&master, 0, 0, Width, Height);
    // A mid-tone ground, so the translucent bevels show.
    auto* ground = new TVynShape(top, 0, 0, Width, Height);
    ground->FillColor = 0xFF6A5040;
    ground->LineWidth = 0;

    // Buttons.
    Caption(top, 8, 4, "Buttons: normal, over, down, disabled");
    // A step of 108 is the 100 pixel width plus a gap of 8, so the last button ends at 432, short
    // of the next group at 440. The groups after it are spaced in the same way.
    FourStates([&](int i) { return new TVynButton(top, 8 + i * 108, 20, 100, 30, "Button", bb_Menu); });
    FourStates([&](int i) { return new TVynButton(top, 440 + i * 40, 20, 34, 30, 5, rx_GUI, bb_Game); });
    FourStates([&](int i) {
        auto* b = new TVynButtonFlat(top, 610 + i * 44, 14, 40, 40, 301, rx_GUI);
        b->Caption = "12";
        // Down is a field of its own, apart from the csDown state that FourStates sets later, so
        // the pressed copy gets both.
        b->Down = i == 2;
        return b;
    });
    // Colours hold red in the lowest byte and green in the next. Shifting i by 14 adds 0x40 to
    // green per copy, giving 0xFF0000FF, 0xFF0040FF, 0xFF0080FF and 0xFF00C0FF, from red towards
    // orange.
    FourStates([&](int i) {
        auto* s = new TVynFlatButtonShape(top, 800 + i * 50, 14, 44, 56, std::string("P") + std::to_string(i + 1),
                                          fnt_Game, 0xFF0000FFu + (uint32_t(i) << 14));
        s->Down = i == 2;
        return s;
    });

    // Text input and choices.
    Caption(top, 8, 62, "Edit boxes, check boxes, radio group");
    auto* e1 = new TVynEdit(top, 8, 78, 180, 22, fnt_Game);
    e1->SetText("Focused text");
    // Focus is given through the master control, not by a field of the edit box.
    master.SetCtrlFocus(e1);
    auto* e2 = new TVynEdit(top, 196, 78, 120, 22, fnt_Game);
    e2->Masked = true;
    e2->SetText("secret");
    auto* e3 = new TVynEdit(top, 324, 78, 140, 22, fnt_Game);
    e3->SetText("[$00FFFF]coloured[] tags");
    e3->ShowColors = true;
    e3->SetCursorPos(0);
    auto* e4 = new TVynEdit(top, 472, 78, 120, 22, fnt_Game);
    e4->SetText("Disabled");
    e4->Disable();
    auto* c1 = new TVynCheckBox(top, 8, 108, 150, 20, "Unchecked", fnt_Game);
    (void)c1;
    auto* c2 = new TVynCheckBox(top, 160, 108, 150, 20, "Checked", fnt_Game);
    c2->Checked = true;
    auto* c3 = new TVynCheckBox(top, 312, 108, 20, 20, "", fnt_Game);
    c3->FlatStyle = true;
    c3->Checked = true;
    auto* c4 = new TVynCheckBox(top, 340, 108, 150, 20, "Disabled", fnt_Game);
    c4->Disable();
    auto* rg = new TVynRadioGroup(top, 600, 76, 150, 60, fnt_Game);
    rg->Items = {"First", "Second", "Third"};
    rg->ItemIndex = 1;

    // Static controls.
    Caption(top, 8, 140, "Labels, shapes, images, stacks, swatch");
    new TVynLabel(top, 8, 156, 140, 20, "Left label", fnt_Metal, ta_Left);
    new TVynLabel(top, 230, 156, 140, 20, "Centred label", fnt_Metal, ta_Center);
    new TVynLabel(top, 450, 156, 140, 20, "Right label", fnt_Metal, ta_Right);
    auto* dl = new TVynLabel(top, 460, 156, 120, 20, "Disabled", fnt_Metal, ta_Left);
    dl->Disable();
    auto* sl = new TVynLabel(top, 580, 156, 120, 20, "Struck out", fnt_Game, ta_Left);
    sl->Strikethrough = true;
    // The digits of a colour tag run blue, green, red, so $0000FF is red; an empty pair of
    // brackets ends the colour.
    new TVynLabel(top, 8, 180, 300, 20, "[$0000FF]Red[], [$00FF00]green[] and plain", fnt_Game, ta_Left);
    auto* scroll = new TVynLabelScroll(top, 900, 200, 110, 24, "Rising|credits", fnt_Game, ta_Left);
    // Dating the start 700 ms back catches the label in mid-scroll; starting it now would show
    // only the first moment of the movement.
    scroll->ScrollStart = GetTimeMs() - 700;
    auto* wrap =
        new TVynLabel(top, 320, 180, 120, 40, "A wrapped label with several words", fnt_Game, ta_Left);
    wrap->SetAutoWrap(true);
    auto* shape = new TVynShape(top, 450, 180, 40, 30);
    shape->FillColor = 0x8000FF00;
    shape->LineColor = 0xFFFFFFFF;
    auto* bevel = new TVynBevel(top, 500, 180, 40, 30);
    bevel->HalfBright = true;
    auto* img = new TVynImage(top, 550, 176, 40, 40, 320, rx_GUI);
    img->ImageCenter();
    auto* imgH = new TVynImage(top, 600, 176, 40, 40, 320, rx_GUI);
    imgH->ImageCenter();
    imgH->Highlight = true;
    auto* imgD = new TVynImage(top, 650, 176, 40, 40, 320, rx_GUI);
    imgD->ImageCenter();
    imgD->Disable();
    auto* stack = new TVynImageStack(top, 700, 176, 100, 44, 150, 151, rx_GUI);
    stack->SetCount(7, 4, 3);
    auto* sw = new TVynColorSwatch(top, 820, 150, 8, 4, 12);
    std::vector<uint32_t> colours;
    // Red climbs by 8 a step while green falls by 8, with blue fixed at 0x40: entry 0 has red 0
    // and green 255, entry 29 has red 232 and green 23. Keep the count at 32 or below, since at i
    // = 32 red would be 256 and spill into the green byte.
    for (int i = 0; i < 30; i++)
        colours.push_back(0xFF000000u | uint32_t(i * 8) | uint32_t(255 - i * 8) << 8 | 0x400000u);
    sw->SetColors(colours);
    sw->SelectedIndex = 9;

    // Bars and rows.
    Caption(top, 8, 226, "Percent bar, ware rows, track bars, scroll bars");
    auto* pb = new TVynPercentBar(top, 8, 242, 200, 20, fnt_Mini);
    // Positions are fractions of the bar. The caption is plain text and has to be changed by hand
    // along with this value.
    pb->SetPosition(0.35f);
    pb->SetSeek(0.7f);
    pb->Caption = "35 %";
    auto* rr = new TVynResourceRow(top, 216, 242, 180, 20);
    rr->RX = rx_GUI;
    rr->TexID = 351;
    rr->Caption = "Trunks";
    rr->ResourceCount = 5;
    auto* orow = new TVynResourceOrderRow(top, 404, 242, 250, 20);
    orow->RX = rx_GUI;
    orow->TexID = 355;
    orow->Caption = "Order";
    orow->ResourceCount = 3;
    orow->OrderCount = 7;
    auto* cr = new TVynCostsRow(top, 662, 242, 180, 20);
    cr->RX = rx_GUI;
    cr->TexID = 351;
    cr->TexID2 = 352;
    cr->Caption = "Costs";
    auto* tb = new TVynTrackBar(top, 8, 268, 200, 0, 20);
    tb->SetCaption("Track bar");
    tb->Position = 14;
    auto* tb2 = new TVynTrackBar(top, 216, 288, 200, 0, 100);
    tb2->Position = 60;
    tb2->Disable();
    auto* hs = new TVynScrollBar(top, 424, 288, 200, 20, sa_Horizontal, bb_Menu);
    // The maximum is set before the position, so 5 is already within the range when it arrives.
    hs->SetMaxValue(20);
    hs->SetPosition(5);
    auto* hs2 = new TVynScrollBar(top, 632, 288, 200, 20, sa_Horizontal, bb_Game);
    // A maximum of 0 shows the bar when there is nothing to scroll.
    hs2->SetMaxValue(0);

    // Lists.
    Caption(top, 8, 316, "Memo, list box, column list, drop boxes");
    auto* memo = new TVynMemo(top, 8, 332, 220, 120, fnt_Game, bb_Menu);
    memo->SetAutoWrap(true);
    memo->SetText("A memo wraps its text to its width.|Lines break at bars.|[$00FFFF]Colour tags[] work "
                  "within a row.|One|Two|Three|Four|Five");
    auto* lb = new TVynListBox(top, 236, 332, 160, 120, fnt_Game, bb_Menu);
    for (int i = 1; i <= 9; i++) lb->AddItem("List item " + std::to_string(i));
    lb->ItemIndex = 2;
    auto* cl = new TVynColumnListBox(top, 404, 332, 300, 120, fnt_Game, bb_Menu);
    cl->SetColumns(fnt_Outline, {"Name", "Size", "Kind"}, {0, 140, 210});
    // The handler is empty because the gallery paints once and delivers no clicks.
    cl->SetOnColumnClick([](int32_t) {});
    // These fields only set the header's sort mark; the loop below decides the row order, from Map
    // 1 with size 64 to Map 6 with size 384.
    cl->Header->SortIndex = 1;
    cl->Header->SortDirection = sd_Down;
    for (int i = 1; i <= 6; i++)
        cl->AddItem(
            MakeListRow({"Map " + std::to_string(i), std::to_string(64 * i), i % 2 ? "Fight" : "Build"},
                        {0xFFFFFFFF, 0xFF00FFFF, 0xFFFFFF00}, {TVynPic{}, TVynPic{}, TVynPic{}}, i));
    cl->ItemIndex = 1;
    auto* dClosed = new TVynDropList(top, 712, 332, 140, 20, fnt_Game, "Choose", bb_Menu);
    dClosed->SetItems("Alpha\nBeta\nGamma");
    // An index of -1 selects no item, unlike the open list below.
    dClosed->SetItemIndex(-1);
    auto* dc = new TVynDropColumns(top, 860, 332, 150, 20, fnt_Game, "Players", bb_Menu);
    dc->SetColumns(fnt_Outline, {"Colour", "Name"}, {0, 50});
    dc->AddItem(MakeListRow({"", "Red"}, {0xFF0000FF, 0xFFFFFFFF}));
    dc->SetItemIndex(0);
    auto* dOpen = new TVynDropList(top, 712, 362, 140, 20, fnt_Game, "Open", bb_Menu);
    dOpen->SetItems("One\nTwo\nThree\nFour");
    dOpen->SetItemIndex(1);
    // Opens the list directly, with no sender, after its items and selection are in place, so that
    // it is unfolded when the tree is painted.
    dOpen->ListShow(nullptr);

    // Map and graph.
    Caption(top, 8, 460, "Minimap view, dragger, graph");
    // The view is handed the addresses of these two locals, so they must stay alive until Paint
    // has run.
    TGalleryMinimap minimap;
    TGalleryFrame frame;
    auto* mv = new TVynMinimapView(top, 8, 476, 150, 150);
    mv->SetMinimap(&minimap);
    mv->SetViewport(&frame);
    mv->ShowStartLocations = true;
    auto* dr = new TVynDragger(top, 166, 476, 30, 12);
    dr->State.Include(csOver);
    auto* g = new TVynGraph(top, 210, 476, 600, 200);
    g->Caption = "Wares";
    g->MaxLength = 20;
    g->MaxTime = 1200;
    std::vector<uint32_t> a, b;
    // Twenty samples match MaxLength. The first curve rises from 0 to 361 and the second falls
    // from 200 to 105, so they cross between samples 11 and 12; the unsigned subtraction stays
    // above zero throughout.
    for (uint32_t i = 0; i < 20; i++) {
        a.push_back(i * i);
        b.push_back(200 - i * 5);
    }
    g->AddLine("Player 1", 0xFF0000FF, a, -1);
    g->AddLine("Player 2", 0xFF000000, b, -1);
    g->AddLine("Hidden", 0xFF00FF00, b, -1);
    // Line indices start at 0, so 2 is the third line added.
    g->SetLineVisible(2, false);

    // Has to come last, as this single pass draws whatever the tree holds at that moment.
    master.Paint();
}
