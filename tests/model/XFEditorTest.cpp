#include "workbook/model/Xc12XFEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/Unicode.h"
#include "workbook/model/Xc12DataStyleSheet.h"

namespace xls {
namespace {

struct TSizes {
  int32_t XFs, Fonts, Fills, Borders, NumFmts;
  bool operator==(const TSizes&) const = default;
};

TSizes Sizes(TXc12DataStyleSheet& S) {
  return {S.XFs().Count(), S.Fonts().Count(), S.Fills().Count(), S.Borders().Count(), S.NumFmts().Count()};
}

// One edit of the default format with the given setters.
TXc12XF* EditDefault(TXc12DataStyleSheet& S, const std::function<void(TXc12XFEditor&)>& ASet) {
  S.XFEditor().BeginEdit(nullptr);
  ASet(S.XFEditor());
  return S.XFEditor().EndEdit();
}

TEST(XFEditor, EditsOfTheDefaultFormat) {
  struct TCase {
    const char* Name;
    std::function<void(TXc12XFEditor&)> Set;
    bool NewXF;
    TXc12ApplyFormats Apply;
    std::function<void(TXc12DataStyleSheet&, TXc12XF&)> Check;
  };
  const TCase cases[] = {
      {"the default size", [](TXc12XFEditor& e) { e.SetFontSize(11); }, false, {}, nullptr},
      {"the default name in other case", [](TXc12XFEditor& e) { e.SetFontName(u"CALIBRI"); }, false, {}, nullptr},
      {"size 14", [](TXc12XFEditor& e) { e.SetFontSize(14); }, true, {eafFont},
       [](TXc12DataStyleSheet& s, TXc12XF& x) {
         EXPECT_EQ(x.Font()->Size(), 14);
         EXPECT_EQ(x.Font()->Index(), 1);
         EXPECT_EQ(x.Font()->Name(), u"Calibri");
         EXPECT_EQ(x.Fill(), s.Fills()[0]);
       }},
      {"fill colour on pattern none", [](TXc12XFEditor& e) { e.SetFillColorRGB(0xFF0000); }, true, {eafFill},
       [](TXc12DataStyleSheet&, TXc12XF& x) {
         EXPECT_EQ(x.Fill()->PatternType(), efpSolid);
         EXPECT_TRUE(Xc12ColorIsRGBValue(x.Fill()->FgColor(), 0xFF0000));
       }},
      {"pattern as the only fill change", [](TXc12XFEditor& e) { e.SetFillPattern(efpGray125); }, true, {eafFill},
       [](TXc12DataStyleSheet& s, TXc12XF& x) {
         EXPECT_EQ(x.Fill()->PatternType(), efpGray125);
         EXPECT_EQ(x.Fill(), s.Fills()[1]);  // the default gray fill is found
       }},
      {"black on an automatic fill colour is no change", [](TXc12XFEditor& e) { e.SetFillColorRGB(0); }, false, {},
       nullptr},
      {"number format of spaces", [](TXc12XFEditor& e) { e.SetNumberFormat(u"   "); }, false, {}, nullptr},
      {"empty number format", [](TXc12XFEditor& e) { e.SetNumberFormat(u""); }, false, {}, nullptr},
      {"number format 0.0", [](TXc12XFEditor& e) { e.SetNumberFormat(u"0.0"); }, true, {eafNumberFormat},
       [](TXc12DataStyleSheet& s, TXc12XF& x) {
         EXPECT_EQ(x.NumFmt()->Value(), u"0.0");
         EXPECT_EQ(x.NumFmt()->Index(), 50);
         EXPECT_EQ(s.NumFmts().Count(), 51);
       }},
      {"built-in number format", [](TXc12XFEditor& e) { e.SetNumberFormat(u"0.00%"); }, true, {eafNumberFormat},
       [](TXc12DataStyleSheet& s, TXc12XF& x) {
         EXPECT_EQ(x.NumFmt(), s.NumFmts()[10]);
         EXPECT_EQ(s.NumFmts().Count(), 50);
       }},
      {"a format code with spaces around", [](TXc12XFEditor& e) { e.SetNumberFormat(u" 0 "); }, true,
       {eafNumberFormat}, [](TXc12DataStyleSheet&, TXc12XF& x) { EXPECT_EQ(x.NumFmt()->Value(), u" 0 "); }},
      {"protection already locked", [](TXc12XFEditor& e) { e.SetProtectionLocked(true); }, false, {}, nullptr},
      {"hidden", [](TXc12XFEditor& e) { e.SetProtectionHidden(true); }, true, {eafProtection},
       [](TXc12DataStyleSheet&, TXc12XF& x) {
         EXPECT_EQ(x.Protection(), (TXc12CellProtections{cpLocked, cpHidden}));
       }},
      {"centred", [](TXc12XFEditor& e) { e.SetAlignHoriz(chaCenter); }, true, {eafAlignment},
       [](TXc12DataStyleSheet&, TXc12XF& x) { EXPECT_EQ(x.Alignment().HorizAlignment(), chaCenter); }},
      {"bottom is the default", [](TXc12XFEditor& e) { e.SetAlignVert(cvaBottom); }, false, {}, nullptr},
      {"border line", [](TXc12XFEditor& e) { e.SetBorderTopStyle(cbsThick); e.SetBorderTopColorRGB(0xFF0000); },
       true, {eafBorder},
       [](TXc12DataStyleSheet&, TXc12XF& x) {
         EXPECT_EQ(x.Border()->Top().Style(), cbsThick);
         EXPECT_TRUE(Xc12ColorIsRGBValue(x.Border()->Top().Color(), 0xFF0000));
         EXPECT_EQ(x.Border()->Left().Style(), cbsNone);
       }},
      {"several parts", [](TXc12XFEditor& e) {
         e.SetFontColorRGB(0x0000FF);
         e.SetFillPattern(efpSolid);
         e.SetAlignIndent(2);
       },
       true, {eafFont, eafFill, eafAlignment}, nullptr},
      {"changed and changed back", [](TXc12XFEditor& e) { e.SetFontSize(20); e.SetFontSize(11); }, false, {},
       nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXc12DataStyleSheet sheet;
    const TSizes before = Sizes(sheet);
    TXc12XF* xf = EditDefault(sheet, c.Set);
    ASSERT_NE(xf, nullptr);
    if (!c.NewXF) {
      EXPECT_EQ(xf, sheet.XFs().DefaultXF());
      EXPECT_EQ(Sizes(sheet).XFs, before.XFs);
      continue;
    }
    EXPECT_EQ(xf->Index(), 1);
    EXPECT_EQ(xf->Apply(), c.Apply);
    EXPECT_FALSE(xf->Locked());
    if (c.Check) c.Check(sheet, *xf);
    // Repeating the edit answers the same format and adds nothing.
    const TSizes after = Sizes(sheet);
    EXPECT_EQ(EditDefault(sheet, c.Set), xf);
    EXPECT_TRUE(Sizes(sheet) == after);
  }
}

TEST(XFEditor, UnchangedPartsComeFromTheEditedFormat) {
  TXc12DataStyleSheet sheet;
  TXc12XFEditor& ed = sheet.XFEditor();
  TXc12XF* red = EditDefault(sheet, [](TXc12XFEditor& e) { e.SetFontColorRGB(0xFF0000); e.SetFontSize(9); });
  ed.UseStyle(red);
  ed.BeginEdit(red);
  ed.SetFillColorRGB(0x00FF00);
  ed.SetFontName(u"calibri");  // the same name: not a change
  TXc12XF* both = ed.EndEdit();
  EXPECT_EQ(both->Font(), red->Font());
  EXPECT_EQ(both->Apply(), TXc12ApplyFormats{eafFill});
  EXPECT_EQ(both->Fill()->PatternType(), efpSolid);

  // An edit of a format that nothing uses may get that very slot; the parts
  // it did not change are still those of the format.
  ed.FreeStyle(red);
  ed.BeginEdit(red);
  ed.SetAlignIndent(3);
  TXc12XF* moved = ed.EndEdit();
  EXPECT_EQ(moved, red);
  EXPECT_EQ(moved->Font()->Size(), 9);
  EXPECT_TRUE(Xc12ColorIsRGBValue(moved->Font()->Color(), 0xFF0000));
  EXPECT_EQ(moved->Alignment().Indent(), 3);
}

TEST(XFEditor, GradientFillsBecomeSolidOnAnyFillChange) {
  TXc12DataStyleSheet sheet;
  TXc12XFEditor& ed = sheet.XFEditor();
  TXc12Fill* gradient = sheet.Fills().Add();
  gradient->SetIsGradientFill(true);
  gradient->GradientFill()->Stops().Add(RGBToXc12Color(0xFF0000), 0);
  TXc12XF* xf = sheet.XFs().AddOrGetFree();
  xf->SetFill(gradient);
  ed.UseStyle(xf);
  ed.BeginEdit(xf);
  ed.SetFillColorRGB(0);  // the gradient's pattern colour is already automatic
  TXc12XF* edited = ed.EndEdit();
  ASSERT_NE(edited, xf);
  EXPECT_FALSE(edited->Fill()->IsGradientFill());
  EXPECT_EQ(edited->Fill()->PatternType(), efpSolid);
  EXPECT_TRUE(Xc12ColorIsRGBValue(edited->Fill()->FgColor(), 0));
}

TEST(XFEditor, CompactionRunsOnEveryTwentyFifthEdit) {
  TXc12DataStyleSheet sheet;
  TXc12XFEditor& ed = sheet.XFEditor();
  // A new format takes the first unused slot, so each is used while the
  // next one is made.
  TXc12XF* unused = EditDefault(sheet, [](TXc12XFEditor& e) { e.SetFontSize(30); });
  ed.UseStyle(unused);
  TXc12XF* used = EditDefault(sheet, [](TXc12XFEditor& e) { e.SetFontSize(40); });
  ed.UseStyle(used);
  ed.FreeStyle(unused);
  ASSERT_EQ(unused->Index(), 1);
  for (int i = 0; i < 24; ++i) {
    ed.BeginEdit(used);
    ed.EndEdit();
  }
  EXPECT_EQ(sheet.XFs()[1], unused);
  EXPECT_EQ(sheet.Fonts().Count(), 3);
  ed.BeginEdit(used);  // the 25th
  EXPECT_EQ(sheet.XFs()[1], nullptr);
  EXPECT_EQ(sheet.Fonts().Count(), 2);  // the 30-point font went with its format
  EXPECT_EQ(sheet.Fonts()[1], used->Font());
  EXPECT_EQ(ed.CompactCount(), 0);
  // BeginEdit of the default format does not count.
  for (int i = 0; i < 30; ++i) ed.BeginEdit(nullptr);
  EXPECT_EQ(ed.CompactCount(), 0);
}

// Builds formats 1..5 of a sheet, each with a font of its own, and leaves
// those at the positions listed in use. (A new format takes the first unused
// slot, so each is used while the next one is made.)
std::vector<TXc12XF*> MakeFormats(TXc12DataStyleSheet& S, std::initializer_list<int> AUsed) {
  std::vector<TXc12XF*> xfs{S.XFs().DefaultXF()};
  for (int i = 1; i <= 5; ++i) {
    xfs.push_back(EditDefault(S, [i](TXc12XFEditor& e) { e.SetFontSize(20 + i); }));
    S.XFEditor().UseStyle(xfs.back());
  }
  for (int i = 1; i <= 5; ++i)
    if (std::find(AUsed.begin(), AUsed.end(), i) == AUsed.end()) S.XFEditor().FreeStyle(xfs[static_cast<size_t>(i)]);
  return xfs;
}

void Compact(TXc12DataStyleSheet& S) {
  S.XFEditor().SetCompactCount(TXc12XFEditor::kCompactInterval - 1);
  S.XFEditor().CompactStyles();
}

TEST(XFEditor, CompactionKeepsPositionsOfUsedFormats) {
  TXc12DataStyleSheet sheet;
  std::vector<TXc12XF*> xfs = MakeFormats(sheet, {1, 3, 4});
  ASSERT_EQ(sheet.XFs().Count(), 6);
  Compact(sheet);
  EXPECT_EQ(sheet.XFs().Count(), 5);  // 5 deleted from the end
  EXPECT_EQ(sheet.XFs()[2], nullptr);  // 2 freed in place
  EXPECT_EQ(sheet.XFs()[1], xfs[1]);
  EXPECT_EQ(sheet.XFs()[3], xfs[3]);
  EXPECT_EQ(sheet.XFs()[4], xfs[4]);
  EXPECT_EQ(xfs[4]->Index(), 4);
  // Their fonts are gone too, except the last one of the list, which is never
  // examined.
  EXPECT_EQ(sheet.Fonts().Count(), 5);
  EXPECT_EQ(sheet.Fonts()[1], xfs[1]->Font());
  EXPECT_EQ(sheet.Fonts()[2], xfs[3]->Font());
  EXPECT_EQ(sheet.Fonts()[3], xfs[4]->Font());
  EXPECT_EQ(sheet.Fonts()[4]->Size(), 25);
}

TEST(XFEditor, CompactionOfUnusedFonts) {
  struct TCase {
    const char* Name;
    int Position;  // of the unused font among four added fonts (1..4)
    bool LockLater;
    bool Survives;
  };
  const TCase cases[] = {
      {"at the last position", 4, false, true},
      {"at an earlier position", 2, false, false},
      {"before a locked font", 2, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXc12DataStyleSheet sheet;
    TXc12XFEditor& ed = sheet.XFEditor();
    std::vector<TXc12Font*> fonts{sheet.Fonts()[0]};
    for (int i = 1; i <= 4; ++i) {
      TXc12Font* f = sheet.Fonts().Add();
      f->SetSize(i);
      if (i != c.Position) ed.UseFont(f);
      fonts.push_back(f);
    }
    if (c.LockLater) fonts[3]->SetLocked(true);
    Compact(sheet);
    const bool present = sheet.Fonts().Count() == 5;
    EXPECT_EQ(present, c.Survives);
    for (int i = 0; i < sheet.Fonts().Count(); ++i) EXPECT_EQ(sheet.Fonts()[i]->Index(), i);
    if (c.LockLater) {
      EXPECT_EQ(sheet.Fonts()[3], fonts[3]);
    }
  }
}

TEST(XFEditor, FreeFont) {
  TXc12DataStyleSheet sheet;
  TXc12XFEditor& ed = sheet.XFEditor();
  TXc12Font* a = sheet.Fonts().Add();
  a->SetSize(1);
  TXc12Font* b = sheet.Fonts().Add();
  b->SetSize(2);
  ed.UseFont(a);
  ed.UseFont(b);
  ed.FreeFont(a);  // count 1 -> 0, unlocked: deleted at once
  ASSERT_EQ(sheet.Fonts().Count(), 2);
  EXPECT_EQ(sheet.Fonts()[1], b);
  EXPECT_EQ(b->Index(), 1);

  TXc12Font* locked = sheet.Fonts()[0];
  ed.UseFont(locked);
  ed.FreeFont(locked);
  ed.FreeFont(locked);
  EXPECT_EQ(sheet.Fonts()[0], locked);
  EXPECT_EQ(locked->RefCount(), -1);

  // A font that a format still refers to stays, whatever its count.
  TXc12XF* xf = EditDefault(sheet, [](TXc12XFEditor& e) { e.SetFontSize(33); });
  TXc12Font* held = xf->Font();
  ed.UseFont(held);
  ed.FreeFont(held);
  EXPECT_EQ(held->RefCount(), 0);
  EXPECT_EQ(sheet.Fonts()[held->Index()], held);
  // A font of no list, and none at all, are only counted.
  TXc12Font loose;
  ed.UseFont(&loose);
  ed.FreeFont(&loose);
  EXPECT_EQ(loose.RefCount(), 0);
  ed.FreeFont(nullptr);
  ed.FreeFonts(nullptr, 5);
}

TEST(XFEditor, FontRunsCountSymmetrically) {
  TXc12DataStyleSheet sheet;
  TXc12XFEditor& ed = sheet.XFEditor();
  TXc12Font bold;
  bold.Assign(*sheet.Fonts()[0]);
  bold.SetStyle({xfsBold});
  // No equal font: the default font is answered, and its use counted.
  TXc12Font* f0 = ed.UseRequiredFont(bold);
  EXPECT_EQ(f0, sheet.Fonts()[0]);
  EXPECT_EQ(f0->RefCount(), 1);
  TXc12Font* added = sheet.Fonts().Add();
  added->Assign(bold);
  TXc12Font* f1 = ed.UseRequiredFont(bold);
  EXPECT_EQ(f1, added);
  EXPECT_EQ(added->RefCount(), 1);
  TXc12DynFontRunArray runs{{0, f0}, {3, f1}, {5, nullptr}, {7, f1}};
  ed.UseFonts(runs);
  EXPECT_EQ(f0->RefCount(), 2);
  EXPECT_EQ(f1->RefCount(), 3);
  ed.FreeFonts(runs);
  EXPECT_EQ(f0->RefCount(), 1);
  EXPECT_EQ(f1->RefCount(), 1);
  const TXc12FontRun last[] = {{0, f1}};
  ed.FreeFonts(last, 1);  // the last use: the font goes
  EXPECT_EQ(sheet.Fonts().Count(), 1);
  const TXc12FontRun first[] = {{0, f0}};
  ed.FreeFonts(first, 1);
  EXPECT_EQ(f0->RefCount(), 0);
  EXPECT_EQ(sheet.Fonts().Count(), 1);
}

// A workbook as a reader leaves it: what came from the file is locked, the
// placeholder font (model position 4) included, whatever its use count.
TEST(XFEditor, ItemsReadFromAFileNeverMove) {
  TXc12DataStyleSheet sheet;
  TXc12XFEditor& ed = sheet.XFEditor();
  for (int i = 1; i <= 3; ++i) sheet.Fonts().AddLocked()->SetSize(8 + i);
  TXc12Font* placeholder = sheet.Fonts().AddLocked();
  TXc12Font* fifth = sheet.Fonts().AddLocked();
  fifth->SetSize(20);
  ASSERT_EQ(placeholder->Index(), 4);
  TXc12XF* fileXF = sheet.XFs().AddLocked();
  sheet.SetXFDefaultValues(*fileXF);
  fileXF->SetFont(fifth);
  ed.UseStyle(fileXF);
  // Added later: unlocked fonts, then a comment font (locked) after them.
  TXc12XF* edited = EditDefault(sheet, [](TXc12XFEditor& e) { e.SetFontSize(40); });
  TXc12Font* spare = sheet.Fonts().Add();
  spare->SetSize(41);
  TXc12Font* comment = sheet.Fonts().MakeCommentFont(false);
  ed.UseFont(spare);
  ed.FreeFont(spare);    // a locked font follows: it must not move
  ed.FreeFont(placeholder);  // count -1, locked
  ed.FreeFont(placeholder);
  ASSERT_EQ(edited->Index(), 2);
  Compact(sheet);
  sheet.BeforeWrite();
  EXPECT_EQ(sheet.Fonts()[4], placeholder);
  EXPECT_EQ(sheet.Fonts()[5], fifth);
  EXPECT_EQ(comment->Index(), sheet.Fonts().Count() - 1);
  EXPECT_EQ(sheet.Fonts()[comment->Index()], comment);
  EXPECT_EQ(sheet.Fonts()[spare->Index()], spare);
  EXPECT_EQ(sheet.XFs()[1], fileXF);
  EXPECT_EQ(sheet.XFs().Count(), 2);  // the unused edited format went

  // LockAll keeps whatever is there now.
  TXc12XF* late = EditDefault(sheet, [](TXc12XFEditor& e) { e.SetFontSize(50); });
  TXc12Font* lateFont = late->Font();
  ed.LockAll();
  Compact(sheet);
  EXPECT_EQ(sheet.Fonts()[lateFont->Index()], lateFont);
  EXPECT_TRUE(lateFont->Locked());
}

TEST(XFEditor, BadIndexesAndStaleEdits) {
  TXc12DataStyleSheet sheet;
  TXc12XFEditor& ed = sheet.XFEditor();
  EXPECT_THROW(ed.UseStyle(1), EListError);
  EXPECT_THROW(ed.FreeStyle(-1), EListError);
  EXPECT_THROW(ed.DecStyle(7), EListError);
  EXPECT_THROW(ed.UseStyleStyle(1), EListError);
  std::vector<TXc12XF*> xfs = MakeFormats(sheet, {1, 2});
  Compact(sheet);
  ASSERT_EQ(sheet.XFs()[1], xfs[1]);
  ASSERT_EQ(sheet.XFs().Count(), 3);
  sheet.XFs().FreeAndNil(xfs[1]);
  EXPECT_THROW(ed.UseStyle(1), EListError);  // an empty slot
  EXPECT_EQ(ed.UseDefault(), sheet.XFs()[0]);
  EXPECT_EQ(sheet.XFs()[0]->RefCount(), 1);

  // The edited format freed by a forced compaction: closing the edit again
  // falls back on the default format instead of a freed one.
  TXc12XF* xf = EditDefault(sheet, [](TXc12XFEditor& e) { e.SetFontSize(60); });
  ed.BeginEdit(xf);
  ed.SetAlignIndent(1);
  ed.EndEdit();
  sheet.BeforeWrite();
  ed.SetAlignIndent(2);  // setters without an open edit
  TXc12XF* after = ed.EndEdit();
  EXPECT_EQ(after->Font(), sheet.Fonts()[0]);
  EXPECT_EQ(after->Alignment().Indent(), 2);
  // Clearing the sheet forgets the edit as well.
  sheet.Clear();
  EXPECT_EQ(ed.EndEdit()->Index(), 1);

  // Sizes that are not numbers are refused and change nothing.
  TXc12DataStyleSheet fresh;
  fresh.XFEditor().BeginEdit(nullptr);
  EXPECT_THROW(fresh.XFEditor().SetFontSize(std::numeric_limits<double>::quiet_NaN()), EXLSException);
  EXPECT_EQ(fresh.XFEditor().EndEdit(), fresh.XFs()[0]);
}

TEST(XFEditor, OddNumberFormatsAndFontNames) {
  const std::u16string texts[] = {std::u16string(300, u'#'), std::u16string(u"0\u0000;\u0001", 4),
                                  u"\r\n\"x\"", u" \t "};
  TXc12DataStyleSheet sheet;
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(U8(text).substr(0, 10));
    TXc12XF* xf = EditDefault(sheet, [&](TXc12XFEditor& e) {
      e.SetNumberFormat(text);
      e.SetFontName(text);
    });
    ASSERT_NE(xf, sheet.XFs()[0]);
    EXPECT_EQ(xf->NumFmt()->Value(), text);
    EXPECT_EQ(xf->Font()->Name(), text);
    const TSizes sizes = Sizes(sheet);
    EXPECT_EQ(EditDefault(sheet, [&](TXc12XFEditor& e) {
                e.SetNumberFormat(text);
                e.SetFontName(text);
              }),
              xf);
    EXPECT_TRUE(Sizes(sheet) == sizes);
  }
  // An empty font name is a change like any other.
  TXc12XF* unnamed = EditDefault(sheet, [](TXc12XFEditor& e) { e.SetFontName(u""); });
  EXPECT_EQ(unnamed->Font()->Name(), u"");
}

// ---- Random edits on a simulated sheet --------------------------------------

class TSimulatedSheet {
public:
  static constexpr int kCells = 120;

  TSimulatedSheet() : FEd(FSheet.XFEditor()), FRng(20240611) {
    // As a reader leaves it: file items locked, the placeholder font among them.
    for (int i = 1; i <= 3; ++i) FSheet.Fonts().AddLocked()->SetSize(9 + i);
    FPlaceholder = FSheet.Fonts().AddLocked();
    TXc12XF* fileXF = FSheet.XFs().AddLocked();
    FSheet.SetXFDefaultValues(*fileXF);
    fileXF->SetFont(FSheet.Fonts()[2]);
    for (int c = 0; c < kCells; ++c) {
      FCells.push_back(c % 3 == 0 ? 1 : 0);
      FEd.UseStyle(FCells.back());
    }
  }

  int Pick(int ACount) { return static_cast<int>(FRng() % static_cast<uint32_t>(ACount)); }

  // A random setter of the kinds the brief lists.
  std::function<void(TXc12XFEditor&)> RandomSetter() {
    static const double sizes[] = {8, 10, 11, 14, 20};
    static const uint32_t colors[] = {0, 0xFF0000, 0x00FF00, 0x0000FF};
    static const std::u16string formats[] = {u"0.0", u"0.00", u"@", u"   ", u"#,##0", u"yyyy-mm-dd"};
    static const std::u16string names[] = {u"Arial", u"ARIAL", u"Calibri", u"Tahoma"};
    const int kind = Pick(12);
    const int v = Pick(6);
    switch (kind) {
      case 0: return [s = sizes[v % 5]](TXc12XFEditor& e) { e.SetFontSize(s); };
      case 1: return [c = colors[v % 4]](TXc12XFEditor& e) { e.SetFontColorRGB(c); };
      case 2: return [n = names[v % 4]](TXc12XFEditor& e) { e.SetFontName(n); };
      case 3: return [c = colors[v % 4]](TXc12XFEditor& e) { e.SetFillColorRGB(c); };
      case 4: return [p = static_cast<TXc12FillPattern>(v % 3)](TXc12XFEditor& e) { e.SetFillPattern(p); };
      case 5: return [s = static_cast<TXc12CellBorderStyle>(v % 3)](TXc12XFEditor& e) { e.SetBorderLeftStyle(s); };
      case 6: return [c = colors[v % 4]](TXc12XFEditor& e) { e.SetBorderBottomColorRGB(c); };
      case 7: return [f = formats[v]](TXc12XFEditor& e) { e.SetNumberFormat(f); };
      case 8: return [a = static_cast<TXc12HorizAlignment>(v % 4)](TXc12XFEditor& e) { e.SetAlignHoriz(a); };
      case 9: return [a = static_cast<TXc12VertAlignment>(v % 3)](TXc12XFEditor& e) { e.SetAlignVert(a); };
      case 10: return [r = (v % 2) * 45](TXc12XFEditor& e) { e.SetAlignRotation(r); };
      default: return [h = v % 2 == 0](TXc12XFEditor& e) { e.SetProtectionHidden(h); };
    }
  }

  // One edit of a random cell; sometimes the same edit is repeated on the
  // same format and must answer the same format and add nothing.
  void Edit() {
    const size_t cell = static_cast<size_t>(Pick(kCells));
    std::vector<std::function<void(TXc12XFEditor&)>> setters;
    for (int i = 1 + Pick(3); i > 0; --i) setters.push_back(RandomSetter());
    TXc12XF* old = FSheet.XFs()[FCells[cell]];
    ASSERT_NE(old, nullptr);
    FEd.BeginEdit(old);
    for (auto& set : setters) set(FEd);
    TXc12XF* result = FEd.EndEdit();
    FEd.UseStyle(result);
    FEd.FreeStyle(old);
    FCells[cell] = result->Index();
    if (Pick(4) == 0 && FSheet.XFs()[old->Index()] == old) {
      const TSizes before = Sizes(FSheet);
      FEd.BeginEdit(old);
      for (auto& set : setters) set(FEd);
      ASSERT_EQ(FEd.EndEdit(), result);
      const TSizes after = Sizes(FSheet);
      ASSERT_LE(after.XFs, before.XFs);
      ASSERT_LE(after.Fonts, before.Fonts);
      ASSERT_LE(after.Fills, before.Fills);
      ASSERT_LE(after.Borders, before.Borders);
      ASSERT_LE(after.NumFmts, before.NumFmts);
    }
  }

  // A cell takes the format of another cell, or the default format, as a
  // copy or a cleared format would give it.
  void Share() {
    const size_t to = static_cast<size_t>(Pick(kCells));
    const int32_t from = Pick(3) == 0 ? 0 : FCells[static_cast<size_t>(Pick(kCells))];
    FEd.UseStyle(from);
    FEd.FreeStyle(FCells[to]);
    FCells[to] = from;
  }

  void AddRun() {
    TXc12Font* font;
    if (Pick(2) == 0) {
      TXc12Font probe;
      probe.Assign(*FSheet.Fonts()[0]);
      probe.SetSize(Pick(3) == 0 ? 99 : 10 + Pick(4));
      font = FEd.UseRequiredFont(probe);
    } else {
      font = FSheet.Fonts()[Pick(FSheet.Fonts().Count())];
      FEd.UseFonts({{0, font}});
    }
    FRuns.push_back(font);
  }

  void FreeRun() {
    if (FRuns.empty()) return;
    const size_t at = static_cast<size_t>(Pick(static_cast<int>(FRuns.size())));
    const TXc12FontRun run{0, FRuns[at]};
    FRuns.erase(FRuns.begin() + static_cast<std::ptrdiff_t>(at));
    FEd.FreeFonts(&run, 1);
  }

  // Every use count is what the cells, formats and runs account for, and
  // every part a format or run holds is still an item of its list.
  void CheckInvariant() {
    std::map<const TXLSStyleObject*, int32_t> expected;
    std::vector<int32_t> cellUses(static_cast<size_t>(FSheet.XFs().Count()), 0);
    for (int32_t index : FCells) {
      ASSERT_LT(index, FSheet.XFs().Count());
      ASSERT_NE(FSheet.XFs()[index], nullptr);
      ++cellUses[static_cast<size_t>(index)];
    }
    for (const TXc12XFs* list : {&FSheet.XFs(), &FSheet.StyleXFs()})
      for (int32_t i = 0; i < list->Count(); ++i) {
        const TXc12XF* xf = list->Items(i);
        if (xf == nullptr) continue;
        ASSERT_EQ(xf->Index(), i);
        if (list == &FSheet.XFs()) {
          ASSERT_EQ(xf->RefCount(), cellUses[static_cast<size_t>(i)]) << "format " << i;
        }
        ExpectInList(FSheet.NumFmts(), xf->NumFmt());
        ExpectInList(FSheet.Fonts(), xf->Font());
        ExpectInList(FSheet.Fills(), xf->Fill());
        ExpectInList(FSheet.Borders(), xf->Border());
        for (const TXLSStyleObject* part :
             {static_cast<const TXLSStyleObject*>(xf->NumFmt()), static_cast<const TXLSStyleObject*>(xf->Font()),
              static_cast<const TXLSStyleObject*>(xf->Fill()), static_cast<const TXLSStyleObject*>(xf->Border())})
          expected[part] += xf->RefCount();
      }
    for (TXc12Font* font : FRuns) {
      ExpectInList(FSheet.Fonts(), font);
      ++expected[font];
    }
    const TXLSStyleObjectList* parts[] = {&FSheet.NumFmts(), &FSheet.Fonts(), &FSheet.Fills(), &FSheet.Borders()};
    for (const TXLSStyleObjectList* list : parts)
      for (int32_t i = 0; i < list->Count(); ++i) {
        const TXLSStyleObject* item = list->Items(i);
        ASSERT_EQ(item->Index(), i);
        const auto it = expected.find(item);
        ASSERT_EQ(item->RefCount(), it == expected.end() ? 0 : it->second) << "part " << i;
      }
    ASSERT_EQ(FSheet.Fonts()[4], FPlaceholder);
  }

  template <typename TList, typename T>
  static void ExpectInList(const TList& AList, const T* AItem) {
    ASSERT_NE(AItem, nullptr);
    ASSERT_GE(AItem->Index(), 0);
    ASSERT_LT(AItem->Index(), AList.Count());
    ASSERT_EQ(AList.Items(AItem->Index()), AItem);
  }

  TXc12DataStyleSheet FSheet;
  TXc12XFEditor& FEd;
  std::mt19937 FRng;
  std::vector<int32_t> FCells;
  std::vector<TXc12Font*> FRuns;
  TXc12Font* FPlaceholder = nullptr;
};

TEST(XFEditor, TenThousandRandomEditsKeepTheUseCounts) {
  TSimulatedSheet sim;
  ASSERT_NO_FATAL_FAILURE(sim.CheckInvariant());
  for (int step = 0; step < 10000; ++step) {
    SCOPED_TRACE(step);
    ASSERT_NO_FATAL_FAILURE(sim.Edit());
    const int extra = sim.Pick(10);
    if (extra == 0)
      sim.AddRun();
    else if (extra == 1)
      sim.FreeRun();
    else if (extra < 5)
      sim.Share();
    if (step % 500 == 499) sim.FSheet.BeforeWrite();
    ASSERT_NO_FATAL_FAILURE(sim.CheckInvariant());
  }
  // The lists stay small: unused items are removed along the way.
  EXPECT_LT(sim.FSheet.XFs().Count(), 200);
  EXPECT_LT(sim.FSheet.Fonts().Count(), 200);
  while (!sim.FRuns.empty()) sim.FreeRun();
  ASSERT_NO_FATAL_FAILURE(sim.CheckInvariant());
}

}  // namespace
}  // namespace xls
