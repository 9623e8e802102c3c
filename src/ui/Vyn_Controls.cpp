// Control base, panels, the master control, static controls, buttons, edit box, check box,
// radio group, percent bar and ware rows.
#include "Vyn_Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Vyn_Clock.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_UIHost.h"

// Counts the controls painted in one frame: the master control's Paint sets it to 0 and the base
// Paint adds one. A control whose Paint skips the base, such as TVynLabelScroll, is not counted.
uint16_t gControlsRendered = 0;

// ---------------------------------------------------------------- TVynControl

TVynControl::TVynControl(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight)
    : Parent(aParent), Left(float(aLeft)), Top(float(aTop)), Width(aWidth), Height(aHeight) {
    // Registering with the parent hands over ownership, as the panel deletes its children. It also
    // fixes the place in the painting order.
    if (aParent) aParent->AddChild(this);
}

// Climbs to the root, scaling each offset by the direct parent's factor and rounding at each
// level. A Left of 40 in a panel at 100 with scale 0.5 gives 120. Width and Height are not scaled.
int32_t TVynControl::AbsLeft() const {
    return Parent ? Parent->AbsLeft() + Round(double(Left) * Parent->Scale) : Round(Left);
}

int32_t TVynControl::AbsTop() const {
    return Parent ? Parent->AbsTop() + Round(double(Top) * Parent->Scale) : Round(Top);
}

// With a double time of 500 ms, clicks at 1000 and 1200 raise the normal click and then
// OnDoubleClick in its place. A click at 1300 counts as a first one again, since the stored time
// was cleared. The first click of a pair is not held back, so its handler must be harmless when a
// double click follows.
void TVynControl::DoClick(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    if (Button == mbLeft && OnDoubleClick) {
        // A last click time of 0 means none, so the first click after the clock starts is
        // never taken for the second of a pair.
        if (TimeOfLastClick != 0 && GetTimeMs() - TimeOfLastClick <= UIHost().DoubleClickTime()) {
            // Cleared before the handler runs, and nothing of the control is used after the
            // handler returns.
            TimeOfLastClick = 0;
            OnDoubleClick(this);
            return;
        }
        TimeOfLastClick = GetTimeMs();
    }
    // OnClickEither takes precedence: when it is set, neither OnClick nor OnClickRight is raised.
    if ((Button == mbLeft || Button == mbRight) && OnClickEither)
        OnClickEither(this, Button);
    else if (Button == mbLeft) {
        if (OnClick) OnClick(this);
    } else if (Button == mbRight) {
        if (OnClickRight) OnClickRight(this, X, Y);
    }
}

void TVynControl::SetLeft(int32_t Value) {
    Left = float(Value);
}
void TVynControl::SetTop(int32_t Value) {
    Top = float(Value);
}
void TVynControl::SetHeight(int32_t Value) {
    Height = Value;
}
void TVynControl::SetWidth(int32_t Value) {
    Width = Value;
}
void TVynControl::SetVisible(bool Value) {
    Visible = Value;
}
void TVynControl::SetEnabled(bool Value) {
    Enabled = Value;
}

// Both edges count, so a control at 100 with a width of 50 is hit from 100 to 150. Neighbours that
// touch share a pixel, and the one added later wins it in HitPanel.
bool TVynControl::HitTest(int32_t X, int32_t Y, bool IncludeDisabled) {
    const int32_t l = AbsLeft(), t = AbsTop();
    return Hitable && (Enabled || IncludeDisabled) && l <= X && X <= l + Width && t <= Y && Y <= t + Height;
}

// A layout aid behind a switch. While it is on it reports every key as used, even those that move
// nothing, so TVynEdit stops editing; while it is off, false lets derived controls go on.
bool TVynControl::KeyDown(uint16_t Key, TShiftState Shift) {
    if (!SW_MOVE_CONTROLS_BY_KEYS) return false;
    const int32_t step = Shift.Contains(ssShift) ? 100 : Shift.Contains(ssCtrl) ? 10 : 1;
    switch (Key) {
    case VK_LEFT:
        Left -= step;
        break;
    case VK_RIGHT:
        Left += step;
        break;
    case VK_UP:
        Top -= step;
        break;
    case VK_DOWN:
        Top += step;
        break;
    default:
        break;
    }
    return true;
}

void TVynControl::MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    // Without csDown the press began elsewhere and no click is raised. The master control leaves
    // the bit on just for a release over the pressed control.
    if (!State.Contains(csDown)) return;
    // The bit goes before the click, so a handler sees the control as released, and the control is
    // not touched after its handler.
    State.Exclude(csDown);
    DoClick(X, Y, Shift, Button);
}

// The handler gets this control as its sender; the one passed in is dropped, even when another
// control forwarded the wheel.
void TVynControl::MouseWheel(TVynControl* Sender, int32_t WheelDelta) {
    if (OnMouseWheel) OnMouseWheel(this, WheelDelta);
}

void TVynControl::Paint() {
    // Derived controls call this first, which counts them and puts the debugging layer beneath
    // their own drawing.
    gControlsRendered++;
    if (!SW_SHOW_CONTROL_OVERLAY) return;
    uint32_t fill = DebugFillColor();
    if (State.Contains(csOver)) fill |= 0x30000000u;
    TRenderUI::DrawLayer(AbsLeft(), AbsTop(), Width, Height, fill, 0xFFFFFFFFu);
    TRenderUI::DrawLayer(AbsLeft() - 3, AbsTop() - 3, 6, 6, fill | 0xFF000000u, 0);
}

// The rounded value goes through SetLeft, then the exact one is stored. Half pixels are kept this
// way, so a centred control does not drift when its panel is resized by odd amounts again and
// again.
void TVynControl::SetLeftF(float Value) {
    SetLeft(Round(Value));
    Left = Value;
}

void TVynControl::SetTopF(float Value) {
    SetTop(Round(Value));
    Top = Value;
}

// One hidden ancestor hides the control, whatever its own flag says. Painting and hit tests need
// no such climb, as they come down through visible panels.
bool TVynControl::IsVisible() const {
    for (const TVynControl* c = this; c; c = c->Parent)
        if (!c->Visible) return false;
    return true;
}

// Shows the ancestors first, so the control really appears. Showing a label on a hidden page
// brings the page up as well; SetVisible changes the control's own flag alone.
void TVynControl::Show() {
    if (Parent) Parent->Show();
    SetVisible(true);
}

