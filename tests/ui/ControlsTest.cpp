// The controls' behaviour under scripted input through a screen's master control.
#include "UITestSupport.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_Errors.h"

#include <cmath>

namespace {

// Scripted pointer and key input runs through a test screen, and the tests then read the controls'
// public fields and the events their handlers counted. The controls are created with new on
// Screen.Top, or on a panel below it, and are never deleted here. Coordinates are absolute screen
// pixels, so the expected values follow from the position and size passed to each constructor.
// Steps inside a test build on each other: focus, cursor, selection and scroll position carry over
// from one call to the next.
class Controls : public UITest {};

TEST_F(Controls, FileNameBoxPasteDropsForbiddenCharacters) {
    auto* e = new TVynEdit(Screen.Top, 0, 0, 200, 20, fnt_Game);
    e->AllowedChars = acFileName;
    // A new box does not start empty but with a placeholder text, so it is cleared first;
    // otherwise the paste would be added to that text.
    e->SetText("");
    Host.Clipboard = "a:b|c";
    // The click gives the box the focus. Key input goes to the focused control, so Ctrl+V would
    // not reach the box without it.
    Screen.Click(5, 5);
    Screen.Key('V', {ssCtrl});
    // The filter applies to each pasted character: the colon and the bar go, the rest stays in
    // order, and the cursor ends behind the three characters kept.
    EXPECT_EQ(e->Text, "abc");
    EXPECT_EQ(e->CursorPos, 3);
}

// One long script in which each key works on the text and cursor left by the key before, so a step
// added in the middle shifts all later expectations.
TEST_F(Controls, EditKeys) {
    auto* e = new TVynEdit(Screen.Top, 0, 0, 200, 20, fnt_Game);
    int changes = 0;
    e->OnChange = [&](TVynControl*) { changes++; };
    EXPECT_EQ(e->Text, "<<<LEER>>>");
    e->SetText("");
    Screen.Click(5, 5);
    // Over an empty box the arrows are hotkeys of the screen.
    Screen.Key(VK_LEFT);
    // ScreenKeys collects the keys that the focused control did not consume.
    EXPECT_EQ(Screen.ScreenKeys, (std::vector<uint16_t>{VK_LEFT}));
    Screen.KeyPress('a');
    Screen.KeyPress('|'); // never in a text box
    Screen.KeyPress('\t');
    Screen.KeyPress('b');
    // Four characters were typed but the bar and the tab are refused, leaving "ab" with the cursor
    // at 2.
    EXPECT_EQ(e->Text, "ab");
    EXPECT_EQ(e->CursorPos, 2);
    Screen.Key(VK_LEFT);
    EXPECT_EQ(Screen.ScreenKeys.size(), 1u) << "consumed once the box holds text";
    // The left arrow moved the cursor from 2 to 1, so backspace removes the "a" before it and not
    // the "b".
    Screen.Key(VK_BACK);
    EXPECT_EQ(e->Text, "b");
    Screen.Key(VK_HOME);
    Screen.Key(VK_BACK); // at 0: nothing
    EXPECT_EQ(e->Text, "b");
    Screen.Key(VK_END);
    Screen.Key(VK_DELETE); // at the end: nothing
    EXPECT_EQ(e->Text, "b");
    Screen.Key(VK_ESCAPE);
    Screen.Key(VK_F1);
    // Escape and F1 pass through to the screen even while the box has the focus and holds text.
    // Home, End, Delete and Backspace were consumed and do not show up here.
    EXPECT_EQ(Screen.ScreenKeys, (std::vector<uint16_t>{VK_LEFT, VK_ESCAPE, VK_F1}));
    // Ctrl+Shift+C copies nothing but is still handled.
    Host.Clipboard = "keep";
    // The master control is called directly because the test needs the return value: true means
    // handled, although the clipboard stays as it was.
    EXPECT_TRUE(Screen.MasterControl->KeyDown('C', {ssCtrl, ssShift}));
    EXPECT_EQ(Host.Clipboard, "keep");
    // Cut takes the whole text, with no selection made before, and replaces what the clipboard
    // held.
    Screen.Key('X', {ssCtrl});
    EXPECT_EQ(Host.Clipboard, "b");
    EXPECT_EQ(e->Text, "");
    // Only a lower bound is checked, so the exact number of events per key is not pinned down.
    EXPECT_GT(changes, 5) << "every key release raises OnChange";
}

TEST_F(Controls, DigitsBoxAndReadOnlyBox) {
    auto* d = new TVynEdit(Screen.Top, 0, 0, 200, 20, fnt_Game);
    d->AllowedChars = acDigits;
    // Setting the text from code goes through the same kind of filter as typing: "a1b2" keeps
    // "12", and the cursor goes to its end.
    d->SetText("a1b2");
    EXPECT_EQ(d->Text, "12");
    EXPECT_EQ(d->CursorPos, 2);
    auto* r = new TVynEdit(Screen.Top, 0, 50, 200, 20, fnt_Game);
    r->ReadOnly = true;
    // The point lies inside the second box, which spans 50 to 70. Being read-only, it must not
    // take the focus.
    Screen.Click(5, 55);
    EXPECT_NE(Screen.MasterControl->CtrlFocus, r);
}

TEST_F(Controls, RadioGroupLinesAndChange) {
    auto* g = new TVynRadioGroup(Screen.Top, 0, 0, 100, 60, fnt_Game);
    g->Items = {"one", "two", "three", "four"};
    int changes = 0, clicks = 0;
    g->OnChange = [&](TVynControl*) { changes++; };
    g->OnClick = [&](TVynControl*) { clicks++; };
    Screen.Click(5, 59);
    EXPECT_EQ(g->ItemIndex, 3);
    Screen.Click(5, 15);
    EXPECT_EQ(g->ItemIndex, 1);
    EXPECT_EQ(changes, 2);
    // A click that changes the selection raises OnChange in place of OnClick, so two changes leave
    // the click count at zero.
    EXPECT_EQ(clicks, 0);
    Screen.Click(5, 16); // the selected item again: the click instead
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(changes, 2);
}

TEST_F(Controls, RadioGroupWithoutItemsSelectsNothing) {
    auto* g = new TVynRadioGroup(Screen.Top, 0, 0, 100, 60, fnt_Game);
    int clicks = 0;
    g->OnClick = [&](TVynControl*) { clicks++; };
    // With no items there is no line height to divide by. The press selects nothing and is
    // reported as a plain click.
    Screen.Click(5, 30);
    EXPECT_EQ(g->ItemIndex, -1);
    EXPECT_EQ(clicks, 1);
    auto* tiny = new TVynRadioGroup(Screen.Top, 0, 100, 100, 1, fnt_Game);
    tiny->Items = {"a", "b", "c"}; // lines of under a pixel
    // The group starts at 100 and is 1 px high. Its lower edge counts as inside, so the press does
    // reach it, but three lines in one pixel leave no usable line height.
    Screen.Click(5, 101);
    EXPECT_EQ(tiny->ItemIndex, -1);
}

TEST_F(Controls, ClickSounds) {
    auto* flat = new TVynButtonFlat(Screen.Top, 0, 0, 40, 40, 5);
    auto* quiet = new TVynButton(Screen.Top, 100, 0, 40, 40, "q", bb_Menu);
    quiet->MakesSound = false;
    auto* off = new TVynButton(Screen.Top, 200, 0, 40, 40, "d", bb_Menu);
    Screen.Click(5, 5);
    Screen.Click(105, 5);
    off->Disable();
    Screen.Click(205, 5);
    // Three clicks leave exactly one sound, from the flat button: the second button is muted by
    // MakesSound, and the disabled one gets no click at all.
    EXPECT_EQ(Host.Sounds, (std::vector<std::string>{"effect " + std::to_string(sfx_Click)}));
    EXPECT_FALSE(flat->Down) << "pressing does not select a flat button";
}

TEST_F(Controls, CheckBoxFlipsBeforeTheClick) {
    auto* c = new TVynCheckBox(Screen.Top, 0, 0, 100, 20, "c", fnt_Game);
    bool seen = false;
    // The handler copies the state it sees at the moment of the call. It must already be the new
    // one, since handlers read Checked to learn what the user chose.
    c->OnClick = [&](TVynControl*) { seen = c->Checked; };
    Screen.Click(5, 5);
    EXPECT_TRUE(c->Checked);
    EXPECT_TRUE(seen);
    // Only the left button flips the box; a right click would otherwise clear it again.
    Screen.Click(5, 5, mbRight);
    EXPECT_TRUE(c->Checked);
}

TEST_F(Controls, ScrollBarDragMapping) {
    // A vertical bar 20 wide and 120 high: track 80 px, thumb 20, so 60 px map 0..10.
    auto* s = new TVynScrollBar(Screen.Top, 0, 0, 20, 120, sa_Vertical, bb_Menu);
    EXPECT_EQ(s->ThumbSize, 20);
    int changes = 0;
    s->OnChange = [&](TVynControl*) { changes++; };
    // The pointer marks the middle of the thumb, so the position is (Y - 20 - 10) * 10 / 60,
    // rounded. Y 50 gives 3.33 and so 3, Y 66 gives exactly 6, and Y 99 gives 11.5, clamped to 10.
    struct {
        int32_t Y;
        int32_t Pos;
    } cases[] = {{30, 0}, {50, 3}, {60, 5}, {66, 6}, {90, 10}, {99, 10}};
    for (auto c : cases) {
        Screen.Press(10, c.Y);
        EXPECT_EQ(s->Position, c.Pos) << "y " << c.Y;
        Screen.Release(10, c.Y);
    }
    // Outside the track between the buttons nothing changes; drags off the bar still reach
    // it while it is pressed, and beyond the range is clamped.
    Screen.Press(10, 60);
    EXPECT_EQ(s->Position, 5);
    // The track runs from 20 to 100, so y 115 is on the lower button and is ignored. The next drag
    // to y 95 would give 10.8 and is clamped to 10; its x of 300 plays no part.
    Screen.Drag(10, 115);
    EXPECT_EQ(s->Position, 5);
    Screen.Drag(300, 95);
    EXPECT_EQ(s->Position, 10);
    Screen.Release(300, 95);
    EXPECT_GT(changes, 0);
}

TEST_F(Controls, ScrollBarRangeButtonsAndWheel) {
    auto* s = new TVynScrollBar(Screen.Top, 0, 0, 20, 120, sa_Vertical, bb_Menu);
    int changes = 0;
    s->OnChange = [&](TVynControl*) { changes++; };
    // A range of zero leaves nothing to scroll, so the bar disables itself together with its arrow
    // button. Giving it a range again enables the bar.
    s->SetMaxValue(0);
    EXPECT_FALSE(s->Enabled);
    EXPECT_FALSE(s->ScrollInc->Enabled);
    s->SetMaxValue(3);
    EXPECT_TRUE(s->Enabled);
    EXPECT_EQ(changes, 0) << "setters raise no change";
    Screen.Click(10, 5); // the upper arrow at the start of the range
    EXPECT_EQ(s->Position, 0);
    // The arrow raises OnChange even though the position could not move, so a handler must not
    // take the event as proof of a new value.
    EXPECT_EQ(changes, 1);
    // Only the sign of the wheel delta counts: -1 and -120 both move by one position.
    Screen.MouseWheel({}, -1, 10, 60);
    EXPECT_EQ(s->Position, 1);
    Screen.MouseWheel({}, -120, 10, 110); // over an arrow button
    EXPECT_EQ(s->Position, 2);
    // A negative maximum is raised to 0, and the position of 2 is pulled down with it so that it
    // never lies outside the range.
    s->SetMaxValue(-5);
    EXPECT_EQ(s->MaxValue, 0);
    EXPECT_EQ(s->Position, 0);
}

TEST_F(Controls, ScrollBarWithoutRoomForItsThumbMapsNothing) {
    // No track at all: the formula would divide by zero.
    auto* s = new TVynScrollBar(Screen.Top, 0, 0, 20, 40, sa_Vertical, bb_Menu);
    int32_t p = -1;
    // The two 20 px buttons use up all 40 px. PositionAt reports this by returning false and
    // leaves its output argument alone, which is why p still holds -1 at the end.
    EXPECT_FALSE(s->PositionAt(10, 20, p));
    auto* h = new TVynScrollBar(Screen.Top, 0, 100, 40, 20, sa_Horizontal, bb_Menu);
    EXPECT_FALSE(h->PositionAt(20, 110, p));
    EXPECT_EQ(p, -1);
    // Painting has to place the thumb on the same empty track, so it must cope with it as well.
    s->Paint();
    h->Paint();
}

TEST_F(Controls, TrackBarStepRounding) {
    // Thumb 20 px wide (sprite 132 of the demo set is not loaded here: width 0), so the span is
    // Width - 4 and X maps directly.
    auto* t = new TVynTrackBar(Screen.Top, 0, 0, 104, 0, 20);
    // An assertion that stops the test, because every X in the table below is worked out for a
    // thumb of no width.
    ASSERT_EQ(t->ThumbWidth(), 0);
    // Without a given position the bar starts in the middle of its range of 0 to 20.
    EXPECT_EQ(t->Position, 10);
    EXPECT_EQ(t->Height, 20);
    // The span is 100 px for 20 units, so the raw value is X / 5, rounded to the nearest multiple
    // of the step and then clamped. With step 5, X 62 gives 12.4 and so 10, while 63 gives 12.6
    // and so 15. With step 7, X 100 gives 20, rounds to 21 and is capped at 20, which is no
    // multiple of the step.
    struct {
        uint8_t Step;
        int32_t X;
        uint16_t Pos;
    } cases[] = {{1, 0, 0},   {1, 51, 10}, {1, 53, 11}, {1, 200, 20}, {1, -50, 0}, {5, 30, 5},
                 {5, 38, 10}, {5, 62, 10}, {5, 63, 15}, {3, 95, 18},  {7, 100, 20}};
    for (auto c : cases) {
        t->Step = c.Step;
        Screen.Press(50, 10);
        // The press is made inside the bar and the drag goes to the tested X, because -50 and 200
        // lie outside and reach the bar only while it is held.
        Screen.Drag(c.X, 10);
        Screen.Release(c.X, 10);
        EXPECT_EQ(t->Position, c.Pos) << "step " << int(c.Step) << " x " << c.X;
    }
    // A caption of blanks counts as none and takes no room; a real one adds a 20 px row on top and
    // so doubles the height.
    t->SetCaption("   ");
    EXPECT_EQ(t->CaptionHeight, 0);
    t->SetCaption("Volume");
    EXPECT_EQ(t->Height, 40);
    t->Step = 1;
    // On the track a press at X 50 would give 10, so a position still at 4 shows that the caption
    // row ignored it.
    t->Position = 4;
    Screen.Press(50, 10); // on the caption row: no move
    Screen.Release(50, 10);
    EXPECT_EQ(t->Position, 4);
}

// The first bar has equal ends and so no range to map. The second is 3 px wide, less than the 4 px
// taken off for its span. Both keep the position they started with, 7 and the middle value 5.
TEST_F(Controls, TrackBarWithoutRangeKeepsItsPosition) {
    auto* t = new TVynTrackBar(Screen.Top, 0, 0, 100, 7, 7);
    auto* n = new TVynTrackBar(Screen.Top, 0, 100, 3, 0, 10); // narrower than its margins
    Screen.Click(60, 10);
    Screen.Click(1, 110);
    EXPECT_EQ(t->Position, 7);
    EXPECT_EQ(n->Position, 5);
}

TEST_F(Controls, ListBoxPressBelowTheRowsSelectsTheLastItem) {
    auto* l = new TVynListBox(Screen.Top, 0, 0, 200, 100, fnt_Game, bb_Menu); // five rows
    l->AddItem("a");
    l->AddItem("b");
    int changes = 0;
    l->OnChange = [&](TVynControl*) { changes++; };
    // Rows are 20 px high, so y 70 is row 3. Only two items exist, and the press falls back to the
    // last one.
    Screen.Click(5, 70);
    EXPECT_EQ(l->ItemIndex, 1);
    Screen.Click(5, 5);
    EXPECT_EQ(l->ItemIndex, 0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Screen.MasterControl->CtrlFocus, l);
    Screen.Key(VK_DOWN);
    Screen.Key(VK_DOWN); // at the end: stays, still a change event
    EXPECT_EQ(l->ItemIndex, 1);
    // Two clicks and two key presses give four events, the one at the end of the list included.
    EXPECT_EQ(changes, 4);
}

TEST_F(Controls, ListBoxKeysScrollTheSelectionIntoView) {
    auto* l = new TVynListBox(Screen.Top, 0, 0, 200, 60, fnt_Game, bb_Menu); // three rows
    for (int i = 0; i < 10; i++) l->AddItem(std::to_string(i));
    // y 45 is row 2, and four steps down lead to item 6. The list scrolls just far enough to show
    // it: items 4 to 6 fill the three rows.
    Screen.Click(5, 45);
    for (int i = 0; i < 4; i++) Screen.Key(VK_DOWN);
    EXPECT_EQ(l->ItemIndex, 6);
    EXPECT_EQ(l->TopIndex(), 4);
    // This moves the view to items 7 to 9, away from the selected item 6. The next key moves the
    // selection to 5 and brings it back as the top row.
    l->SetTopIndex(7);
    Screen.Key(VK_UP);
    EXPECT_EQ(l->TopIndex(), 5);
}

TEST_F(Controls, EmptyListsSelectNothing) {
    auto* l = new TVynListBox(Screen.Top, 0, 0, 200, 60, fnt_Game, bb_Menu);
    int changes = 0;
    l->OnChange = [&](TVynControl*) { changes++; };
    Screen.Click(5, 5);
    EXPECT_EQ(l->ItemIndex, -1);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(l->ScrollBar->Enabled);
    auto* z = new TVynListBox(Screen.Top, 300, 0, 200, 60, fnt_Game, bb_Menu);
    z->SetItemHeight(0); // rows of no height: no rows, no division
    z->AddItem("a");
    Screen.Click(305, 5);
    EXPECT_EQ(z->ItemIndex, -1);
}

// Unlike the plain list box, a press below the last row leaves the selection alone. y 114 is 90 px
// under the header, which is row 4 of a list with two rows.
TEST_F(Controls, ColumnListPressBelowTheRowsKeepsTheSelection) {
    auto* c = new TVynColumnListBox(Screen.Top, 0, 0, 300, 144, fnt_Game, bb_Menu); // header 24 + 6 rows
    c->SetColumns(fnt_Outline, {"Name", "Size"}, {0, 150});
    c->AddItem(MakeListRow({"a", "1"}, 10));
    c->AddItem(MakeListRow({"b", "2"}, 20));
    Screen.Click(5, 24 + 25);
    EXPECT_EQ(c->ItemIndex, 1);
    Screen.Click(5, 24 + 90);
    EXPECT_EQ(c->ItemIndex, 1);
    Screen.Click(5, 24 + 5);
    EXPECT_EQ(c->ItemIndex, 0);
    EXPECT_EQ(c->GetRow(1).Tag, 20);
    EXPECT_THROW(c->GetRow(2), EAssertionFailed);
    // A row must have as many cells as there are columns; it is refused rather than padded.
    EXPECT_THROW(c->AddItem(MakeListRow({"only one"})), EAssertionFailed);
    // The lowest row pixel belongs to the rows; one lower does nothing.
    c->SetShowHeader(false);
    // Ten rows now exist, so item 7 is there to be hit. Without the header, 144 px hold seven
    // whole rows, or 140 px, and the 4 px left over belong to none.
    for (int i = 0; i < 8; i++) c->AddItem(MakeListRow({"x", "y"}));
    Screen.Click(5, 139);
    EXPECT_EQ(c->ItemIndex, 6);
    Screen.Click(5, 140);
    EXPECT_EQ(c->ItemIndex, 6);
}

TEST_F(Controls, HeaderClicksSortDownUpDown) {
    auto* c = new TVynColumnListBox(Screen.Top, 0, 0, 300, 144, fnt_Game, bb_Menu);
    c->SetColumns(fnt_Outline, {"Name", "Size"}, {0, 150});
    std::vector<std::string> asked;
    // The direction is already updated when the handler runs, so it can sort at once. A new column
    // starts downwards, a repeated click flips the direction, and moving to another column starts
    // downwards again.
    c->SetOnColumnClick([&](int32_t Col) {
        asked.push_back(std::to_string(Col) + (c->SortDirection() == sd_Down ? "v" : "^"));
    });
    Screen.Click(20, 10);
    Screen.Click(20, 10);
    Screen.Click(20, 10);
    Screen.Click(200, 10);
    EXPECT_EQ(asked, (std::vector<std::string>{"0v", "0^", "0v", "1v"}));
    // A pixel on a column's left offset belongs to the column before it.
    EXPECT_EQ(c->Header->GetColumnIndex(150), 0);
    // The comparison is strict, so the very first pixel belongs to no column and gives -1.
    EXPECT_EQ(c->Header->GetColumnIndex(0), -1);
    EXPECT_THROW(c->Header->GetColumnOffset(2), EAssertionFailed);
}

TEST_F(Controls, DropListOpensToItsRowsAndClosesWithoutEvent) {
    auto* d = new TVynDropList(Screen.Top, 100, 100, 150, 20, fnt_Game, "none", bb_Menu);
    int changes = 0;
    d->OnChange = [&](TVynControl*) { changes++; };
    Screen.Click(110, 110);
    EXPECT_FALSE(d->ListVisible()) << "no rows: it does not open";
    EXPECT_FALSE(d->Shape->Visible);
    d->Add("one");
    d->Add("two");
    d->Add("three");
    // With no item chosen the box shows its default caption.
    d->SetItemIndex(-1);
    EXPECT_EQ(d->Caption, "none");
    Screen.Click(110, 110);
    ASSERT_TRUE(d->ListVisible());
    // Three rows of 20 px make the list 60 high, and it starts at 120, directly under the box. As
    // all rows fit, no scroll bar is shown.
    EXPECT_EQ(d->List->Height, 60);
    EXPECT_EQ(d->List->AbsTop(), 120);
    EXPECT_FALSE(d->List->ScrollBar->IsVisible());
    Screen.Click(500, 500); // outside: closes, no event, the choice stays
    EXPECT_FALSE(d->ListVisible());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(d->Caption, "none");
    Screen.Click(240, 110); // the arrow button opens it too
    ASSERT_TRUE(d->ListVisible());
    // y 145 is 25 px below the list's top, hence row 1. Only such a choice raises OnChange;
    // opening and closing do not.
    Screen.Click(110, 145); // the second row
    EXPECT_FALSE(d->ListVisible());
    EXPECT_EQ(d->Caption, "two");
    EXPECT_EQ(d->GetItemIndex(), 1);
    EXPECT_EQ(changes, 1);
    d->Clear();
    // Clearing the rows leaves the caption of the last choice standing.
    EXPECT_EQ(d->Caption, "two");
}

TEST_F(Controls, DropUpAndLongDropColumns) {
    auto* d = new TVynDropColumns(Screen.Top, 100, 300, 150, 20, fnt_Game, "pick", bb_Menu);
    d->DropUp = true;
    d->SetColumns(fnt_Outline, {"A"}, {0});
    for (int i = 0; i < 12; i++) d->AddItem(MakeListRow({std::to_string(i)}));
    d->SetItemIndex(11);
    Screen.Click(110, 310);
    ASSERT_TRUE(d->ListVisible());
    // At most ten of the twelve rows are shown, plus the 24 px header, which makes 224 px.
    EXPECT_EQ(d->List->Height, 10 * 20 + 24);
    EXPECT_EQ(d->List->AbsTop() + d->List->Height, 300) << "its bottom touches the box's top";
    // Item 11 cannot become the top row because the list would run past its end; 12 rows less 10
    // visible ones leave 2 as the highest top index.
    EXPECT_EQ(d->List->TopIndex(), 2) << "the choice as high as the range allows";
    EXPECT_TRUE(d->List->ScrollBar->IsVisible());
    d->Disable();
    EXPECT_FALSE(d->ListVisible() && d->List->Enabled);
}

TEST_F(Controls, GraphAxes) {
    auto* g = new TVynGraph(Screen.Top, 0, 0, 600, 300);
    // An empty graph still has a top value of 1, so its scale has a height to work with.
    EXPECT_EQ(g->TopValue(), 1u);
    EXPECT_EQ(g->ValueLabels(), (std::vector<uint32_t>{1}));
    g->MaxLength = 3;
    g->MaxTime = 600;
    g->AddLine("p1", 0xFF0000FF, {0, 200, 100}, -1);
    // The scale leaves a tenth of headroom above the largest sample: 200 becomes 220. The labels
    // run in steps of 50 and stop at 200, as 250 would lie above the top.
    EXPECT_EQ(g->TopValue(), 220u);
    EXPECT_EQ(g->ValueLabels(), (std::vector<uint32_t>{50, 100, 150, 200}));
    EXPECT_EQ(g->TimeLabels(), (std::vector<uint32_t>{300, 600}));
    // The duration is passed in days, so seconds are divided by 86400.
    EXPECT_EQ(FormatDuration(300 / 86400.0), "00:05:00");
    EXPECT_EQ(FormatDuration(600 / 86400.0), "00:10:00");
    g->MaxTime = 29;
    EXPECT_TRUE(g->TimeLabels().empty());
    // A series must have MaxLength samples. The refused one is not added, so the next series gets
    // index 1.
    EXPECT_THROW(g->AddLine("short", 0, {1}, -1), EAssertionFailed);
    // A click on the legend row hides the series and rescales.
    g->AddLine("p2", 0xFF00FF00, {5, 5, 5}, -1);
    Screen.Click(600 - 150 + 10, 15);
    EXPECT_FALSE(g->GetLine(1).Visible);
    Screen.Click(600 - 150 + 10, 2);
    EXPECT_FALSE(g->GetLine(0).Visible);
    // Hidden series do not count for the scale; with both hidden the maximum falls to 0.
    EXPECT_EQ(g->MaxValue, 0u);
    EXPECT_THROW(g->GetLine(2), EAssertionFailed);
    EXPECT_EQ(TVynGraph::SeriesColor(0xFF000000), 0xFF333333u) << "black is lifted to lightness 0.2";
    EXPECT_EQ(TVynGraph::SeriesColor(0xFF0000FF), 0xFF0000FFu);
}

TEST_F(Controls, MemoFollowsNewLinesInScrollDownMode) {
    auto* m = new TVynMemo(Screen.Top, 0, 0, 300, 100, fnt_Game, bb_Menu); // five rows
    EXPECT_TRUE(m->Lines.empty());
    EXPECT_FALSE(m->ScrollBar->Visible);
    m->ScrollDown = true;
    m->AddText("line 1");
    EXPECT_EQ(m->Text, "line 1");
    for (int i = 2; i <= 8; i++) m->AddText("line " + std::to_string(i));
    EXPECT_EQ(m->Lines.size(), 8u);
    // Eight lines in five rows put the top at 3. The view follows new lines only while it is at
    // the end.
    EXPECT_EQ(m->TopIndex(), 3) << "the last row stays in view";
    EXPECT_TRUE(m->ScrollBar->Visible);
    Screen.MouseWheel({}, 120, 10, 10);
    Screen.MouseWheel({}, 120, 10, 10);
    Screen.MouseWheel({}, 120, 10, 10); // three rows up
    m->AddText("line 9");
    EXPECT_EQ(m->TopIndex(), 0) << "scrolled away: the view stays";
    m->ScrollDown = false;
    m->SetTopIndex(2);
    // The bar splits the text into two lines, so nine become eleven. The view was moved to 2
    // beforehand so that its return to 0 can be seen.
    m->AddText("a|b");
    EXPECT_EQ(m->Lines.size(), 11u);
    EXPECT_EQ(m->TopIndex(), 0) << "without scroll-down the view goes back to the start";
}

TEST_F(Controls, ImageStackAndSwatchEdgeCases) {
    auto* s = new TVynImageStack(Screen.Top, 0, 0, 100, 50, 5, 6);
    s->SetCount(0, 0, 0); // no soldiers: nothing laid out, nothing to divide by
    EXPECT_EQ(s->Columns, 1);
    EXPECT_EQ(s->DrawWidth, 0);
    s->Paint();
    auto* w = new TVynColorSwatch(Screen.Top, 200, 0, 4, 2, 10);
    EXPECT_EQ(w->Width, 40);
    w->SetColors({1, 2, 3, 4, 5});
    int changes = 0;
    w->OnChange = [&](TVynControl*) { changes++; };
    // Four columns of 10 px make this column 1 of row 1, index 5, but the five colours end at
    // index 4. The selection stays, and no event is raised.
    Screen.Click(215, 15); // second row, no colour there
    EXPECT_EQ(w->SelectedIndex, 0);
    Screen.Click(201, 15);
    EXPECT_EQ(w->SelectedIndex, 4);
    EXPECT_EQ(w->GetColor(), 5u);
    EXPECT_EQ(changes, 1);
}

TEST_F(Controls, PercentBarAndOrderRow) {
    auto* b = new TVynPercentBar(Screen.Top, 0, 0, 100, 20, fnt_Game);
    b->SetPosition(1.5f);
    EXPECT_EQ(b->Position, 1.0f);
    b->SetPosition(-0.2f);
    EXPECT_EQ(b->Position, 0.0f);
    auto* r = new TVynResourceOrderRow(Screen.Top, 10, 100, 200, 20);
    // The row gives up 68 px on its left: 10 becomes 78 and the width 200 becomes 132, so the
    // right edge stays at 210.
    EXPECT_FLOAT_EQ(r->Left, 78);
    EXPECT_EQ(r->Width, 132);
    r->Hide();
    // The three order controls are separate from the row's own state, so hiding and disabling must
    // be passed on to each of them.
    EXPECT_FALSE(r->OrderAdd->Visible || r->OrderRem->Visible || r->OrderLab->Visible);
    r->Show();
    r->Disable();
    EXPECT_FALSE(r->OrderAdd->Enabled || r->OrderRem->Enabled || r->OrderLab->Enabled);
}

TEST_F(Controls, MinimapViewReportsMapPointsAndOneShotClicks) {
    TFakeMinimap mm;
    auto* v = new TVynMinimapView(Screen.Top, 0, 0, 128, 128);
    std::vector<std::string> got;
    v->OnChange = [&](TVynControl*, int32_t X, int32_t Y) {
        got.push_back(std::to_string(X) + ":" + std::to_string(Y));
    };
    v->OnMinimapClick = [&](TVynControl*, int32_t X, int32_t Y) {
        got.push_back("click " + std::to_string(X) + ":" + std::to_string(Y));
    };
    Screen.Click(64, 64);
    EXPECT_TRUE(got.empty()) << "no minimap: no events";
    v->SetMinimap(&mm);
    // Two view pixels make one map point, so x 64 is 32. Rows are counted from the area's top at
    // 32 and clamped, so y 10 gives 1, and y 127 gives the last row, 32.
    Screen.Press(64, 10); // above the map's area (32..96): row 1
    Screen.Drag(128, 127);
    Screen.Release(128, 127);
    // While this flag is set, a press is reported through OnMinimapClick and not OnChange, and the
    // flag clears itself.
    v->ClickableOnce = true;
    Screen.Press(32, 64);
    Screen.Release(32, 64);
    EXPECT_FALSE(v->ClickableOnce);
    // The move before a press carries the held button too: the first point comes twice.
    EXPECT_EQ(got, (std::vector<std::string>{"32:1", "32:1", "64:32", "click 16:16"}));
    EXPECT_THROW(v->LocalToMapCoords(0, 0, -2), EAssertionFailed);
}

TEST_F(Controls, DraggerPinsItsOffsetAtTheBounds) {
    auto* d = new TVynDragger(Screen.Top, 100, 300, 20, 10);
    // The bounds limit the offset, not the screen position: x is fixed at 0, and y may run from
    // -200 to 0.
    d->SetBounds(0, -200, 0, 0);
    std::vector<std::pair<int32_t, int32_t>> got;
    d->OnMove = [&](TVynControl*, int32_t X, int32_t Y) { got.push_back({X, Y}); };
    Screen.Press(105, 305);
    // Offsets are counted from the press at (105, 305). y 205 gives -100, y 10 gives -295 and is
    // held at -200, and y 400 gives 95 and is held at 0.
    Screen.Drag(150, 205);
    Screen.Drag(105, 10);
    Screen.Drag(105, 400);
    Screen.Release(105, 400);
    // The move that comes with the release still reports: the handle is pressed until then.
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, -100}, {0, -200}, {0, 0}, {0, 0}}));
}

} // namespace

