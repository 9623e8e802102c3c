// Track bar, scroll bar, memo, list box, list header, column list box and the drop boxes.
#include <algorithm>

#include "Vyn_Controls.h"
#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_ResourceSprites.h"

// Turns mouse, wheel and key input into positions and selected rows for sliders, scrolling text,
// lists and drop-down boxes, and paints them. A press goes through MouseDown into MouseMove, so
// clicking and dragging share one path. The memo and both lists take their first visible row from
// a TVynScrollBar, whose range UpdateScrollBar derives again after the row count or the height
// changes. Arrows, bars and headers are separate controls on the same parent as their owner, so
// the owner passes on moves, visibility and enabling. Drop boxes put their list on the master
// panel and place it again each time it opens.
static int32_t Sign(int32_t V) {
    return V > 0 ? 1 : V < 0 ? -1 : 0;
}

// A press on a row of either list: a new selection restarts the double-click timer, so a double
// click fires only when both clicks land on the same row.
static void SelectRow(TVynControl* Self, int16_t& ItemIndex, int32_t NewIndex, const TNotifyEvent& OnChange) {
    // A drag that stays on one row ends here, so OnChange does not fire on every mouse move.
    if (NewIndex == ItemIndex) return;
    // The index is stored before OnChange runs, so the handler already reads the new selection.
    ItemIndex = int16_t(NewIndex);
    Self->TimeOfLastClick = 0;
    if (OnChange) OnChange(Self);
}

// One row per wheel message, whatever its size; the selection stays.
static void WheelRows(TVynScrollBar* Bar, int32_t WheelDelta) {
    // A positive delta scrolls up: from position 5, a delta of 360 gives 4, the same as a delta of
    // 120. SetPosition clamps at both ends and does not raise the bar's OnChange.
    Bar->SetPosition(Bar->Position - Sign(WheelDelta));
}

// The selection bar when the selected row is in view.
static void PaintSelection(int32_t X, int32_t RowsTop, int32_t Width, int32_t ItemIndex, int32_t TopIndex,
                           int32_t VisibleRows, int32_t ItemHeight) {
    // With TopIndex 3 and 5 visible rows, index 7 lies 4 rows down and is drawn, while index 8 is
    // out of view. An ItemIndex of -1 means no selection.
    if (ItemIndex != -1 && ItemIndex - TopIndex >= 0 && ItemIndex - TopIndex <= VisibleRows - 1)
        TRenderUI::DrawLayer(X, RowsTop + (ItemIndex - TopIndex) * ItemHeight, Width, ItemHeight, 0x88888888u,
                             0xFFFFFFFFu);
}

// ---------------------------------------------------------------- TVynTrackBar

TVynTrackBar::TVynTrackBar(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, uint16_t aMin,
                           uint16_t aMax)
    : TVynControl(aParent, aLeft, aTop, aWidth, 0), MinValue(aMin), MaxValue(aMax),
      Position(uint16_t((aMin + aMax) / 2)) {
    // The base constructor got a height of 0; this call sets the real one from the track and the
    // empty caption.
    SetCaption("");
}

// A caption of nothing but spaces and tabs takes no height, so the track moves up to the top of
// the control. Height always follows from the caption here, and MouseMove and Paint both offset
// the track by CaptionHeight.
void TVynTrackBar::SetCaption(const std::string& Text) {
    Caption = Text;
    const bool blank = Text.find_first_not_of(" \t") == std::string::npos;
    CaptionHeight = blank ? 0 : 20;
    Height = TrackHeight + CaptionHeight;
}

// Paint writes the position on the thumb, so a maximum of three or more digits makes it half as
// wide again. PositionAt and Paint must both use this width, or the thumb would not sit under the
// mouse.
int32_t TVynTrackBar::ThumbWidth() const {
    const int32_t w = UISprite(rx_GUI, 132).PxWidth;
    return MaxValue >= 100 ? Round(w * 1.5) : w;
}

// Maps a mouse x to a position, with the thumb centred on the mouse and the result snapped to
// steps counted from MinValue.
uint16_t TVynTrackBar::PositionAt(int32_t X) const {
    const int32_t span = Width - ThumbWidth() - 4;
    // No range or no room to slide in: the position stays.
    if (MaxValue <= MinValue || span <= 0 || Step == 0) return Position;
    // Half the thumb is taken off so that its centre follows the mouse. With a width of 204 and a
    // thumb of 20 the span is 180, and x = 100 inside the control gives (100 - 10) / 180 = 0.5.
    const double f = double(X - AbsLeft() - ThumbWidth() / 2) / span;
    // Steps count from MinValue, not from 0: for 10 to 23 in steps of 5, the right end gives 13 /
    // 5, rounded to 3, so 10 + 15 = 25, which the clamp brings back to 23.
    const int64_t p = int64_t(MinValue) + int64_t(Step) * RoundI64(f * (MaxValue - MinValue) / Step);
    // The clamp must come before the cast: a mouse left of the track gives a value below MinValue,
    // and a negative one would wrap to a large uint16_t.
    return uint16_t(std::clamp<int64_t>(p, MinValue, MaxValue));
}

// A press is handled as the first step of a drag, so the thumb jumps to the mouse at once.
void TVynTrackBar::MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    TVynControl::MouseDown(X, Y, Shift, Button);
    MouseMove(X, Y, Shift);
}

// The position follows the mouse only while the left button is down and the mouse is level with
// the track; a press on the caption leaves it alone. OnChange fires only when the snapped position
// differs, not for each pixel moved.
void TVynTrackBar::MouseMove(int32_t X, int32_t Y, TShiftState Shift) {
    TVynControl::MouseMove(X, Y, Shift);
    uint16_t newPos = Position;
    const int32_t dy = Y - AbsTop() - CaptionHeight;
    if (Shift.Contains(ssLeft) && dy >= 0 && dy <= TrackHeight) newPos = PositionAt(X);
    if (newPos != Position) {
        Position = newPos;
        if (OnChange) OnChange(this);
    }
}

