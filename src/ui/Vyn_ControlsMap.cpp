// Minimap view, dragger and graph.
#include <algorithm>
#include <cmath>

#include "Vyn_Clock.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_Controls.h"
#include "Vyn_Errors.h"
#include "Vyn_Math.h"

// ---------------------------------------------------------------- TVynMinimapView

bool TVynMinimapView::HasMap() const {
    // A source alone is not enough: with either side 0 there is no tile to report for a click, and
    // Paint would divide by zero.
    return Minimap && int32_t(Minimap->MapX()) * Minimap->MapY() != 0;
}

// Gives the screen rectangle that the map fills, centred in the direction of the shorter map side.
// Paint and LocalToMapCoords both use it, so a change here moves the picture and the reading of
// clicks together. Without a map it is an empty area at the view's corner.
TVynMinimapView::TArea TVynMinimapView::MapArea() const {
    if (!HasMap()) return {AbsLeft(), AbsTop(), 0, 0};
    const int32_t mx = Minimap->MapX(), my = Minimap->MapY();
    TArea a;
    if (my < mx) {
        a.Width = Width;
        // The shorter side shrinks in proportion: in a 200 by 200 view a map of 128 by 64 gets a
        // height of 200 * 64 / 128 = 100 and starts 50 pixels down.
        a.Height = Round(double(Height) * my / std::max(mx, 1));
        a.Left = AbsLeft();
        a.Top = AbsTop() + (Height - a.Height) / 2;
    } else {
        a.Width = Round(double(Width) * mx / std::max(my, 1));
        a.Height = Height;
        a.Left = AbsLeft() + (Width - a.Width) / 2;
        a.Top = AbsTop();
    }
    return a;
}

// Scales the offset inside the map area by tiles per pixel, then clamps it to 1 + Inset .. side -
// Inset. With 128 tiles over 200 pixels, an offset of 50 gives tile 32, and an offset of 0 gives
// 0, which Inset 0 raises to 1. Points beside the map therefore report its nearest edge.
TVynPoint TVynMinimapView::LocalToMapCoords(int32_t X, int32_t Y, int32_t Inset) const {
    VYN_ASSERT(Inset >= -1, "Min allowed inset is -1, to be within TVynPoint range of 0..n");
    VYN_ASSERT(HasMap(), "The minimap view has no map");
    const TArea a = MapArea();
    const int32_t mx = Minimap->MapX(), my = Minimap->MapY();
    // A view shrunk to nothing reports the first tile.
    const int32_t x = a.Width > 0 ? Round(double(X - a.Left) * mx / a.Width) : 1 + Inset;
    const int32_t y = a.Height > 0 ? Round(double(Y - a.Top) * my / a.Height) : 1 + Inset;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. On a 4 tile side with Inset 3 both bounds become 4.
    return {uint16_t(std::clamp(x, 1 + Inset, std::max(1 + Inset, mx - Inset))),
            uint16_t(std::clamp(y, 1 + Inset, std::max(1 + Inset, my - Inset)))};
}

void TVynMinimapView::MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    TVynControl::MouseDown(X, Y, Shift, Button);
    // A press counts as a drag of no distance, so OnChange hears of the tile without waiting for
    // the pointer to move.
    MouseMove(X, Y, Shift);
}

void TVynMinimapView::MouseMove(int32_t X, int32_t Y, TShiftState Shift) {
    TVynControl::MouseMove(X, Y, Shift);
    // While a single click is awaited, pressing and dragging report nothing here; MouseUp reports
    // the tile instead.
    if (Shift.Contains(ssLeft) && !ClickableOnce && OnChange && HasMap()) {
        const TVynPoint p = LocalToMapCoords(X, Y, 0);
        OnChange(this, p.X, p.Y);
    }
}

void TVynMinimapView::MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    TVynControl::MouseUp(X, Y, Shift, Button);
    if (ClickableOnce) {
        // Cleared before the handler runs, so that a handler can ask for another click by setting
        // it again. The flag is used up even when there is no map to report.
        ClickableOnce = false;
        if (OnMinimapClick && HasMap()) {
            const TVynPoint p = LocalToMapCoords(X, Y, 0);
            OnMinimapClick(this, p.X, p.Y);
        }
    }
}

