#pragma once
// How the formulas an object holds follow an edit of a sheet. The formula
// engine implements it and every edit carries it (TSheetEdit::Code), so that
// the model's objects and those a .xls read keeps move their references
// exactly as cell formulas do, without knowing the engine.
//
// Formulas come as the engine's code: a form byte, then the tokens (a
// .xls file's BIFF8 tokens go through EditBIFF8Tokens, which gives them the
// form byte of wrapped BIFF8 code). Code is changed in place and its size
// never changes: a reference the edit can not keep becomes the error token
// of the same size.

#include <cstdint>
#include <functional>
#include <string>

namespace xls {

struct TSheetEdit;

// An edit of code in place.
using TSheetTokenEdit = std::function<void(uint8_t* ACode, int32_t ASize)>;

// BIFF8 tokens as a .xls file holds them (no form byte) handed to AEdit as
// the engine's code, and changed in place.
void EditBIFF8Tokens(uint8_t* ATokens, int32_t ASize, const TSheetTokenEdit& AEdit);

class TSheetFormulaCode {
public:
  virtual ~TSheetFormulaCode() = default;

  // The code of a formula an object of the edited sheet holds, written
  // for its anchor cell (AOldCol, AOldRow) before the edit; the anchor is
  // (ANewCol, ANewRow) after it. The references follow as those of a cell
  // formula there do; AMoved when the object went with cells copied or
  // moved. Relative references stored as offsets from the anchor (as .xls
  // rules hold them) stay offsets. Tokens that can not be walked stay as
  // it is.
  virtual void EditAnchored(uint8_t* ACode, int32_t ASize, const TSheetEdit& AEdit, int32_t AOldCol,
                            int32_t AOldRow, int32_t ANewCol, int32_t ANewRow, bool AMoved) const = 0;
  // The code of a formula that does not stand on the edited sheet (an
  // object of another sheet, a chart's series): only its references to the
  // edited sheet follow. Tokens that can not be walked stay as they are.
  virtual void EditElsewhere(uint8_t* ACode, int32_t ASize, const TSheetEdit& AEdit) const = 0;
  // A formula text written for cell (ACol, ARow) of sheet ASheet (a
  // leading "=" is kept), compiled and handed to AEdit as code; written
  // back when it changed. A text that does not compile stays; one whose
  // tokens can not be turned back into text stays with a warning.
  // (Not const: compiling uses the engine's tokenizer.)
  virtual void EditText(std::u16string& AText, int32_t ASheet, int32_t ACol, int32_t ARow,
                        const TSheetTokenEdit& AEdit) = 0;
};

}  // namespace xls