// The thumb is placed by the reverse of PositionAt, over the same span of Width - thumb - 4, with
// the 2 pixel inset added when drawing.
void TVynTrackBar::Paint() {
    TVynControl::Paint();
    const int32_t a = AbsLeft(), t = AbsTop();
    const uint32_t c = Enabled ? 0xFFFFFFFFu : 0xFF888888u;
    if (!Caption.empty()) TRenderUI::WriteText(a, t, Width, Caption, Font, ta_Left, c);
    TRenderUI::DrawBevel(a + 2, t + CaptionHeight + 2, Width - 4, TrackHeight - 4, false, 0.5f);
    const int32_t tw = ThumbWidth();
    // An empty range draws the thumb at the start of the track.
    const int32_t thumbPos =
        MaxValue > MinValue ? Round(double(Position - MinValue) / (MaxValue - MinValue) * (Width - tw - 4))
                            : 0;
    TRenderUI::DrawPictureStretched(a + thumbPos + 2, t + CaptionHeight, tw, UISprite(rx_GUI, 132).PxHeight,
                                    rx_GUI, 132, true, 0);
    TRenderUI::WriteText(a + thumbPos + tw / 2 + 2, t + CaptionHeight + 3, 0, std::to_string(Position),
                         fnt_Metal, ta_Center, c);
}

// ---------------------------------------------------------------- TVynScrollBar

TVynScrollBar::TVynScrollBar(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                             TScrollAxis aAxis, TButtonBackground aStyle)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), ScrollAxis(aAxis), Style(aStyle) {
    // The arrows are squares as wide as the bar is thick, one at each end, and TrackLength
    // subtracts the same two squares.
    if (aAxis == sa_Vertical) {
        ScrollDec = new TVynButton(aParent, aLeft, aTop, aWidth, aWidth, 591, rx_GUI, aStyle);
        ScrollInc =
            new TVynButton(aParent, aLeft, aTop + aHeight - aWidth, aWidth, aWidth, 590, rx_GUI, aStyle);
    } else {
        ScrollDec = new TVynButton(aParent, aLeft, aTop, aHeight, aHeight, 2, rx_GUI, aStyle);
        ScrollInc =
            new TVynButton(aParent, aLeft + aWidth - aHeight, aTop, aHeight, aHeight, 3, rx_GUI, aStyle);
    }
    // The handlers hold this bar's pointer, so the bar must live as long as its arrows can be
    // clicked. The wheel is passed on as well, so scrolling also works with the mouse over an
    // arrow.
    ScrollDec->OnClick = [this](TVynControl* S) { DecPosition(S); };
    ScrollInc->OnClick = [this](TVynControl* S) { IncPosition(S); };
    ScrollDec->OnMouseWheel = [this](TVynControl* S, int32_t D) { MouseWheel(S, D); };
    ScrollInc->OnMouseWheel = [this](TVynControl* S, int32_t D) { MouseWheel(S, D); };
    UpdateThumbSize();
}

// A negative bound becomes 0. The bar is enabled only while there is a range to scroll, and
// setting the position to itself pulls it into the new range.
void TVynScrollBar::SetMinValue(int32_t Value) {
    MinValue = std::max(0, Value);
    SetEnabled(MinValue < MaxValue);
    SetPosition(Position);
}

// Lists pass their row count minus the visible rows, which is negative when everything fits; it
// becomes 0 here, and with a MinValue of 0 that disables the bar. TVynListBox relies on this to
// hide its bar.
void TVynScrollBar::SetMaxValue(int32_t Value) {
    MaxValue = std::max(0, Value);
    SetEnabled(MinValue < MaxValue);
    SetPosition(Position);
}

void TVynScrollBar::SetPosition(int32_t Value) {
    // std::clamp is undefined when the upper bound is below the lower one, so a reversed range is
    // handled first and gives MaxValue. No event is raised here; callers that act for the user
    // fire OnChange themselves.
    Position = MaxValue < MinValue ? MaxValue : std::clamp(Value, MinValue, MaxValue);
}

// OnChange fires even at the end of the range, where the clamp leaves the position as it was.
void TVynScrollBar::IncPosition(TVynControl* Sender) {
    SetPosition(Position + 1);
    if (OnChange) OnChange(this);
}

void TVynScrollBar::DecPosition(TVynControl* Sender) {
    SetPosition(Position - 1);
    if (OnChange) OnChange(this);
}

// The track is what remains between the two square arrows. It can be negative on a bar shorter
// than both arrows together.
int32_t TVynScrollBar::TrackLength() const {
    return ScrollAxis == sa_Vertical ? Height - 2 * Width : Width - 2 * Height;
}

void TVynScrollBar::UpdateThumbSize() {
    // The thumb takes a quarter of the track whatever the range: a bar 200 high and 20 wide has a
    // track of 160 and a thumb of 40. A negative track gives 0, and the upper limit keeps the
    // value within uint16_t.
    ThumbSize = uint16_t(std::clamp(std::max(0, TrackLength()) / 4, 0, 65535));
}

// Returns false, leaving NewPos untouched, when the point lies on an arrow or beyond the ends.
// Only the coordinate along the bar is checked.
bool TVynScrollBar::PositionAt(int32_t X, int32_t Y, int32_t& NewPos) const {
    const bool v = ScrollAxis == sa_Vertical;
    const int32_t p = v ? Y - AbsTop() : X - AbsLeft();
    const int32_t breadth = v ? Width : Height, length = v ? Height : Width;
    if (p < breadth || p > length - breadth) return false;
    const int32_t room = length - 2 * breadth - ThumbSize;
    // A track no longer than its thumb maps no position.
    if (room <= 0) return false;
    // The thumb is centred on the mouse. On a bar 200 long and 20 thick with a thumb of 40, the
    // room is 120, so a point at 100 gives (100 - 20 - 20) / 120 = 0.5, which is position 5 in a
    // range of 0 to 10.
    NewPos = Round((p - breadth - ThumbSize / 2.0) / room * (MaxValue - MinValue) + MinValue);
    return true;
}

void TVynScrollBar::SetHeight(int32_t Value) {
    TVynControl::SetHeight(Value);
    // The lower arrow is placed from Top, so a caller that also moves the bar must set Top before
    // the height.
    if (ScrollAxis == sa_Vertical) ScrollInc->SetTop(Round(Height + Top - Width));
    UpdateThumbSize();
}

void TVynScrollBar::SetVisible(bool Value) {
    TVynControl::SetVisible(Value);
    ScrollDec->SetVisible(Value);
    ScrollInc->SetVisible(Value);
}

// The arrows follow the bar, so a bar without a range has dead arrows too. SetMinValue and
// SetMaxValue come through here on each call.
void TVynScrollBar::SetEnabled(bool Value) {
    TVynControl::SetEnabled(Value);
    ScrollDec->SetEnabled(Value);
    ScrollInc->SetEnabled(Value);
}