// The cast is unchecked: it holds because a parent is always a panel. A control that has no parent
// must be a panel itself to call this.
TVynPanel* TVynControl::MasterPanel() const {
    const TVynControl* c = this;
    while (c->Parent) c = c->Parent;
    return const_cast<TVynPanel*>(static_cast<const TVynPanel*>(c));
}

// A panel knows its master directly, other controls ask their parent, and a control without a
// parent has none.
TVynMasterControl* TVynControl::GetMasterControl() const {
    if (const auto* p = dynamic_cast<const TVynPanel*>(this)) return p->MasterControl;
    return Parent ? Parent->MasterControl : nullptr;
}

// ---------------------------------------------------------------- TVynPanel

TVynPanel::TVynPanel(TVynMasterControl* aOwner, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight)
    : TVynControl(nullptr, aLeft, aTop, aWidth, aHeight), MasterControl(aOwner) {
    // The newest root panel becomes the one that the master paints, searches and deletes, so a
    // master is meant to have a single root.
    if (aOwner) aOwner->CtrlTop = this;
}

TVynPanel::TVynPanel(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight),
      MasterControl(aParent ? aParent->MasterControl : nullptr) {}

TVynPanel::~TVynPanel() {
    // Children go with their panel, and their panels in turn. A child deleted elsewhere while
    // still listed here would be deleted twice.
    for (TVynControl* c : Childs) delete c;
}

void TVynPanel::AddChild(TVynControl* aChild) {
    // The order of this list is the stacking order: it is painted from the front and hit-tested
    // from the back.
    Childs.push_back(aChild);
}

// When the panel grows by 100, a child anchored at top and bottom grows by 100, one at the bottom
// moves by 100, one without either moves by 50 and one at the top stays. The difference has to be
// taken before the base call stores the new height.
void TVynPanel::SetHeight(int32_t Value) {
    const int32_t d = Value - Height;
    for (TVynControl* c : Childs) {
        const bool top = c->Anchors.Contains(akTop), bottom = c->Anchors.Contains(akBottom);
        if (top && bottom)
            c->SetHeight(c->Height + d);
        else if (bottom)
            c->SetTopF(c->Top + float(d));
        else if (!top)
            c->SetTopF(c->Top + float(d) / 2);
    }
    TVynControl::SetHeight(Value);
}

// The same rules across: left and right together stretch, right alone follows the edge, and
// neither keeps the child centred.
void TVynPanel::SetWidth(int32_t Value) {
    const int32_t d = Value - Width;
    for (TVynControl* c : Childs) {
        const bool left = c->Anchors.Contains(akLeft), right = c->Anchors.Contains(akRight);
        if (left && right)
            c->SetWidth(c->Width + d);
        else if (right)
            c->SetLeftF(c->Left + float(d));
        else if (!left)
            c->SetLeftF(c->Left + float(d) / 2);
    }
    TVynControl::SetWidth(Value);
}

void TVynPanel::Paint() {
    TVynControl::Paint();
    // By index: a paint handler may not add controls, but the count is read each time anyway.
    for (size_t i = 0; i < Childs.size(); i++)
        if (Childs[i]->Visible) Childs[i]->Paint();
}

// ---------------------------------------------------------------- TVynMasterControl

TVynMasterControl::TVynMasterControl() {
    gControlsRendered = 0;
    // The renderer is shared through a global: the first master creates it and the destructor
    // frees it, so no control may paint after that.
    if (!gRenderUI) gRenderUI = new TRenderUI;
}

TVynMasterControl::~TVynMasterControl() {
    *FAlive = false;
    // The flag is already false here, so a RunDeferred further up the stack stops when it gets
    // control back. The controls are deleted before the renderer that draws them.
    delete CtrlTop;
    CtrlTop = nullptr;
    delete gRenderUI;
    gRenderUI = nullptr;
}

// Moves a state bit from the control a reference held to the new one.
static void MoveStateBit(TVynControl*& Ref, TVynControl* aCtrl, TVynControlStateKind Bit) {
    // The old holder loses the bit before the new one gets it, so passing the same control again
    // keeps it set. Either side may be null, and at most one control holds the bit through a given
    // reference.
    if (Ref) Ref->State.Exclude(Bit);
    if (aCtrl) aCtrl->State.Include(Bit);
    Ref = aCtrl;
}

void TVynMasterControl::SetCtrlDown(TVynControl* aCtrl) {
    MoveStateBit(CtrlDown, aCtrl, csDown);
}

void TVynMasterControl::SetCtrlFocus(TVynControl* aCtrl) {
    MoveStateBit(CtrlFocus, aCtrl, csFocus);
}

void TVynMasterControl::SetCtrlOver(TVynControl* aCtrl) {
    MoveStateBit(CtrlOver, aCtrl, csOver);
}

// Focus changes on release. Released where it was pressed, a focusable control gets it; released
// over another focusable control, nobody has it; released over anything else, it stays. CtrlDown
// is compared here, so it must not be cleared before this call.
void TVynMasterControl::SetCtrlUp(TVynControl* aCtrl) {
    CtrlUp = aCtrl;
    if (aCtrl && aCtrl->Focusable) SetCtrlFocus(aCtrl == CtrlDown ? aCtrl : nullptr);
}

static TVynControl* HitPanel(const TVynPanel* P, int32_t X, int32_t Y, bool IncludeDisabled) {
    // Runs from the last child to the first, so the control painted on top is found first. A panel
    // is not a hit by itself: if none of its children match, the search goes on with the siblings
    // beneath it.
    for (size_t i = P->Childs.size(); i-- > 0;) {
        TVynControl* c = P->Childs[i];
        if (!c->Visible) continue;
        if (const auto* sub = dynamic_cast<const TVynPanel*>(c)) {
            if (TVynControl* h = HitPanel(sub, X, Y, IncludeDisabled)) return h;
        } else if (c->HitTest(X, Y, IncludeDisabled))
            return c;
    }
    return nullptr;
}

TVynControl* TVynMasterControl::HitControl(int32_t X, int32_t Y, bool IncludeDisabled) const {
    return CtrlTop ? HitPanel(CtrlTop, X, Y, IncludeDisabled) : nullptr;
}

