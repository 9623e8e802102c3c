/*
 * Declares a tree of screen controls: a master control holds the top panel, panels hold raw
 * pointers to their children, and input and paint calls have matching virtual methods on the
 * control base. Controls react by overriding those methods or through std::function events that a
 * screen assigns. Composite controls such as memos, lists and drop boxes point to helper buttons,
 * headers and scroll bars. A parent can only be a panel, so helpers belong to a panel beside the
 * composite, which overrides setters to keep them in step. The top row of a list or memo is stored
 * only in its scroll bar's Position.
 */
#pragma once
// The control toolkit: the control base, panels, the master control that routes input through
// one screen's tree, and every control the screens are built from. Controls are owned by their
// parent panel; painting and hit testing follow the order in which they were created.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vyn_InputTypes.h"
#include "Vyn_Points.h"
#include "Vyn_RenderUI.h"

// The classes refer to each other (a control to its panel, a panel to its master control, the
// master control to controls), so the names must be known before the first definition.
class TVynControl;
class TVynPanel;
class TVynMasterControl;

using TNotifyEvent = std::function<void(TVynControl* Sender)>;
using TNotifyButtonEvent = std::function<void(TVynControl* Sender, TMouseButton Button)>;
using TNotifyXYEvent = std::function<void(TVynControl* Sender, int32_t X, int32_t Y)>;
using TNotifyWheelEvent = std::function<void(TVynControl* Sender, int32_t WheelDelta)>;
using TNotifyKeyEvent = std::function<void(TVynControl* Sender, uint16_t Key)>;
using TNotifyIndexEvent = std::function<void(int32_t Index)>;

// The enums here are unscoped, so their values all land in the surrounding namespace; prefixes
// such as ak, cs and sd keep them from clashing.
enum TAnchorKind : uint8_t {
    akLeft,
    akTop,
    akRight,
    akBottom
};
using TAnchors = TVynSet<TAnchorKind>;

// Members of a set, not exclusive states: one control can be pressed, focused and under the
// pointer at the same time.
enum TVynControlStateKind : uint8_t {
    csDown,
    csFocus,
    csOver
};
using TVynControlState = TVynSet<TVynControlStateKind>;

// Controls painted in the current frame; the gameplay screen's debug text shows it.
extern uint16_t gControlsRendered;

// The fields are public, but a plain write to Visible, Enabled, Width or Height skips the virtual
// setter, and with it whatever a derived class does there for its helper controls. An event that
// was never assigned is an empty std::function; calling it throws std::bad_function_call, so test
// it first.
class TVynControl {
public:
    TVynControl(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight);
    // Virtual so that an owner can delete a control through a base pointer. It is defaulted, so it
    // neither takes the control out of its parent's Childs nor clears the master control's
    // pointers to it; freeing a single child by hand leaves such pointers dangling.
    virtual ~TVynControl() = default;
    // Panels and the master control refer to a control by its address, so a copy would name a
    // Parent whose Childs does not list it. Deleting the copy operations also leaves the class
    // without move operations.
    TVynControl(const TVynControl&) = delete;
    TVynControl& operator=(const TVynControl&) = delete;

    // Not owned. It is nullptr for a screen's top panel, so a walk up the tree has to stop there.
    TVynPanel* Parent;
    TAnchors Anchors{akLeft, akTop};
    // Floats so that SetLeftF and SetTopF can store a fraction such as 10.5, while AbsLeft and
    // AbsTop hand out whole numbers.
    float Left, Top;
    int32_t Width, Height;
    bool Enabled = true;
    bool Visible = true;
    uint32_t TimeOfLastClick = 0;
    TNotifyEvent OnClick;
    TNotifyButtonEvent OnClickEither;
    TNotifyXYEvent OnClickRight;
    TNotifyEvent OnDoubleClick;
    TNotifyWheelEvent OnMouseWheel;
    bool Hitable = true;
    bool Focusable = false;
    TVynControlState State;
    float Scale = 1;
    int32_t Tag = 0;
    std::string Hint;

    // Mouse coordinates are in the same space as this result: TVynGraph::OverLegend compares X
    // with AbsLeft() directly. A handler that wants a position inside the control must subtract
    // AbsLeft() and AbsTop() first.
    int32_t AbsLeft() const;
    int32_t AbsTop() const;

    virtual void DoClick(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button);
    virtual void SetLeft(int32_t Value);
    virtual void SetTop(int32_t Value);
    virtual void SetHeight(int32_t Value);
    virtual void SetWidth(int32_t Value);
    virtual void SetVisible(bool Value);
    virtual void SetEnabled(bool Value);
    // A default argument is taken from the static type of the pointer, not from the override that
    // runs. Overrides must therefore repeat the same default, false, or the answer would depend on
    // the type the caller happens to hold.
    virtual bool HitTest(int32_t X, int32_t Y, bool IncludeDisabled = false);
    virtual bool KeyDown(uint16_t Key, TShiftState Shift);
    virtual void KeyPress(char Key) {}
    // The base does nothing with the key and reports false, so false stands for a key the control
    // left alone.
    virtual bool KeyUp(uint16_t Key, TShiftState Shift) { return false; }
    virtual void MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) {}
    virtual void MouseMove(int32_t X, int32_t Y, TShiftState Shift) {}
    virtual void MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button);
    virtual void MouseWheel(TVynControl* Sender, int32_t WheelDelta);
    virtual void Paint();

    void SetLeftF(float Value);
    void SetTopF(float Value);
    bool IsVisible() const;
    // Goes through the virtual setter and not the field, so that the override of a composite
    // control gets to run.
    void Enable() { SetEnabled(true); }
    void Disable() { SetEnabled(false); }
    void Show();
    void Hide() { SetVisible(false); }
    // Empties the set, which ties the control to none of its panel's edges. A new control starts
    // tied to the left and top.
    void AnchorsCenter() { Anchors = {}; }
    void AnchorsStretch() { Anchors = {akLeft, akTop, akRight, akBottom}; }
    // The top panel above the control.
    TVynPanel* MasterPanel() const;
    // The master control of the tree; nullptr for a control outside any screen.
    TVynMasterControl* GetMasterControl() const;

