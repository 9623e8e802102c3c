#pragma once
// A walk over the screens' pages: what a player sees on each page is gathered as a list of the
// visible controls with their rectangles and texts, so that the checks on texts, layout and
// contrast run over every page alike.
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Vyn_Controls.h"
#include "Vyn_RenderUI.h"

namespace walkfix {

struct TRect {
    int32_t L = 0, T = 0, W = 0, H = 0;
    int32_t R() const { return L + W; }
    int32_t B() const { return T + H; }
    bool Empty() const { return W <= 0 || H <= 0; }
    bool Contains(const TRect& O) const { return O.L >= L && O.T >= T && O.R() <= R() && O.B() <= B(); }
    bool Overlaps(const TRect& O) const { return O.L < R() && L < O.R() && O.T < B() && T < O.B(); }
};

// One visible control of a page.
struct TShown {
    std::string Page;
    std::string Kind;             // the class without its prefix: "Label", "Button", ...
    const TVynControl* C = nullptr;
    TRect Box;                    // the control's area on the screen
    TRect Text;                   // where its text is drawn (empty without a text)
    int32_t TextRoom = 0;         // the width the text may take (0: unbounded)
    std::vector<std::string> Captions; // captions, items and hint, as the player may read them
    std::vector<std::string> Lines;    // a memo's lines
    TVynFont Font = fnt_Metal;
    uint32_t Colour = 0xFFFFFFFF; // the text's colour
};

inline std::string KindOf(const TVynControl* C) {
    int st = 0;
    char* d = abi::__cxa_demangle(typeid(*C).name(), nullptr, nullptr, &st);
    std::string n = st == 0 && d ? d : typeid(*C).name();
    std::free(d);
    return n.rfind("TVyn", 0) == 0 ? n.substr(4) : n;
}

// The widest line of a text in the font, colour tags not counted.
inline int32_t TextWidth(const std::string& S, TVynFont Font) {
    std::string plain;
    for (size_t i = 0; i < S.size(); i++) {
        if (S[i] == '[' && i + 1 < S.size() && S[i + 1] == ']') { i++; continue; }
        if (S[i] == '[' && i + 8 < S.size() && S[i + 1] == '$' && S[i + 8] == ']') { i += 8; continue; }
        plain += S[i];
    }
    const TResourceFont* f = UIFonts();
    return f ? f->GetTextSize(plain, Font).X : 0;
}

inline int32_t LineHeight(TVynFont Font) {
    const TVynFontData& fd = UIFont(Font);
    return fd.BaseHeight + 5;
}

inline void Collect(const TVynControl* C, const std::string& Page, std::vector<TShown>& Out) {
    if (!C->Visible) return;
    TShown s;
    s.Page = Page;
    s.Kind = KindOf(C);
    s.C = C;
    s.Box = {C->AbsLeft(), C->AbsTop(), C->Width, C->Height};
    if (!C->Hint.empty()) s.Captions.push_back(C->Hint);
    auto textAt = [&](int32_t L, int32_t T, const std::string& Text, TVynFont F, int32_t Room) {
        s.Font = F;
        s.TextRoom = Room;
        const int32_t w = TextWidth(Text, F);
        const int32_t lines = 1 + int32_t(std::count(Text.begin(), Text.end(), '|'));
        s.Text = {L, T, w, lines * LineHeight(F) - 5};
    };
    if (auto* l = dynamic_cast<const TVynLabel*>(C)) {
        s.Captions.push_back(l->Caption);
        if (l->Width > 0) s.Box.L = l->AreaLeft();
        else s.Box = {l->TextLeft(), l->AbsTop(), l->TextExtent.X, l->TextExtent.Y};
        if (!l->DisplayText.empty() && !dynamic_cast<const TVynLabelScroll*>(C)) {
            textAt(l->TextLeft(), l->AbsTop(), l->DisplayText, l->Font, l->Width);
            s.Colour = l->Enabled ? l->FontColor : 0xFF888888u;
        }
    } else if (auto* b = dynamic_cast<const TVynButton*>(C)) {
        if (!b->Caption.empty()) {
            s.Captions.push_back(b->Caption);
            const int32_t w = TextWidth(b->Caption, b->Font);
            textAt(b->AbsLeft() + (b->Width - w) / 2, b->AbsTop() + b->Height / 2 - 7, b->Caption, b->Font, b->Width - 4);
        }
    } else if (auto* fb = dynamic_cast<const TVynButtonFlat*>(C)) {
        if (!fb->Caption.empty()) {
            s.Captions.push_back(fb->Caption);
            const int32_t w = TextWidth(fb->Caption, fnt_Game);
            textAt(fb->AbsLeft() + (fb->Width - w) / 2, fb->AbsTop() + fb->Height / 2 + 4 + fb->CapOffsetY, fb->Caption,
                   fnt_Game, fb->Width);
        }
    } else if (auto* fs = dynamic_cast<const TVynFlatButtonShape*>(C)) {
        if (!fs->Caption.empty()) {
            s.Captions.push_back(fs->Caption);
            const int32_t w = TextWidth(fs->Caption, fs->Font);
            textAt(fs->AbsLeft() + (fs->Width - w) / 2, fs->AbsTop() + fs->Height / 2 + 4 + fs->CapOffsetY, fs->Caption,
                   fs->Font, fs->Width);
        }
    } else if (auto* cb = dynamic_cast<const TVynCheckBox*>(C)) {
        // The box itself is text: "[ ]" before the caption.
        s.Captions.push_back(cb->Caption);
        // Two pixels stay free so that boxes side by side do not touch.
        textAt(cb->AbsLeft(), cb->AbsTop(), cb->Caption.empty() ? "[ ]" : "[ ] " + cb->Caption, cb->Font,
               cb->Width - 2);
        s.Colour = cb->Enabled ? 0xFFFFFFFF : 0xFF888888u;
    } else if (auto* rg = dynamic_cast<const TVynRadioGroup*>(C)) {
        std::string all;
        for (const std::string& i : rg->Items) {
            s.Captions.push_back(i);
            all += (all.empty() ? "" : "|") + ("[ ] " + i);
        }
        if (!all.empty()) textAt(rg->AbsLeft(), rg->AbsTop(), all, rg->Font, rg->Width);
    } else if (auto* tb = dynamic_cast<const TVynTrackBar*>(C)) {
        if (!tb->Caption.empty()) {
            s.Captions.push_back(tb->Caption);
            textAt(tb->AbsLeft(), tb->AbsTop(), tb->Caption, tb->Font, tb->Width);
        }
    } else if (auto* dl = dynamic_cast<const TVynDropList*>(C)) {
        s.Captions.push_back(dl->Caption);
        for (const std::string& i : dl->List->Items) s.Captions.push_back(i);
        if (!dl->Caption.empty())
            textAt(dl->AbsLeft() + 4, dl->AbsTop() + 4, dl->Caption, dl->Font, dl->Width - dl->Height - 8);
    } else if (auto* dc = dynamic_cast<const TVynDropColumns*>(C)) {
        if (dc->GetItemIndex() < 0 && !dc->DefaultCaption.empty()) {
            s.Captions.push_back(dc->DefaultCaption);
            textAt(dc->AbsLeft() + 4, dc->AbsTop() + 4, dc->DefaultCaption, dc->Font, dc->Width - dc->Height - 8);
        }
    } else if (auto* m = dynamic_cast<const TVynMemo*>(C)) {
        s.Lines = m->Lines;
        s.Font = m->Font;
    } else if (auto* lb = dynamic_cast<const TVynListBox*>(C)) {
        for (const std::string& i : lb->Items) s.Captions.push_back(i);
    } else if (auto* lh = dynamic_cast<const TVynListHeader*>(C)) {
        for (const std::string& i : lh->Captions) s.Captions.push_back(i);
    } else if (auto* cl = dynamic_cast<const TVynColumnListBox*>(C)) {
        for (const TVynListRow& r : cl->Rows)
            for (const TVynListCell& c : r.Cells) s.Captions.push_back(c.Caption);
    } else if (auto* pb = dynamic_cast<const TVynPercentBar*>(C)) {
        if (!pb->Caption.empty()) {
            s.Captions.push_back(pb->Caption);
            const int32_t w = TextWidth(pb->Caption, pb->Font);
            textAt(pb->AbsLeft() + (pb->Width - w) / 2, pb->AbsTop() + pb->Height / 2 + pb->TextYOffset - 5,
                   pb->Caption, pb->Font, pb->Width - 4);
            s.Colour = pb->FontColor;
        }
    } else if (auto* rr = dynamic_cast<const TVynResourceRow*>(C)) {
        s.Captions.push_back(rr->Caption);
    } else if (auto* ro = dynamic_cast<const TVynResourceOrderRow*>(C)) {
        s.Captions.push_back(ro->Caption);
    } else if (auto* cr = dynamic_cast<const TVynCostsRow*>(C)) {
        s.Captions.push_back(cr->Caption);
    }
    Out.push_back(s);
    if (auto* p = dynamic_cast<const TVynPanel*>(C))
        for (const TVynControl* c : p->Childs) Collect(c, Page, Out);
}

// What a page shows: every visible control below the screen's top panel.
inline std::vector<TShown> Gather(const TVynMasterControl& M, const std::string& Page) {
    std::vector<TShown> out;
    if (M.CtrlTop) Collect(M.CtrlTop, Page, out);
    return out;
}

// A walk hands each page to the visitor once it shows.
using TVisit = std::function<void(const std::string& Page)>;

} // namespace walkfix