bool TVynMasterControl::KeyDown(uint16_t Key, TShiftState Shift) {
    // A focused control on a hidden page keeps the focus but gets no keys, and false leaves the
    // key to the caller.
    return CtrlFocus && CtrlFocus->IsVisible() ? CtrlFocus->KeyDown(Key, Shift) : false;
}

bool TVynMasterControl::KeyUp(uint16_t Key, TShiftState Shift) {
    return CtrlFocus && CtrlFocus->IsVisible() ? CtrlFocus->KeyUp(Key, Shift) : false;
}

void TVynMasterControl::KeyPress(char Key) {
    if (CtrlFocus && CtrlFocus->IsVisible()) CtrlFocus->KeyPress(Key);
}

void TVynMasterControl::MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    // Disabled controls are passed over, so a press on one reaches whatever lies beneath it.
    SetCtrlDown(HitControl(X, Y, false));
    if (CtrlDown) CtrlDown->MouseDown(X, Y, Shift, Button);
}

class TVynEdit;
class TVynDragger;

void TVynMasterControl::MouseMove(int32_t X, int32_t Y, TShiftState Shift) {
    // While a control is pressed it keeps receiving every move (track bars, scroll bars and
    // draggers rely on that).
    if (!CtrlDown) SetCtrlOver(HitControl(X, Y, false));
    if (CtrlOver) CtrlOver->MouseMove(X, Y, Shift);

    static TVynCursors cursors; // the cursor kinds go through the platform's cursor host
    const TVynCursor cur = cursors.GetCursor();
    // A hidden cursor is left alone. The last branch resets just the two kinds set here, so a
    // cursor chosen elsewhere survives moves over ordinary controls.
    if (cur != kc_Invisible) {
        if (dynamic_cast<TVynEdit*>(CtrlOver))
            cursors.SetCursor(kc_Edit);
        else if (dynamic_cast<TVynDragger*>(CtrlOver))
            cursors.SetCursor(kc_Drag);
        else if (cur == kc_Edit || cur == kc_Drag)
            cursors.SetCursor(kc_Default);
    }
    // Disabled controls are included this time, so that they can show their hint too.
    TVynControl* h = HitControl(X, Y, true);
    if (h && OnHint) OnHint(h);
    // CtrlOver stands still during a press, so the two differ when, for instance, the control
    // appeared under a resting pointer and was pressed before any move. The next move then drops
    // that press.
    if (CtrlDown && CtrlDown != CtrlOver) SetCtrlDown(nullptr);
}

void TVynMasterControl::MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    // This comes first, as the focus rule inside compares the released control with the pressed
    // one. Pressed on A and released on B, A loses csDown and B never had it, so neither is
    // clicked.
    SetCtrlUp(HitControl(X, Y, false));
    if (CtrlDown != CtrlUp)
        SetCtrlDown(nullptr);
    else
        CtrlDown = nullptr; // keeps csDown so the control's own release raises the click
    // The last step, because the click raised in here may delete controls.
    if (CtrlUp) CtrlUp->MouseUp(X, Y, Shift, Button);
}

void TVynMasterControl::MouseWheel(int32_t X, int32_t Y, int32_t WheelDelta) {
    // The wheel goes to the control under the pointer, whichever has the focus.
    if (TVynControl* c = HitControl(X, Y, false)) c->MouseWheel(c, WheelDelta);
}

void TVynMasterControl::Paint() {
    gControlsRendered = 0;
    if (CtrlTop) CtrlTop->Paint();
    // Works with the arrow-key layout aid: the focused control's screen position is written 14
    // pixels above it.
    if (SW_MOVE_CONTROLS_BY_KEYS && CtrlFocus)
        TRenderUI::WriteText(CtrlFocus->AbsLeft(), CtrlFocus->AbsTop() - 14, 0,
                             std::to_string(CtrlFocus->AbsLeft()) + ":" + std::to_string(CtrlFocus->AbsTop()),
                             fnt_Grey, ta_Left, 0xFFFFFFFFu);
}

void TVynMasterControl::SaveToFile(const std::string& FileName) {
    FILE* f = std::fopen(FileName.c_str(), "wb");
    if (!f) throw EGameError("Unable to create the file " + FileName);
    std::fclose(f);
}

void TVynMasterControl::Defer(std::function<void()> Action) {
    // The action is only queued here, so a handler can put off work that would delete the very
    // control it is running in.
    FDeferred.push_back(std::move(Action));
}

void TVynMasterControl::RunDeferred() {
    // Nothing of this object is touched after an action: the action may have freed it.
    std::shared_ptr<bool> alive = FAlive;
    // The flag is tested before the queue, since the queue is a member and may be gone. Actions
    // added by a running action are done in the same loop; one that always queues itself again
    // would keep it from ending.
    while (*alive && !FDeferred.empty()) {
        // Moved out and erased before the call: the action may add to the queue or delete this
        // object, and neither must destroy the function while it runs.
        std::function<void()> a = std::move(FDeferred.front());
        FDeferred.erase(FDeferred.begin());
        a();
    }
}

// ---------------------------------------------------------------- Static controls

void TVynBevel::Paint() {
    TVynControl::Paint();
    TRenderUI::DrawBevel(AbsLeft(), AbsTop(), Width, Height, HalfBright, BackAlpha);
}

void TVynShape::Paint() {
    TVynControl::Paint();
    TRenderUI::DrawLayer(AbsLeft(), AbsTop(), Width, Height, FillColor, 0);
    TRenderUI::DrawRect(AbsLeft(), AbsTop(), Width, Height, LineWidth, LineColor);
}

TVynLabel::TVynLabel(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                     const std::string& aCaption, TVynFont aFont, TTextAlignment aAlign)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), Font(aFont), TextAlign(aAlign) {
    SetCaption(aCaption);
}

TVynLabel::TVynLabel(TVynPanel* aParent, int32_t aLeft, int32_t aTop, const std::string& aCaption,
                     TVynFont aFont, TTextAlignment aAlign)
    : TVynLabel(aParent, aLeft, aTop, 0, 0, aCaption, aFont, aAlign) {}

void TVynLabel::SetCaption(const std::string& Value) {
    // The caption is measured at once, so hit areas and the strikethrough line can rely on
    // TextExtent between paints.
    Caption = Value;
    ReformatText();
}

void TVynLabel::SetAutoWrap(bool Value) {
    AutoWrap = Value;
    ReformatText();
}

