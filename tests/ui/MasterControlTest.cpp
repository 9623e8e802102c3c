// Scripted input through the master control: clicks, focus, hit order, anchors, deferred work.
#include "UITestSupport.h"

namespace {

// Each test places a few controls on a screen, moves a scripted pointer over them and checks which
// control the master control picked, focused or notified. The pressed control, the focus and the
// time of the last click are kept between calls, so the order of presses, drags, releases and
// clock steps is part of every test. Handlers write to local counters or lists, which shows both
// that an event came and which one it was. Further tests cover resizing by anchors, work put off
// until an event is over, and saving to a file.
class MasterControl : public UITest {};

TEST_F(MasterControl, ClickNeedsPressAndReleaseOnTheSameControl) {
    int clicks = 0;
    auto* a = new TVynButton(Screen.Top, 10, 10, 100, 30, "A", bb_Menu);
    auto* b = new TVynButton(Screen.Top, 10, 100, 100, 30, "B", bb_Menu);
    a->OnClick = [&](TVynControl*) { clicks++; };
    // B adds 100 where A adds 1, so the total also tells which of the two was clicked.
    b->OnClick = [&](TVynControl*) { clicks += 100; };

    // Press A, move to B and back, release on A: exactly one click.
    Screen.Press(20, 20);
    EXPECT_TRUE(a->State.Contains(csDown));
    Screen.Drag(20, 110);
    EXPECT_EQ(Screen.MasterControl->CtrlOver, a) << "a pressed control keeps the pointer";
    Screen.Drag(20, 20);
    Screen.Release(20, 20);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(a->State.Contains(csDown));
    // The sound belongs to the completed click, not to the press.
    EXPECT_EQ(Host.Sounds, (std::vector<std::string>{"file 0"}));

    // Press A, release on B: none, no sound, and A is no longer drawn pressed.
    Screen.Press(20, 20);
    Screen.Drag(20, 110);
    Screen.Release(20, 110);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(a->State.Contains(csDown));
    EXPECT_FALSE(b->State.Contains(csDown));
    EXPECT_EQ(Host.Sounds.size(), 1u);
}

TEST_F(MasterControl, HitOrderFollowsCreationAndPanelsAreSearchedLastFirst) {
    auto* under = new TVynButton(Screen.Top, 0, 0, 50, 50, "u", bb_Menu);
    auto* over = new TVynButton(Screen.Top, 0, 0, 50, 50, "o", bb_Menu);
    EXPECT_EQ(Screen.MasterControl->HitControl(10, 10), over);
    // A later panel is searched first even where it does not cover the point.
    auto* panel = new TVynPanel(Screen.Top, 400, 400, 10, 10);
    // The position is relative to the panel: 400 - 400 puts the button at (0, 0), over the other
    // two and far outside its parent.
    auto* inPanel = new TVynButton(panel, -400, -400, 50, 50, "p", bb_Menu);
    EXPECT_EQ(Screen.MasterControl->HitControl(10, 10), inPanel);
    // Hiding the panel takes its children out of the search, though the button itself was not
    // hidden.
    panel->Hide();
    EXPECT_EQ(Screen.MasterControl->HitControl(10, 10), over);
    over->Disable();
    EXPECT_EQ(Screen.MasterControl->HitControl(10, 10), under);
    EXPECT_EQ(Screen.MasterControl->HitControl(10, 10, true), over) << "hints find disabled controls";
    // Both edges are inside: a 100 px control at 10 is hit at 10 and 110, not at 111.
    auto* wide = new TVynButton(Screen.Top, 10, 300, 100, 20, "w", bb_Menu);
    EXPECT_TRUE(wide->HitTest(10, 300));
    EXPECT_TRUE(wide->HitTest(110, 320));
    EXPECT_FALSE(wide->HitTest(111, 300));
}

TEST_F(MasterControl, FocusFollowsReleasesOnFocusableControls) {
    auto* e1 = new TVynEdit(Screen.Top, 0, 0, 100, 20, fnt_Game);
    auto* e2 = new TVynEdit(Screen.Top, 0, 50, 100, 20, fnt_Game);
    new TVynButton(Screen.Top, 0, 100, 100, 20, "b", bb_Menu);
    Screen.Click(5, 5);
    EXPECT_EQ(Screen.MasterControl->CtrlFocus, e1);
    EXPECT_TRUE(e1->State.Contains(csFocus));
    // The plain button cannot take the focus, so the edit box keeps it and can still receive keys
    // after the click.
    Screen.Click(5, 105); // a plain button keeps the focus where it was
    EXPECT_EQ(Screen.MasterControl->CtrlFocus, e1);
    Screen.Press(5, 5);
    Screen.Drag(5, 55);
    Screen.Release(5, 55); // pressed on one box, released on another: no focus
    // The focus is dropped altogether here, neither kept by the first box nor given to the second.
    EXPECT_EQ(Screen.MasterControl->CtrlFocus, nullptr);
    EXPECT_FALSE(e2->State.Contains(csFocus));
}

TEST_F(MasterControl, HiddenFocusedControlGetsNoKeys) {
    auto* page = new TVynPanel(Screen.Top, 0, 0, 200, 200);
    auto* e = new TVynEdit(page, 0, 0, 100, 20, fnt_Game);
    e->SetText("ab");
    Screen.Click(5, 5);
    // This first backspace works and so proves that the box has the focus before its page is
    // hidden.
    Screen.Key(VK_BACK);
    EXPECT_EQ(e->Text, "a");
    page->Hide();
    // The box's parent is hidden, not the box. The key must not reach it, and false tells the
    // caller that nobody handled it.
    EXPECT_FALSE(Screen.MasterControl->KeyDown(VK_BACK, {}));
    EXPECT_EQ(e->Text, "a");
}

TEST_F(MasterControl, DoubleClickRaisesOneClickAndOneDoubleClick) {
    int clicks = 0, doubles = 0;
    auto* b = new TVynButton(Screen.Top, 0, 0, 50, 50, "b", bb_Menu);
    b->OnClick = [&](TVynControl*) { clicks++; };
    b->OnDoubleClick = [&](TVynControl*) { doubles++; };
    Screen.Click(5, 5);
    // The gap of 200 counts as quick and the later one of 600 as slow. The second click of a pair
    // raises the double click only, so the count of plain clicks stays at 1.
    Clock.Advance(200);
    Screen.Click(5, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubles, 1);
    Clock.Advance(200);
    Screen.Click(5, 5); // a third quick click starts a new pair
    EXPECT_EQ(clicks, 2);
    Clock.Advance(600);
    Screen.Click(5, 5); // too slow for a double
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(doubles, 1);
}

TEST_F(MasterControl, FirstClickAfterTheClockStartsIsNoDoubleClick) {
    // With no click made yet, a stored time of 0 would seem only 100 old, and the first click
    // would wrongly complete a pair.
    Clock.Now = 100; // within the double-click time of 0
    int doubles = 0;
    auto* b = new TVynButton(Screen.Top, 0, 0, 50, 50, "b", bb_Menu);
    b->OnDoubleClick = [&](TVynControl*) { doubles++; };
    Screen.Click(5, 5);
    EXPECT_EQ(doubles, 0);
}

TEST_F(MasterControl, ClickEventsByButton) {
    std::vector<std::string> got;
    auto* b = new TVynButton(Screen.Top, 0, 0, 50, 50, "b", bb_Menu);
    b->OnClick = [&](TVynControl*) { got.push_back("click"); };
    b->OnClickRight = [&](TVynControl*, int32_t X, int32_t Y) {
        got.push_back("right " + std::to_string(X));
    };
    Screen.Click(5, 5, mbRight);
    // A middle click raises neither OnClick nor OnClickRight, so the list still holds one entry.
    Screen.Click(6, 5, mbMiddle);
    EXPECT_EQ(got, (std::vector<std::string>{"right 5"}));
    // Once this handler is set it takes the place of the other two: the next left and right clicks
    // add one entry each, and neither "click" nor "right" appears.
    b->OnClickEither = [&](TVynControl*, TMouseButton B) { got.push_back("either " + std::to_string(B)); };
    Screen.Click(5, 5);
    Screen.Click(5, 5, mbRight);
    EXPECT_EQ(got, (std::vector<std::string>{"right 5", "either 0", "either 1"}));
}

TEST_F(MasterControl, PanelGrowthMovesChildrenByTheirAnchors) {
    auto* p = new TVynPanel(Screen.Top, 0, 0, 100, 100);
    auto* free = new TVynButton(p, 10, 40, 20, 20, "f", bb_Menu);
    free->AnchorsCenter();
    auto* bottom = new TVynButton(p, 10, 70, 20, 20, "b", bb_Menu);
    bottom->Anchors = {akLeft, akBottom};
    auto* stretch = new TVynButton(p, 10, 10, 20, 20, "s", bb_Menu);
    stretch->AnchorsStretch();
    auto* right = new TVynButton(p, 50, 10, 20, 20, "r", bb_Menu);
    right->Anchors = {akRight, akTop};
    // The panel grows by 5. The unanchored child moves by 2.5 to 42.5, the bottom one by the full
    // 5 to 75, and the one anchored on both sides grows from 20 to 25.
    p->SetHeight(105);
    EXPECT_FLOAT_EQ(free->Top, 42.5f) << "an unanchored child moves by half";
    EXPECT_EQ(free->AbsTop(), 42) << "drawn at Round(42.5), halves to even";
    EXPECT_FLOAT_EQ(bottom->Top, 75);
    EXPECT_EQ(stretch->Height, 25);
    // Now 10 px are added in width: the free child moves by 5, the stretched one widens to 30, and
    // the right one moves to 60 but keeps its width, as its left side is not anchored.
    p->SetWidth(110);
    EXPECT_FLOAT_EQ(free->Left, 15);
    EXPECT_EQ(stretch->Width, 30);
    EXPECT_FLOAT_EQ(right->Left, 60);
    EXPECT_EQ(right->Width, 20);
}

TEST_F(MasterControl, WheelGoesToTheControlUnderThePointer) {
    auto* list = new TVynListBox(Screen.Top, 0, 0, 100, 60, fnt_Game, bb_Menu);
    for (int i = 0; i < 10; i++) list->AddItem("item " + std::to_string(i));
    auto* e = new TVynEdit(Screen.Top, 0, 200, 100, 20, fnt_Game);
    // The edit box is given the focus on purpose, so that the list can only scroll because the
    // pointer is over it.
    Screen.Click(5, 205);
    ASSERT_EQ(Screen.MasterControl->CtrlFocus, e);
    Screen.MouseWheel({}, -120, 5, 5);
    EXPECT_EQ(list->TopIndex(), 1);
    Screen.MouseWheel({}, 360, 5, 5); // one row per message, whatever its size
    EXPECT_EQ(list->TopIndex(), 0);
}

TEST_F(MasterControl, CursorFollowsEditBoxesUnlessInvisible) {
    new TVynEdit(Screen.Top, 0, 0, 100, 20, fnt_Game);
    // No button was pressed before, so this is a plain pointer move.
    Screen.Drag(5, 5);
    EXPECT_EQ(Cursors.Current, kc_Edit + 1);
    Screen.Drag(300, 300);
    EXPECT_EQ(Cursors.Current, kc_Default + 1);
    // An invisible cursor is a state the pointer must not end: moving onto an edit box would
    // otherwise bring up the edit cursor.
    Cursors.Current = kc_Invisible + 1;
    Screen.Drag(5, 5);
    EXPECT_EQ(Cursors.Current, kc_Invisible + 1);
}

TEST_F(MasterControl, HandlersFreeTheirScreenThroughDeferredWork) {
    // The quit button of a page frees the screen that holds it: the work waits until the
    // event has left the tree, and what was queued after it is dropped.
    auto owned = std::make_unique<TTestScreen>();
    // The plain pointer is needed because the owning one is emptied while RunDeferredActions is
    // still working on this screen.
    TTestScreen* s = owned.get();
    bool later = false;
    auto* quit = new TVynButton(s->Top, 0, 0, 50, 50, "quit", bb_Menu);
    quit->OnClick = [&](TVynControl* Sender) {
        Sender->GetMasterControl()->Defer([&] { owned.reset(); });
        Sender->GetMasterControl()->Defer([&] { later = true; });
    };
    s->Click(5, 5);
    ASSERT_TRUE(owned) << "nothing is freed inside the handler";
    EXPECT_TRUE(s->MasterControl->HasDeferred());
    // The first action destroys the screen and its queue with it. The run must notice this and
    // stop, so the second action is never carried out.
    RunDeferredActions(s);
    EXPECT_FALSE(owned);
    EXPECT_FALSE(later);
}

TEST_F(MasterControl, KeyboardClickMakesTheButtonCurrent) {
    int clicks = 0;
    auto* b = new TVynButton(Screen.Top, 0, 0, 50, 50, "b", bb_Menu);
    b->OnClick = [&](TVynControl*) { clicks++; };
    // A click made from code leaves the same traces as one by pointer: the button becomes the
    // current control for both fields. On a disabled button it returns false and runs no handler.
    EXPECT_TRUE(b->Click());
    EXPECT_EQ(Screen.MasterControl->CtrlOver, b);
    EXPECT_EQ(Screen.MasterControl->CtrlUp, b);
    b->Disable();
    EXPECT_FALSE(b->Click());
    EXPECT_EQ(clicks, 1);
}

TEST_F(MasterControl, SaveToFileCreatesAnEmptyFile) {
    TTempDir dir;
    // The file has content beforehand, so the empty result shows that saving replaces it. A
    // missing folder is reported with an exception and not created.
    WriteFileText(dir.File("m.txt"), "old");
    Screen.MasterControl->SaveToFile(dir.File("m.txt"));
    EXPECT_EQ(ReadFileText(dir.File("m.txt")), "");
    EXPECT_THROW(Screen.MasterControl->SaveToFile(dir.File("no/such/m.txt")), EGameError);
}

} // namespace