void TVynScrollBar::MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    TVynControl::MouseDown(X, Y, Shift, Button);
    MouseMove(X, Y, Shift);
}

void TVynScrollBar::MouseMove(int32_t X, int32_t Y, TShiftState Shift) {
    TVynControl::MouseMove(X, Y, Shift);
    if (!Shift.Contains(ssLeft)) return;
    int32_t newPos = Position;
    // A point that maps to no position keeps the current one, so dragging past an end onto the
    // arrow does not jump.
    if (PositionAt(X, Y, newPos) && newPos != Position) {
        SetPosition(newPos);
        if (OnChange) OnChange(this);
    }
}

// Each wheel message moves one position and fires OnChange, unlike WheelRows, which moves the bar
// silently when the mouse is over the list itself.
void TVynScrollBar::MouseWheel(TVynControl* Sender, int32_t WheelDelta) {
    TVynControl::MouseWheel(Sender, WheelDelta);
    if (WheelDelta < 0) IncPosition(this);
    if (WheelDelta > 0) DecPosition(this);
}

void TVynScrollBar::Paint() {
    TVynControl::Paint();
    const int32_t a = AbsLeft(), t = AbsTop(), len = TrackLength();
    const bool v = ScrollAxis == sa_Vertical;
    if (v)
        TRenderUI::DrawBevel(a, t + Width, Width, Height - 2 * Width, false, BackAlpha);
    else
        TRenderUI::DrawBevel(a + Height, t, Width - 2 * Height, Height, false, BackAlpha);
    // With nothing to scroll there is no thumb: one in mid-track would promise more rows.
    if (MinValue >= MaxValue) return;
    // Reverse of PositionAt: position 5 of 0 to 10 with a track of 160 and a thumb of 40 gives 5 *
    // 120 / 10 = 60. The return above also keeps this division from a zero range.
    const int32_t offset = (Position - MinValue) * (len - ThumbSize) / (MaxValue - MinValue);
    const TButtonDrawState st;
    if (v)
        TRenderUI::Draw3DButton(a, t + Width + offset, Width, ThumbSize, rx_GUI, 0, 0xFFFF00FF, st, Style);
    else
        TRenderUI::Draw3DButton(a + Height + offset, t, ThumbSize, Height, rx_GUI, 0, 0xFFFF00FF, st, Style);
}

// ---------------------------------------------------------------- TVynMemo

TVynMemo::TVynMemo(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                   TVynFont aFont, TButtonBackground aStyle)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), Font(aFont) {
    // The bar is a sibling laid over the memo's right 20 pixels, not a child, so size, visibility
    // and enabling are passed on by hand below.
    ScrollBar = new TVynScrollBar(aParent, aLeft + aWidth - 20, aTop, 20, aHeight, sa_Vertical, aStyle);
    UpdateScrollBar();
}

// Splits text at \n, \r and \r\n, and also at '|' when BarsToo is set. Two breaks in a row keep an
// empty line between them: "a||b" gives a, an empty line and b. Empty text gives no lines.
static std::vector<std::string> SplitLines(const std::string& Text, bool BarsToo) {
    std::vector<std::string> out;
    if (Text.empty()) return out;
    std::string cur;
    for (size_t i = 0; i < Text.size(); i++) {
        const char c = Text[i];
        if ((BarsToo && c == '|') || c == '\n') {
            out.push_back(cur);
            cur.clear();
        } else if (c == '\r') {
            // The \r of a \r\n pair is dropped and the \n then ends the line, so the pair counts
            // as one break.
            if (i + 1 < Text.size() && Text[i + 1] == '\n') continue;
            out.push_back(cur);
            cur.clear();
        } else
            cur += c;
    }
    // A trailing break ends the last line; it opens no empty one.
    const char last = Text.back();
    if (!((BarsToo && last == '|') || last == '\n' || last == '\r')) out.push_back(cur);
    return out;
}

// Counts '|' as a break in every case, so it matches SplitLines only when that is called with
// BarsToo, as the memo does.
static bool EndsWithBreak(const std::string& Text) {
    return !Text.empty() && (Text.back() == '|' || Text.back() == '\n' || Text.back() == '\r');
}

void TVynMemo::SetText(const std::string& Value) {
    Text = Value;
    ReformatText();
}

void TVynMemo::AddText(const std::string& Value) {
    // Every line starts afresh in the layout, so only the new one is laid out: a line costs the
    // same however many came before, and the rows are those of the whole text laid out.
    const bool first = Text.empty();
    // The stored text keeps its own separator, so a later ReformatText rebuilds the same rows from
    // Text.
    if (!first) Text += '|';
    Text += Value;
    std::string t = Value;
    const TResourceFont* f = UIFonts();
    if (AutoWrap && f) t = f->WordWrap(t, Font, Width - ScrollBar->Width - 8, true);
    // A break that ended the layout so far opens an empty row once a line follows it.
    if (!first && FEndsWithBreak) Lines.emplace_back();
    const std::vector<std::string> rows = SplitLines(t, true);
    Lines.insert(Lines.end(), rows.begin(), rows.end());
    // An empty line added after others leaves the text ending in '|', so it counts as a break
    // though it adds no row yet. As the first text it leaves Text empty, and the next call starts
    // over.
    FEndsWithBreak = first ? EndsWithBreak(t) : t.empty() || EndsWithBreak(t);
    UpdateScrollBar();
}

void TVynMemo::Clear() {
    Text.clear();
    Lines.clear();
    FEndsWithBreak = false;
    UpdateScrollBar();
}

void TVynMemo::SetAutoWrap(bool Value) {
    AutoWrap = Value;
    ReformatText();
}

// Lays out the whole text again, which is needed when the width or the wrapping changes. AddText
// must give the same rows and the same FEndsWithBreak as this does.
void TVynMemo::ReformatText() {
    std::string t = Text;
    const TResourceFont* f = UIFonts();
    // The bar's width is taken off even while the bar is hidden, so the wrapping does not change
    // when the bar appears. Without loaded fonts the text is split but not wrapped.
    if (AutoWrap && f) t = f->WordWrap(t, Font, Width - ScrollBar->Width - 8, true);
    Lines = SplitLines(t, true);
    FEndsWithBreak = EndsWithBreak(t);
    UpdateScrollBar();
}