// Keeps the displayed text and its size in step with the caption. A direct write to Caption, Font,
// Width or AutoWrap takes effect at the next call. Without font resources the caption stays
// unwrapped and its size is zero.
void TVynLabel::ReformatText() {
    const TResourceFont* f = UIFonts();
    DisplayText = AutoWrap && f ? f->WordWrap(Caption, Font, Width, true) : Caption;
    TextExtent = f ? f->GetTextSize(DisplayText, Font) : TVynPoint{};
}

// Left is the anchor point of the text, not always its left edge. A centred label at 160 with a
// width of 304 covers the area from 8 to 312; a right-aligned one ends at Left.
int32_t TVynLabel::AreaLeft() const {
    return TextAlign == ta_Left     ? AbsLeft()
           : TextAlign == ta_Center ? AbsLeft() - Width / 2
                                    : AbsLeft() - Width;
}

// The same anchoring for the text itself, measured by its real width instead of the label's.
int32_t TVynLabel::TextLeft() const {
    const int32_t w = TextExtent.X;
    return TextAlign == ta_Left ? AbsLeft() : TextAlign == ta_Center ? AbsLeft() - w / 2 : AbsLeft() - w;
}

// Tests the area shifted by the alignment. Enabled plays no part, so a disabled label is still
// hit.
bool TVynLabel::HitTest(int32_t X, int32_t Y, bool IncludeDisabled) {
    const int32_t l = AreaLeft(), t = AbsTop();
    return Hitable && l <= X && X <= l + Width && t <= Y && Y <= t + Height;
}

void TVynLabel::Paint() {
    TVynControl::Paint();
    if (SW_SHOW_CONTROL_OVERLAY) {
        TRenderUI::DrawLayer(TextLeft(), AbsTop(), TextExtent.X, TextExtent.Y, 0x4000FFFF, 0x80FFFFFF);
        TRenderUI::DrawRect(AbsLeft(), AbsTop(), Width, Height, 1, 0xFFFFFFFF);
        TRenderUI::DrawLayer(AbsLeft() - 3, AbsTop() - 3, 6, 6, 0xFF000000, 0);
    }
    // Taken once, so that the strikethrough line has the colour of its text.
    const uint32_t c = TextColor();
    TRenderUI::WriteText(AbsLeft(), AbsTop(), Width, DisplayText, Font, TextAlign, c, false, false);
    if (Strikethrough)
        TRenderUI::DrawLayer(TextLeft(), AbsTop() + TextExtent.Y / 2 - 2, TextExtent.X, 3, c, 0xFF000000u);
}

TVynLabelScroll::TVynLabelScroll(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth,
                                 int32_t aHeight, const std::string& aCaption, TVynFont aFont,
                                 TTextAlignment aAlign)
    : TVynLabel(aParent, aLeft, aTop, aWidth, aHeight, aCaption, aFont, aAlign) {}

void TVynLabelScroll::Paint() {
    const int32_t t = AbsTop();
    TRenderUI::SetClipY(t, t + Height);
    // The text starts at the lower edge and rises one pixel every 50 ms, or 20 a second: with a
    // height of 200 its top reaches the upper edge after ten seconds. The sum is done in 64 bits
    // and limited afterwards, so a long run cannot overflow the position.
    const int64_t y = int64_t(t) + Height - int64_t((GetTimeMs() - ScrollStart) / 50);
    TRenderUI::WriteText(AbsLeft(), int32_t(std::clamp<int64_t>(y, -32768, 32767)), Width, Caption, Font,
                         TextAlign, TextColor(), false, false);
    // The clip belongs to the renderer, not to this label; left in place it would cut off the
    // controls painted next.
    TRenderUI::ReleaseClip();
}

TVynImage::TVynImage(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                     uint16_t aTexID, TRXType aRX)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), RX(aRX), TexID(aTexID) {}

// The keyboard click of buttons and images: the control becomes the one under the pointer and
// released on, then its click event.
static bool KeyboardClick(TVynControl* C) {
    // False tells the caller that the key was not used, so it can go elsewhere.
    if (!C->IsVisible() || !C->Enabled) return false;
    if (TVynMasterControl* m = C->GetMasterControl()) {
        m->SetCtrlOver(C);
        m->SetCtrlUp(C);
    }
    // OnClick is called directly, not through DoClick, so a key press can never become half of a
    // double click. The control is not used after its handler.
    if (C->OnClick) C->OnClick(C);
    return true;
}

bool TVynImage::Click() {
    return KeyboardClick(this);
}

// The offset of a picture of size P in an extent W by the anchors of one axis; Stretch when
// both anchors hold.
static int32_t AnchorOffset(bool Near, bool Far, int32_t W, int32_t P, bool& Stretch) {
    // In an extent of 50 a picture of 20 starts at 0 with the near anchor, at 30 with the far one
    // and at 15 with neither. A picture of 60 gives -5 when centred and sticks out equally on both
    // sides.
    if (Near && Far) {
        Stretch = true;
        return 0;
    }
    if (Near) return 0;
    if (Far) return W - P;
    return (W - P) / 2;
}

void TVynImage::Paint() {
    TVynControl::Paint();
    if (TexID == 0) return;
    const TSpriteTexEntry& sp = UISprite(RX, TexID);
    // Shared by both axes, and AnchorOffset only ever sets it to true. Stretching on one axis
    // therefore draws the picture at the control's full width and height.
    bool stretch = false;
    const int32_t ox = AnchorOffset(ImageAnchors.Contains(akLeft), ImageAnchors.Contains(akRight), Width,
                                    sp.PxWidth, stretch);
    const int32_t oy = AnchorOffset(ImageAnchors.Contains(akTop), ImageAnchors.Contains(akBottom), Height,
                                    sp.PxHeight, stretch);
    // The fixed highlight and the one under the pointer add 0.4 each, so both together brighten by
    // 0.8 over the base lightness.
    const float l =
        float((Highlight ? 1 : 0) + (HighlightOnMouseOver && State.Contains(csOver) ? 1 : 0)) * 0.4f +
        Lightness;
    if (stretch)
        TRenderUI::DrawPictureStretched(AbsLeft() + ox, AbsTop() + oy, Width, Height, RX, TexID, Enabled, l);
    else
        TRenderUI::DrawPicture(AbsLeft() + ox, AbsTop() + oy, RX, TexID, FlagColor, Enabled, l);
}