protected:
    // The fill of the debug outline, by class.
    virtual uint32_t DebugFillColor() const { return 0; }
};

class TVynPanel : public TVynControl {
public:
    // A screen's top panel: it has no parent and becomes the master control's CtrlTop.
    TVynPanel(TVynMasterControl* aOwner, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight);
    // A bare nullptr converts equally well to both pointer types, so passing one cannot choose
    // between this constructor and the one above and does not compile. Pass a pointer with a type.
    TVynPanel(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight);
    ~TVynPanel() override;

    TVynMasterControl* MasterControl;
    // Later entries are painted over earlier ones, so the order is part of the behaviour: a pop-up
    // has to be created after the controls it should cover, and sorting this list would change the
    // picture as well as the hit testing.
    std::vector<TVynControl*> Childs; // owned, in the order of creation
    // Narrowed to 16 bits, so it equals Childs.size() only up to 65535 children.
    uint16_t ChildCount() const { return uint16_t(Childs.size()); }
    void AddChild(TVynControl* aChild);

    // The children's Anchors refer to the edges of this panel, so a new size concerns them too.
    // Writing Height or Width directly would leave them where they were.
    void SetHeight(int32_t Value) override;
    void SetWidth(int32_t Value) override;
    void Paint() override;

protected:
    uint32_t DebugFillColor() const override { return 0x200000FF; }
};

class TVynMasterControl {
public:
    TVynMasterControl();
    ~TVynMasterControl();
    TVynMasterControl(const TVynMasterControl&) = delete;
    TVynMasterControl& operator=(const TVynMasterControl&) = delete;

    TVynPanel* CtrlTop = nullptr; // owned
    // This pointer and the three below refer to controls inside the tree of CtrlTop and do not own
    // them. Since a control's destructor does not reset them, clear them before a single control
    // is freed.
    TVynControl* CtrlDown = nullptr;
    TVynControl* CtrlFocus = nullptr;
    TVynControl* CtrlOver = nullptr;
    TVynControl* CtrlUp = nullptr;
    TNotifyEvent OnHint;

    // Controls also carry csDown, csFocus and csOver in their State. Assigning CtrlDown, CtrlFocus
    // or CtrlOver directly changes the pointer alone and leaves those flags as they were, so go
    // through the setters.
    void SetCtrlDown(TVynControl* aCtrl);
    void SetCtrlFocus(TVynControl* aCtrl);
    void SetCtrlOver(TVynControl* aCtrl);
    void SetCtrlUp(TVynControl* aCtrl);
    TVynControl* HitControl(int32_t X, int32_t Y, bool IncludeDisabled = false) const;

    bool KeyDown(uint16_t Key, TShiftState Shift);
    bool KeyUp(uint16_t Key, TShiftState Shift);
    void KeyPress(char Key);
    void MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button);
    void MouseMove(int32_t X, int32_t Y, TShiftState Shift);
    void MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button);
    void MouseWheel(int32_t X, int32_t Y, int32_t WheelDelta);
    void Paint();
    // Creates (or empties) the file; nothing is written into it. Raises EGameError on failure.
    void SaveToFile(const std::string& FileName);

    // Handlers that must free the screen (quit, locale change, load) defer that work: it runs
    // after the event has left the control tree, when the owner calls RunDeferred. An action
    // may free this master control; the actions queued after it are then dropped.
    void Defer(std::function<void()> Action);
    // Lets the owner ask, once an event has returned, whether a call of RunDeferred is due.
    bool HasDeferred() const { return !FDeferred.empty(); }
    void RunDeferred();

private:
    std::vector<std::function<void()>> FDeferred;
    // Shared and not a plain bool because an action may destroy this object while the queue is
    // being worked off. A copy of the pointer taken before the action can still be read
    // afterwards, whereas the members are gone by then.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// --- Static controls ---

class TVynBevel : public TVynControl {
public:
    using TVynControl::TVynControl;
    float BackAlpha = 0.4f;
    bool HalfBright = false;
    void Paint() override;
};

class TVynShape : public TVynControl {
public:
    using TVynControl::TVynControl;
    uint32_t FillColor = 0;
    uint32_t LineColor = 0;
    uint8_t LineWidth = 2;
    void Paint() override;
};

