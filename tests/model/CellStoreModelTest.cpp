// The cell store against a reference model kept in std::map: random edits of
// every kind, and the sheet-wide row and column edits at block borders and at
// the sheet's last row and column. After every batch the store's own walk
// must pass, its content must equal the model's, and every use count must
// equal the uses the model says exist.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "CellStoreSupport.h"
#include "platform/Unicode.h"

namespace xls {
namespace {

// One cell as both sides describe it. The defaulted comparison looks at every field, so a field
// that does not belong to the cell's type must stay at its default in the model and in ReadStore
// alike: a boolean cell with a leftover Number would count as a mismatch.
struct TModelCell {
  TXLSCellType Type = xctNone;
  int32_t Style = 0;
  // Kept as bits because a double compare would be wrong at both ends: a NaN would differ from
  // itself, and 0.0 would equal -0.0. TRandomEdits::Number produces such values.
  uint64_t Number = 0;  // bits of a number or of a number result
  bool Boolean = false;
  TXc12CellError Error = errUnknown;
  std::u16string Text;     // string value or text result
  std::u16string Formula;  // text formula
  // Filled instead of Formula, not beside it: ReadStore asks IsFormulaCompiled and reads back one
  // or the other.
  std::vector<uint8_t> Ptgs;  // compiled formula
  bool operator==(const TModelCell&) const = default;
};

using TKey = std::pair<int32_t, int32_t>;  // row, column

// Leaves text, boolean, error and formula at their defaults; the caller sets the one its type
// needs before handing the cell to TModel::Store.
TModelCell StoreMC(TXLSCellType AType, int32_t AStyle, uint64_t ANumber = 0) {
  TModelCell c;
  c.Type = AType;
  c.Style = AStyle;
  c.Number = ANumber;
  return c;
}

// Prints column before row, the reverse of TKey, and Number as the integer of its bits. Boolean,
// Error and Ptgs are not printed, so when two reported cells look alike the difference is in one
// of those.
std::string Describe(const TKey& AKey, const TModelCell& ACell) {
  std::string s = "(" + std::to_string(AKey.second) + "," + std::to_string(AKey.first) + ") type " +
                  std::to_string(ACell.Type) + " xf " + std::to_string(ACell.Style);
  s += " num " + std::to_string(ACell.Number) + " text '" + U8(ACell.Text) + "' fmla '" + U8(ACell.Formula) + "'";
  return s;
}

// Relies on the order of the enumerators: the formula types must come last, with xctFloatFormula
// the first of them. Step's ClearFormulaKeepValue branch relies on the same order.
bool IsFormulaType(TXLSCellType AType) { return AType >= xctFloatFormula; }

// What the store should hold.
class TModel {
public:
  // Sorted by row and then by column. Verify walks this map in step with the one ReadStore fills,
  // so both need the same key order.
  std::map<TKey, TModelCell> Cells;
  std::map<int32_t, TXLSMMURowHeader> Rows;  // every row that has a vector

  // The header of a row that came into being through a cell store or AddRow. Only the XF varies;
  // the other values must equal what the store itself gives a new row, since Verify compares whole
  // headers.
  static TXLSMMURowHeader DefaultHeader(int32_t AStyle = 0) {
    return TXLSMMURowHeader::Make(0, static_cast<uint16_t>(AStyle), 0, 300);
  }