// Layers go from bottom to top: map picture or bevel, alerts, viewport frame, start locations. The
// later layers divide by the map's sides, so they come after the HasMap test.
void TVynMinimapView::Paint() {
    TVynControl::Paint();
    const TArea a = MapArea();
    if (Minimap && Minimap->TextureID() != 0)
        TRenderUI::DrawTexture(a.Left, a.Top, a.Width, a.Height,
                               TTexture{Minimap->TextureID(), Minimap->TexRangeX(), Minimap->TexRangeY()},
                               0xFFFFFFFFu);
    else
        TRenderUI::DrawBevel(a.Left, a.Top, a.Width, a.Height, false, 0.5f);
    if (!HasMap()) return;
    const int32_t mx = Minimap->MapX(), my = Minimap->MapY();
    if (Minimap->HasAlerts())
        for (int32_t i = 0; i < Minimap->AlertCount(); i++) {
            const TMinimapAlertIcon al = Minimap->GetAlert(i);
            if (!al.ShownOnMinimap) continue;
            // A triangle wave over each second: 1 at 0 ms, 0.5 at 250 ms, 0 at 500 ms and back up.
            // It is passed as the icon's lightness, which makes the alerts pulse.
            const float l = std::fabs(float(GetTimeMs() % 1000) / 500 - 1);
            // The point is held 4 pixels inside the map area before the icon's own offset is
            // added.
            const int32_t x = std::clamp(Round(double(al.Loc.X) * a.Width / mx), 4, std::max(4, a.Width - 4));
            const int32_t y =
                std::clamp(Round(double(al.Loc.Y) * a.Height / my), 4, std::max(4, a.Height - 4));
            TRenderUI::DrawPicture(a.Left + x + al.Offset.X, a.Top + y + al.Offset.Y, rx_GUI, al.Icon,
                                   al.Color, true, l);
        }
    if (Viewport) {
        const TVynRect r = Viewport->GetMinimapFrame();
        if ((r.Right - r.Left) * (r.Bottom - r.Top) > 0)
            TRenderUI::DrawRect(a.Left + Round(double(a.Width) * r.Left / mx),
                                a.Top + Round(double(r.Top) * a.Height / my),
                                Round(double(a.Width) * (r.Right - r.Left) / mx),
                                Round(double(r.Bottom - r.Top) * a.Height / my), 1, 0xFFFFFFFFu);
    }
    if (ShowStartLocations) {
        // Finds the screen position of a player's start and returns false for {0, 0}, which stands
        // for no start. The margin of 8 equals the circle's radius, so a start at tile 2 of 128 on
        // a 200 pixel area moves from 3 to 8 and its circle stays inside.
        auto place = [&](int32_t i, int32_t& x, int32_t& y) {
            const TVynPoint s = Minimap->PlayerStart(i);
            x = a.Left + std::clamp(Round(double(a.Width) * s.X / mx), 8, std::max(8, a.Width - 8));
            y = a.Top + std::clamp(Round(double(a.Height) * s.Y / my), 8, std::max(8, a.Height - 8));
            return !(s.X == 0 && s.Y == 0);
        };
        int32_t x, y;
        for (int32_t i = 1; i <= 8; i++)
            if (place(i, x, y)) TRenderUI::DrawCircle(x, y, 8, Minimap->PlayerColor(i));
        // The numbers get a second pass so that the circle of a neighbouring start can't cover
        // them.
        for (int32_t i = 1; i <= 8; i++)
            if (place(i, x, y))
                TRenderUI::WriteText(x, y - 6, 16, std::to_string(i), fnt_Outline, ta_Center, 0xFFFFFFFFu);
    }
}

// ---------------------------------------------------------------- TVynDragger

void TVynDragger::SetBounds(int32_t aMinusX, int32_t aMinusY, int32_t aPlusX, int32_t aPlusY) {
    // Only the limits change here; the current offset is brought inside them by the next drag.
    MinusX = aMinusX;
    MinusY = aMinusY;
    PlusX = aPlusX;
    PlusY = aPlusY;
}

void TVynDragger::MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    TVynControl::MouseDown(X, Y, Shift, Button);
    // Keeps the press point less the current offset, so the dragger doesn't jump when grabbed.
    // Pressed at 130 with an offset of 20, StartX is 110, and moving to 150 gives an offset of 40,
    // or PlusX if that is less.
    StartX = X - PositionX;
    StartY = Y - PositionY;
    MouseMove(X, Y, Shift);
}

void TVynDragger::MouseMove(int32_t X, int32_t Y, TShiftState Shift) {
    TVynControl::MouseMove(X, Y, Shift);
    // Hovering without a press must not shift the offset.
    if (!State.Contains(csDown)) return;
    // Bounds given the wrong way round pin the offset at the lower one.
    PositionX = std::max(MinusX, std::min(X - StartX, PlusX));
    PositionY = std::max(MinusY, std::min(Y - StartY, PlusY));
    if (OnMove) OnMove(this, PositionX, PositionY);
}