class TVynLabel : public TVynControl {
public:
    TVynLabel(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
              const std::string& aCaption, TVynFont aFont, TTextAlignment aAlign);
    TVynLabel(TVynPanel* aParent, int32_t aLeft, int32_t aTop, const std::string& aCaption, TVynFont aFont,
              TTextAlignment aAlign);
    bool AutoWrap = false;
    TVynFont Font;
    uint32_t FontColor = 0xFFFFFFFF;
    // A plain write here leaves DisplayText and TextExtent as they were. Use SetCaption, or call
    // ReformatText afterwards, so that the text shown and its measured size match the caption.
    std::string Caption;
    std::string DisplayText;
    TTextAlignment TextAlign;
    TVynPoint TextExtent;
    bool Strikethrough = false;

    void SetCaption(const std::string& Value);
    void SetAutoWrap(bool Value);
    void ReformatText();
    int32_t AreaLeft() const;
    int32_t TextLeft() const;
    bool HitTest(int32_t X, int32_t Y, bool IncludeDisabled = false) override;
    void Paint() override;

protected:
    // A disabled label gives up its own colour for one fixed value. FontColor itself is kept, so
    // the label returns to it as soon as Enabled is true again.
    uint32_t TextColor() const { return Enabled ? FontColor : 0xFF888888u; }
};

class TVynLabelScroll : public TVynLabel {
public:
    TVynLabelScroll(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                    const std::string& aCaption, TVynFont aFont, TTextAlignment aAlign);
    uint32_t ScrollStart = 0;
    void Paint() override;
};

class TVynImage : public TVynControl {
public:
    TVynImage(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
              uint16_t aTexID, TRXType aRX = rx_GUI);
    TRXType RX;
    uint16_t TexID;
    uint32_t FlagColor = 0xFFFF00FF;
    // Places the picture inside the control, while the inherited Anchors tie the control to its
    // panel. ImageStretch and ImageCenter change only this set, so stretching the image does not
    // make the control grow with its panel.
    TAnchors ImageAnchors{akLeft, akTop};
    bool Highlight = false;
    bool HighlightOnMouseOver = false;
    float Lightness = 0;
    void ImageStretch() { ImageAnchors = {akLeft, akTop, akRight, akBottom}; }
    void ImageCenter() { ImageAnchors = {}; }
    // The keyboard click; false when hidden or disabled.
    bool Click();
    void Paint() override;

protected:
    uint32_t DebugFillColor() const override { return 0x2000FF00; }
};

class TVynImageStack : public TVynControl {
public:
    TVynImageStack(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                   uint16_t aTexID, uint16_t aTexID2, TRXType aRX = rx_GUI);
    TRXType RX;
    uint16_t TexID, TexID2;
    int32_t Count = 0;
    int32_t Columns = 0;
    int32_t DrawWidth = 0, DrawHeight = 0;
    int32_t HighlightID = 0;
    void SetCount(int32_t aCount, int32_t aColumns, int32_t aHighlightID);
    void Paint() override;

protected:
    uint32_t DebugFillColor() const override { return 0x2080FF00; }
};

class TVynColorSwatch : public TVynControl {
public:
    TVynColorSwatch(TVynPanel* aParent, int32_t aLeft, int32_t aTop, uint8_t aColumns, uint8_t aRows,
                    uint8_t aCellSize);
    float BackAlpha = 0.5f;
    uint8_t CellSize;
    uint8_t Columns, Rows;
    // One byte, so a swatch can select among at most 256 cells: 16 columns by 16 rows still fit,
    // with 255 as the last index.
    uint8_t SelectedIndex = 0;
    std::vector<uint32_t> Colors;
    TNotifyEvent OnChange;
    // Replaces the colours but keeps SelectedIndex and does not fire OnChange. After a shorter
    // list the selection can lie past the end, for example index 9 with 8 colours, and GetColor
    // then returns 0.
    void SetColors(const std::vector<uint32_t>& aColors) { Colors = aColors; }
    // 0 when the selection holds no colour.
    uint32_t GetColor() const;
    void MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void Paint() override;
};

// --- Buttons, edit box, check box, radio group ---

class TVynButton : public TVynControl {
public:
    // A picture button.
    TVynButton(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
               uint16_t aTexID, TRXType aRX, TButtonBackground aStyle);
    // A caption button.
    TVynButton(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
               const std::string& aCaption, TButtonBackground aStyle);
    std::string Caption;
    TVynFont Font = fnt_Metal;
    TTextAlignment TextAlign = ta_Center;
    TButtonBackground Style;
    bool MakesSound = true;
    // Neither this nor TexID has a default here, so both constructors must set them, the caption
    // one included; otherwise they would hold indeterminate values.
    TRXType RX;
    uint16_t TexID;
    uint32_t FlagColor = 0xFFFF00FF;
    // The keyboard click of a hotkey; false when hidden or disabled.
    bool Click();
    void MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void Paint() override;
};

class TVynButtonFlat : public TVynControl {
public:
    TVynButtonFlat(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                   uint16_t aTexID, TRXType aRX = rx_GUI);
    uint32_t FlagColor = 0xFFFF00FF;
    TRXType RX;
    uint16_t TexID;
    int8_t TexOffsetX = 0, TexOffsetY = 0;
    int8_t CapOffsetY = 0;
    std::string Caption;
    bool Down = false;
    bool HideHighlight = false;
    void MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void Paint() override;
};

