// What lies on the cells of a workbook's sheets follows random row and
// column inserts and deletes, block copies, moves and deletes: the cell
// formulas of every sheet, the defined names, the notes and the drawing's
// anchors, each checked against a reference that moves single cells on a
// small grid. Also: objects that are gone are no longer told of edits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Unicode.h"
#include "workbook/api/XLSCellFormulas.h"
#include "workbook/api/XLSComments.h"
#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

// ---- A small grid of single cells ----------------------------------------------------------

// One random edit of a sheet, on a grid of about 20 lines each way.
struct TRandomEdit {
  enum TKind { Insert, Delete, Copy, Move, Clear } Kind = Insert;
  int32_t Sheet = 0;
  bool Rows = true;
  int32_t At = 0, Count = 1;                 // Insert, Delete
  int32_t C1 = 0, R1 = 0, C2 = 0, R2 = 0;  // Copy, Move, Clear
  int32_t DC = 0, DR = 0;

  static TRandomEdit Draw(std::mt19937& ARandom, int32_t ASheets) {
    const auto pick = [&](int32_t ALo, int32_t AHi) {
      return std::uniform_int_distribution<int32_t>(ALo, AHi)(ARandom);
    };
    TRandomEdit e;
    e.Kind = static_cast<TKind>(pick(0, 4));
    e.Sheet = pick(0, ASheets - 1);
    e.Rows = pick(0, 1) == 1;
    e.At = pick(0, 18);
    e.Count = pick(1, 4);
    e.C1 = pick(0, 14);
    e.R1 = pick(0, 14);
    e.C2 = e.C1 + pick(0, 5);
    e.R2 = e.R1 + pick(0, 5);
    e.DC = pick(0, 16) - e.C1;
    e.DR = pick(0, 16) - e.R1;
    return e;
  }
  bool InBlock(int32_t ACol, int32_t ARow) const { return ACol >= C1 && ACol <= C2 && ARow >= R1 && ARow <= R2; }
  // A line after the insert or delete; nullopt when deleted.
  std::optional<int32_t> Line(int32_t ALine) const {
    if (ALine < At) return ALine;
    if (Kind == Insert) return ALine + Count;
    if (ALine < At + Count) return std::nullopt;
    return ALine - Count;
  }
  void Apply(TXLSWorksheet& ASheet, TXLSDeleteOptions AClear) const {
    switch (Kind) {
      case Insert:
        if (Rows)
          ASheet.InsertRows(At, Count);
        else
          ASheet.InsertColumns(At, Count);
        break;
      case Delete:
        if (Rows)
          ASheet.DeleteRows(At, At + Count - 1);
        else
          ASheet.DeleteColumns(At, At + Count - 1);
        break;
      case Copy: ASheet.CopyCells(C1, R1, C2, R2, C1 + DC, R1 + DR, CopyAllCells); break;
      case Move: ASheet.MoveCells(C1, R1, C2, R2, C1 + DC, R1 + DR, CopyAllCells); break;
      case Clear: ASheet.DeleteCells(C1, R1, C2, R2, AClear); break;
    }
  }
  std::string Text() const {
    static const char* const kinds[] = {"insert", "delete", "copy", "move", "clear"};
    std::string s = std::string(kinds[Kind]) + " on sheet " + std::to_string(Sheet) + ": ";
    if (Kind == Insert || Kind == Delete)
      return s + std::to_string(Count) + (Rows ? " rows at " : " columns at ") + std::to_string(At);
    return s + U8(CellToA1Text(C1, R1)) + ":" + U8(CellToA1Text(C2, R2)) + " by " + std::to_string(DC) + "," +
           std::to_string(DR);
  }
};

const char16_t* const kSheetNames[] = {u"Data", u"Other"};

// ---- Formulas -------------------------------------------------------------------------------

// A reference of a formula or a name: a cell or an area of a sheet, each
// bound relative (moving with a copied formula) or absolute.
struct TRef {
  int32_t Sheet = 0;
  bool Named = false;  // written with its sheet's name
  int32_t C1 = 0, R1 = 0, C2 = 0, R2 = 0;
  bool AbsCol = false, AbsRow = false;
  bool Lost = false;