TVynImageStack::TVynImageStack(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth,
                               int32_t aHeight, uint16_t aTexID, uint16_t aTexID2, TRXType aRX)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), RX(aRX), TexID(aTexID), TexID2(aTexID2) {}

static int32_t CeilDiv(int32_t A, int32_t B) {
    // Rounds up, so a last row that is not full still counts: seven copies in three columns need
    // three rows. A divisor of 0 gives 0.
    return B > 0 ? (A + B - 1) / B : 0;
}

void TVynImageStack::SetCount(int32_t aCount, int32_t aColumns, int32_t aHighlightID) {
    Count = std::max(0, aCount);
    Columns = std::max(1, aColumns);
    HighlightID = aHighlightID;
    const TSpriteTexEntry& sp = UISprite(RX, TexID);
    const int32_t pw = sp.PxWidth, ph = sp.PxHeight;
    // No copies or no picture: nothing to lay out, nothing is drawn.
    if (Count == 0 || pw == 0 || ph == 0) {
        DrawWidth = DrawHeight = 0;
        return;
    }
    // A copy gets its share of the area, at least 8 by 6 and at most the picture's own size, then
    // the longer side shrinks to keep the proportions. Four copies of a 30 by 30 picture in two
    // columns on 100 by 40: the width share 50 is cut to 30, the height share is 20, and the
    // result is 20 by 20.
    DrawWidth = std::min(std::max(Width / Columns, 8), pw);
    DrawHeight = std::min(std::max(Height / CeilDiv(Count, Columns), 6), ph);
    const float r = float(pw) / float(ph);
    if (DrawWidth >= DrawHeight * r)
        DrawWidth = Round(DrawHeight * r);
    else
        DrawHeight = Round(DrawWidth / r);
}

void TVynImageStack::Paint() {
    TVynControl::Paint();
    // Before SetCount there are no columns and nothing to draw.
    if (TexID == 0 || Columns < 1 || Count < 1) return;
    const int32_t rows = CeilDiv(Count, Columns);
    const int32_t cw = Width / Columns, ch = Height / rows;
    // The copies sit a full cell apart but are smaller than the cell, so the block is centred by
    // its real width. With cells of 50, two columns and copies of 20, it is 70 wide and starts at
    // 15 of 100.
    const int16_t ox = int16_t((Width - cw * (Columns - 1) - DrawWidth) / 2);
    const int16_t oy = int16_t((Height - ch * (rows - 1) - DrawHeight) / 2);
    // Counted from 1 to match HighlightID, so a HighlightID of 0 picks out no copy.
    for (int32_t i = 1; i <= Count; i++)
        TRenderUI::DrawPictureStretched(AbsLeft() + ox + cw * ((i - 1) % Columns),
                                        AbsTop() + oy + ch * ((i - 1) / Columns), DrawWidth, DrawHeight, RX,
                                        i == HighlightID ? TexID2 : TexID, Enabled, 0);
}

TVynColorSwatch::TVynColorSwatch(TVynPanel* aParent, int32_t aLeft, int32_t aTop, uint8_t aColumns,
                                 uint8_t aRows, uint8_t aCellSize)
    : TVynControl(aParent, aLeft, aTop, 0, 0), CellSize(aCellSize), Columns(aColumns), Rows(aRows) {
    // The size follows from the cells, which is why the constructor takes none.
    SetWidth(aColumns * aCellSize);
    SetHeight(aRows * aCellSize);
}

uint32_t TVynColorSwatch::GetColor() const {
    // An index without a colour, as in an empty palette, gives 0.
    return SelectedIndex < Colors.size() ? Colors[SelectedIndex] : 0;
}

void TVynColorSwatch::MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    if (Button == mbLeft && CellSize > 0 && Columns > 0 && Rows > 0) {
        // The clamp is needed because a hit includes the far edge: with four rows of 16 pixels a
        // release at 64 would give row 4, and becomes 3.
        const int32_t row = std::clamp((Y - AbsTop()) / CellSize, 0, Rows - 1);
        const int32_t col = std::clamp((X - AbsLeft()) / CellSize, 0, Columns - 1);
        const int32_t idx = row * Columns + col;
        // A release on a cell past the last colour changes nothing. OnChange comes before the
        // click event and is also raised when the same colour is chosen again.
        if (idx < int32_t(Colors.size())) {
            SelectedIndex = uint8_t(idx);
            if (OnChange) OnChange(this);
        }
    }
    TVynControl::MouseUp(X, Y, Shift, Button);
}

void TVynColorSwatch::Paint() {
    TVynControl::Paint();
    TRenderUI::DrawBevel(AbsLeft(), AbsTop(), Width, Height, false, BackAlpha);
    // The cells are placed by dividing by the column count, so a swatch without columns stops at
    // its background.
    if (Columns == 0) return;
    for (size_t i = 0; i < Colors.size(); i++)
        TRenderUI::DrawLayer(AbsLeft() + int32_t(i % Columns) * CellSize,
                             AbsTop() + int32_t(i / Columns) * CellSize, CellSize, CellSize, Colors[i], 0);
    TRenderUI::DrawLayer(AbsLeft() + (SelectedIndex % Columns) * CellSize,
                         AbsTop() + (SelectedIndex / Columns) * CellSize, CellSize, CellSize, 0, 0xFFFFFFFFu);
}

// ---------------------------------------------------------------- Buttons

TVynButton::TVynButton(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                       uint16_t aTexID, TRXType aRX, TButtonBackground aStyle)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), Style(aStyle), RX(aRX), TexID(aTexID) {}

// A texture number of 0 marks a button with a caption; Paint writes the text on that condition
// alone.
TVynButton::TVynButton(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                       const std::string& aCaption, TButtonBackground aStyle)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), Caption(aCaption), Style(aStyle), RX(rx_GUI),
      TexID(0) {}

bool TVynButton::Click() {
    return KeyboardClick(this);
}

void TVynButton::MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    // The sound comes before the base call, which clears csDown and may run a handler that deletes
    // the button.
    if (Enabled && MakesSound && State.Contains(csDown)) UIHost().PlayFileSound(fs_ButtonClick, false, 1.0f);
    TVynControl::MouseUp(X, Y, Shift, Button);
}

static TButtonDrawState ButtonState(const TVynControl* C, bool Down, bool Highlight) {
    TButtonDrawState s;
    // The highlight needs the pointer over the control and an enabled control, so a disabled
    // button stays dull.
    if (Highlight && C->State.Contains(csOver) && C->Enabled) s.Include(bds_Highlight);
    if (Down) s.Include(bds_Down);
    if (!C->Enabled) s.Include(bds_Disabled);
    return s;
}