class TVynFlatButtonShape : public TVynControl {
public:
    TVynFlatButtonShape(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                        const std::string& aCaption, TVynFont aFont, uint32_t aShapeColor);
    std::string Caption;
    TVynFont Font;
    int8_t CapOffsetY = 0;
    uint32_t ShapeColor;
    bool Down = false;
    void Paint() override;
};

enum TAllowedChars : uint8_t {
    acDigits,
    acFileName,
    acText
};

class TVynEdit : public TVynControl {
public:
    TVynEdit(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
             TVynFont aFont);
    TVynFont Font;
    std::string Text = "<<<LEER>>>";
    TAllowedChars AllowedChars = acText;
    // Writing Text directly does not touch this or LeftIndex, so after a shorter text they could
    // point past its end. Replace the text through SetText.
    int32_t CursorPos = 0;
    int32_t LeftIndex = 0;
    bool Masked = false;
    bool ReadOnly = false;
    bool ShowColors = false;
    TNotifyEvent OnChange;
    TNotifyKeyEvent OnKeyDown;

    void SetText(const std::string& Value);
    void SetCursorPos(int32_t Pos);
    void ValidateText();
    // Takes the same arguments as KeyDown but is const, so a caller can ask about a key without
    // changing the text or the cursor.
    bool KeyIsForEdit(uint16_t Key, TShiftState Shift) const;
    bool HitTest(int32_t X, int32_t Y, bool IncludeDisabled = false) override;
    bool KeyDown(uint16_t Key, TShiftState Shift) override;
    void KeyPress(char Key) override;
    bool KeyUp(uint16_t Key, TShiftState Shift) override;
    void MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void Paint() override;

private:
    // Sees one character at a time, so it can enforce a kind of character but not a length or a
    // number range. Such limits need a check of the whole Text.
    bool CharAllowed(char C) const;
};

class TVynCheckBox : public TVynControl {
public:
    TVynCheckBox(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                 const std::string& aCaption, TVynFont aFont);
    std::string Caption;
    bool Checked = false;
    bool FlatStyle = false;
    TVynFont Font;
    void MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void Paint() override;

protected:
    uint32_t DebugFillColor() const override { return 0x20FF00FF; }
};

class TVynRadioGroup : public TVynControl {
public:
    TVynRadioGroup(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                   TVynFont aFont);
    // -1 stands for no choice. Items is a plain vector, so shortening it does not move this index;
    // with 3 items left, an old index of 4 would point past the end.
    int32_t ItemIndex = -1;
    std::vector<std::string> Items;
    TVynFont Font;
    TNotifyEvent OnChange;
    int32_t ItemCount() const { return int32_t(Items.size()); }
    void MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void Paint() override;

protected:
    uint32_t DebugFillColor() const override { return 0x20FFFF00; }

private:
    int32_t LineHeight() const;
};

// --- Percent bar and ware rows ---

class TVynPercentBar : public TVynControl {
public:
    TVynPercentBar(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                   TVynFont aFont = fnt_Mini);
    TVynFont Font;
    float Position = 0;
    TTextAlignment TextAlign = ta_Center;
    float Seek = 0;
    std::string Caption;
    uint32_t FontColor = 0xFFFFFFFF;
    int32_t TextYOffset = 0;
    void SetPosition(float Value);
    void SetSeek(float Value);
    void Paint() override;
};

class TVynResourceRow : public TVynControl {
public:
    using TVynControl::TVynControl;
    TRXType RX = TRXType(0);
    uint16_t TexID = 0;
    std::string Caption;
    uint8_t ResourceCount = 0;
    void Paint() override;
};

class TVynResourceOrderRow : public TVynControl {
public:
    TVynResourceOrderRow(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight);
    // The two buttons and the label are controls of their own in a panel's list. Hiding or
    // disabling the row through the base setters alone would leave them visible and active, which
    // is why the row overrides SetVisible and SetEnabled.
    TVynButton* OrderAdd;
    TVynLabel* OrderLab;
    TVynButton* OrderRem;
    TRXType RX = TRXType(0);
    uint16_t TexID = 0;
    std::string Caption;
    // One byte, so at most 255; OrderCount below goes up to 65535. A larger number assigned to
    // either would wrap around without a warning at run time.
    uint8_t ResourceCount = 0;
    uint16_t OrderCount = 0;
    void SetVisible(bool Value) override;
    void SetEnabled(bool Value) override;
    void Paint() override;
};

class TVynCostsRow : public TVynControl {
public:
    using TVynControl::TVynControl;
    TRXType RX = TRXType(0);
    uint16_t TexID = 0, TexID2 = 0;
    std::string Caption;
    void Paint() override;

protected:
    uint32_t DebugFillColor() const override { return 0x2000FFFF; }
};

// --- Track bar and scroll bar ---

class TVynTrackBar : public TVynControl {
public:
    TVynTrackBar(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, uint16_t aMin,
                 uint16_t aMax);
    uint8_t CaptionHeight = 0;
    uint8_t TrackHeight = 20;
    uint16_t MinValue, MaxValue;
    TNotifyEvent OnChange;
    std::string Caption;
    TVynFont Font = fnt_Metal;
    // Without a default here, so the constructor has to set it. A direct write is not checked
    // against MinValue and MaxValue and does not fire OnChange.
    uint16_t Position;
    uint8_t Step = 1;
    void SetCaption(const std::string& Text);
    int32_t ThumbWidth() const;
    // The position a press at X gives; Position itself when the bar has no span to map.
    uint16_t PositionAt(int32_t X) const;
    void MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void MouseMove(int32_t X, int32_t Y, TShiftState Shift) override;
    void Paint() override;

protected:
    uint32_t DebugFillColor() const override { return 0x2000FF00; }
};