namespace {

// Controls with nothing in them or no room at all are painted without a division by zero.
TEST_F(Controls, EmptyAndZeroSizedControlsPaint) {
    TFakeMinimap empty;
    empty.X = empty.Y = 0;
    for (int32_t size : {0, 1}) {
        auto* p = new TVynPanel(Screen.Top, 0, 0, size, size);
        new TVynGraph(p, 0, 0, size, size);
        auto* g = new TVynGraph(p, 0, 0, size, size);
        // A single sample has no gap to a neighbour, so spacing samples by the length less one
        // would divide by zero.
        g->MaxLength = 1;
        g->MaxTime = 0;
        g->AddLine("one sample", 0xFF00FF00, {7}, 0);
        auto* t = new TVynTrackBar(p, 0, 0, size, 0, 0);
        t->Step = 0;
        new TVynScrollBar(p, 0, 0, size, size, sa_Vertical, bb_Menu);
        new TVynScrollBar(p, 0, 0, size, size, sa_Horizontal, bb_Game);
        new TVynMemo(p, 0, 0, size, size, fnt_Game, bb_Menu);
        new TVynListBox(p, 0, 0, size, size, fnt_Game, bb_Menu);
        new TVynColumnListBox(p, 0, 0, size, size, fnt_Game, bb_Menu);
        auto* r = new TVynRadioGroup(p, 0, 0, size, size, fnt_Game);
        r->Items = {"a"};
        new TVynImageStack(p, 0, 0, size, size, 1, 2);
        new TVynColorSwatch(p, 0, 0, 0, 0, 0);
        auto* v = new TVynMinimapView(p, 0, 0, size, size);
        v->SetMinimap(&empty);
        v->ShowStartLocations = true;
        new TVynDragger(p, 0, 0, size, size);
        new TVynPercentBar(p, 0, 0, size, size);
        auto* d = new TVynDropList(p, 0, 0, size, size, fnt_Game, "", bb_Menu);
        d->ListShow(nullptr);
    }
    TVynGLRecorder gl;
    SetGL(&gl);
    Screen.Paint();
    // Input goes through the same size calculations as painting, so it is tried too, and the
    // second paint records the state it leaves behind.
    Screen.Click(0, 0);
    Screen.Click(1, 1);
    Screen.MouseWheel({}, -120, 0, 0);
    Screen.Paint();
    // The recorder is a local variable, so it is detached before it goes out of scope, and ahead
    // of the assertions below, which leave the test early when they fail.
    SetGL(nullptr);
    // With nothing recorded, the loops below would pass without having checked a single vertex.
    ASSERT_FALSE(gl.Prims.empty());
    // A float division by zero would leave infinite or undefined coordinates behind.
    for (const TGLPrim& prim : gl.Prims)
        for (const TGLVertex& v : prim.V) {
            ASSERT_TRUE(std::isfinite(v.X) && std::isfinite(v.Y)) << "primitive " << prim.Mode;
            ASSERT_TRUE(std::isfinite(v.S) && std::isfinite(v.T));
        }
}

} // namespace