void TVynButton::Paint() {
    TVynControl::Paint();
    const bool down = State.Contains(csDown);
    TRenderUI::Draw3DButton(AbsLeft(), AbsTop(), Width, Height, RX, TexID, FlagColor,
                            ButtonState(this, down, true), Style);
    if (TexID == 0) {
        // A pressed caption moves one pixel right and down, following the sunken look.
        const int32_t d = down ? 1 : 0;
        TRenderUI::WriteText(AbsLeft() + Width / 2 + d, AbsTop() + Height / 2 - 7 + d, Width, Caption, Font,
                             TextAlign, Enabled ? 0xFFFFFFFFu : 0xFF888888u, false, false);
    }
}

TVynButtonFlat::TVynButtonFlat(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth,
                               int32_t aHeight, uint16_t aTexID, TRXType aRX)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), RX(aRX), TexID(aTexID) {}

void TVynButtonFlat::MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    // Played first for the same reason as in TVynButton: after the base call csDown is gone.
    if (Enabled && State.Contains(csDown)) UIHost().PlayEffect(sfx_Click, 1.0f);
    TVynControl::MouseUp(X, Y, Shift, Button);
}

void TVynButtonFlat::Paint() {
    TVynControl::Paint();
    // The sunken look comes from the button's own Down field, not from the mouse press, so it can
    // stay on to mark a chosen button.
    TRenderUI::DrawFlatButton(AbsLeft(), AbsTop(), Width, Height, RX, TexID, FlagColor, TexOffsetX,
                              TexOffsetY, CapOffsetY, Caption, ButtonState(this, Down, !HideHighlight));
}

TVynFlatButtonShape::TVynFlatButtonShape(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth,
                                         int32_t aHeight, const std::string& aCaption, TVynFont aFont,
                                         uint32_t aShapeColor)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), Caption(aCaption), Font(aFont),
      ShapeColor(aShapeColor) {}

void TVynFlatButtonShape::Paint() {
    TVynControl::Paint();
    const int32_t l = AbsLeft(), t = AbsTop();
    TRenderUI::DrawBevel(l, t, Width, Height, false, 0.5f);
    TRenderUI::DrawLayer(l + 1, t + 1, Width - 2, Width - 2, ShapeColor, 0);
    TRenderUI::WriteText(l + Width / 2, t + Height / 2 + 4 + CapOffsetY, Width, Caption, Font, ta_Center,
                         0xFFFFFFFFu);
    if (State.Contains(csOver) && Enabled) TRenderUI::DrawLayer(l, t, Width - 1, Height - 1, 0x40FFFFFFu, 0);
    if (State.Contains(csDown) || Down) TRenderUI::DrawLayer(l, t, Width - 1, Height - 1, 0, 0xFFFFFFFFu);
}

// ---------------------------------------------------------------- Edit box

TVynEdit::TVynEdit(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                   TVynFont aFont)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), Font(aFont) {
    SetCursorPos(0);
    // This lets SetCtrlUp give the box the focus, without which no keys arrive.
    Focusable = true;
}

void TVynEdit::SetText(const std::string& Value) {
    // The cursor is first brought inside the new text, then the view returns to the start and
    // scrolls just as far as the end requires. Filtering comes last: in a digits box "80a80"
    // becomes "8080" and the cursor goes from 5 to 4. OnChange is not raised.
    Text = Value;
    SetCursorPos(std::min(CursorPos, int32_t(Text.size())));
    LeftIndex = 0;
    SetCursorPos(int32_t(Text.size()));
    ValidateText();
}

// Any position may be asked for; it is held within the text. LeftIndex, the first character shown,
// never passes the cursor. With twelve characters of equal width fitting and the cursor at 20, it
// advances to 8. The 8 pixels taken off are the margins that Paint leaves.
void TVynEdit::SetCursorPos(int32_t Pos) {
    CursorPos = std::clamp(Pos, 0, int32_t(Text.size()));
    if (CursorPos < LeftIndex) {
        LeftIndex = CursorPos;
        return;
    }
    const TResourceFont* f = UIFonts();
    if (!f) return;
    const std::string shown = Masked ? std::string(Text.size(), '*') : Text;
    while (LeftIndex < CursorPos &&
           f->CharsThatFit(shown.substr(size_t(LeftIndex)), Font, Width - 8) < CursorPos - LeftIndex)
        LeftIndex++;
}

bool TVynEdit::CharAllowed(char C) const {
    // A plain char can be signed, and letters above 127 would then be negative and fail the test
    // for control codes. As unsigned bytes they are accepted.
    const uint8_t c = uint8_t(C);
    switch (AllowedChars) {
    case acDigits:
        return C >= '0' && C <= '9';
    case acFileName:
        return c > 31 && std::string("\"*/:<>?\\|").find(C) == std::string::npos;
    case acText:
    default:
        return c > 31 && C != '|';
    }
}

void TVynEdit::ValidateText() {
    // Runs backwards, so an erased character does not shift those still to be checked. Text is
    // changed before the cursor is set, as SetCursorPos measures the text.
    for (int32_t i = int32_t(Text.size()); i >= 1; i--)
        if (!CharAllowed(Text[size_t(i - 1)])) {
            Text.erase(size_t(i - 1), 1);
            if (i <= CursorPos) SetCursorPos(CursorPos - 1);
        }
}

// Says whether the box claims a key, apart from whether the key changes anything. In an empty box
// the arrows, Home and End are left to others, and with Ctrl just C, V and X are claimed.
bool TVynEdit::KeyIsForEdit(uint16_t Key, TShiftState Shift) const {
    if (Key == VK_ESCAPE || (Key >= VK_F1 && Key <= VK_F12)) return false;
    if (Text.empty() && (Key == VK_END || Key == VK_HOME || (Key >= VK_LEFT && Key <= VK_DOWN))) return false;
    if (Shift.Contains(ssCtrl)) return Key == 'C' || Key == 'V' || Key == 'X';
    return true;
}

bool TVynEdit::HitTest(int32_t X, int32_t Y, bool IncludeDisabled) {
    // A read-only or disabled box is never hit, even when disabled controls are asked for, so it
    // gets no hint either.
    return !ReadOnly && TVynControl::HitTest(X, Y, false);
}