enum TScrollAxis : uint8_t {
    sa_Vertical,
    sa_Horizontal
};

class TVynScrollBar : public TVynControl {
public:
    TVynScrollBar(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                  TScrollAxis aAxis, TButtonBackground aStyle);
    float BackAlpha = 0.5f;
    TScrollAxis ScrollAxis;
    TButtonBackground Style;
    int32_t MinValue = 0;
    int32_t MaxValue = 10;
    int32_t Position = 0;
    // Stored, not worked out on each read. Writing MinValue, MaxValue or the size of the bar
    // directly leaves the old thumb size in place until UpdateThumbSize runs, so change the range
    // through its setters.
    uint16_t ThumbSize = 0;
    TVynButton* ScrollDec;
    TVynButton* ScrollInc;
    TNotifyEvent OnChange;

    void SetMinValue(int32_t Value);
    void SetMaxValue(int32_t Value);
    void SetPosition(int32_t Value);
    // This and DecPosition have the signature of TNotifyEvent, so they can serve as click handlers
    // of the two end buttons without an adapter taking other arguments.
    void IncPosition(TVynControl* Sender);
    void DecPosition(TVynControl* Sender);
    void UpdateThumbSize();
    int32_t TrackLength() const;
    // The position a press at the point gives; false outside the track or without a span.
    bool PositionAt(int32_t X, int32_t Y, int32_t& NewPos) const;

    // ScrollDec and ScrollInc are separate controls with their own place in the panel, so a new
    // height of the bar does not reach them by itself. The same holds for visibility and the
    // enabled state below.
    void SetHeight(int32_t Value) override;
    void SetVisible(bool Value) override;
    void SetEnabled(bool Value) override;
    void MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void MouseMove(int32_t X, int32_t Y, TShiftState Shift) override;
    void MouseWheel(TVynControl* Sender, int32_t WheelDelta) override;
    void Paint() override;
};

// --- Memo ---

class TVynMemo : public TVynControl {
public:
    TVynMemo(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight, TVynFont aFont,
             TButtonBackground aStyle);
    TVynFont Font;
    uint8_t ItemHeight = 20;
    std::vector<std::string> Lines;
    bool AutoWrap = false;
    // The source text, from which Lines is laid out. An edit made only in Lines is lost at the
    // next ReformatText, and a direct write here leaves Lines out of date until then.
    std::string Text;
    bool ScrollDown = false;
    TVynScrollBar* ScrollBar;

    void SetText(const std::string& Value);
    // Returns a reference to the member, so the caller sees later changes made by SetText, AddText
    // or Clear. Copy the string to keep the present state.
    const std::string& GetText() const { return Text; }
    void AddText(const std::string& Value);
    void Clear();
    void SetAutoWrap(bool Value);
    // The scroll bar holds the only copy of the top row, so scrolling by the bar and scrolling by
    // code cannot drift apart. ScrollBar must exist before this is called.
    int32_t TopIndex() const { return ScrollBar->Position; }
    void SetTopIndex(int32_t Value) { ScrollBar->SetPosition(Value); }
    // Asks for the line count itself as the top row: with 30 lines it passes 30, although the last
    // index is 29. It relies on SetPosition to bring this into the bar's range, so that range must
    // be up to date first.
    void ScrollToBottom() { SetTopIndex(int32_t(Lines.size())); }
    // Counts whole rows only: a Height of 90 with an ItemHeight of 20 gives 4, and the remaining
    // 10 pixels are dropped. An ItemHeight of 0 gives 0 rows and avoids a division by zero.
    int32_t VisibleRows() const { return ItemHeight ? Height / ItemHeight : 0; }
    void ReformatText();
    void UpdateScrollBar();

    void SetHeight(int32_t Value) override;
    // With AutoWrap on, the line breaks depend on the width, so a new width calls for a new layout
    // and not only for a wider frame.
    void SetWidth(int32_t Value) override;
    void SetVisible(bool Value) override;
    void SetEnabled(bool Value) override;
    void MouseWheel(TVynControl* Sender, int32_t WheelDelta) override;
    void Paint() override;

private:
    // The laid-out text ends with a break (a row that shows once a line follows).
    bool FEndsWithBreak = false;
};

// --- List box and list header ---

class TVynListBox : public TVynControl {
public:
    TVynListBox(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                TVynFont aFont, TButtonBackground aStyle);
    bool AutoHideScrollBar = false;
    float BackAlpha = 0.5f;
    TVynFont Font;
    uint8_t ItemHeight = 20;
    // -1 means that no item is selected. The type has 16 bits, so rows beyond index 32767 cannot
    // be selected.
    int16_t ItemIndex = -1;
    std::vector<std::string> Items;
    TVynScrollBar* ScrollBar;
    TNotifyEvent OnChange;