void TVynMemo::UpdateScrollBar() {
    // The old maximum must be read before SetMaxValue replaces it, since it tells whether the
    // reader was near the end before the change.
    const int32_t oldMax = ScrollBar->MaxValue;
    ScrollBar->SetMaxValue(int32_t(Lines.size()) - VisibleRows());
    ScrollBar->SetVisible(Visible && ScrollBar->MaxValue != ScrollBar->MinValue);
    if (!ScrollDown)
        SetTopIndex(0);
    else if (oldMax - ScrollBar->Position <= 2)
        SetTopIndex(int32_t(Lines.size()));
}

void TVynMemo::SetHeight(int32_t Value) {
    TVynControl::SetHeight(Value);
    ScrollBar->SetHeight(Value);
    UpdateScrollBar();
}

// A new width changes where lines wrap, so the text is laid out again; SetHeight only changes how
// many rows fit and needs just the bar updated.
void TVynMemo::SetWidth(int32_t Value) {
    TVynControl::SetWidth(Value);
    ScrollBar->SetLeft(Round(Width + Left) - 20);
    ReformatText();
}

void TVynMemo::SetVisible(bool Value) {
    TVynControl::SetVisible(Value);
    // Showing the memo must not bring up a bar that has nothing to scroll.
    ScrollBar->SetVisible(Value && ScrollBar->MaxValue != ScrollBar->MinValue);
}

void TVynMemo::SetEnabled(bool Value) {
    TVynControl::SetEnabled(Value);
    ScrollBar->SetEnabled(Value);
}

void TVynMemo::MouseWheel(TVynControl* Sender, int32_t WheelDelta) {
    TVynControl::MouseWheel(Sender, WheelDelta);
    WheelRows(ScrollBar, WheelDelta);
}

void TVynMemo::Paint() {
    TVynControl::Paint();
    const int32_t a = AbsLeft(), t = AbsTop();
    const int32_t pw = ScrollBar->IsVisible() ? Width - ScrollBar->Width : Width;
    TRenderUI::DrawBevel(a, t, pw, Height, false, 0.5f);
    const int32_t n = std::min(int32_t(Lines.size()) - 1, VisibleRows() - 1);
    for (int32_t i = 0; i <= n; i++) {
        const size_t idx = size_t(TopIndex() + i);
        // Stops at the end of the text when the top row leaves fewer lines than fit.
        if (idx >= Lines.size()) break;
        TRenderUI::WriteText(a + 4, t + i * ItemHeight + 3, Width - 8, Lines[idx], Font, ta_Left,
                             0xFFFFFFFFu);
    }
}

// ---------------------------------------------------------------- Shared list behaviour

// Up and down keys of both lists: the new index is taken within the list and scrolled into
// view; the change event follows every up and down key.
static bool ListKeyDown(uint16_t Key, int16_t& ItemIndex, int32_t Count, int32_t VisibleRows,
                        TVynScrollBar* Bar, const TNotifyEvent& OnChange, TVynControl* Self) {
    // Returning false tells the caller to give the key to the base class; true means it has been
    // used here.
    if (Key != VK_UP && Key != VK_DOWN) return false;
    const int32_t newIndex = ItemIndex + (Key == VK_UP ? -1 : 1);
    // From no selection, Down gives 0 and selects the first row, while Up gives -2 and is refused.
    if (newIndex >= 0 && newIndex <= Count - 1) {
        ItemIndex = int16_t(newIndex);
        // Scrolls only as far as needed. With 5 visible rows from position 0, moving to row 5 sets
        // the position to 5 - 5 + 1 = 1, so row 5 becomes the last one shown; moving above the
        // view makes the row the first one.
        if (Bar->Position < ItemIndex - VisibleRows + 1)
            Bar->SetPosition(ItemIndex - VisibleRows + 1);
        else if (ItemIndex < Bar->Position)
            Bar->SetPosition(ItemIndex);
    }
    if (OnChange) OnChange(Self);
    return true;
}

// ---------------------------------------------------------------- TVynListBox

TVynListBox::TVynListBox(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                         TVynFont aFont, TButtonBackground aStyle)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), Font(aFont) {
    Focusable = true;
    ScrollBar = new TVynScrollBar(aParent, aLeft + aWidth - 20, aTop, 20, aHeight, sa_Vertical, aStyle);
    UpdateScrollBar();
}

void TVynListBox::UpdateScrollBar() {
    // The range must be set first, since it decides whether the bar is enabled, and the next line
    // reads that. Without AutoHideScrollBar the bar stays in view, disabled, when all rows fit.
    ScrollBar->SetMaxValue(Count() - VisibleRows());
    ScrollBar->SetVisible(Visible && (!AutoHideScrollBar || ScrollBar->Enabled));
}

void TVynListBox::AddItem(const std::string& Text) {
    Items.push_back(Text);
    UpdateScrollBar();
}

// Only line breaks separate items here; '|' is an ordinary character, unlike in the memo.
void TVynListBox::SetItems(const std::string& Text) {
    Items = SplitLines(Text, false);
    UpdateScrollBar();
}

void TVynListBox::Clear() {
    Items.clear();
    ItemIndex = -1;
    UpdateScrollBar();
}

void TVynListBox::SetAutoHideScrollBar(bool Value) {
    AutoHideScrollBar = Value;
    UpdateScrollBar();
}

void TVynListBox::SetItemHeight(uint8_t Value) {
    ItemHeight = Value;
    UpdateScrollBar();
}

void TVynListBox::SetBackAlpha(float Value) {
    BackAlpha = Value;
    ScrollBar->BackAlpha = Value;
}

// Throws ERangeError for an index outside the list, -1 included. The reference points into Items,
// so it must not be kept across a change of the list.
const std::string& TVynListBox::GetItem(int32_t Index) const {
    if (Index < 0 || Index >= Count())
        throw ERangeError("List index out of bounds (" + std::to_string(Index) + ")");
    return Items[size_t(Index)];
}

void TVynListBox::SetHeight(int32_t Value) {
    TVynControl::SetHeight(Value);
    ScrollBar->SetHeight(Value);
    UpdateScrollBar();
}

void TVynListBox::SetVisible(bool Value) {
    TVynControl::SetVisible(Value);
    UpdateScrollBar();
}

void TVynListBox::SetEnabled(bool Value) {
    TVynControl::SetEnabled(Value);
    ScrollBar->SetEnabled(Value);
}

bool TVynListBox::KeyDown(uint16_t Key, TShiftState Shift) {
    if (ListKeyDown(Key, ItemIndex, Count(), VisibleRows(), ScrollBar, OnChange, this)) return true;
    TVynControl::KeyDown(Key, Shift);
    return false;
}