bool TVynEdit::KeyDown(uint16_t Key, TShiftState Shift) {
    // Decided before the text changes: deleting the last character must not alter the answer for
    // that same key.
    const bool r = KeyIsForEdit(Key, Shift);
    if (TVynControl::KeyDown(Key, Shift) || ReadOnly) return r;
    // Ctrl must be the only modifier, so Ctrl with Shift does not paste.
    if (Shift == TShiftState{ssCtrl} && Key != VK_CONTROL) {
        if (Key == 'C')
            UIHost().SetClipboardText(Text);
        else if (Key == 'V') {
            const std::string clip = UIHost().GetClipboardText();
            // The paste goes in whole and is filtered afterwards. "12a3" in an empty digits box
            // puts the cursor at 4; removing the letter leaves "123" and the cursor at 3.
            Text.insert(size_t(CursorPos), clip);
            SetCursorPos(CursorPos + int32_t(clip.size()));
            ValidateText();
        } else if (Key == 'X') {
            // There is no partial selection: copying and cutting take the whole text.
            UIHost().SetClipboardText(Text);
            SetText("");
        }
    }
    switch (Key) {
    case VK_BACK:
        if (CursorPos > 0) {
            Text.erase(size_t(CursorPos - 1), 1);
            SetCursorPos(CursorPos - 1);
        }
        break;
    case VK_END:
        SetCursorPos(int32_t(Text.size()));
        break;
    case VK_HOME:
        SetCursorPos(0);
        break;
    case VK_LEFT:
        // No bounds test is needed at either end, as SetCursorPos clamps.
        SetCursorPos(CursorPos - 1);
        break;
    case VK_RIGHT:
        SetCursorPos(CursorPos + 1);
        break;
    case VK_DELETE:
        if (CursorPos < int32_t(Text.size())) Text.erase(size_t(CursorPos), 1);
        break;
    default:
        break;
    }
    // Raised after the edit, so the handler sees the new text.
    if (OnKeyDown) OnKeyDown(this, Key);
    return r;
}

void TVynEdit::KeyPress(char Key) {
    if (ReadOnly) return;
    // Inserted first and filtered afterwards: a letter typed between the digits of "12" gives
    // "1a2" for a moment, then is removed and the cursor steps back to 1. This also removes
    // control characters that arrive as key presses.
    Text.insert(size_t(CursorPos), 1, Key);
    SetCursorPos(CursorPos + 1);
    ValidateText();
}

bool TVynEdit::KeyUp(uint16_t Key, TShiftState Shift) {
    const bool r = KeyIsForEdit(Key, Shift);
    if (TVynControl::KeyUp(Key, Shift) || ReadOnly) return r;
    // OnChange comes with the release of a key, when its character is already in the text. It is
    // raised for any key, including those that only move the cursor.
    if (OnChange) OnChange(this);
    return r;
}

void TVynEdit::MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    if (ReadOnly) return;
    TVynControl::MouseUp(X, Y, Shift, Button);
    // A click puts the cursor at the end, not at the letter clicked. The box is still used after
    // the base call, so its click handler must not delete it.
    SetCursorPos(int32_t(Text.size()));
}

void TVynEdit::Paint() {
    TVynControl::Paint();
    const int32_t l = AbsLeft(), t = AbsTop();
    TRenderUI::DrawBevel(l, t, Width, Height, false, 0.5f);
    const uint32_t c = Enabled ? 0xFFFFFFFFu : 0xFF888888u;
    const std::string all = Masked ? std::string(Text.size(), '*') : Text;
    // Text can be written directly and be shorter than the stored view start; substr would throw
    // without this limit.
    const std::string shown = all.substr(std::min(size_t(LeftIndex), all.size()));
    TRenderUI::WriteText(l + 4, t + 3, Width - 8, shown, Font, ta_Left, c, !ShowColors, true);
    // Half a second on, half a second off, and only with the focus. The cursor's place is the
    // width of the visible text before it, so characters scrolled out to the left do not count.
    if (State.Contains(csFocus) && (GetTimeMs() / 500) % 2 == 0) {
        const TResourceFont* f = UIFonts();
        const std::string before = shown.substr(0, size_t(std::max(0, CursorPos - LeftIndex)));
        const int32_t w = f ? f->GetTextSize(before, Font).X : 0;
        TRenderUI::DrawLayer(l + 2 + w, t + 2, 3, Height - 4, c, 0xFF000000u);
    }
}

// ---------------------------------------------------------------- Check box, radio group

TVynCheckBox::TVynCheckBox(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                           const std::string& aCaption, TVynFont aFont)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), Caption(aCaption), Font(aFont) {}

void TVynCheckBox::MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    // Toggled before the base call, so a click handler reads the new state.
    if (State.Contains(csDown) && Button == mbLeft) Checked = !Checked;
    TVynControl::MouseUp(X, Y, Shift, Button);
}

void TVynCheckBox::Paint() {
    TVynControl::Paint();
    const int32_t l = AbsLeft(), t = AbsTop();
    const uint32_t c = Enabled ? 0xFFFFFFFFu : 0xFF888888u;
    if (FlatStyle) {
        TRenderUI::DrawBevel(l, t, Width, Height, true, 0.5f);
        if (Checked) TRenderUI::DrawLayer(l + 4, t + 4, Width - 8, Height - 8, 0xC0A0A0A0u, 0xD0A0A0A0u);
    } else {
        TRenderUI::WriteText(l, t, Width, "[ ] " + Caption, Font, ta_Left, c);
        if (Checked) TRenderUI::WriteText(l + 3, t - 1, 0, "x", Font, ta_Left, c);
    }
}

TVynRadioGroup::TVynRadioGroup(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth,
                               int32_t aHeight, TVynFont aFont)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), Font(aFont) {}

int32_t TVynRadioGroup::LineHeight() const {
    // The height shared out and rounded: three items in 50 pixels get 17 each. An empty group
    // gives 0, which MouseUp and Paint both have to catch.
    return Items.empty() ? 0 : Round(double(Height) / Items.size());
}