  std::string Text() const {
    if (Lost) return "#REF!";
    const auto cell = [&](int32_t C, int32_t R) {
      const std::string a1 = U8(CellToA1Text(C, R));
      const size_t digits = a1.find_first_of("0123456789");
      return (AbsCol ? "$" : "") + a1.substr(0, digits) + (AbsRow ? "$" : "") + a1.substr(digits);
    };
    std::string s = Named ? U8(kSheetNames[Sheet]) + "!" : "";
    s += cell(C1, R1);
    if (C1 != C2 || R1 != R2) s += ":" + cell(C2, R2);
    return s;
  }
  // Lines inserted or deleted on sheet AEdit.Sheet: what is left of the span
  // on the changed axis, each line on its own.
  void Lines(const TRandomEdit& AEdit) {
    if (Lost || Sheet != AEdit.Sheet) return;
    int32_t& first = AEdit.Rows ? R1 : C1;
    int32_t& last = AEdit.Rows ? R2 : C2;
    std::optional<int32_t> lo, hi;
    for (int32_t l = first; l <= last; ++l)
      if (const std::optional<int32_t> m = AEdit.Line(l)) {
        if (!lo) lo = m;
        hi = m;
      }
    if (!lo) {
      Lost = true;
      return;
    }
    first = *lo;
    last = *hi;
  }
  // The relative bounds of a formula copied by (ADC, ADR).
  void Shift(int32_t ADC, int32_t ADR) {
    if (Lost) return;
    if (!AbsCol) C1 += ADC, C2 += ADC;
    if (!AbsRow) R1 += ADR, R2 += ADR;
    if (C1 < 0 || R1 < 0 || C2 > XLS_MAXCOL || R2 > XLS_MAXROW) Lost = true;
  }
};

using TCellKey = std::pair<int32_t, int32_t>;  // column, row

// What sits on single cells of a sheet, by cell, after lines inserted or
// deleted there: an entry on a deleted line goes.
template <class T>
void FollowLines(std::map<TCellKey, T>& AGrid, const TRandomEdit& AEdit) {
  std::map<TCellKey, T> out;
  for (const auto& [oldKey, item] : AGrid) {
    TCellKey key = oldKey;
    int32_t& line = AEdit.Rows ? key.second : key.first;
    const std::optional<int32_t> m = AEdit.Line(line);
    if (!m) continue;
    line = *m;
    out.emplace(key, item);
  }
  AGrid = std::move(out);
}

// The same after the entries of the block were copied or moved (every one
// read before any is written; AShift changes what a copied entry holds),
// replacing those where they land; or after the block was cleared.
template <class T, class TShift>
void FollowBlock(std::map<TCellKey, T>& AGrid, const TRandomEdit& AEdit, TShift AShift) {
  std::map<TCellKey, T> placed;
  if (AEdit.Kind != TRandomEdit::Clear)
    for (const auto& [key, item] : AGrid)
      if (AEdit.InBlock(key.first, key.second))
        placed.emplace(TCellKey{key.first + AEdit.DC, key.second + AEdit.DR}, AShift(item));
  if (AEdit.Kind != TRandomEdit::Copy)
    std::erase_if(AGrid, [&](const auto& A) { return AEdit.InBlock(A.first.first, A.first.second); });
  for (const auto& [key, item] : placed) AGrid.insert_or_assign(key, item);
}

// The formula cells of every sheet: where each is and what it refers to.
class TFormulaModel {
public:
  std::map<TCellKey, TRef> Cells[2];
  std::map<std::string, TRef> Names;

  void Follow(const TRandomEdit& AEdit) {
    std::map<TCellKey, TRef>& here = Cells[AEdit.Sheet];
    if (AEdit.Kind != TRandomEdit::Insert && AEdit.Kind != TRandomEdit::Delete) {
      // A formula's relative references go with it.
      FollowBlock(here, AEdit, [&](TRef ARef) {
        ARef.Shift(AEdit.DC, AEdit.DR);
        return ARef;
      });
      return;
    }
    for (auto& cells : Cells) {
      for (auto& [key, ref] : cells) ref.Lines(AEdit);
      if (&cells == &here) FollowLines(cells, AEdit);
    }
    for (auto& [name, ref] : Names) ref.Lines(AEdit);
  }
};