    int32_t TopIndex() const { return ScrollBar->Position; }
    void SetTopIndex(int32_t Value) { ScrollBar->SetPosition(Value); }
    int32_t VisibleRows() const { return ItemHeight ? Height / ItemHeight : 0; }
    void UpdateScrollBar();
    void AddItem(const std::string& Text);
    // One item per line of the text.
    void SetItems(const std::string& Text);
    void Clear();
    void SetAutoHideScrollBar(bool Value);
    void SetItemHeight(uint8_t Value);
    void SetBackAlpha(float Value);
    int32_t Count() const { return int32_t(Items.size()); }
    // Raises ERangeError outside the items.
    const std::string& GetItem(int32_t Index) const;

    void SetHeight(int32_t Value) override;
    void SetVisible(bool Value) override;
    void SetEnabled(bool Value) override;
    bool KeyDown(uint16_t Key, TShiftState Shift) override;
    void MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void MouseMove(int32_t X, int32_t Y, TShiftState Shift) override;
    void MouseWheel(TVynControl* Sender, int32_t WheelDelta) override;
    void Paint() override;
};

enum TSortDirection : uint8_t {
    sd_None,
    sd_Up,
    sd_Down
};

class TVynListHeader : public TVynControl {
public:
    TVynListHeader(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight);
    TVynFont Font = fnt_Metal;
    float BackAlpha = 0.5f;
    // Kept apart from Captions and Offsets, so the three must agree. AddColumn takes a caption and
    // its offset in one call for this; adding to one vector alone would break the pairing by
    // index.
    int32_t ColumnCount = 0;
    std::vector<std::string> Captions;
    int32_t ColumnHighlight = -1;
    std::vector<uint16_t> Offsets;
    // Starts as -1 together with sd_None, which means unsorted. The header holds no rows: it can
    // record the choice and report a column index, but putting the rows in order is up to whoever
    // handles OnColumnClick.
    int32_t SortIndex = -1;
    TSortDirection SortDirection = sd_None;
    TNotifyIndexEvent OnColumnClick;

    void AddColumn(const std::string& aCaption, uint16_t aOffset);
    void SetColumnCaption(int32_t Index, const std::string& aCaption);
    int32_t GetColumnIndex(int32_t X) const;
    uint16_t GetColumnOffset(int32_t Index) const;
    // Overridden because the clicked column depends on X, which an OnClick handler does not
    // receive. GetColumnIndex turns such an X into a column.
    void DoClick(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void MouseMove(int32_t X, int32_t Y, TShiftState Shift) override;
    void Paint() override;
};

// --- Column list box and list rows ---

struct TVynListCell {
    std::string Caption;
    uint32_t Color = 0xFFFFFFFF;
    TVynPic Pic;
};

struct TVynListRow {
    std::vector<TVynListCell> Cells;
    int32_t Tag = 0;
};

TVynListRow MakeListRow(const std::vector<std::string>& Captions, int32_t Tag = 0);
// A braced second argument with one value, or an empty pair of braces, matches the Tag of the
// overload above better than this vector. To pass a single colour, name the type:
// std::vector<uint32_t>{Color}.
TVynListRow MakeListRow(const std::vector<std::string>& Captions, const std::vector<uint32_t>& Colors,
                        int32_t Tag = 0);
TVynListRow MakeListRow(const std::vector<std::string>& Captions, const std::vector<uint32_t>& Colors,
                        const std::vector<TVynPic>& Pics, int32_t Tag = 0);

class TVynColumnListBox : public TVynControl {
public:
    TVynColumnListBox(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                      TVynFont aFont, TButtonBackground aStyle);
    TVynFont Font;
    float BackAlpha = 0.5f;
    uint8_t ItemHeight = 20;
    int16_t ItemIndex = -1;
    // Kept beside Rows, and TVynDropColumns::Count reports this number and not Rows.size(). A row
    // pushed into Rows directly would stay uncounted, so add rows with AddItem.
    int32_t RowCount = 0;
    std::vector<TVynListRow> Rows;
    TVynListHeader* Header;
    bool ShowHeader = true;
    TVynScrollBar* ScrollBar;
    TNotifyEvent OnChange;

    void SetColumns(TVynFont aHeaderFont, const std::vector<std::string>& aCaptions,
                    const std::vector<uint16_t>& aOffsets);
    void AddItem(const TVynListRow& aItem);
    void Clear();
    // Returns a copy with all its cells, so changing the result does not change the list. To alter
    // a row in place, work on Rows.
    TVynListRow GetRow(int32_t Index) const;
    int32_t TopIndex() const { return ScrollBar->Position; }
    void SetTopIndex(int32_t Value) { ScrollBar->SetPosition(Value); }
    int32_t GetHeaderHeight() const { return Header->Height; }
    int32_t GetVisibleRows() const;
    void SetShowHeader(bool Value);
    // The handler lives in the header, and there is room for one: a second call replaces the
    // first. Taking the event by value lets it be moved in without another copy.
    void SetOnColumnClick(TNotifyIndexEvent Event) { Header->OnColumnClick = std::move(Event); }
    int32_t SortIndex() const { return Header->SortIndex; }
    TSortDirection SortDirection() const { return Header->SortDirection; }
    void SetBackAlpha(float Value);
    void UpdateScrollBar();
    void PaintRow(int32_t RowIndex, int32_t X, int32_t PaintWidth, int32_t Y);