void TVynListBox::MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    TVynControl::MouseDown(X, Y, Shift, Button);
    MouseMove(X, Y, Shift);
}

void TVynListBox::MouseMove(int32_t X, int32_t Y, TShiftState Shift) {
    TVynControl::MouseMove(X, Y, Shift);
    // A row height of 0 would divide by zero below.
    if (!Shift.Contains(ssLeft) || ItemHeight == 0) return;
    const int32_t a = AbsLeft(), t = AbsTop();
    const int32_t right = a + Width - (ScrollBar->IsVisible() ? ScrollBar->Width : 0);
    // Only the area of whole rows counts, so a press on a partly fitting row at the bottom is
    // ignored. The bar's strip is left out only while the bar is visible.
    if (X < a || X > right || Y < t || Y > t + VisibleRows() * ItemHeight - 1) return;
    int32_t newIndex = TopIndex() + (Y - t) / ItemHeight;
    // A press below the last row selects the last row, but the timer is cleared so it cannot
    // complete a double click. In an empty list the index becomes -1, and SelectRow does nothing
    // if nothing was selected.
    if (newIndex > Count() - 1) {
        TimeOfLastClick = 0;
        newIndex = Count() - 1;
    }
    SelectRow(this, ItemIndex, newIndex, OnChange);
}

void TVynListBox::MouseWheel(TVynControl* Sender, int32_t WheelDelta) {
    TVynControl::MouseWheel(Sender, WheelDelta);
    WheelRows(ScrollBar, WheelDelta);
}

void TVynListBox::Paint() {
    TVynControl::Paint();
    const int32_t a = AbsLeft(), t = AbsTop();
    const int32_t pw = ScrollBar->IsVisible() ? Width - ScrollBar->Width : Width;
    TRenderUI::DrawBevel(a, t, pw, Height, false, BackAlpha);
    const int32_t vr = VisibleRows();
    PaintSelection(a, t, pw, ItemIndex, TopIndex(), vr, ItemHeight);
    for (int32_t i = 0; i <= std::min(Count() - 1, vr - 1); i++) {
        if (TopIndex() + i >= Count()) break;
        TRenderUI::WriteText(a + 4, t + i * ItemHeight + 3, pw - 8, Items[size_t(TopIndex() + i)], Font,
                             ta_Left, 0xFFFFFFFFu);
    }
}

// ---------------------------------------------------------------- TVynListHeader

TVynListHeader::TVynListHeader(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth,
                               int32_t aHeight)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight) {}

// The arrays grow 8 entries at a time, so their size runs ahead of the columns in use; ColumnCount
// is the real count and bounds each loop over them.
void TVynListHeader::AddColumn(const std::string& aCaption, uint16_t aOffset) {
    if (ColumnCount >= int32_t(Captions.size())) {
        Captions.resize(Captions.size() + 8);
        Offsets.resize(Offsets.size() + 8);
    }
    Captions[size_t(ColumnCount)] = aCaption;
    Offsets[size_t(ColumnCount)] = aOffset;
    ColumnCount++;
}

void TVynListHeader::SetColumnCaption(int32_t Index, const std::string& aCaption) {
    VYN_ASSERT(Index >= 0 && Index < ColumnCount, "Column index out of range");
    Captions[size_t(Index)] = aCaption;
}

// The last column that starts left of X wins, so offsets must be added in rising order. With
// offsets 0, 50 and 120, an x of 60 inside the header gives column 1. Left of the first column the
// result is -1.
int32_t TVynListHeader::GetColumnIndex(int32_t X) const {
    int32_t r = -1;
    for (int32_t i = 0; i < ColumnCount; i++)
        if (Offsets[size_t(i)] < X - AbsLeft()) r = i;
    return r;
}

uint16_t TVynListHeader::GetColumnOffset(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index <= ColumnCount - 1, "Column index out of range");
    return Offsets[size_t(Index)];
}

void TVynListHeader::DoClick(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    const int32_t col = GetColumnIndex(X);
    if (col != -1 && OnColumnClick) {
        // A first click on a column sorts down, a second one up, a third down again; moving to
        // another column starts at down. Both fields are set before the handler runs, so it can
        // read the new order.
        SortDirection = col == SortIndex && SortDirection == sd_Down ? sd_Up : sd_Down;
        SortIndex = col;
        OnColumnClick(col);
        return;
    }
    // Reached only when no column was hit or no column handler is set, so a column click does not
    // also raise the ordinary click.
    TVynControl::DoClick(X, Y, Shift, Button);
}

void TVynListHeader::MouseMove(int32_t X, int32_t Y, TShiftState Shift) {
    TVynControl::MouseMove(X, Y, Shift);
    ColumnHighlight = GetColumnIndex(X);
}

void TVynListHeader::Paint() {
    TVynControl::Paint();
    const int32_t a = AbsLeft(), t = AbsTop();
    for (int32_t i = 0; i < ColumnCount; i++) {
        const int32_t off = Offsets[size_t(i)];
        // A column ends where the next one starts, and the last takes the rest of the header. The
        // loop stops at the first column without width, which happens when the header is narrower
        // than the offsets.
        const int32_t cw = i == ColumnCount - 1 ? Width - off : Offsets[size_t(i + 1)] - off;
        if (cw < 1) break;
        TRenderUI::DrawBevel(a + off, t, cw, Height, true, BackAlpha);
        // Highlight and sort arrow appear only with a click handler, since without one the columns
        // cannot be sorted.
        if (OnColumnClick && State.Contains(csOver) && i == ColumnHighlight)
            TRenderUI::DrawLayer(a + off, t, cw, Height, 0x20FFFFFFu, 0);
        TRenderUI::WriteText(a + off + 4, t + 4, 0, Captions[size_t(i)], Font, ta_Left, 0xFFFFFFFFu);
        if (OnColumnClick && i == SortIndex && SortDirection != sd_None)
            TRenderUI::DrawPictureStretched(a + off + cw - 14, t + 6, 10, 11, rx_GUI,
                                            SortDirection == sd_Up ? 59 : 60, true, 0);
    }
}

// ---------------------------------------------------------------- Rows

TVynListRow MakeListRow(const std::vector<std::string>& Captions, int32_t Tag) {
    // The shorter forms fill in opaque white and then empty pictures, each passing on to the next,
    // so the length checks sit in the fullest form alone.
    return MakeListRow(Captions, std::vector<uint32_t>(Captions.size(), 0xFFFFFFFFu), Tag);
}