TEST(CellObjectsFollow, FormulasOfEverySheetAndNamesFollowRandomEdits) {
  std::mt19937 random(20261214);
  const auto pick = [&](int32_t ALo, int32_t AHi) { return std::uniform_int_distribution<int32_t>(ALo, AHi)(random); };
  for (int round = 0; round < 150; ++round) {
    TXLSSpreadsheet book;
    book.Add();
    for (int32_t s = 0; s < 2; ++s) book[s]->SetName(kSheetNames[s]);
    TFormulaModel model;
    for (int32_t s = 0; s < 2; ++s)
      for (int i = 0; i < 12; ++i) {
        const TCellKey key{pick(0, 14), pick(0, 14)};
        TRef ref;
        ref.Sheet = pick(0, 1);
        ref.Named = ref.Sheet != s;
        ref.C1 = ref.C2 = pick(0, 16);
        ref.R1 = ref.R2 = pick(0, 16);
        ref.AbsCol = pick(0, 1) == 1;
        ref.AbsRow = pick(0, 1) == 1;
        model.Cells[s].insert_or_assign(key, ref);
        book[s]->SetAsFormula(key.first, key.second, U16("=" + ref.Text()));
      }
    for (const char* name : {"Spot", "Block", "Elsewhere"}) {
      TRef ref;
      ref.Sheet = std::string(name) == "Elsewhere" ? 1 : 0;
      ref.Named = true;
      ref.AbsCol = ref.AbsRow = true;
      ref.C1 = pick(0, 12);
      ref.R1 = pick(0, 12);
      ref.C2 = ref.C1 + (std::string(name) == "Spot" ? 0 : pick(1, 4));
      ref.R2 = ref.R1 + (std::string(name) == "Spot" ? 0 : pick(1, 4));
      model.Names[name] = ref;
      ASSERT_NE(book.Names().Add(U16(name), U16(ref.Text()), -1), nullptr);
    }
    std::string history;
    for (int step = 0; step < 6; ++step) {
      const TRandomEdit edit = TRandomEdit::Draw(random, 2);
      history += "\n  " + edit.Text();
      edit.Apply(*book[edit.Sheet], TXLSDeleteOptions{xdoCellValues});
      model.Follow(edit);
      for (int32_t s = 0; s < 2; ++s) {
        std::map<TCellKey, std::string> got, want;
        TXLSCellMMU& cells = book[s]->Xc12Sheet()->Cells();
        for (const auto& [col, row] : BlockFormulaCells(cells))
          got[{col, row}] = U8(book[s]->AsFormula(col, row));
        for (const auto& [key, ref] : model.Cells[s]) want[key] = ref.Text();
        for (auto& [key, text] : got)
          if (text.find("#REF!") != std::string::npos) text = "#REF!";
        ASSERT_EQ(got, want) << "sheet " << s << " after round " << round << ":" << history;
      }
      for (const auto& [name, ref] : model.Names) {
        std::string text = U8(book.Names().Find(U16(name))->Definition());
        std::erase(text, '\'');
        if (text.find("#REF!") != std::string::npos) text = "#REF!";
        ASSERT_EQ(text, ref.Text()) << name << " after round " << round << ":" << history;
      }
    }
  }
}

// The formulas of a sheet that is gone no longer follow anything; those of
// a sheet made later do.
TEST(CellObjectsFollow, FormulasOfADeletedSheetLeaveTheListsAndNewSheetsJoin) {
  TXLSSpreadsheet book;
  book.Add();
  book.Add();
  book[1]->SetName(u"Gone");
  TXc12DataWorksheet& first = *book[0]->Xc12Sheet();
  const int32_t told = first.ObjectList().Count();
  book[1]->SetAsFormula(0, 0, u"=A5");
  book.Delete(1, 1);
  book[0]->SetAsFormula(1, 0, u"=A5");
  book[1]->SetAsFormula(2, 0, u"=A5");
  book[0]->InsertRows(1, 2);
  book[1]->InsertRows(0, 1);
  EXPECT_EQ(U8(book[0]->AsFormula(1, 0)), "A7");
  EXPECT_EQ(U8(book[1]->AsFormula(2, 1)), "A6");
  EXPECT_EQ(first.ObjectList().Count(), told);
  // A follower made and dropped again leaves the list as it found it.
  {
    TXLSCellFormulas extra(*book[0]);
    EXPECT_EQ(first.ObjectList().Count(), told + 1);
  }
  EXPECT_EQ(first.ObjectList().Count(), told);
}