void TVynDragger::MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    TVynControl::MouseUp(X, Y, Shift, Button);
}

void TVynDragger::Paint() {
    TVynControl::Paint();
    TButtonDrawState st;
    if (State.Contains(csDown)) st.Include(bds_Down);
    if (State.Contains(csOver) && Enabled) st.Include(bds_Highlight);
    if (!Enabled) st.Include(bds_Disabled);
    TRenderUI::Draw3DButton(AbsLeft(), AbsTop(), Width, Height, rx_GUI, 0, 0xFFFF00FF, st, bb_Game);
}

// ---------------------------------------------------------------- TVynGraph

TVynGraph::TVynGraph(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight) {}

// MaxLength has to be set beforehand: it decides how many leading values are copied, and while it
// is 0 the call adds nothing. Surplus values are dropped.
void TVynGraph::AddLine(const std::string& aTitle, uint32_t aColor, const std::vector<uint32_t>& aValues,
                        int32_t aTag) {
    if (MaxLength == 0) return;
    VYN_ASSERT(aValues.size() >= MaxLength, "Not enough values");
    TGraphLine l;
    l.Title = aTitle;
    l.Tag = aTag;
    l.Color = aColor;
    l.Visible = true;
    l.Values.assign(aValues.begin(), aValues.begin() + MaxLength);
    Lines.push_back(std::move(l));
    UpdateMaxValue();
}

void TVynGraph::Clear() {
    Lines.clear();
    MaxValue = 0;
}

// Returns a copy, so changing it doesn't touch the graph; visibility goes through SetLineVisible,
// which also updates the scale.
TGraphLine TVynGraph::GetLine(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index < LineCount(), "Graph line index out of range");
    return Lines[size_t(Index)];
}

void TVynGraph::SetLineVisible(int32_t Index, bool Value) {
    VYN_ASSERT(Index >= 0 && Index < LineCount(), "Graph line index out of range");
    Lines[size_t(Index)].Visible = Value;
    UpdateMaxValue();
}

// Hidden lines don't count, so the scale follows what is shown. This has to run after each change
// to the lines or their visibility; with none visible the result is 0.
void TVynGraph::UpdateMaxValue() {
    MaxValue = 0;
    for (const TGraphLine& l : Lines)
        if (l.Visible)
            for (uint32_t v : l.Values) MaxValue = std::max(MaxValue, v);
}

uint32_t TVynGraph::TopValue() const {
    // Leaves about a tenth of headroom, and at least 1: a maximum of 100 gives 110, a maximum of 0
    // gives 1, so an empty graph still has a top to divide by.
    return std::max<uint32_t>(MaxValue + 1, uint32_t(RoundI64(double(MaxValue) * 1.1)));
}

// Raises the lightness to at least 0.2, keeping hue and saturation, so dark colours stay visible.
// Red is the lowest byte, and the result is fully opaque.
uint32_t TVynGraph::SeriesColor(uint32_t Color) {
    float h, s, l;
    RGBToHSL(uint8_t(Color), uint8_t(Color >> 8), uint8_t(Color >> 16), h, s, l);
    uint8_t r, g, b;
    HSLToRGB(h, s, std::max(l, 0.2f), r, g, b);
    return r | uint32_t(g) << 8 | uint32_t(b) << 16 | 0xFF000000u;
}

// Takes the first step that gives fewer than ten labels. For a top of 110 the steps 1, 5 and 10
// give 110, 22 and 11, so 50 is used and the labels are 50 and 100. If no step fits, the list is
// empty.
std::vector<uint32_t> TVynGraph::ValueLabels() const {
    static const uint32_t steps[] = {1, 5, 10, 50, 100, 500, 1000, 5000, 10000, 50000};
    const uint32_t top = TopValue();
    std::vector<uint32_t> out;
    for (uint32_t s : steps)
        if (top / s < 10) {
            for (uint32_t i = 1; i <= top / s; i++) out.push_back(i * s);
            break;
        }
    return out;
}

// Works like ValueLabels but with fewer than six labels: a MaxTime of 3600 passes over 30, 60 and
// 300 and yields 900, 1800, 2700 and 3600.
std::vector<uint32_t> TVynGraph::TimeLabels() const {
    static const uint32_t steps[] = {30, 60, 300, 900, 1800, 3600, 7200, 10800, 14400, 18000};
    std::vector<uint32_t> out;
    for (uint32_t s : steps)
        if (MaxTime / s < 6) {
            for (uint32_t i = 1; i <= MaxTime / s; i++) out.push_back(i * s);
            break;
        }
    return out;
}

