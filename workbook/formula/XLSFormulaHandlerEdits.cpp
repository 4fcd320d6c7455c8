// The formulas objects of a sheet hold (rules, validations, drawings'
// links, chart series), following an edit of the sheet as cell formulas do.

#include <vector>

#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSPtgs.h"
#include "workbook/model/BIFFTokens.h"
#include "workbook/model/SheetEdit.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSWarnings.h"

namespace xls {

namespace {

constexpr uint16_t kRowRelative = 0x8000, kColRelative = 0x4000;

// Relative references stored as offsets from an anchor cell (tRefN,
// tAreaN) turned into plain references at (ACol, ARow); answers the offsets
// of the tokens turned, so that ToOffsets turns them back. Code that can
// not be walked raises.
std::vector<int32_t> ToCells(std::vector<TXLSPtgs>& ACode, int32_t ACol, int32_t ARow) {
  const auto toCell = [&](TXLSPtgs* ARowField, TXLSPtgs* AColField) {
    const uint16_t cf = LoadLE16(AColField);
    if (cf & kRowRelative)
      StoreLE16(ARowField, static_cast<uint16_t>(ARow + static_cast<int16_t>(LoadLE16(ARowField))));
    if (cf & kColRelative)
      StoreLE16(AColField, static_cast<uint16_t>((cf & ~0xFFu) | ((ACol + static_cast<int8_t>(cf & 0xFF)) & 0xFF)));
  };
  const int32_t size = static_cast<int32_t>(ACode.size());
  std::vector<int32_t> turned;
  TXLSIteratePtgs walk(ACode.data(), size);
  while (walk.Next()) {
    TXLSPtgs* t = ACode.data() + walk.CurrOffset();
    if (!walk.In97()) continue;
    const uint8_t kind = NormalizePtgClass(t[0]);
    if (kind != xptg97RefN && kind != xptg97AreaN) continue;
    if (walk.CurrOffset() + (kind == xptg97RefN ? 5 : 9) > size) throw EXLSException("Truncated reference token");
    turned.push_back(walk.CurrOffset());
    t[0] = static_cast<TXLSPtgs>(t[0] - (xptg97RefN - xptg97Ref));
    if (kind == xptg97RefN) {
      toCell(t + 1, t + 3);
    } else {
      toCell(t + 1, t + 5);
      toCell(t + 3, t + 7);
    }
  }
  return turned;
}

// The references ToCells turned back into offsets from (ACol, ARow); one
// the edit made an error stays one.
void ToOffsets(std::vector<TXLSPtgs>& ACode, const std::vector<int32_t>& ATurned, int32_t ACol, int32_t ARow) {
  const auto toOffset = [&](TXLSPtgs* ARowField, TXLSPtgs* AColField) {
    const uint16_t cf = LoadLE16(AColField);
    if (cf & kRowRelative) StoreLE16(ARowField, static_cast<uint16_t>(LoadLE16(ARowField) - ARow));
    if (cf & kColRelative)
      StoreLE16(AColField, static_cast<uint16_t>((cf & ~0xFFu) | (((cf & 0xFF) - ACol) & 0xFF)));
  };
  for (const int32_t at : ATurned) {
    TXLSPtgs* t = ACode.data() + at;
    const uint8_t kind = NormalizePtgClass(t[0]);
    if (kind == xptg97Ref) {
      toOffset(t + 1, t + 3);
    } else if (kind == xptg97Area) {
      toOffset(t + 1, t + 5);
      toOffset(t + 3, t + 7);
    } else {
      continue;
    }
    t[0] = static_cast<TXLSPtgs>(t[0] + (xptg97RefN - xptg97Ref));
  }
}

}  // namespace

void TXLSFormulaHandler::EditAnchored(uint8_t* ACode, int32_t ASize, const TSheetEdit& AEdit, int32_t AOldCol,
                                      int32_t AOldRow, int32_t ANewCol, int32_t ANewRow, bool AMoved) const {
  if (!ACode || ASize <= 0) return;
  // Edited in a copy: code that can not be walked stays as it is.
  std::vector<TXLSPtgs> code(ACode, ACode + ASize);
  const int32_t size = static_cast<int32_t>(code.size());
  try {
    const std::vector<int32_t> turned = ToCells(code, AOldCol, AOldRow);
    if (const TLineEdit* edited = AEdit.As<TLineEdit>()) {
      // The formula is first written for the cell now at the anchor as it
      // stood before the edit (the anchor's own line may be gone), then
      // its references follow the lines as a cell formula's do.
      const TLineEdit& lines = *edited;
      int64_t line = lines.Rows ? ANewRow : ANewCol;
      if (lines.Delta > 0 && line >= lines.At + lines.Delta)
        line -= lines.Delta;
      else if (lines.Delta < 0 && line >= lines.At)
        line -= lines.Delta;
      const int32_t fromCol = lines.Rows ? ANewCol : static_cast<int32_t>(line);
      const int32_t fromRow = lines.Rows ? static_cast<int32_t>(line) : ANewRow;
      AdjustCell(code.data(), size, fromCol - AOldCol, fromRow - AOldRow, false);
      AdjustLines(code.data(), size, AEdit.Sheet, static_cast<int32_t>(lines.At), static_cast<int32_t>(lines.Delta),
                  lines.Rows, false);
    } else if (const TBlockCopyEdit* copy = AEdit.As<TBlockCopyEdit>()) {
      // A part that went with the cells carries the texts of the source
      // cells now at its anchor, moved as the cells' own formulas are:
      // relative references shift by the distance unless a move leaves
      // formulas as they are.
      const int32_t fromCol = AMoved ? ANewCol - copy->DeltaCol : ANewCol;
      const int32_t fromRow = AMoved ? ANewRow - copy->DeltaRow : ANewRow;
      AdjustCell(code.data(), size, fromCol - AOldCol, fromRow - AOldRow, false);
      const TCopyCellsOptions& o = copy->Options;
      const bool adjust = !copy->Move || o.Contains(ccoAdjustCells) || o.Contains(ccoLockStartRow);
      if (AMoved && adjust) AdjustCell(code.data(), size, copy->DeltaCol, copy->DeltaRow, o.Contains(ccoLockStartRow));
    } else {
      AdjustCell(code.data(), size, ANewCol - AOldCol, ANewRow - AOldRow, false);
    }
    ToOffsets(code, turned, ANewCol, ANewRow);
  } catch (const EXLSException&) {
    return;
  }
  std::copy(code.begin(), code.end(), ACode);
}

void TXLSFormulaHandler::EditElsewhere(uint8_t* ACode, int32_t ASize, const TSheetEdit& AEdit) const {
  const TLineEdit* lines = AEdit.As<TLineEdit>();
  if (!ACode || ASize <= 0 || !lines) return;
  std::vector<TXLSPtgs> code(ACode, ACode + ASize);
  try {
    AdjustLines(code.data(), static_cast<int32_t>(code.size()), AEdit.Sheet, static_cast<int32_t>(lines->At),
                static_cast<int32_t>(lines->Delta), lines->Rows, true);
  } catch (const EXLSException&) {
    return;
  }
  std::copy(code.begin(), code.end(), ACode);
}

void TXLSFormulaHandler::EditText(std::u16string& AText, int32_t ASheet, int32_t ACol, int32_t ARow,
                                  const TSheetTokenEdit& AEdit) {
  const bool equals = !AText.empty() && AText[0] == u'=';
  const std::u16string body = equals ? AText.substr(1) : AText;
  if (body.empty()) return;
  std::vector<TXLSPtgs> code;
  if (!EncodeFormulaOnRead(body, code, ASheet, ACol, ARow) || code.empty()) return;
  const std::vector<TXLSPtgs> before = code;
  AEdit(code.data(), static_cast<int32_t>(code.size()));
  if (code == before) return;
  std::u16string text;
  try {
    text = DecodeFormula(nullptr, ASheet, code.data(), static_cast<int32_t>(code.size()), true);
  } catch (const EXLSException&) {
    text.clear();
  }
  if (text.empty() || text == u"???") {
    Context().Errors().Warning(u"Formula \"" + AText + u"\" is kept as text: its references can not be moved",
                               kWarnFormulaKeptAsText);
    return;
  }
  AText = equals ? u"=" + text : text;
}

}  // namespace xls