  // The lower bound of column 0 is the first cell at or after the start of the row, so the row has
  // cells exactly when that cell still lies in it.
  bool HasCells(int32_t ARow) const {
    auto it = Cells.lower_bound({ARow, 0});
    return it != Cells.end() && it->first.first == ARow;
  }
  // The pointer leads into the map: it stays valid while other cells are added or removed, but not
  // once this cell is erased or the map is rebuilt by a remap.
  const TModelCell* Find(int32_t ACol, int32_t ARow) const {
    auto it = Cells.find({ARow, ACol});
    return it == Cells.end() ? nullptr : &it->second;
  }
  // Adds a header only where the row has none, so an XF or height set earlier survives a new cell.
  // An existing cell is replaced whole, its XF included; callers that keep the old XF go through
  // KeepStyle first.
  void Store(int32_t ACol, int32_t ARow, const TModelCell& ACell) {
    if (!Rows.count(ARow)) Rows[ARow] = DefaultHeader();
    Cells[{ARow, ACol}] = ACell;
  }
  // Deleting a cell that is not there changes nothing, so a row with only a header keeps it.
  // Removing the last cell takes the header along, even one made by AddRow.
  void Delete(int32_t ACol, int32_t ARow) {
    if (!Cells.erase({ARow, ACol})) return;
    if (!HasCells(ARow)) Rows.erase(ARow);
  }
  // XF 0 counts as no format. With AStyle 1, a cell of XF 3 gives 3, while a cell of XF 0 or a
  // missing cell gives 1.
  int32_t KeepStyle(int32_t ACol, int32_t ARow, int32_t AStyle) const {
    const TModelCell* c = Find(ACol, ARow);
    return c && c->Style != 0 ? c->Style : AStyle;
  }
  // A cell map rebuilt through AMap (answers false to drop a cell); rows
  // that lose every cell lose their header, header-only rows stay.
  template <class F>
  void RemapCells(F AMap) {
    // Built as a new map, so a cell moved onto a position whose old cell has yet to move cannot
    // overwrite it.
    std::map<TKey, TModelCell> next;
    // Remembers which rows had cells before the edit. Without it, a row that lost its cells just
    // now could not be told from one that only ever had a header.
    std::map<int32_t, bool> hadCells;
    for (auto& [key, cell] : Cells) {
      hadCells[key.first] = true;
      TKey k = key;
      if (AMap(k)) next[k] = cell;
    }
    // The swap must come before the loop below, because HasCells reads Cells and has to see the
    // result of the remap.
    Cells.swap(next);
    for (const auto& [row, had] : hadCells)
      if (!HasCells(row)) Rows.erase(row);
  }
  void InsertColumns(int32_t ACol, int32_t ACount) {
    if (ACol < 0 || ACol > XLS_MAXCOL || ACount < 1) return;
    RemapCells([&](TKey& k) {
      if (k.second < ACol) return true;
      // Added in 64 bits so that a large count cannot overflow. A cell pushed past XLS_MAXCOL is
      // dropped, so its narrowed column is not used: column 16382 moved by 2 gives 16384, beyond
      // the last column 16383.
      const int64_t c = int64_t{k.second} + ACount;
      k.second = static_cast<int32_t>(c);
      return c <= XLS_MAXCOL;
    });
  }
  // Both ends are included. Deleting 126..128 drops those three columns and moves column 129 to
  // 126. A reversed range or one with an end off the sheet changes nothing.
  void DeleteAndShiftColumns(int32_t ACol1, int32_t ACol2) {
    if (ACol1 < 0 || ACol1 > XLS_MAXCOL || ACol2 < 0 || ACol2 > XLS_MAXCOL || ACol2 < ACol1) return;
    RemapCells([&](TKey& k) {
      if (k.second < ACol1) return true;
      if (k.second <= ACol2) return false;
      k.second -= ACol2 - ACol1 + 1;
      return true;
    });
  }
  // Moves rows: AMap gives the new row or false to drop the row.
  template <class F>
  void RemapRows(F AMap) {
    // Cells and headers are remapped in two separate passes over the same AMap, so AMap must
    // depend on the row number alone. Headers move with their rows here and are not dropped for
    // want of cells, unlike in RemapCells.
    std::map<TKey, TModelCell> cells;
    for (auto& [key, cell] : Cells) {
      int32_t r = key.first;
      if (AMap(r)) cells[{r, key.second}] = cell;
    }
    std::map<int32_t, TXLSMMURowHeader> rows;
    for (auto& [row, hdr] : Rows) {
      int32_t r = row;
      if (AMap(r)) rows[r] = hdr;
    }
    Cells.swap(cells);
    Rows.swap(rows);
  }
  void InsertRows(int32_t ARow, int32_t ACount) {
    // The test for empty Rows must come before the one that reads the last row. Inserting behind
    // the last used row has nothing to move and creates no rows.
    if (ARow < 0 || ARow > XLS_MAXROW || ACount < 1 || Rows.empty() || ARow > Rows.rbegin()->first) return;
    RemapRows([&](int32_t& r) {
      if (r < ARow) return true;
      const int64_t n = int64_t{r} + ACount;
      r = static_cast<int32_t>(n);
      return n <= XLS_MAXROW;
    });
  }
  // Leaves a hole: the rows below keep their numbers, and both the cells and the headers in the
  // range go.
  void DeleteRows(int32_t ARow1, int32_t ARow2) {
    if (ARow1 < 0 || ARow1 > XLS_MAXROW || ARow2 < 0 || ARow2 > XLS_MAXROW || ARow2 < ARow1) return;
    RemapRows([&](int32_t& r) { return r < ARow1 || r > ARow2; });
  }
  void DeleteAndShiftRows(int32_t ARow1, int32_t ARow2) {
    if (ARow1 < 0 || ARow1 > XLS_MAXROW || ARow2 < 0 || ARow2 > XLS_MAXROW || ARow2 < ARow1) return;
    RemapRows([&](int32_t& r) {
      if (r < ARow1) return true;
      if (r <= ARow2) return false;
      // Closes the hole by the size of the range. Deleting 256..511 moves row 512 up by 256 to row
      // 256.
      r -= ARow2 - ARow1 + 1;
      return true;
    });
  }
};

// Reads the whole store back as a model, through the iterator.
TModel ReadStore(TXLSCellMMU& ACells) {
  TModel m;
  // Headers need a pass of their own, because the cell iteration below does not stop at rows
  // without cells and would miss rows that have only a header.
  ACells.BeginIterateRow(-1);
  while (ACells.IterateNextRow()) m.Rows[ACells.IterCellRow()] = *ACells.IterRow();
  ACells.BeginIterate(0);
  while (ACells.IterateNext()) {
    const TXLSCellItem& item = ACells.IterCell();
    TModelCell c;
    c.Type = ACells.IterCellType();
    c.Style = ACells.IterGetStyleIndex();
    // Reads only the value that belongs to the type and leaves the rest at the defaults, as the
    // edits do in the model. A blank cell ends in the default branch and carries just its type and
    // XF.
    switch (c.Type) {
      case xctFloat: c.Number = std::bit_cast<uint64_t>(ACells.IterGetFloat()); break;
      case xctString: c.Text = ACells.GetString(item); break;
      case xctBoolean: c.Boolean = ACells.IterGetBoolean(); break;
      case xctError: c.Error = ACells.IterGetError(); break;
      case xctFloatFormula: c.Number = std::bit_cast<uint64_t>(ACells.GetFormulaValFloat(item)); break;
      case xctStringFormula: c.Text = ACells.GetFormulaValString(item); break;
      case xctBooleanFormula: c.Boolean = ACells.GetFormulaValBoolean(item); break;
      case xctErrorFormula: c.Error = ACells.GetFormulaValError(item); break;
      default: break;
    }
    if (IsFormulaType(c.Type)) {
      if (ACells.IsFormulaCompiled(item)) {
        const TXLSPtgs* p = nullptr;
        const int32_t n = ACells.IterGetFormulaPtgs(p);
        c.Ptgs.assign(p, p + n);
      } else {
        c.Formula = ACells.GetFormula(item);
      }
    }
    m.Cells[{ACells.IterCellRow(), ACells.IterCellCol()}] = c;
  }
  return m;
}

// Ties the store of the fixture to a reference model. A test makes each edit on Cells and on
// Model; Verify then compares the two. Its assertions only leave Verify itself, so callers wrap it
// in ASSERT_NO_FATAL_FAILURE to stop the test as well.
class CellStoreModel : public test::TCellStoreFixture {
protected:
  // Store, model and every use count agree.
  void Verify(const char* AWhen) {
    SCOPED_TRACE(AWhen);
    // Comes first so that a store with a broken structure is reported as such, before the
    // iterators are let loose on it.
    ASSERT_TRUE(Cells.CheckIntegrity(nullptr));
    const TModel got = ReadStore(Cells);
    // Walks both maps together so that the first difference is shown with both cells. The loop
    // ends with the shorter map; the size check after it catches cells left over in the other.
    auto a = got.Cells.begin();
    auto b = Model.Cells.begin();
    for (; a != got.Cells.end() && b != Model.Cells.end(); ++a, ++b)
      ASSERT_TRUE(a->first == b->first && a->second == b->second)
          << "store " << Describe(a->first, a->second) << "\nmodel " << Describe(b->first, b->second);
    ASSERT_EQ(got.Cells.size(), Model.Cells.size());
    ASSERT_EQ(got.Rows.size(), Model.Rows.size());
    for (const auto& [row, hdr] : Model.Rows) {
      auto it = got.Rows.find(row);
      ASSERT_NE(it, got.Rows.end()) << "row " << row;
      ASSERT_TRUE(it->second == hdr) << "row header " << row;
    }
    // XF uses: cells and row headers.
    std::vector<int32_t> uses(kFormats, 0);
    for (const auto& [key, cell] : Model.Cells) ++uses[static_cast<size_t>(cell.Style)];
    // A row header uses its XF just as a cell does, and headers with XF 0 count too. A row of
    // three cells with XF 2 under a header with XF 2 gives four uses.
    for (const auto& [row, hdr] : Model.Rows) ++uses[hdr.Style()];
    ASSERT_EQ(XFUses(), uses);
    // String uses: one per string cell, no entry without a use.
    std::map<int32_t, int32_t> strings;
    // Counts string cells by their index in SST. Text results of formulas are left out, so a
    // formula result that took a use in SST would show up as a count too high.
    Cells.BeginIterate(0);
    while (Cells.IterateNext())
      if (Cells.IterCellType() == xctString) ++strings[Cells.IterGetStringIndex()];
    for (int32_t i = 0; i < SST.TotalCount(); ++i) {
      auto it = strings.find(i);
      // An entry that no cell refers to must answer -1 here, not 0; a string left behind by an
      // overwritten or deleted cell fails this check.
      ASSERT_EQ(StringCount(i), it == strings.end() ? -1 : it->second) << "string " << i;
    }
  }