TVynListRow MakeListRow(const std::vector<std::string>& Captions, const std::vector<uint32_t>& Colors,
                        int32_t Tag) {
    return MakeListRow(Captions, Colors, std::vector<TVynPic>(Captions.size(), TVynPic{}), Tag);
}

TVynListRow MakeListRow(const std::vector<std::string>& Captions, const std::vector<uint32_t>& Colors,
                        const std::vector<TVynPic>& Pics, int32_t Tag) {
    // The loop indexes all three lists by the number of captions, so a shorter list would be read
    // past its end.
    VYN_ASSERT(Captions.size() == Colors.size(), "Captions and colors must have the same length");
    VYN_ASSERT(Captions.size() == Pics.size(), "Captions and pictures must have the same length");
    TVynListRow r;
    r.Tag = Tag;
    for (size_t i = 0; i < Captions.size(); i++) r.Cells.push_back({Captions[i], Colors[i], Pics[i]});
    return r;
}

// ---------------------------------------------------------------- TVynColumnListBox

TVynColumnListBox::TVynColumnListBox(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth,
                                     int32_t aHeight, TVynFont aFont, TButtonBackground aStyle)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), Font(aFont) {
    Focusable = true;
    Header = new TVynListHeader(aParent, aLeft, aTop, aWidth - 20, 24);
    ScrollBar = new TVynScrollBar(aParent, aLeft + aWidth - ItemHeight, aTop, ItemHeight, aHeight,
                                  sa_Vertical, aStyle);
    UpdateScrollBar();
    // Passes the value on to the header and the bar, so both must exist by now.
    SetBackAlpha(0.5f);
}

// Whole rows only: a height of 150 with a 24 pixel header and rows of 20 gives 126 / 20 = 6.
// ShowHeader is used rather than the header's visibility, so the count stays the same while the
// list is hidden.
int32_t TVynColumnListBox::GetVisibleRows() const {
    return ItemHeight ? (Height - (ShowHeader ? Header->Height : 0)) / ItemHeight : 0;
}

void TVynColumnListBox::SetColumns(TVynFont aHeaderFont, const std::vector<std::string>& aCaptions,
                                   const std::vector<uint16_t>& aOffsets) {
    VYN_ASSERT(aCaptions.size() == aOffsets.size(), "Columns and offsets must have the same length");
    // Existing rows go first, as each row must have one cell per column and old ones would no
    // longer match.
    Clear();
    Header->Font = aHeaderFont;
    for (size_t i = 0; i < aCaptions.size(); i++) Header->AddColumn(aCaptions[i], aOffsets[i]);
}

void TVynColumnListBox::AddItem(const TVynListRow& aItem) {
    VYN_ASSERT(Header->ColumnCount > 0, "Need to add columns first");
    VYN_ASSERT(int32_t(aItem.Cells.size()) == Header->ColumnCount, "Row must have a cell per column");
    // Storage grows 16 rows at a time and may hold more than RowCount, which alone says how many
    // rows are valid.
    if (RowCount >= int32_t(Rows.size())) Rows.resize(Rows.size() + 16);
    Rows[size_t(RowCount)] = aItem;
    RowCount++;
    UpdateScrollBar();
}

// Row storage is kept and overwritten by later AddItem calls, so entries past RowCount can hold
// old rows and must not be read.
void TVynColumnListBox::Clear() {
    RowCount = 0;
    ItemIndex = -1;
    UpdateScrollBar();
}

// Returns a copy, so changing it does not change the list.
TVynListRow TVynColumnListBox::GetRow(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index <= RowCount - 1, "Row index out of range");
    return Rows[size_t(Index)];
}

void TVynColumnListBox::SetShowHeader(bool Value) {
    Header->SetVisible(Value);
    ShowHeader = Value;
}

void TVynColumnListBox::SetBackAlpha(float Value) {
    BackAlpha = Value;
    Header->BackAlpha = Value;
    ScrollBar->BackAlpha = Value;
}

void TVynColumnListBox::UpdateScrollBar() {
    ScrollBar->SetMaxValue(RowCount - GetVisibleRows());
    // SetMaxValue has already raised a negative range to 0, so this holds as long as the bar's
    // minimum stays 0.
    VYN_ASSERT(ScrollBar->MaxValue >= ScrollBar->MinValue, "Scroll range fell below its minimum");
    ScrollBar->SetVisible(Visible && ScrollBar->MaxValue != ScrollBar->MinValue);
}

// Takes its position and width from the caller because TVynDropColumns also uses it to draw the
// chosen row inside the closed box. A row index outside the list draws nothing.
void TVynColumnListBox::PaintRow(int32_t RowIndex, int32_t X, int32_t PaintWidth, int32_t Y) {
    if (RowIndex < 0 || RowIndex >= RowCount) return;
    const TVynListRow& row = Rows[size_t(RowIndex)];
    for (int32_t i = 0; i < Header->ColumnCount && i < int32_t(row.Cells.size()); i++) {
        const int32_t off = Header->GetColumnOffset(i);
        // A caption stops 4 pixels before the next column. With offsets 0 and 50 and a paint width
        // of 200, the rooms are 46 and 200 - 50 - 8 = 142. The next line then cuts off a column
        // that runs past the painted width.
        int32_t room =
            i < Header->ColumnCount - 1 ? Header->GetColumnOffset(i + 1) - off - 4 : PaintWidth - off - 8;
        room = std::min(room, PaintWidth - off);
        if (room <= 0) continue;
        const TVynListCell& c = row.Cells[size_t(i)];
        if (c.Pic.ID != 0) TRenderUI::DrawPicture(X + off + 4, Y + 1, c.Pic.RX, c.Pic.ID, c.Color, true, 0);
        if (!c.Caption.empty())
            TRenderUI::WriteText(X + off + 4, Y + 3, room, c.Caption, Font, ta_Left, c.Color);
    }
}

void TVynColumnListBox::SetTop(int32_t Value) {
    TVynControl::SetTop(Value);
    Header->SetTop(Value);
    ScrollBar->SetTop(Value);
    ScrollBar->ScrollDec->SetTop(Value);
    // This must come last, as the arrow's place is worked out from the Top set just above.
    ScrollBar->SetHeight(Height); // moves the lower arrow along
}

void TVynColumnListBox::SetHeight(int32_t Value) {
    TVynControl::SetHeight(Value);
    ScrollBar->SetHeight(Value);
    UpdateScrollBar();
}