// ---- Notes ----------------------------------------------------------------------------------

// The notes of one sheet by cell, each with its own text.
class TNoteModel {
public:
  std::map<TCellKey, std::string> Notes;

  void Follow(const TRandomEdit& AEdit) {
    // A moved note replaces the note of the cell it lands on; a copy
    // leaves the notes where they are.
    if (AEdit.Kind == TRandomEdit::Insert || AEdit.Kind == TRandomEdit::Delete)
      FollowLines(Notes, AEdit);
    else if (AEdit.Kind != TRandomEdit::Copy)
      FollowBlock(Notes, AEdit, [](const std::string& AText) { return AText; });
  }
};

TEST(CellObjectsFollow, NotesFollowRandomEditsWithTheirCells) {
  std::mt19937 random(7031);
  const auto pick = [&](int32_t ALo, int32_t AHi) { return std::uniform_int_distribution<int32_t>(ALo, AHi)(random); };
  for (int round = 0; round < 300; ++round) {
    TXLSSpreadsheet book;
    book.Add();
    TNoteModel model;
    for (int i = 0; i < 10; ++i) {
      const TCellKey key{pick(0, 16), pick(0, 16)};
      const std::string text = "note " + std::to_string(i);
      model.Notes[key] = text;
      book[0]->Comments().Add(key.first, key.second, U16(text));
    }
    // Notes of the other sheet stay wherever the first one is edited.
    book[1]->Comments().Add(3, 3, u"elsewhere");
    // Clearing a block takes its notes only when asked to.
    const bool withNotes = pick(0, 1) == 1;
    const TXLSDeleteOptions clear = withNotes ? TXLSDeleteOptions{xdoCellValues, xdoComments}
                                              : TXLSDeleteOptions{xdoCellValues};
    std::string history;
    for (int step = 0; step < 6; ++step) {
      TRandomEdit edit = TRandomEdit::Draw(random, 1);
      history += "\n  " + edit.Text();
      edit.Apply(*book[0], clear);
      if (edit.Kind != TRandomEdit::Clear || withNotes) model.Follow(edit);
      std::map<TCellKey, std::string> got;
      TXLSComments& notes = book[0]->Comments();
      for (int32_t i = 0; i < notes.Count(); ++i)
        got[{notes[i]->Col(), notes[i]->Row()}] = U8(notes[i]->PlainText());
      ASSERT_EQ(notes.Count(), static_cast<int32_t>(got.size())) << "two notes on one cell" << history;
      ASSERT_EQ(got, model.Notes) << "round " << round << ":" << history;
      ASSERT_EQ(book[1]->Comments().Count(), 1);
      EXPECT_EQ(book[1]->Comments()[0]->Col(), 3);
      EXPECT_EQ(book[1]->Comments()[0]->Row(), 3);
    }
  }
}

// ---- Drawing anchors ------------------------------------------------------------------------

// A corner of a two-cell anchor: cell and offset within it on each axis.
struct TCorner {
  int32_t Col = 0, ColOff = 0, Row = 0, RowOff = 0;
  auto operator<=>(const TCorner&) const = default;
};

std::ostream& operator<<(std::ostream& AOut, const TCorner& A) {
  return AOut << A.Col << "+" << A.ColOff << "," << A.Row << "+" << A.RowOff;
}

// The anchors of one sheet's drawing, in list order.
class TAnchorModel {
public:
  std::vector<std::pair<TCorner, TCorner>> Anchors;

  void Follow(const TRandomEdit& AEdit) {
    for (auto& [from, to] : Anchors) switch (AEdit.Kind) {
        case TRandomEdit::Insert:
        case TRandomEdit::Delete:
          for (TCorner* c : {&from, &to}) {
            int32_t& line = AEdit.Rows ? c->Row : c->Col;
            if (const std::optional<int32_t> m = AEdit.Line(line)) {
              line = *m;
              continue;
            }
            // A corner on a deleted line goes to the start of the line
            // that follows the deletion.
            line = AEdit.At;
            (AEdit.Rows ? c->RowOff : c->ColOff) = 0;
          }
          break;
        case TRandomEdit::Move:
          // What is anchored from a cell of the moved block goes along.
          if (!AEdit.InBlock(from.Col, from.Row)) break;
          for (TCorner* c : {&from, &to}) {
            c->Col = std::clamp(c->Col + AEdit.DC, 0, XLS_MAXCOL);
            c->Row = std::clamp(c->Row + AEdit.DR, 0, XLS_MAXROW);
          }
          break;
        case TRandomEdit::Copy:
        case TRandomEdit::Clear: break;
      }
  }
};