  TModel Model;
};

// ---- Random edits -------------------------------------------------------------------

class TRandomEdits {
public:
  // The seed fixes the whole sequence, so a failing step can be reached again. Each draw moves the
  // generator on: adding, dropping or reordering one changes every edit that follows it.
  TRandomEdits(TXLSCellMMU& ACells, TModel& AModel, uint32_t ASeed) : C(ACells), M(AModel), Rng(ASeed) {}

  void Step();

private:
  // Gives 0 to AN - 1. AN must not be 0, since it is the divisor.
  uint32_t R(uint32_t AN) { return static_cast<uint32_t>(Rng() % AN); }
  // Rows mostly near the top and around the first block border; a few at
  // the sheet's end. Wide rows only there, so rewrites stay cheap.
  int32_t Row() {
    // Of 100 draws, 70 on average give rows 0..599, 18 give rows 250..261 and 12 give the last
    // twelve rows. The narrow ranges make edits meet in the same rows, at the border between 255
    // and 256 and at the end.
    const uint32_t r = R(100);
    if (r < 70) return static_cast<int32_t>(R(600));
    if (r < 88) return 250 + static_cast<int32_t>(R(12));
    return XLS_MAXROW - static_cast<int32_t>(R(12));
  }
  int32_t Col(int32_t ARow) {
    // These limits repeat the two narrow ranges of Row and must change with them. In such rows a
    // tenth of the cells fall in the last ten columns and a twentieth anywhere; the others, and
    // all cells of other rows, stay in columns 0..199.
    if ((ARow >= 250 && ARow < 262) || ARow > XLS_MAXROW - 12) {
      const uint32_t r = R(100);
      if (r < 10) return XLS_MAXCOL - static_cast<int32_t>(R(10));
      if (r < 15) return static_cast<int32_t>(R(XLS_MAXCOL + 1));
    }
    return static_cast<int32_t>(R(200));
  }
  int32_t Style() { return static_cast<int32_t>(R(test::TCellStoreFixture::kFormats)); }
  double Number() {
    // Draws by size and shape: whole numbers in the signed ranges of 8, 16 and 32 bits (case 0
    // gives -128..127), hundredths, ten-thousandths, raw bit patterns, negative thousandths and
    // sevenths, which rarely have an exact binary form.
    switch (R(8)) {
      case 0: return static_cast<double>(static_cast<int32_t>(R(256)) - 128);
      case 1: return static_cast<double>(static_cast<int32_t>(R(65536)) - 32768);
      case 2: return static_cast<double>(static_cast<int64_t>(Rng() % 4294967296) - 2147483648);
      case 3: return static_cast<double>(static_cast<int64_t>(R(2000000)) - 1000000) / 100.0;
      case 4: return static_cast<double>(static_cast<int64_t>(R(2000000)) - 1000000) / 10000.0;
      // Any 64 bits can come out, NaNs and infinities included, and the store has to hand them
      // back bit for bit.
      case 5: return std::bit_cast<double>(static_cast<uint64_t>(Rng()) << 32 | Rng());
      // A draw of 0 gives -0.0, which differs from 0.0 in its sign bit and so must not be stored
      // as a plain zero.
      case 6: return -static_cast<double>(R(1000)) / 1000.0;
      default: return static_cast<double>(R(1000000)) / 7.0;
    }
  }
  std::u16string Text() {
    static const std::u16string texts[] = {u"",      u"a",         u"Norvane",      u"Qualité", u"日本語",
                                           u"tab\there", u"line\nfeed", u"€ 100",      u"ISRC",    u"UPC",
                                           u"x",     u"y",         u"z",            u"\U0001F600"};
    // Below 14 the draw is an index into the list, so the limit must match its 14 entries. The
    // rest give t0 to t59. With so few different texts, many cells share one string, and use
    // counts go well above 1.
    const uint32_t r = R(20);
    if (r < 14) return texts[r];
    return u"t" + U16(std::to_string(R(60)));
  }
  std::u16string FormulaText() {
    static const std::u16string texts[] = {u"A1+B2", u"SUM(A1:A10)", u"\"é\"&\"日\"", u"", u"IF(A1>0,1,0)"};
    return texts[R(5)];
  }
  TXc12CellError Error() { return static_cast<TXc12CellError>(1 + R(8)); }

  void StoreFormula(int32_t ACol, int32_t ARow);
  void SetResult(int32_t ACol, int32_t ARow);
  void Update(int32_t ACol, int32_t ARow, bool AOverFormulas);