void TVynColumnListBox::SetVisible(bool Value) {
    TVynControl::SetVisible(Value);
    // Showing the list must not bring back a header that ShowHeader turned off.
    Header->SetVisible(Value && ShowHeader);
    ScrollBar->SetVisible(Value && ScrollBar->Enabled);
}

void TVynColumnListBox::SetEnabled(bool Value) {
    TVynControl::SetEnabled(Value);
    Header->SetEnabled(Value);
    ScrollBar->SetEnabled(Value);
}

bool TVynColumnListBox::KeyDown(uint16_t Key, TShiftState Shift) {
    if (ListKeyDown(Key, ItemIndex, RowCount, GetVisibleRows(), ScrollBar, OnChange, this)) return true;
    TVynControl::KeyDown(Key, Shift);
    return false;
}

void TVynColumnListBox::MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    TVynControl::MouseDown(X, Y, Shift, Button);
    MouseMove(X, Y, Shift);
}

void TVynColumnListBox::MouseMove(int32_t X, int32_t Y, TShiftState Shift) {
    TVynControl::MouseMove(X, Y, Shift);
    if (!Shift.Contains(ssLeft) || ItemHeight == 0) return;
    const int32_t a = AbsLeft(), t = AbsTop();
    // Presses on the header are left to the header and select no row.
    const int32_t headerSpace = Header->IsVisible() ? Header->Height : 0;
    const int32_t right = a + Width - (ScrollBar->IsVisible() ? ScrollBar->Width : 0);
    if (X < a || X > right || Y < t + headerSpace || Y > t + headerSpace + GetVisibleRows() * ItemHeight - 1)
        return;
    const int32_t newIndex = TopIndex() + (Y - t - (ShowHeader ? Header->Height : 0)) / ItemHeight;
    // Unlike TVynListBox, a press below the last row keeps the selection, and clearing the timer
    // stops it from counting towards a double click.
    if (newIndex >= RowCount) {
        TimeOfLastClick = 0;
        return;
    }
    SelectRow(this, ItemIndex, newIndex, OnChange);
}

void TVynColumnListBox::MouseWheel(TVynControl* Sender, int32_t WheelDelta) {
    TVynControl::MouseWheel(Sender, WheelDelta);
    WheelRows(ScrollBar, WheelDelta);
}

void TVynColumnListBox::Paint() {
    TVynControl::Paint();
    const int32_t a = AbsLeft(), t = AbsTop();
    const int32_t pw = ScrollBar->IsVisible() ? Width - ScrollBar->Width : Width;
    // The header widens into the bar's strip when the bar is hidden, which keeps its last column
    // in line with the rows.
    Header->SetWidth(pw);
    const int32_t rowsTop = ShowHeader ? t + Header->Height : t;
    TRenderUI::DrawBevel(a, rowsTop, pw, Height - (rowsTop - t), false, BackAlpha);
    const int32_t vr = GetVisibleRows();
    PaintSelection(a, rowsTop, pw, ItemIndex, TopIndex(), vr, ItemHeight);
    for (int32_t i = 0; i <= std::min(RowCount - 1, vr - 1); i++)
        PaintRow(TopIndex() + i, a, pw, rowsTop + i * ItemHeight);
}

// ---------------------------------------------------------------- Drop boxes

// The pop-up is opaque: rows of the page below must not show through its own rows.
static constexpr float DROP_POPUP_ALPHA = 1.0f;

TVynDropCommon::TVynDropCommon(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth,
                               int32_t aHeight, TVynFont aFont)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), Font(aFont) {
    // The box and its arrow button both toggle the list.
    OnClick = [this](TVynControl* S) { ListShow(S); };
    Button = new TVynButton(aParent, aLeft + aWidth - aHeight, aTop, aHeight, aHeight, 590, rx_GUI, bb_Menu);
    Button->MakesSound = false;
    Button->OnClick = [this](TVynControl* S) { ListShow(S); };
    TVynPanel* root = MasterPanel();
    // Covers the whole master panel while the list is open, so a click outside the list lands on
    // it and closes the list. The derived constructors end with ListHide, so it starts hidden.
    Shape = new TVynShape(root, 0, 0, root->Width, root->Height);
    Shape->OnClick = [this](TVynControl* S) { ListHide(S); };
}

void TVynDropCommon::ListShow(TVynControl* Sender) {
    // A second click on an open box closes it, and an empty box does not open at all.
    if (ListVisible()) {
        ListHide(nullptr);
        return;
    }
    if (Count() == 0) return;
    Shape->Show();
    // The place is worked out again at each opening, since the box may have moved since the last
    // one.
    UpdateDropPosition();
    ShowPopup();
}

void TVynDropCommon::ListClick(TVynControl* Sender) {
    // OnChange fires for a click on the row that was already chosen too, and it runs before the
    // list closes.
    if (GetItemIndex() != -1 && OnChange) OnChange(this);
    ListHide(nullptr);
}

void TVynDropCommon::ListHide(TVynControl* Sender) {
    Shape->Hide();
}

void TVynDropCommon::SetEnabled(bool Value) {
    TVynControl::SetEnabled(Value);
    Button->SetEnabled(Value);
}

void TVynDropCommon::SetVisible(bool Value) {
    TVynControl::SetVisible(Value);
    Button->SetVisible(Value);
    // The list and the covering shape sit on the master panel, not in this box, so hiding the box
    // must close them as well.
    if (!Value) ListHide(nullptr);
}

void TVynDropCommon::Paint() {
    TVynControl::Paint();
    TRenderUI::DrawBevel(AbsLeft(), AbsTop(), Width, Height, false, 0.5f);
}

TVynDropList::TVynDropList(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                           TVynFont aFont, const std::string& aDefaultCaption, TButtonBackground aStyle)
    : TVynDropCommon(aParent, aLeft, aTop, aWidth, aHeight, aFont), DefaultCaption(aDefaultCaption) {
    TVynPanel* root = MasterPanel();
    // The list belongs to the master panel, so absolute coordinates are turned into ones relative
    // to it: a box at 300, 20 high, in a panel at 50 gives a top of 300 + 20 - 50 = 270.
    List = new TVynListBox(root, AbsLeft() - root->AbsLeft(), AbsTop() + aHeight - root->AbsTop(), aWidth, 0,
                           aFont, aStyle);
    // The list is made with height 0 because its row height is known only once it exists.
    List->SetHeight(List->ItemHeight * DropCount);
    List->SetAutoHideScrollBar(true);
    List->SetBackAlpha(DROP_POPUP_ALPHA);
    List->OnClick = [this](TVynControl* S) { ListClick(S); };
    List->Focusable = false;
    ListHide(nullptr);
}