    // The header and the scroll bar have their own Top within the panel and do not move with the
    // list by themselves, so moving the list through the field would leave them behind.
    void SetTop(int32_t Value) override;
    void SetHeight(int32_t Value) override;
    void SetVisible(bool Value) override;
    void SetEnabled(bool Value) override;
    bool KeyDown(uint16_t Key, TShiftState Shift) override;
    void MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void MouseMove(int32_t X, int32_t Y, TShiftState Shift) override;
    void MouseWheel(TVynControl* Sender, int32_t WheelDelta) override;
    void Paint() override;
};

// --- Drop boxes ---

class TVynDropCommon : public TVynControl {
public:
    TVynDropCommon(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                   TVynFont aFont);
    uint8_t DropCount = 10;
    bool DropUp = false;
    TVynFont Font;
    TVynButton* Button;
    TVynShape* Shape;
    TNotifyEvent OnChange;

    // The pure virtual methods let this base drive a pop-up whose type it does not know. They must
    // not be reached from the constructor of this class, since the derived part does not exist yet
    // and such a call is undefined; the derived constructors have to do that share of the setup.
    virtual void UpdateDropPosition() = 0;
    // ListShow, ListClick and ListHide fit TNotifyEvent, so they can be assigned as click
    // handlers. Being virtual, a handler that calls them by name still reaches a derived version
    // such as TVynDropList::ListClick.
    virtual void ListShow(TVynControl* Sender);
    virtual void ListClick(TVynControl* Sender);
    virtual void ListHide(TVynControl* Sender);
    virtual bool ListVisible() const = 0;
    virtual int32_t GetItemIndex() const = 0;
    virtual void SetItemIndex(int32_t Index) = 0;
    virtual void Clear() = 0;
    virtual int32_t Count() const = 0;

    // This class knows Button and Shape but not the list, so both derived classes override
    // SetEnabled and SetVisible again. Their versions have to cover List as well as the parts held
    // here.
    void SetEnabled(bool Value) override;
    void SetVisible(bool Value) override;
    void Paint() override;

protected:
    // Shows the pop-up; the column list first scrolls its choice to the top.
    virtual void ShowPopup() = 0;
};

class TVynDropList : public TVynDropCommon {
public:
    TVynDropList(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                 TVynFont aFont, const std::string& aDefaultCaption, TButtonBackground aStyle);
    std::string Caption;
    std::string DefaultCaption;
    TVynListBox* List;

    void Add(const std::string& Text);
    void SetItems(const std::string& Text);
    void UpdateDropPosition() override;
    void ListClick(TVynControl* Sender) override;
    void ListHide(TVynControl* Sender) override;
    // Whether the box is open is not stored anywhere else: the answer comes from the list, so
    // hiding the list by any route makes the box count as closed.
    bool ListVisible() const override { return List->IsVisible(); }
    int32_t GetItemIndex() const override { return List->ItemIndex; }
    void SetItemIndex(int32_t Index) override;
    void Clear() override { List->Clear(); }
    int32_t Count() const override { return List->Count(); }
    void SetEnabled(bool Value) override;
    void SetVisible(bool Value) override;
    void Paint() override;

protected:
    void ShowPopup() override { List->Show(); }
};

class TVynDropColumns : public TVynDropCommon {
public:
    TVynDropColumns(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight,
                    TVynFont aFont, const std::string& aDefaultCaption, TButtonBackground aStyle);
    std::string DefaultCaption;
    TVynColumnListBox* List;

    void SetDropWidth(int32_t W);
    void SetColumns(TVynFont aHeaderFont, const std::vector<std::string>& aCaptions,
                    const std::vector<uint16_t>& aOffsets) {
        List->SetColumns(aHeaderFont, aCaptions, aOffsets);
    }
    void AddItem(const TVynListRow& aItem);
    TVynListRow GetItem(int32_t Index) const { return List->GetRow(Index); }
    void UpdateDropPosition() override;
    void ListHide(TVynControl* Sender) override;
    bool ListVisible() const override { return List->IsVisible(); }
    int32_t GetItemIndex() const override { return List->ItemIndex; }
    // Stores the index as it is, without a range check and without OnChange. Pass -1 for no choice
    // or a value from 0 to Count() - 1; the cast keeps only 16 bits, so 70000 would become 4464.
    void SetItemIndex(int32_t Index) override { List->ItemIndex = int16_t(Index); }
    void Clear() override { List->Clear(); }
    int32_t Count() const override { return List->RowCount; }
    void SetEnabled(bool Value) override;
    void SetVisible(bool Value) override;
    void Paint() override;

protected:
    void ShowPopup() override;
};

// --- Minimap view and dragger ---

// One alert as the minimap view draws it.
struct TMinimapAlertIcon {
    bool ShownOnMinimap = true;
    TVynPointF Loc;    // float map position
    uint16_t Icon = 0; // rx_GUI sprite
    uint32_t Color = 0xFFFFFFFF;
    TVynPointI Offset; // icon offset in pixels
};

// What the minimap view reads of a minimap. The renderer's minimap answers these from its own
// fields; tests give a fake.
class TVynMinimapSource {
public:
    virtual ~TVynMinimapSource() = default;
    virtual uint16_t MapX() const = 0;
    virtual uint16_t MapY() const = 0;
    virtual uint32_t TextureID() const = 0;
    virtual float TexRangeX() const = 0;
    virtual float TexRangeY() const = 0;
    // False when the minimap has no alerts attached.
    virtual bool HasAlerts() const { return false; }
    // The alert methods have neutral defaults, so a source without alerts implements only the pure
    // virtual ones. A source with alerts must override all of them together: the default GetAlert
    // ignores its index and returns a blank alert whose ShownOnMinimap is true.
    virtual int32_t AlertCount() const { return 0; }
    virtual TMinimapAlertIcon GetAlert(int32_t Index) const { return {}; }
    // Players 1..8; a start of (0, 0) means none.
    virtual uint32_t PlayerColor(int32_t Player) const = 0;
    virtual TVynPoint PlayerStart(int32_t Player) const = 0;
};

// The rectangle of tiles a viewport shows.
class TVynViewportFrameSource {
public:
    virtual ~TVynViewportFrameSource() = default;
    virtual TVynRect GetMinimapFrame() const = 0;
};

class TVynMinimapView : public TVynControl {
public:
    using TVynControl::TVynControl;
    // Neither this nor Viewport is owned; the view only reads through them. The source must
    // outlive the view, or SetMinimap and SetViewport must be given another source or nullptr
    // before it is destroyed.
    const TVynMinimapSource* Minimap = nullptr;
    const TVynViewportFrameSource* Viewport = nullptr;
    TNotifyXYEvent OnChange;
    TNotifyXYEvent OnMinimapClick;
    bool ShowStartLocations = false;
    bool ClickableOnce = false;