void TVynGraph::MouseMove(int32_t X, int32_t Y, TShiftState Shift) {
    TVynControl::MouseMove(X, Y, Shift);
    ItemHighlight = -1;
    // The row can lie past the last line, so Paint checks it before indexing. The 2 matches the
    // titles, which are drawn 2 pixels above their row.
    if (OverLegend(X) && ItemHeight > 0) ItemHighlight = (Y - AbsTop() + 2) / ItemHeight;
}

void TVynGraph::MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    TVynControl::MouseUp(X, Y, Shift, Button);
    if (!OverLegend(X) || ItemHeight == 0) return;
    const int32_t row = (Y - AbsTop() + 2) / ItemHeight;
    if (row >= 0 && row <= LineCount() - 1) {
        Lines[size_t(row)].Visible = !Lines[size_t(row)].Visible;
        UpdateMaxValue();
    }
}

void TVynGraph::Paint() {
    TVynControl::Paint();
    // The plot leaves 40 pixels at the left for value labels, 20 below for times, and LegendWidth
    // at the right.
    const int32_t gl = AbsLeft() + 40, gt = AbsTop(), gr = AbsLeft() + Width - LegendWidth,
                  gb = AbsTop() + Height - 20;
    const int32_t gw = gr - gl, gh = gb - gt;
    const uint32_t top = TopValue();
    // ItemHighlight can still name a row after the pointer has left, so it counts only together
    // with csOver.
    const bool over = State.Contains(csOver);
    for (int32_t i = 0; i < LineCount(); i++) {
        const TGraphLine& l = Lines[size_t(i)];
        uint32_t lineColour = SeriesColor(l.Color), textColour = 0xFFFFFFFFu;
        if (over && i == ItemHighlight) lineColour = textColour = 0xFFFF00FFu;
        if (l.Visible) TRenderUI::DrawPlot(gl, gt, gw, gh, l.Values, top, lineColour, 2);
        TRenderUI::DrawLayer(gr + 5, gt + ItemHeight * i, 11, 11, lineColour, 0);
        if (l.Visible)
            TRenderUI::WriteText(gr + 5, gt + ItemHeight * i - 3, 0, "v", fnt_Game, ta_Left, 0xFF000000u);
        TRenderUI::WriteText(gr + 18, gt + ItemHeight * i - 2, 0, l.Title, fnt_Game, ta_Left, textColour);
    }
    // The highlighted line is drawn again, thicker, to lie above the others. A hidden one is left
    // out, as its values weren't counted in the top.
    if (over && ItemHighlight >= 0 && ItemHighlight <= LineCount() - 1 &&
        Lines[size_t(ItemHighlight)].Visible)
        TRenderUI::DrawPlot(gl, gt, gw, gh, Lines[size_t(ItemHighlight)].Values, top, 0xFFFF00FFu, 3);
    TRenderUI::DrawRect(gl, gt, gw, gh, 1, 0xFFFFFFFFu);
    TRenderUI::WriteText(gl + 5, gt + 5, 0, Caption, Font, ta_Left, 0xFFFFFFFFu);
    TRenderUI::WriteText(gl - 5, gb + 5, 0, "0", fnt_Game, ta_Right, 0xFFFFFFFFu);
    for (uint32_t v : ValueLabels()) {
        // Uses the same scale as DrawPlot, so the ticks line up with the curves: 55 of a top of
        // 110 sits halfway up.
        const int32_t y = gt + Round((1 - double(v) / top) * gh);
        TRenderUI::WriteText(gl - 5, y - 6, 0, std::to_string(v), fnt_Game, ta_Right, 0xFFFFFFFFu);
        TRenderUI::DrawLayer(gl - 2, y, 5, 2, 0xFFFFFFFFu, 0);
    }
    // A game of no time has no time axis (the labels' table never fits 0 either way).
    if (MaxTime == 0) return;
    for (uint32_t t : TimeLabels()) {
        const int32_t x = gl + Round(double(t) / MaxTime * gw);
        TRenderUI::DrawLayer(x, gb - 2, 2, 5, 0xFFFFFFFFu, 0);
        TRenderUI::WriteText(x, gb + 4, 0, FormatDuration(t / 86400.0), fnt_Game, ta_Left, 0xFFFFFFFFu);
    }
}