void TVynRadioGroup::MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {
    const int32_t lh = LineHeight();
    // A group without items (or lines under a pixel high) selects nothing.
    if (State.Contains(csDown) && Button == mbLeft && lh > 0) {
        // Rounding can leave a strip below the last line: three items in 49 pixels are 16 high, a
        // release at 48 would give item 3, and the clamp makes it 2.
        const int32_t idx = std::clamp((Y - AbsTop()) / lh, 0, ItemCount() - 1);
        if (idx != ItemIndex) {
            ItemIndex = idx;
            // For a new choice OnChange takes the place of the click event. Choosing the current
            // item again raises the ordinary click.
            if (OnChange) {
                OnChange(this);
                return;
            }
        }
    }
    TVynControl::MouseUp(X, Y, Shift, Button);
}

void TVynRadioGroup::Paint() {
    TVynControl::Paint();
    if (Items.empty()) return;
    // The same line height as in MouseUp, so the line drawn is the line that is hit.
    const int32_t lh = LineHeight();
    const uint32_t c = Enabled ? 0xFFFFFFFFu : 0xFF888888u;
    for (int32_t i = 0; i < ItemCount(); i++) {
        TRenderUI::WriteText(AbsLeft(), AbsTop() + lh * i, Width, "[ ] " + Items[size_t(i)], Font, ta_Left,
                             c);
        if (i == ItemIndex)
            TRenderUI::WriteText(AbsLeft() + 3, AbsTop() + lh * i - 1, 0, "x", Font, ta_Left, c);
    }
}

// ---------------------------------------------------------------- Percent bar, ware rows

TVynPercentBar::TVynPercentBar(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth,
                               int32_t aHeight, TVynFont aFont)
    : TVynControl(aParent, aLeft, aTop, aWidth, aHeight), Font(aFont) {}

void TVynPercentBar::SetPosition(float Value) {
    // The position is a share of the bar, from 0 to 1; values outside are held at the ends.
    Position = std::clamp(Value, 0.0f, 1.0f);
}

void TVynPercentBar::SetSeek(float Value) {
    Seek = std::clamp(Value, 0.0f, 1.0f);
}

void TVynPercentBar::Paint() {
    TVynControl::Paint();
    const int32_t a = AbsLeft(), t = AbsTop();
    TRenderUI::DrawPercentBar(a, t, Width, Height, Seek, Position);
    if (Caption.empty()) return;
    // The black copy is painted first, one pixel right and down, so that it stays behind the
    // caption as its shadow.
    TRenderUI::WriteText(a + Width / 2 + 2, t + Height / 2 + TextYOffset - 4, Width - 4, Caption, Font,
                         TextAlign, 0xFF000000u);
    TRenderUI::WriteText(a + Width / 2 + 1, t + Height / 2 + TextYOffset - 5, Width - 4, Caption, Font,
                         TextAlign, FontColor);
}

static void PaintWareRow(const TVynControl* C, TRXType RX, uint16_t TexID, const std::string& Caption,
                         uint8_t Count) {
    const int32_t a = C->AbsLeft(), t = C->AbsTop(), w = C->Width;
    TRenderUI::DrawBevel(a, t, w, C->Height, false, 0.5f);
    TRenderUI::WriteText(a + 4, t + 3, w - 8, Caption, fnt_Game, ta_Left, 0xFFE0E0E0u);
    // The icons are aligned to the right in steps of 14 pixels. Three of them in a row 200 wide
    // start at 150, 164 and 178; more of them grow towards the caption.
    for (int32_t i = 1; i <= Count; i++)
        TRenderUI::DrawPicture(a + w - 22 - 14 * (Count - i), t + 1, RX, TexID, 0, true, 0);
}

void TVynResourceRow::Paint() {
    TVynControl::Paint();
    PaintWareRow(this, RX, TexID, Caption, ResourceCount);
}

// The row gives up its first 68 pixels to the order controls: at 0 with a width of 200 it starts
// at 68 and is 132 wide. Those controls are siblings on the parent panel, which deletes them,
// since a plain control cannot hold children.
TVynResourceOrderRow::TVynResourceOrderRow(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth,
                                           int32_t aHeight)
    : TVynControl(aParent, aLeft + 68, aTop, aWidth - 68, aHeight) {
    OrderRem = new TVynButton(aParent, aLeft, aTop + 2, 20, aHeight, "-", bb_Game);
    OrderLab = new TVynLabel(aParent, aLeft + 33, aTop + 4, "", fnt_Grey, ta_Center);
    OrderAdd = new TVynButton(aParent, aLeft + 46, aTop + 2, 20, aHeight, "+", bb_Game);
}

// The siblings do not inherit anything from the row, so its visibility has to be passed on, or the
// buttons would remain on screen alone.
void TVynResourceOrderRow::SetVisible(bool Value) {
    TVynControl::SetVisible(Value);
    OrderRem->SetVisible(Value);
    OrderLab->SetVisible(Value);
    OrderAdd->SetVisible(Value);
}

// Passed on for the same reason: the buttons would still take clicks beside a disabled row.
void TVynResourceOrderRow::SetEnabled(bool Value) {
    TVynControl::SetEnabled(Value);
    OrderRem->SetEnabled(Value);
    OrderLab->SetEnabled(Value);
    OrderAdd->SetEnabled(Value);
}

void TVynResourceOrderRow::Paint() {
    TVynControl::Paint();
    // Moving the row or changing OrderCount needs no further call, as both are copied to the
    // siblings here. They were added to the panel after the row, so the same pass paints them with
    // the new values. Only vertical moves are followed.
    OrderRem->SetTop(Round(Top));
    OrderAdd->SetTop(Round(Top));
    OrderLab->SetTop(Round(Top + 4));
    OrderLab->SetCaption(std::to_string(OrderCount));
    PaintWareRow(this, RX, TexID, Caption, ResourceCount);
}

void TVynCostsRow::Paint() {
    TVynControl::Paint();
    const int32_t a = AbsLeft(), t = AbsTop();
    TRenderUI::WriteText(a, t + 4, Width - 20, Caption, fnt_Grey, ta_Left, 0xFFFFFFFFu);
    // Each icon has its own 20-pixel slot at the right, centred by the height of its sprite. A
    // number of 0 leaves that slot empty without moving the other one.
    if (TexID != 0)
        TRenderUI::DrawPicture(a + Width - 40, t + (Height - UISprite(RX, TexID).PxHeight) / 2, RX, TexID, 0,
                               true, 0);
    if (TexID2 != 0)
        TRenderUI::DrawPicture(a + Width - 20, t + (Height - UISprite(RX, TexID2).PxHeight) / 2, RX, TexID2,
                               0, true, 0);
}