void TVynDropList::Add(const std::string& Text) {
    List->AddItem(Text);
    UpdateDropPosition();
}

void TVynDropList::SetItems(const std::string& Text) {
    List->SetItems(Text);
    UpdateDropPosition();
}

void TVynDropList::UpdateDropPosition() {
    if (Count() == 0) return;
    // Shows at most DropCount rows: with a DropCount of 8 and rows of 20, three items give 60 and
    // ten give 160.
    const int32_t h = std::min<int32_t>(DropCount, Count()) * List->ItemHeight;
    List->SetHeight(h);
    const int32_t rootTop = MasterPanel()->AbsTop();
    // Opening upwards puts the list's bottom edge on the top of the box, so the height must be
    // known first: a box at 300 in a panel at 50 with h = 60 gives 190, and 190 + 60 = 250 is the
    // top of the box in panel coordinates.
    List->SetTop(DropUp ? AbsTop() - h - rootTop : AbsTop() + Height - rootTop);
    // The bar and its upper arrow are controls of their own and are moved one by one; SetHeight
    // follows because it places the lower arrow from the bar's Top.
    List->ScrollBar->SetTop(Round(List->Top));
    List->ScrollBar->ScrollDec->SetTop(Round(List->Top));
    List->ScrollBar->SetHeight(h);
}

void TVynDropList::ListClick(TVynControl* Sender) {
    // SetItems keeps the old index, which may lie past the end of a shorter list, so it is checked
    // before GetItem could throw. The caption is set before the base class raises OnChange, so the
    // handler sees the new text.
    if (List->ItemIndex >= 0 && List->ItemIndex < List->Count()) Caption = List->GetItem(List->ItemIndex);
    TVynDropCommon::ListClick(Sender);
}

void TVynDropList::ListHide(TVynControl* Sender) {
    TVynDropCommon::ListHide(Sender);
    List->Hide();
}

// -1 brings back the default caption; another index outside the list makes GetItem throw. OnChange
// is not raised for a choice made from code.
void TVynDropList::SetItemIndex(int32_t Index) {
    List->ItemIndex = int16_t(Index);
    Caption = Index == -1 ? DefaultCaption : List->GetItem(Index);
}

void TVynDropList::SetEnabled(bool Value) {
    TVynDropCommon::SetEnabled(Value);
    List->SetEnabled(Value);
}

void TVynDropList::SetVisible(bool Value) {
    TVynDropCommon::SetVisible(Value);
    if (!Value) List->Hide();
}

void TVynDropList::Paint() {
    TVynDropCommon::Paint();
    TRenderUI::WriteText(AbsLeft() + 4, AbsTop() + 4, Width - 8, Caption, Font, ta_Left,
                         Enabled ? 0xFFFFFFFFu : 0xFF888888u);
}

TVynDropColumns::TVynDropColumns(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth,
                                 int32_t aHeight, TVynFont aFont, const std::string& aDefaultCaption,
                                 TButtonBackground aStyle)
    : TVynDropCommon(aParent, aLeft, aTop, aWidth, aHeight, aFont), DefaultCaption(aDefaultCaption) {
    TVynPanel* root = MasterPanel();
    List = new TVynColumnListBox(root, AbsLeft() - root->AbsLeft(), AbsTop() + aHeight - root->AbsTop(),
                                 aWidth, 0, aFont, aStyle);
    List->SetBackAlpha(DROP_POPUP_ALPHA);
    List->OnClick = [this](TVynControl* S) { ListClick(S); };
    List->Focusable = false;
    // Must follow the creation of List, whose header it also moves.
    SetDropWidth(aWidth);
    ListHide(nullptr);
}

void TVynDropColumns::SetDropWidth(int32_t W) {
    const TVynPanel* root = MasterPanel();
    // Lines up the right edges, so a wider list grows to the left: a box at 100, 150 wide, with W
    // = 250 gives a left of 0, and both end at 250 when the panel starts at 0.
    List->SetLeft(AbsLeft() - root->AbsLeft() - W + Width);
    List->SetWidth(W);
    List->Header->SetLeft(Round(List->Left));
    List->Header->SetWidth(W);
}

void TVynDropColumns::AddItem(const TVynListRow& aItem) {
    List->AddItem(aItem);
    UpdateDropPosition();
}

void TVynDropColumns::UpdateDropPosition() {
    if (Count() == 0) return;
    // The header's height is added on top of the rows: 3 rows of 20 with a 24 pixel header give
    // 84. Without it the list would show fewer rows than intended.
    const int32_t h = std::min<int32_t>(DropCount, List->RowCount) * List->ItemHeight +
                      (List->ShowHeader ? List->GetHeaderHeight() : 0);
    List->SetHeight(h);
    const int32_t rootTop = MasterPanel()->AbsTop();
    // The list's own SetTop moves its header, bar and arrows, so unlike in TVynDropList nothing
    // more has to be moved here.
    List->SetTop(DropUp ? AbsTop() - h - rootTop : AbsTop() + Height - rootTop);
}

void TVynDropColumns::ShowPopup() {
    // Scrolls towards the chosen row before the list appears, so it opens near the current choice.
    if (List->ItemIndex != -1) List->SetTopIndex(List->ItemIndex);
    List->Show();
}

void TVynDropColumns::ListHide(TVynControl* Sender) {
    TVynDropCommon::ListHide(Sender);
    List->Hide();
}

void TVynDropColumns::SetEnabled(bool Value) {
    TVynDropCommon::SetEnabled(Value);
    List->SetEnabled(Value);
}

void TVynDropColumns::SetVisible(bool Value) {
    TVynDropCommon::SetVisible(Value);
    if (!Value) List->Hide();
}

void TVynDropColumns::Paint() {
    TVynDropCommon::Paint();
    TRenderUI::DrawBevel(AbsLeft(), AbsTop(), Width, Height, false, 0.5f);
    const uint32_t c = Enabled ? 0xFFFFFFFFu : 0xFF888888u;
    if (List->ItemIndex == -1)
        TRenderUI::WriteText(AbsLeft() + 4, AbsTop() + 4, Width - Button->Width - 8, DefaultCaption, Font,
                             ta_Left, c);
    else
        List->PaintRow(List->ItemIndex, AbsLeft(), Width - Button->Width, AbsTop());
}