  TXLSCellMMU& C;
  TModel& M;
  std::mt19937 Rng;
};

void TRandomEdits::StoreFormula(int32_t ACol, int32_t ARow) {
  TModelCell cell;
  // Read from the model before M.Store replaces the cell: a formula put over a cell with a
  // non-zero XF keeps that XF.
  cell.Style = M.KeepStyle(ACol, ARow, Style());
  const bool compiled = R(3) == 0;
  std::vector<uint8_t> ptgs;
  if (compiled) {
    // One to thirty random bytes, not a meaningful formula. This works because the test only
    // stores them and reads them back; nothing here calculates them.
    ptgs.resize(1 + R(30));
    for (uint8_t& b : ptgs) b = static_cast<uint8_t>(Rng());
    cell.Ptgs = ptgs;
  } else {
    cell.Formula = FormulaText();
  }
  switch (R(4)) {
    case 0: {
      const double v = Number();
      cell.Type = xctFloatFormula;
      cell.Number = std::bit_cast<uint64_t>(v);
      if (compiled)
        C.AddFormula(ACol, ARow, cell.Style, ptgs.data(), static_cast<int32_t>(ptgs.size()), v);
      else
        C.AddFormula(ACol, ARow, cell.Style, cell.Formula, v);
      break;
    }
    case 1:
      cell.Type = xctStringFormula;
      cell.Text = Text();
      if (compiled)
        C.AddFormula(ACol, ARow, cell.Style, ptgs.data(), static_cast<int32_t>(ptgs.size()), cell.Text);
      else
        C.AddFormula(ACol, ARow, cell.Style, cell.Formula, cell.Text);
      break;
    case 2:
      cell.Type = xctBooleanFormula;
      cell.Boolean = R(2) == 0;
      if (compiled)
        C.AddFormula(ACol, ARow, cell.Style, ptgs.data(), static_cast<int32_t>(ptgs.size()), cell.Boolean);
      else
        C.AddFormula(ACol, ARow, cell.Style, cell.Formula, cell.Boolean);
      break;
    default:
      cell.Type = xctErrorFormula;
      cell.Error = Error();
      if (compiled)
        C.AddFormula(ACol, ARow, cell.Style, ptgs.data(), static_cast<int32_t>(ptgs.size()), cell.Error);
      else
        C.AddFormula(ACol, ARow, cell.Style, cell.Formula, cell.Error);
  }
  M.Store(ACol, ARow, cell);
}

// A new cached result for a formula cell.
void TRandomEdits::SetResult(int32_t ACol, int32_t ARow) {
  auto it = M.Cells.find({ARow, ACol});
  // Returns before the store is called, so AddFormulaVal is only tried on cells that hold a
  // formula.
  if (it == M.Cells.end() || !IsFormulaType(it->second.Type)) return;
  TModelCell& cell = it->second;
  // Wipes the old result before the new one is set. If a result of 2.5 becomes a boolean, the old
  // Number would otherwise stay in the model, while ReadStore leaves it at 0.
  cell.Number = 0;
  cell.Boolean = false;
  cell.Error = errUnknown;
  cell.Text.clear();
  switch (R(4)) {
    case 0: {
      const double v = Number();
      cell.Type = xctFloatFormula;
      cell.Number = std::bit_cast<uint64_t>(v);
      C.AddFormulaVal(ACol, ARow, v);
      break;
    }
    case 1:
      cell.Type = xctStringFormula;
      cell.Text = Text();
      C.AddFormulaVal(ACol, ARow, cell.Text);
      break;
    case 2:
      cell.Type = xctBooleanFormula;
      cell.Boolean = R(2) == 0;
      C.AddFormulaVal(ACol, ARow, cell.Boolean);
      break;
    default:
      cell.Type = xctErrorFormula;
      cell.Error = Error();
      C.AddFormulaVal(ACol, ARow, cell.Error);
  }
}

// The Update forms: a formula keeps its formula and takes the value as its
// result (or is replaced by the OF forms); other cells keep a non-zero XF.
void TRandomEdits::Update(int32_t ACol, int32_t ARow, bool AOverFormulas) {
  const int32_t style = Style();
  const TModelCell* old = M.Find(ACol, ARow);
  // Decides between the two outcomes: the value becomes the result of the formula, or the cell
  // becomes a plain one. In the first case the copy of the old cell below brings along its formula
  // and XF, and the drawn style has no effect.
  const bool toResult = old && IsFormulaType(old->Type) && !AOverFormulas;
  TModelCell cell;
  if (toResult) cell = *old;
  cell.Number = 0;
  cell.Boolean = false;
  cell.Error = errUnknown;
  cell.Text.clear();
  if (!toResult) cell.Style = M.KeepStyle(ACol, ARow, style);
  switch (R(5)) {
    case 0: {
      const double v = Number();
      cell.Type = toResult ? xctFloatFormula : xctFloat;
      cell.Number = std::bit_cast<uint64_t>(v);
      AOverFormulas ? C.UpdateFloatOF(ACol, ARow, v, style) : C.UpdateFloat(ACol, ARow, v, style);
      break;
    }
    case 1:
      cell.Type = toResult ? xctStringFormula : xctString;
      cell.Text = Text();
      AOverFormulas ? C.UpdateStringOF(ACol, ARow, cell.Text, style) : C.UpdateString(ACol, ARow, cell.Text, style);
      break;
    case 2:
      cell.Type = toResult ? xctBooleanFormula : xctBoolean;
      cell.Boolean = R(2) == 0;
      AOverFormulas ? C.UpdateBooleanOF(ACol, ARow, cell.Boolean, style)
                    : C.UpdateBoolean(ACol, ARow, cell.Boolean, style);
      break;
    case 3:
      cell.Type = toResult ? xctErrorFormula : xctError;
      cell.Error = Error();
      AOverFormulas ? C.UpdateErrorOF(ACol, ARow, cell.Error, style) : C.UpdateError(ACol, ARow, cell.Error, style);
      break;
    default:
      // Only the OF form has a blank variant here. Otherwise the step ends before M.Store, leaving
      // store and model both as they were.
      if (!AOverFormulas) return;
      cell.Type = xctBlank;
      C.UpdateBlankOF(ACol, ARow, style);
  }
  if (!toResult) {
    cell.Formula.clear();
    cell.Ptgs.clear();
  }
  M.Store(ACol, ARow, cell);
}

void TRandomEdits::Step() {
  // The row is drawn first because the range of columns depends on it.
  const int32_t row = Row();
  const int32_t col = Col(row);
  // One edit per step, picked by bands of a thousand: op < 150 makes 15 percent of the steps
  // number stores. The sheet-wide edits get 4 in a thousand each, as they rewrite much and can
  // empty large parts of the sheet.
  const uint32_t op = R(1000);
  if (op < 150) {
    const double v = Number();
    const int32_t style = Style();
    C.StoreFloat(col, row, style, v);
    M.Store(col, row, StoreMC(xctFloat, style, std::bit_cast<uint64_t>(v)));
  } else if (op < 230) {
    TModelCell cell = StoreMC(xctString, Style());
    cell.Text = Text();
    C.StoreString(col, row, cell.Style, cell.Text);
    M.Store(col, row, cell);
  } else if (op < 260) {
    TModelCell cell = StoreMC(xctBoolean, Style());
    cell.Boolean = R(2) == 0;
    C.StoreBoolean(col, row, cell.Style, cell.Boolean);
    M.Store(col, row, cell);
  } else if (op < 290) {
    TModelCell cell = StoreMC(xctError, Style());
    cell.Error = Error();
    C.StoreError(col, row, cell.Style, cell.Error);
    M.Store(col, row, cell);
  } else if (op < 320) {
    const TModelCell cell = StoreMC(xctBlank, Style());
    C.StoreBlank(col, row, cell.Style);
    M.Store(col, row, cell);
  } else if (op < 420) {
    Update(col, row, false);
  } else if (op < 450) {
    Update(col, row, true);
  } else if (op < 500) {
    C.ClearCell(col, row);
    const TModelCell* c = M.Find(col, row);
    // Clearing takes the value but keeps the format: XF 3 leaves a blank cell with XF 3, while XF
    // 0 leaves no cell, and no row if it was the last one. A cell that is already blank stays,
    // even with XF 0.
    if (c && c->Type != xctBlank) {
      if (c->Style != 0)
        M.Store(col, row, StoreMC(xctBlank, c->Style));
      else
        M.Delete(col, row);
    }
  } else if (op < 640) {
    C.DeleteCell(col, row);
    M.Delete(col, row);
  } else if (op < 690) {
    const int32_t style = Style();
    C.SetStyle(col, row, style);
    auto it = M.Cells.find({row, col});
    // A format on a missing cell creates a blank cell to carry it, unless the format is XF 0,
    // which leaves the position empty.
    if (it != M.Cells.end())
      it->second.Style = style;
    else if (style != 0)
      M.Store(col, row, StoreMC(xctBlank, style));
  } else if (op < 750) {
    StoreFormula(col, row);
  } else if (op < 790) {
    SetResult(col, row);
  } else if (op < 800) {
    C.ClearFormulaKeepValue(col, row);
    auto it = M.Cells.find({row, col});
    if (it != M.Cells.end() && IsFormulaType(it->second.Type)) {
      static const TXLSCellType plain[] = {xctFloat, xctString, xctBoolean, xctError};
      TModelCell& c = it->second;
      // Maps each formula type to the plain type at the same offset, so the table must follow the
      // order of the enumerators: xctBooleanFormula, at offset 2, gives xctBoolean. Value and XF
      // stay in place.
      c.Type = plain[c.Type - xctFloatFormula];
      c.Formula.clear();
      c.Ptgs.clear();
    }
  } else if (op < 850) {
    const int32_t drow = Row();
    const int32_t dcol = Col(drow);
    C.MoveCell(col, row, dcol, drow);
    if ((col != dcol || row != drow) && M.Find(col, row)) {
      const TModelCell cell = *M.Find(col, row);
      // Store before Delete matters when a row's only cell moves within that row: deleting first
      // would empty the row for a moment and lose its header, with its XF and height.
      M.Store(dcol, drow, cell);
      M.Delete(col, row);
    }
  } else if (op < 860) {
    // A copy held across other edits, then inserted elsewhere.
    TXLSCellItem copy = C.CopyCell(col, row);
    // Saved before the source is overwritten two lines on. The copy must bring back the old
    // content, not the 1 now in that place, and a copy of a missing cell must leave the
    // destination untouched.
    const TModelCell* src = M.Find(col, row);
    const TModelCell saved = src ? *src : TModelCell();
    C.StoreFloat(col, row, 0, 1);
    M.Store(col, row, StoreMC(xctFloat, 0, std::bit_cast<uint64_t>(1.0)));
    const int32_t drow = Row();
    const int32_t dcol = Col(drow);
    C.InsertCell(dcol, drow, copy);
    // Verify counts only cells and row headers as users of XFs and strings, so no use may be left
    // behind by the copy once it is freed.
    C.FreeCell(copy);
    if (src) M.Store(dcol, drow, saved);
  } else if (op < 900) {
    const int32_t style = Style();
    C.AddRow(row, style);
    M.Rows[row] = TModel::DefaultHeader(style);
  } else if (op < 910) {
    // The header is changed in the store through the pointer and then copied to the model. So this
    // checks not the setters but that the values last through later edits, in the right row.
    if (TXLSMMURowHeader* hdr = C.FindRow(row)) {
      hdr->SetHeight(static_cast<uint16_t>(R(1000)));
      hdr->SetOptions(static_cast<uint8_t>(R(64)));
      hdr->SetOutlineLevel(static_cast<uint8_t>(R(8)));
      M.Rows[row] = *hdr;
    }
  } else if (op < 915) {
    const int32_t r2 = row + static_cast<int32_t>(R(20));
    C.ClearRowHeaders(row, r2);
    for (auto it = M.Rows.lower_bound(row); it != M.Rows.end() && it->first <= r2;) {
      // A row with cells cannot do without a header and falls back to the default one; a row
      // without cells disappears.
      if (M.HasCells(it->first)) {
        it->second = TModel::DefaultHeader();
        ++it;
      } else {
        it = M.Rows.erase(it);
      }
    }
  } else if (op < 920) {
    const int32_t r2 = row + static_cast<int32_t>(R(5));
    const int32_t dest = Row();
    C.CopyRowHeaders(row, r2, dest);
    const int64_t delta = int64_t{dest} - row;
    const auto copyOne = [&](int32_t r) {
      const int64_t d = r + delta;
      // The range may run past the last row, since r2 is not limited, and the destination may
      // leave the sheet at either end. Such rows are skipped one by one and the others are still
      // copied.
      if (r > XLS_MAXROW || d < 0 || d > XLS_MAXROW) return;
      auto src = M.Rows.find(r);
      auto dst = M.Rows.find(static_cast<int32_t>(d));
      if (src != M.Rows.end())
        M.Rows[static_cast<int32_t>(d)] = src->second;
      else if (dst != M.Rows.end())
        dst->second = TModel::DefaultHeader();
    };
    // The direction keeps overlapping ranges right. Copying rows 10..12 to 11 goes 12 to 13, 11 to
    // 12, 10 to 11; the other way round, row 10's header would be copied over row 11 before that
    // one was read, and would end up in all three.
    if (delta > 0)
      for (int32_t r = r2; r >= row; --r) copyOne(r);
    else
      for (int32_t r = row; r <= r2; ++r) copyOne(r);
  } else if (op < 924) {
    // Mostly 1 to 30 columns; one time in ten up to 20000, which is more than the sheet has, so
    // that everything from col on can be pushed out.
    const int32_t count = 1 + static_cast<int32_t>(R(R(10) == 0 ? 20000 : 30));
    C.InsertColumns(col, count);
    M.InsertColumns(col, count);
  } else if (op < 928) {
    // Limited to the last column, because a range that ends off the sheet is ignored as a whole
    // and the step would test nothing.
    const int32_t c2 = std::min(col + static_cast<int32_t>(R(R(10) == 0 ? 20000 : 30)), XLS_MAXCOL);
    C.DeleteAndShiftColumns(col, c2);
    M.DeleteAndShiftColumns(col, c2);
  } else if (op < 932) {
    const int32_t count = 1 + static_cast<int32_t>(R(R(10) == 0 ? 2000000 : 300));
    C.InsertRows(row, count);
    M.InsertRows(row, count);
  } else if (op < 936) {
    const int32_t r2 = std::min(row + static_cast<int32_t>(R(R(10) == 0 ? 2000000 : 300)), XLS_MAXROW);
    C.DeleteRows(row, r2);
    M.DeleteRows(row, r2);
  } else if (op < 940) {
    const int32_t r2 = std::min(row + static_cast<int32_t>(R(R(10) == 0 ? 2000000 : 300)), XLS_MAXROW);
    C.DeleteAndShiftRows(row, r2);
    M.DeleteAndShiftRows(row, r2);
  } else {
    // Reads in between keep the iterator's cursor honest.
    TXLSCellItem item;
    const TModelCell* m = M.Find(col, row);
    ASSERT_EQ(C.FindCell(col, row, item), m != nullptr);
    if (m && m->Type == xctFloat) {
      ASSERT_EQ(std::bit_cast<uint64_t>(C.GetFloat(col, row)), m->Number);
    }
  }
}

TEST_F(CellStoreModel, AMillionRandomEditsAgreeWithTheModel) {
  TRandomEdits edits(Cells, Model, 20240601);
  constexpr int32_t kSteps = 1'000'000;
  // Verify reads the whole store, so it runs only every 20000 steps, fifty times in all. A failure
  // there may come from any step since the last check; a smaller batch narrows it down without
  // changing the edits.
  constexpr int32_t kBatch = 20'000;
  for (int32_t i = 1; i <= kSteps; ++i) {
    ASSERT_NO_FATAL_FAILURE(edits.Step()) << "step " << i;
    if (i % kBatch == 0) {
      ASSERT_NO_FATAL_FAILURE(Verify(("after step " + std::to_string(i)).c_str()));
    }
  }
}

// ---- Sheet-wide edits at the borders ------------------------------------------------

TEST_F(CellStoreModel, RowAndColumnEditsAtBlockBordersAndSheetEnds) {
  // A fixed sheet: rows around the first block border and at the end, cells
  // in the first and last columns, strings and formulas among them.
  const auto fill = [&] {
    Cells.Clear();
    Model = TModel();
    SST.Clear();
    // Taken after the store has been emptied and before the first cell goes in, so the uses left
    // over at this point are not mistaken for uses by the new cells.
    for (int32_t i = 0; i < kFormats; ++i) Baseline[static_cast<size_t>(i)] = XFCount(i);
    // Pairs on either side of block borders: 255 and 256, 511 and 512, and 1048319 and 1048320,
    // where 1048320 is 4095 times 256, the start of the last block.
    const int32_t rows[] = {0, 1, 254, 255, 256, 257, 511, 512, 1048319, 1048320, 1048574, 1048575};
    const int32_t cols[] = {0, 1, 126, 127, 128, 16382, 16383};
    int32_t n = 0;
    for (int32_t r : rows)
      for (int32_t c : cols) {
        // Runs from 1 to 84 and picks kind, format and value. Multiples of 3 are strings sharing
        // seven texts, other multiples of 5 are formulas, the rest numbers: 7 gives 8.75, 10 gives
        // the formula A1*10 with result 5, and 15 is a string.
        ++n;
        TModelCell cell = StoreMC(xctFloat, n % kFormats, std::bit_cast<uint64_t>(n * 1.25));
        if (n % 3 == 0) {
          cell = StoreMC(xctString, n % kFormats);
          cell.Text = u"s" + U16(std::to_string(n % 7));
          Cells.StoreString(c, r, cell.Style, cell.Text);
        } else if (n % 5 == 0) {
          cell = StoreMC(xctFloatFormula, n % kFormats, std::bit_cast<uint64_t>(n * 0.5));
          cell.Formula = u"A1*" + U16(std::to_string(n));
          Cells.AddFormula(c, r, cell.Style, cell.Formula, n * 0.5);
        } else {
          Cells.StoreFloat(c, r, cell.Style, n * 1.25);
        }
        Model.Store(c, r, cell);
      }
    // Also the only row within 300..400, so the case deleting that range tests the removal of a
    // header alone.
    Cells.AddRow(300, 2);  // a header without cells
    Model.Rows[300] = TModel::DefaultHeader(2);
    Verify("filled");
  };
  struct TEdit {
    const char* Name;
    int32_t Kind;  // 0 insert rows, 1 delete rows, 2 delete and shift rows, 3 insert columns, 4 delete and shift columns
    // For the inserts A is the position and B the count; for the deletes they are the first and
    // last row or column, both included.
    int32_t A, B;
  };
  const TEdit edits[] = {
      {"insert a row at 0", 0, 0, 1},
      {"insert a row at 255", 0, 255, 1},
      {"insert a row at 256", 0, 256, 1},
      {"insert 256 rows at 100", 0, 100, 256},
      {"insert 300 rows at 255", 0, 255, 300},
      {"insert a row at the last row", 0, 1048575, 1},
      {"insert rows past the last used row", 0, 1048576, 1},
      {"insert a million rows at 1", 0, 1, 1000000},
      {"delete rows 255..256", 1, 255, 256},
      {"delete rows 300..400", 1, 300, 400},
      {"delete the last row", 1, 1048575, 1048575},
      {"delete every row", 1, 0, 1048575},
      {"delete and shift 0..199", 2, 0, 199},
      {"delete and shift 255..255", 2, 255, 255},
      {"delete and shift 256..511", 2, 256, 511},
      {"delete and shift 1..1048574", 2, 1, 1048574},
      {"delete and shift the last row", 2, 1048575, 1048575},
      {"insert a column at 0", 3, 0, 1},
      {"insert a column at 127", 3, 127, 1},
      {"insert two columns at 16382", 3, 16382, 2},
      {"insert a column at the last column", 3, 16383, 1},
      {"insert 16384 columns at 1", 3, 1, 16384},
      {"delete and shift 126..128", 4, 126, 128},
      {"delete and shift column 0", 4, 0, 0},
      {"delete and shift the last column", 4, 16383, 16383},
      {"delete and shift every column", 4, 0, 16383},
      {"delete and shift 1..16382", 4, 1, 16382},
  };
  for (const TEdit& e : edits) {
    SCOPED_TRACE(e.Name);
    // Every case starts from a newly filled sheet, so its result does not depend on the cases
    // before it.
    ASSERT_NO_FATAL_FAILURE(fill());
    switch (e.Kind) {
      case 0: Cells.InsertRows(e.A, e.B); Model.InsertRows(e.A, e.B); break;
      case 1: Cells.DeleteRows(e.A, e.B); Model.DeleteRows(e.A, e.B); break;
      case 2: Cells.DeleteAndShiftRows(e.A, e.B); Model.DeleteAndShiftRows(e.A, e.B); break;
      case 3: Cells.InsertColumns(e.A, e.B); Model.InsertColumns(e.A, e.B); break;
      default: Cells.DeleteAndShiftColumns(e.A, e.B); Model.DeleteAndShiftColumns(e.A, e.B); break;
    }
    ASSERT_NO_FATAL_FAILURE(Verify(e.Name));
  }
}

TEST_F(CellStoreModel, RowEditExamples) {
  // The last used row is the sheet's last row: it drops out, the rest move.
  Cells.StoreFloat(0, 0, 0, 1);
  Cells.StoreFloat(0, 1048575, 0, 2);
  Cells.InsertRows(0, 1);
  EXPECT_EQ(Cells.GetFloat(0, 1), 1);
  EXPECT_TRUE(Cells.EmptyCell(0, 1048575));
  EXPECT_TRUE(Cells.EmptyCell(0, 0));
  Cells.Clear();
  for (int32_t r = 0; r < 256; ++r) Cells.StoreFloat(0, r, 0, r);
  Cells.DeleteRows(300, 400);  // beyond the block array: nothing
  EXPECT_EQ(Cells.GetFloat(0, 255), 255);
  Cells.Clear();
  for (int32_t r = 0; r < 512; ++r) Cells.StoreFloat(0, r, 0, r);
  Cells.DeleteAndShiftRows(0, 199);
  // Of 512 rows 200 are gone, so 312 remain: row 0 now holds 200 and row 311 holds 511. The rows
  // vacated at the end must have lost their headers too, not just their cells.
  for (int32_t r = 0; r < 312; ++r) ASSERT_EQ(Cells.GetFloat(0, r), r + 200) << r;
  for (int32_t r = 312; r < 520; ++r) ASSERT_EQ(Cells.FindRow(r), nullptr) << r;
  ASSERT_TRUE(Cells.CheckIntegrity(nullptr));
}

// ---- Cells appended behind a row's last one ------------------------------------------

// A store appending behind the last cell it wrote to a row skips the
// lookups; every other edit in between must leave it on the full path. Each
// script below mixes appends with what can break that, and the store must
// end up as the model says: same cells, same row headers, same use counts.
TEST_F(CellStoreModel, AppendsMixedWithOtherEditsAgreeWithTheModel) {
  enum TOp { oNum, oStr, oBlank, oFormula, oDelete, oAddRow, oInsRows, oInsCols, oDelCols, oRead, oClear, oBadXF, oBadCol };
  struct TStep {
    TOp Op;
    // oDelCols takes its first column from Col and its last from Style, as it needs no format.
    // oBadXF and oBadCol use their own bad value in place of Style or Col.
    int32_t Col, Row, Style;
    double Value;  // number, text number or count
  };
  // A run of cells of one row, left to right, as a multi-cell record gives;
  // formats changing from cell to cell unless AStyle is given.
  const auto run = [](TOp AOp, int32_t ACol1, int32_t ACol2, int32_t ARow, double AValue, int32_t AStyle = -1) {
    std::vector<TStep> steps;
    for (int32_t c = ACol1; c <= ACol2; ++c)
      steps.push_back({AOp, c, ARow, AStyle < 0 ? c % kFormats : AStyle, AValue + c});
    return steps;
  };
  const auto join = [](std::initializer_list<std::vector<TStep>> AParts) {
    std::vector<TStep> all;
    for (const auto& part : AParts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // Row headers made ahead of their cells, then the rows filled in order.
  const auto headersFirst = [&](int32_t ARow1, int32_t ARow2, int32_t ACols) {
    std::vector<TStep> steps;
    for (int32_t r = ARow1; r <= ARow2; ++r) steps.push_back({oAddRow, 0, r, r % kFormats, 0});
    for (int32_t r = ARow1; r <= ARow2; ++r)
      for (int32_t c = 0; c < ACols; ++c) steps.push_back({c % 2 ? oStr : oNum, c, r, (r + c) % kFormats, r * 10.25 + c});
    return steps;
  };
  struct TScript {
    const char* Name;
    std::vector<TStep> Steps;
  };
  // In the insert script, inserting a column moves row 7's cells to columns 1 and 2, so column 3
  // is an append. Inserting a row then moves them to row 8: the store at column 4 of row 7 starts
  // a new row, while column 5 of row 8 continues the old one. Anything remembered about the last
  // write must not outlive such moves. Deleting columns 0..2 then shifts both rows left before the
  // last two appends.
  const TScript scripts[] = {
      {"same kind, kinds changing, gaps of 1, 127 and more, a run past 127",
       join({run(oNum, 0, 3, 5, 1), run(oStr, 4, 5, 5, 0), {{oNum, 10, 5, 0, 0.5}, {oNum, 138, 5, 1, 2}},
             run(oNum, 400, 700, 5, 0), run(oNum, 701, 1000, 5, 0, 1),
             {{oNum, 16383, 5, 2, 1e300}}})},
      {"an earlier column, then behind the last again",
       {{oNum, 0, 3, 1, 1}, {oNum, 1, 3, 1, 2}, {oNum, 5, 3, 1, 3}, {oNum, 3, 3, 2, 4.5}, {oNum, 2, 3, 0, 5},
        {oNum, 6, 3, 3, 6}, {oStr, 7, 3, 0, 7}}},
      {"the last cell overwritten, by its own kind and by another",
       {{oStr, 0, 4, 1, 1}, {oStr, 1, 4, 2, 2}, {oStr, 1, 4, 3, 3}, {oNum, 1, 4, 0, 4}, {oNum, 2, 4, 1, 5},
        {oNum, 2, 4, 1, 6}, {oBlank, 2, 4, 4, 0}, {oNum, 3, 4, 1, 7}, {oStr, 4, 4, 1, 7}}},
      {"another row of the block and back",
       {{oNum, 0, 10, 1, 1}, {oNum, 1, 10, 1, 2}, {oNum, 0, 9, 2, 3}, {oNum, 1, 9, 2, 4}, {oNum, 2, 10, 3, 5},
        {oNum, 2, 9, 3, 6}, {oNum, 3, 10, 0, 7}}},
      {"another block and back",
       {{oNum, 0, 10, 1, 1}, {oNum, 1, 10, 1, 2}, {oNum, 0, 700, 2, 3}, {oNum, 2, 10, 3, 5}, {oNum, 1, 700, 3, 6},
        {oNum, 3, 10, 0, 7}, {oRead, 0, 700, 0, 0}, {oNum, 4, 10, 0, 8}}},
      {"row headers ahead of their cells, as a reader gets them", headersFirst(0, 31, 10)},
      {"two hundred row headers ahead of their cells", headersFirst(0, 199, 4)},
      {"rows crossing a block border, headers ahead", join({headersFirst(240, 270, 5), headersFirst(250, 260, 8)})},
      {"deletions between appends",
       {{oNum, 0, 6, 1, 1}, {oNum, 1, 6, 1, 2}, {oNum, 2, 6, 1, 3}, {oDelete, 1, 6, 0, 0}, {oNum, 3, 6, 2, 4},
        {oDelete, 3, 6, 0, 0}, {oNum, 4, 6, 3, 5}, {oDelete, 4, 6, 0, 0}, {oDelete, 2, 6, 0, 0},
        {oDelete, 0, 6, 0, 0}, {oNum, 5, 6, 3, 6}, {oNum, 6, 6, 3, 6}}},
      {"row and column inserts between appends",
       {{oAddRow, 0, 8, 1, 0}, {oNum, 0, 7, 1, 1}, {oNum, 1, 7, 1, 2}, {oInsCols, 0, 0, 0, 1}, {oNum, 3, 7, 2, 3},
        {oInsRows, 0, 0, 0, 1}, {oNum, 4, 7, 3, 4}, {oNum, 5, 8, 3, 5}, {oNum, 6, 8, 0, 6},
        {oDelCols, 0, 0, 2, 0}, {oNum, 7, 8, 4, 7}, {oNum, 8, 8, 4, 8}}},
      {"multi-cell runs of blanks and numbers mixed with single cells",
       join({run(oBlank, 0, 4, 2, 0), run(oNum, 5, 9, 2, 100), {{oStr, 10, 2, 1, 1}}, run(oBlank, 11, 13, 2, 0),
             {{oNum, 12, 2, 0, 9}}, run(oNum, 14, 20, 2, 200)})},
      {"a formula between appends",
       {{oNum, 0, 1, 1, 1}, {oNum, 1, 1, 1, 2}, {oFormula, 2, 1, 2, 3}, {oNum, 3, 1, 2, 4}, {oNum, 4, 1, 2, 5},
        {oFormula, 1, 1, 0, 6}, {oNum, 5, 1, 0, 7}}},
      {"reads between appends",
       {{oNum, 0, 3, 1, 1}, {oRead, 0, 3, 0, 0}, {oNum, 1, 3, 1, 2}, {oRead, 5, 3, 0, 0}, {oRead, 0, 900, 0, 0},
        {oNum, 2, 3, 1, 3}}},
      {"refused stores between appends",
       {{oNum, 0, 3, 1, 1}, {oNum, 1, 3, 1, 2}, {oBadXF, 2, 3, 0, 0}, {oBadCol, 0, 3, 0, 0}, {oNum, 2, 3, 1, 3},
        {oBadXF, 3, 3, 0, 0}, {oNum, 3, 3, 1, 4}}},
      {"a cleared store, then the same row again",
       {{oNum, 0, 0, 1, 1}, {oNum, 1, 0, 1, 2}, {oClear, 0, 0, 0, 0}, {oNum, 2, 0, 2, 3}, {oNum, 3, 0, 2, 4},
        {oClear, 0, 0, 0, 0}, {oNum, 0, 0, 3, 5}, {oNum, 1, 0, 3, 6}}},
  };
  const auto reset = [&] {
    Cells.Clear();
    Model = TModel();
    SST.Clear();
    // oClear comes through here in the middle of a script as well, so the baseline is taken afresh
    // whenever the store is emptied.
    for (int32_t i = 0; i < kFormats; ++i) Baseline[static_cast<size_t>(i)] = XFCount(i);
  };
  // Checked after every step (the check reads the store, which moves
  // between blocks) and once at the end (nothing between the appends).
  for (const bool everyStep : {false, true}) {
    for (const TScript& script : scripts) {
      SCOPED_TRACE(std::string(script.Name) + (everyStep ? ", checked after every step" : ""));
      reset();
      int32_t n = 0;
      for (const TStep& s : script.Steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        switch (s.Op) {
          case oNum:
            Cells.StoreFloat(s.Col, s.Row, s.Style, s.Value);
            Model.Store(s.Col, s.Row, StoreMC(xctFloat, s.Style, std::bit_cast<uint64_t>(s.Value)));
            break;
          case oStr: {
            TModelCell cell = StoreMC(xctString, s.Style);
            // Only five texts, so strings come back within a run and their use counts go up and
            // down.
            cell.Text = u"s" + U16(std::to_string(static_cast<int32_t>(s.Value) % 5));
            Cells.StoreString(s.Col, s.Row, s.Style, cell.Text);
            Model.Store(s.Col, s.Row, cell);
            break;
          }
          case oBlank:
            Cells.StoreBlank(s.Col, s.Row, s.Style);
            Model.Store(s.Col, s.Row, StoreMC(xctBlank, s.Style));
            break;
          case oFormula: {
            // A formula keeps the format of the cell it replaces.
            TModelCell cell =
                StoreMC(xctFloatFormula, Model.KeepStyle(s.Col, s.Row, s.Style), std::bit_cast<uint64_t>(s.Value));
            cell.Formula = u"A1+1";
            // Passes the script's style, not the one the model kept, so that the store has to keep
            // the old XF by itself: the formula put over column 1 with style 0 must still have XF
            // 1.
            Cells.AddFormula(s.Col, s.Row, s.Style, cell.Formula, s.Value);
            Model.Store(s.Col, s.Row, cell);
            break;
          }
          case oDelete:
            Cells.DeleteCell(s.Col, s.Row);
            Model.Delete(s.Col, s.Row);
            break;
          case oAddRow:
            Cells.AddRow(s.Row, s.Style);
            Model.Rows[s.Row] = TModel::DefaultHeader(s.Style);
            break;
          case oInsRows:
            Cells.InsertRows(s.Row, static_cast<int32_t>(s.Value));
            Model.InsertRows(s.Row, static_cast<int32_t>(s.Value));
            break;
          case oInsCols:
            Cells.InsertColumns(s.Col, static_cast<int32_t>(s.Value));
            Model.InsertColumns(s.Col, static_cast<int32_t>(s.Value));
            break;
          case oDelCols:
            Cells.DeleteAndShiftColumns(s.Col, s.Style);
            Model.DeleteAndShiftColumns(s.Col, s.Style);
            break;
          case oRead: {
            TXLSCellItem item;
            ASSERT_EQ(Cells.FindCell(s.Col, s.Row, item), Model.Find(s.Col, s.Row) != nullptr);
            break;
          }
          case oClear: reset(); break;
          // The model is left alone: a refused store must leave no cell and no use behind, and the
          // next step then stores at the same column as if nothing had happened.
          case oBadXF: EXPECT_THROW(Cells.StoreFloat(s.Col, s.Row, kFormats + 7, 1), EListError); break;
          case oBadCol: EXPECT_THROW(Cells.StoreFloat(XLS_MAXCOL + 1, s.Row, 1, 1), EXLSMMUError); break;
        }
        if (everyStep) {
          ASSERT_NO_FATAL_FAILURE(Verify("after the step"));
        }
      }
      ASSERT_NO_FATAL_FAILURE(Verify("at the end"));
    }
  }
}

TEST_F(CellStoreModel, IterationVisitsTheRowsItStartedWith) {
  Cells.StoreFloat(1, 3, 0, 1);
  Cells.StoreFloat(2, 700, 0, 2);
  Cells.StoreFloat(5, 700, 0, 3);
  Cells.StoreFloat(0, 701, 0, 4);
  Cells.AddRow(702, 0);  // a header without cells: no cell to visit
  std::vector<std::pair<int32_t, int32_t>> seen;
  // Starting at row 10 leaves out the cell in row 3.
  Cells.BeginIterate(10);
  while (Cells.IterateNext()) {
    seen.emplace_back(Cells.IterCellRow(), Cells.IterCellCol());
    if (seen.size() == 1) {
      Cells.StoreFloat(3, 700, 0, 9);       // later in the current row: visited
      Cells.StoreFloat(0, 5000, 0, 9);      // after the last row: not visited
      Cells.UpdateFloat(2, 700, 2.5, 0);    // the current cell, in place
    }
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{700, 2}, {700, 3}, {700, 5}, {701, 0}}));
  // Moving onto itself does nothing; moving a missing cell leaves the destination alone.
  Cells.MoveCell(2, 700, 2, 700);
  EXPECT_EQ(Cells.GetFloat(2, 700), 2.5);
  // From here on only the values and the store's own check are used, not Verify, because this test
  // does not keep Model up to date.
  Cells.MoveCell(9, 9, 2, 700);
  EXPECT_EQ(Cells.GetFloat(2, 700), 2.5);
  ASSERT_TRUE(Cells.CheckIntegrity(nullptr));
}

}  // namespace
}  // namespace xls