TCorner CornerOf(const drawingml::TCT_Marker& AMarker) {
  return {AMarker.Col(), static_cast<int32_t>(AMarker.ColOff()), AMarker.Row(), static_cast<int32_t>(AMarker.RowOff())};
}

void SetCorner(drawingml::TCT_Marker& AMarker, const TCorner& ACorner) {
  AMarker.SetCol(ACorner.Col);
  AMarker.SetColOff(ACorner.ColOff);
  AMarker.SetRow(ACorner.Row);
  AMarker.SetRowOff(ACorner.RowOff);
}

TEST(CellObjectsFollow, DrawingAnchorsFollowRandomEdits) {
  std::mt19937 random(4242);
  const auto pick = [&](int32_t ALo, int32_t AHi) { return std::uniform_int_distribution<int32_t>(ALo, AHi)(random); };
  for (int round = 0; round < 300; ++round) {
    TXLSSpreadsheet book;
    book.Add();
    TXc12DataWorksheet& sheet = *book[0]->Xc12Sheet();
    auto& doc = dynamic_cast<TXPGDocXLSXDrawing&>(sheet.Drawing());
    ASSERT_TRUE(sheet.ObjectList().Contains(doc));
    TAnchorModel model;
    for (int i = 0; i < 8; ++i) {
      const TCorner from{pick(0, 15), pick(0, 3) * 1000, pick(0, 15), pick(0, 3) * 1000};
      const TCorner to{from.Col + pick(0, 4), pick(0, 3) * 1000, from.Row + pick(0, 4), pick(0, 3) * 1000};
      drawingml::TCT_TwoCellAnchor& anchor = *doc.TwoCellAnchors().Add(0, 0, 0, 0);
      SetCorner(*anchor.From(), from);
      SetCorner(*anchor.To_(), to);
      model.Anchors.emplace_back(from, to);
    }
    // The other sheet's anchors stay wherever the first one is edited.
    auto& other = dynamic_cast<TXPGDocXLSXDrawing&>(book[1]->Xc12Sheet()->Drawing());
    other.TwoCellAnchors().Add(2, 2, 4, 4);
    std::string history;
    for (int step = 0; step < 6; ++step) {
      TRandomEdit edit = TRandomEdit::Draw(random, 1);
      history += "\n  " + edit.Text();
      edit.Apply(*book[0], TXLSDeleteOptions{xdoCellValues, xdoComments});
      model.Follow(edit);
      std::vector<std::pair<TCorner, TCorner>> got;
      for (int32_t i = 0; i < doc.TwoCellAnchors().Count(); ++i)
        got.emplace_back(CornerOf(*doc.TwoCellAnchors()[i]->From()), CornerOf(*doc.TwoCellAnchors()[i]->To_()));
      ASSERT_EQ(got, model.Anchors) << "round " << round << ":" << history;
      EXPECT_EQ(CornerOf(*other.TwoCellAnchors()[0]->From()), (TCorner{2, 0, 2, 0}));
    }
  }
}

// A drawing destroyed before an edit has left the list it was on.
TEST(CellObjectsFollow, ADrawingDestroyedFirstIsNotTold) {
  TXLSSpreadsheet book;
  TSheetObjectList list;
  {
    TXPGDocXLSXDrawing doc(&book.Manager()->GrManager());
    doc.TwoCellAnchors().Add(1, 1, 2, 2);
    list.Register(doc, sooAnchors);
    TSheetEdit edit = TSheetEdit::LinesChanged(true, 0, 3);
    edit.Sheet = edit.Here = 0;
    list.Follow(edit);
    EXPECT_EQ(doc.TwoCellAnchors()[0]->From()->Row(), 4);
  }
  EXPECT_EQ(list.Count(), 0);
  TSheetEdit edit = TSheetEdit::LinesChanged(true, 0, 3);
  edit.Sheet = edit.Here = 0;
  list.Follow(edit);
}

}  // namespace
}  // namespace xls
