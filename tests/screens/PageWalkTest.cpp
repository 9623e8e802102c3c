// Every page of the three screens, walked headless on the demo pack at two window sizes: no text
// shows a missing-text marker, no caption is wider than its control, no control lies outside its
// parent and no two controls overlap unless they are meant to.
#include "PageWalkSteps.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "Vyn_Settings.h"

namespace {

using walkfix::TRect;
using walkfix::TShown;

// Controls that paint content of their own; pictures, bevels, shapes and panels are backgrounds
// and may lie under content.
bool IsContent(const std::string& Kind) {
    static const std::vector<std::string> k{"Label", "Button", "ButtonFlat", "FlatButtonShape", "CheckBox",
                                            "RadioGroup", "Edit", "ListBox", "ColumnListBox", "Memo", "DropList",
                                            "DropColumns", "TrackBar", "PercentBar", "ResourceRow",
                                            "ResourceOrderRow", "CostsRow", "ListHeader", "ScrollBar"};
    return std::find(k.begin(), k.end(), Kind) != k.end();
}

// The rectangle a control paints in: a label's text, any other control's area.
TRect Painted(const TShown& S) {
    if (S.Kind == "Label") return S.Text;
    if (S.Kind == "CheckBox") return {S.Box.L, S.Box.T, std::max(S.Box.W, S.Text.W), std::max(S.Box.H, S.Text.H)};
    return S.Box;
}

// Intended overlaps: a control and the parts it is built of (a scroll bar's arrow buttons, a
// list's scroll bar and header, a drop box's button, an order row's buttons and count).
bool PartOf(const TShown& A, const TShown& B) {
    auto partOf = [](const TVynControl* Part, const TVynControl* Whole) {
        if (auto* s = dynamic_cast<const TVynScrollBar*>(Whole)) return Part == s->ScrollDec || Part == s->ScrollInc;
        if (auto* l = dynamic_cast<const TVynListBox*>(Whole))
            return Part == l->ScrollBar || Part == l->ScrollBar->ScrollDec || Part == l->ScrollBar->ScrollInc;
        if (auto* m = dynamic_cast<const TVynMemo*>(Whole))
            return Part == m->ScrollBar || Part == m->ScrollBar->ScrollDec || Part == m->ScrollBar->ScrollInc;
        if (auto* c = dynamic_cast<const TVynColumnListBox*>(Whole))
            return Part == c->ScrollBar || Part == c->Header || Part == c->ScrollBar->ScrollDec ||
                   Part == c->ScrollBar->ScrollInc;
        if (auto* d = dynamic_cast<const TVynDropCommon*>(Whole)) return Part == d->Button;
        if (auto* o = dynamic_cast<const TVynResourceOrderRow*>(Whole))
            return Part == o->OrderAdd || Part == o->OrderLab || Part == o->OrderRem;
        return false;
    };
    return partOf(A.C, B.C) || partOf(B.C, A.C);
}

// The faults of one page, one line each.
std::vector<std::string> LayoutFaults(const std::vector<TShown>& Page, int32_t W, int32_t H) {
    std::vector<std::string> out;
    auto name = [](const TShown& S) {
        std::ostringstream o;
        o << S.Kind << " \"" << (S.Captions.empty() ? "" : S.Captions.back().substr(0, 40)) << "\" at " << S.Box.L
          << "," << S.Box.T << " " << S.Box.W << "x" << S.Box.H;
        return o.str();
    };
    std::map<const TVynControl*, const TShown*> byControl;
    for (const TShown& s : Page) byControl[s.C] = &s;
    const TRect screen{0, 0, W, H};
    for (const TShown& s : Page) {
        if (s.TextRoom > 0 && s.Text.W > s.TextRoom)
            out.push_back(s.Page + ": caption " + std::to_string(s.Text.W) + " wide in " +
                          std::to_string(s.TextRoom) + ": " + name(s));
        if (auto* l = dynamic_cast<const TVynLabel*>(s.C); l && l->AutoWrap && l->Height > 0 && s.Text.H > l->Height + 3)
            out.push_back(s.Page + ": wrapped text " + std::to_string(s.Text.H) + " high runs below: " + name(s));
        if (auto* r = dynamic_cast<const TVynRadioGroup*>(s.C); r && r->ItemCount() > 0 &&
                                                                  r->Height / r->ItemCount() < walkfix::LineHeight(r->Font) - 3)
            out.push_back(s.Page + ": radio lines overlap: " + name(s));
        // Content lies inside every panel above it, and on the screen; pictures and bevels may
        // frame or dim beyond their panel.
        if (!IsContent(s.Kind)) continue;
        const TRect mine = Painted(s);
        if (mine.Empty()) continue;
        if (!screen.Contains(mine)) out.push_back(s.Page + ": off the screen: " + name(s));
        for (const TVynPanel* a = s.C->Parent; a && a->Parent; a = a->Parent) {
            const TShown* p = byControl[a];
            if (p && !p->Box.Contains(mine)) {
                out.push_back(s.Page + ": outside its parent: " + name(s) + " in " + name(*p));
                break;
            }
        }
    }
    // A pop-up dims the page below it with a screen-wide bevel; it may cover what lies below.
    size_t dimmer = 0;
    for (size_t i = 0; i < Page.size(); i++)
        if (Page[i].Kind == "Bevel" && Page[i].Box.Contains(screen)) dimmer = i;
    for (size_t i = 0; i < Page.size(); i++)
        for (size_t j = i + 1; j < Page.size(); j++) {
            if (i < dimmer && j > dimmer) continue;
            const TShown &a = Page[i], &b = Page[j];
            if (!IsContent(a.Kind) || !IsContent(b.Kind) || PartOf(a, b)) continue;
            const TRect ra = Painted(a), rb = Painted(b);
            if (ra.Empty() || rb.Empty() || !ra.Overlaps(rb)) continue;
            // A list's status line is written over the list while it has no rows to show.
            auto statusOf = [&](const TShown& L, const TShown& List) {
                return L.Kind == "Label" && List.Kind == "ColumnListBox" && List.Box.Contains(Painted(L));
            };
            if (statusOf(a, b) || statusOf(b, a)) continue;
            out.push_back(a.Page + ": overlap: " + name(a) + " and " + name(b));
        }
    return out;
}

std::vector<std::string> TextFaults(const std::vector<TShown>& Page) {
    std::vector<std::string> out;
    for (const TShown& s : Page) {
        std::vector<std::string> all = s.Captions;
        all.insert(all.end(), s.Lines.begin(), s.Lines.end());
        for (const std::string& t : all)
            if (t.find("[text") != std::string::npos) out.push_back(s.Page + ": " + s.Kind + " shows \"" + t + "\"");
    }
    return out;
}

struct TSizes {
    int32_t W, H;
};
const TSizes Sizes[] = {{1024, 768}, {1920, 1080}};

std::string Join(const std::vector<std::string>& V) {
    std::string s;
    for (const std::string& l : V) s += l + "\n";
    return s;
}

// The faults of every page a walk shows.
struct TWalkFaults {
    std::vector<std::string> Texts, Layout;
    void Look(const TVynMasterControl& M, const std::string& Page, int32_t W, int32_t H) {
        const auto shown = walkfix::Gather(M, Page);
        for (auto& f : TextFaults(shown)) Texts.push_back(f);
        for (auto& f : LayoutFaults(shown, W, H)) Layout.push_back(f);
    }
    void ExpectNone(const std::string& Where) const {
        EXPECT_TRUE(Texts.empty()) << Where << "\n" << Join(Texts);
        EXPECT_TRUE(Layout.empty()) << Where << "\n" << Join(Layout);
    }
};
std::string SizeText(const TSizes& Z) {
    return std::to_string(Z.W) + "x" + std::to_string(Z.H);
}

class PageWalkMenu : public menufix::MenuTest {};

TEST_F(PageWalkMenu, EveryPageReadsAndFits) {
    for (const TSizes z : Sizes) {
        NewApp(uint16_t(z.W), uint16_t(z.H));
        TWalkFaults faults;
        std::set<std::string> pages;
        walkfix::WalkMenu(*App, Menu(), [&](const std::string& Page) {
            pages.insert(Page);
            faults.Look(*Menu().MasterControl, Page, z.W, z.H);
        });
        EXPECT_GE(pages.size(), 18u);
        faults.ExpectNone(SizeText(z));
    }
}

// The lobby needs a server: the page hosts one of its own on a free port of 127.0.0.1.
class PageWalkLobby : public menufix::NetMenuTest {
protected:
    PageWalkLobby() : NetMenuTest(true) {}
};

TEST_F(PageWalkLobby, TheHostsLobbyReadsAndFits) {
    TVynMainMenuInterface& m = Menu();
    App->GameSettings->SetMultiplayerName("Ann");
    ClickOn(m.ButtonMP);
    ClickOn(m.ButtonHost);
    m.EditServerPort->SetText(std::to_string(menufix::FreePort()));
    ClickOn(m.ButtonHostLocal);
    ASSERT_EQ(Visible(), m.PanelLobby);
    for (int i = 0; i < 6000 && !(Net().NetPlayers.Count() == 1 && m.LobbyRows[0].Name->Visible); i++) {
        App->UpdateIdle(10);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_TRUE(m.LobbyRows[0].Name->Visible);
    TWalkFaults faults;
    faults.Look(*m.MasterControl, "lobby", 1024, 768);
    faults.ExpectNone("lobby");
}

class PageWalkGame : public playfix::TDemoGame {};

TEST_F(PageWalkGame, EveryPageReadsAndFits) {
    for (const TSizes z : Sizes) {
        App->Resize(uint16_t(z.W), uint16_t(z.H));
        TWalkFaults faults;
        size_t pages = 0;
        walkfix::WalkGame(*S, [&](const std::string& Page) {
            pages++;
            faults.Look(*S->MasterControl, Page, z.W, z.H);
        });
        EXPECT_GE(pages, 25u);
        faults.ExpectNone(SizeText(z));
    }
}

class PageWalkEditor : public mapedfix::MapEdTest {};

TEST_F(PageWalkEditor, EveryPageReadsAndFits) {
    for (const TSizes z : Sizes) {
        App->Resize(uint16_t(z.W), uint16_t(z.H));
        TWalkFaults faults;
        size_t pages = 0;
        walkfix::WalkEditor(*S, [&](const std::string& Page) {
            pages++;
            faults.Look(*S->MasterControl, Page, z.W, z.H);
        });
        EXPECT_GE(pages, 18u);
        faults.ExpectNone(SizeText(z));
    }
}

} // namespace