    void SetMinimap(const TVynMinimapSource* aMinimap) { Minimap = aMinimap; }
    void SetViewport(const TVynViewportFrameSource* aViewport) { Viewport = aViewport; }
    // The map point under the screen point; needs a minimap with a map (asserted).
    TVynPoint LocalToMapCoords(int32_t X, int32_t Y, int32_t Inset) const;

    void MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void MouseMove(int32_t X, int32_t Y, TShiftState Shift) override;
    void MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void Paint() override;

private:
    struct TArea {
        int32_t Left, Top, Width, Height;
    };
    // A view can lack a minimap, or have one that holds no map yet. Test this before
    // LocalToMapCoords, which asserts that there is a map to convert to.
    bool HasMap() const;
    TArea MapArea() const;
};

class TVynDragger : public TVynControl {
public:
    using TVynControl::TVynControl;
    // The defaults describe a range of zero on both axes; SetBounds supplies the real one.
    int32_t MinusX = 0, MinusY = 0, PlusX = 0, PlusY = 0;
    int32_t PositionX = 0, PositionY = 0;
    int32_t StartX = 0, StartY = 0;
    TNotifyXYEvent OnMove;
    void SetBounds(int32_t aMinusX, int32_t aMinusY, int32_t aPlusX, int32_t aPlusY);
    void MouseDown(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void MouseMove(int32_t X, int32_t Y, TShiftState Shift) override;
    void MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void Paint() override;
};

// --- Graph ---

struct TGraphLine {
    std::string Title;
    int32_t Tag = 0;
    uint32_t Color = 0;
    // Hiding a series keeps its Values, so it can be shown again without another AddLine.
    bool Visible = true;
    std::vector<uint32_t> Values;
};

class TVynGraph : public TVynControl {
public:
    TVynGraph(TVynPanel* aParent, int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight);
    std::string Caption;
    TVynFont Font = fnt_Outline;
    uint8_t ItemHeight = 13;
    uint16_t LegendWidth = 150;
    int32_t ItemHighlight = -1;
    std::vector<TGraphLine> Lines;
    uint32_t MaxLength = 0;
    uint32_t MaxTime = 0;
    // A stored result: changing Lines or a Visible flag directly leaves it out of date until
    // UpdateMaxValue runs. It is 0 for an empty graph, so a scale that divides by the axis top
    // should use TopValue instead.
    uint32_t MaxValue = 0;

    int32_t LineCount() const { return int32_t(Lines.size()); }
    void AddLine(const std::string& aTitle, uint32_t aColor, const std::vector<uint32_t>& aValues,
                 int32_t aTag);
    void Clear();
    void SetLineVisible(int32_t Index, bool Value);
    // Copies the whole series, values included. Use Lines directly to change a series or to read
    // it often.
    TGraphLine GetLine(int32_t Index) const;
    void UpdateMaxValue();
    // The value axis top: never 0.
    uint32_t TopValue() const;
    // The drawn colour of a series: its lightness lifted to at least 0.2, opaque.
    static uint32_t SeriesColor(uint32_t Color);
    // The value labels (step multiples up to the top) and time labels (seconds), empty when
    // no step of the table fits.
    std::vector<uint32_t> ValueLabels() const;
    std::vector<uint32_t> TimeLabels() const;

    void MouseMove(int32_t X, int32_t Y, TShiftState Shift) override;
    void MouseUp(int32_t X, int32_t Y, TShiftState Shift, TMouseButton Button) override;
    void Paint() override;

private:
    // With AbsLeft() at 100, Width 800 and LegendWidth 150, this holds from X = 755 on. Only the
    // left edge is tested, so the caller must already know that the point lies on the graph. The
    // sum is done in int, so a legend wider than the graph moves the limit left of it and does not
    // wrap around.
    bool OverLegend(int32_t X) const { return X >= AbsLeft() + Width - LegendWidth + 5; }
};
