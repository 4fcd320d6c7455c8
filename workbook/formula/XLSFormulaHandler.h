#pragma once
// The formula service of one workbook: the one door through which the rest
// of the engine turns formula text into byte code and back, and keeps the
// references inside byte code right when cells are copied or rows, columns
// or sheets are inserted or deleted, and evaluates byte code at a cell. It is
// also the decoder the workbook's cell stores call for the text of a
// compiled formula.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/FormatSettings.h"
#include "workbook/formula/XLSCalcChain.h"
#include "workbook/formula/XLSFormulaContext.h"
#include "workbook/formula/XLSFormulaEvaluator.h"
#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSFormulaSyntax.h"
#include "workbook/formula/XLSPtgs.h"
#include "workbook/formula/XLSPtgsDecoder.h"
#include "workbook/formula/XLSRelativeFormulaCache.h"
#include "workbook/formula/XLSTokenizer.h"
#include "workbook/model/SheetFormulaCode.h"
#include "workbook/model/XLSFormulaHelper.h"

namespace xls {

class TXc12Manager;
struct TBlockCopyEdit;
struct TLineEdit;
class TXLSManagerFormulaContext;

// A calculation builds its chain again at most this many times, with the
// cells formulas were found to read as they ran (through OFFSET, INDIRECT
// and the like); values those found after the last are left as calculated.
constexpr int32_t XLS_CALC_MAXREORDERS = 8;

class TXLSFormulaHandler : public TXLSFormulaDecoder, public TSheetFormulaCode {
public:
  // Decodes a wrapped 97 formula (first byte 0xFE or 0xFF) with the list
  // separator given; the 97-format side installs it.
  using TBIFFDecodeEvent = std::function<std::u16string(const TXLSPtgs* APtgs, int32_t APtgsSize,
                                                        int32_t ASheetIndex, char16_t AListSep)>;

  // A service over any formula context; ALocale gives the separators of
  // locale (non-strict) text.
  explicit TXLSFormulaHandler(TXLSFormulaContext& AContext,
                              const TFormatSettings& ALocale = TFormatSettings::Invariant());
  // The service of a workbook model; its context is made and owned here,
  // and the locale separators are the manager's.
  explicit TXLSFormulaHandler(TXc12Manager& AManager);
  ~TXLSFormulaHandler() override;
  TXLSFormulaHandler(const TXLSFormulaHandler&) = delete;
  TXLSFormulaHandler& operator=(const TXLSFormulaHandler&) = delete;

  TXLSFormulaContext& Context() const { return *FContext; }
  // The model context when the service was made for a manager, else nullptr.
  TXLSManagerFormulaContext* ManagerContext() const;
  const TXLSFormulaSyntax& LocaleSyntax() const { return FLocaleSyntax; }
  TXLSTokenizer& Tokenizer() { return *FTokenizer; }
  bool FormulasUncalced() const { return FFormulasUncalced; }
  void SetFormulasUncalced(bool AValue) { FFormulasUncalced = AValue; }
  const TBIFFDecodeEvent& OnDecodeBIFFFormula() const { return FOnDecodeBIFFFormula; }
  void SetOnDecodeBIFFFormula(TBIFFDecodeEvent AValue) { FOnDecodeBIFFFormula = std::move(AValue); }

  // ---- Encoding. Each answers the size of the byte code written to APtgs,
  // 0 (APtgs empty) when the text is empty or a problem was reported and
  // the error manager did not raise; with no handler installed the manager
  // raises the numbered error.
  // With the tokenizer's present strict mode and no cell.
  int32_t EncodeFormula(const std::u16string& AFormula, std::vector<TXLSPtgs>& APtgs, int32_t ASheetId);
  // Sets the tokenizer's strict mode first (it stays set); ACol and ARow
  // are the formula's cell, which table items of the current row need.
  int32_t EncodeFormula(const std::u16string& AFormula, std::vector<TXLSPtgs>& APtgs, int32_t ASheetId,
                        int32_t ACol, int32_t ARow, bool AStrictMode);
  // For file readers: strict text that cannot be compiled never raises; it
  // is reported as warning 4000 with the cell, the text and the reason, and
  // the answer is false (the reader keeps the text and its cached value).
  bool EncodeFormulaOnRead(const std::u16string& AFormula, std::vector<TXLSPtgs>& APtgs, int32_t ASheetId,
                           int32_t ACol, int32_t ARow);
  // A formula entered into a cell, as the EncodeFormula above; a text of the
  // same relative form as the formula entered before it (the same formula
  // filled down or across) gets that one's code moved, without parsing.
  int32_t EncodeCellFormula(const std::u16string& AFormula, std::vector<TXLSPtgs>& APtgs, int32_t ASheetId,
                            int32_t ACol, int32_t ARow, bool AStrictMode);

  // ---- Decoding: the text of a compiled formula. A cell of an array
  // formula read from a 97 file gives the text of the array's first cell;
  // wrapped 97 formulas go to OnDecodeBIFFFormula. ASaveToFile gives the
  // strict file form, otherwise the locale form.
  std::u16string DecodeFormula(TXLSCellMMU* ACells, int32_t ASheetIndex, const TXLSPtgs* APtgs, int32_t APtgsSize,
                               bool ASaveToFile);
  // The cell stores' decoder: the display form.
  void DecodeFormulaText(TXLSCellMMU& ACells, int32_t ASheetIndex, std::u16string& AText, int32_t APtgsSize,
                         const TXLSPtgs* APtgs) override;

  // ---- Evaluation (a service made for a workbook model only; with any
  // other context these raise EXLSException).
  // The value of the code as if it stood in the cell; ATargetArea makes it
  // an array formula (or a data table) that fills that area. Malformed byte
  // code raises EXLSException.
  TXLSFormulaValue EvaluateFormula(int32_t ASheetIndex, int32_t ACol, int32_t ARow, const TXLSPtgs* APtgs,
                                   int32_t APtgsSize, const TXLSFormulaArea* ATargetArea = nullptr);
  // The value as text; the cell's array target area, when it has one, is
  // taken from ACells.
  std::u16string EvaluateFormulaStr(TXLSCellMMU* ACells, int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                                    const TXLSPtgs* APtgs, int32_t APtgsSize);
  // The value of the formula stored in a cell, with its target area when it
  // is an array formula or a data table. A formula that cannot be evaluated
  // (malformed byte code, a formula kept as text, a part of an array) gives
  // an error value and warning 4041; nothing raises but a cell that is no
  // formula ("Cell is not formula").
  TXLSFormulaValue EvaluateCell(int32_t ASheetIndex, int32_t ACol, int32_t ARow);
  // Calculates every formula of the workbook in dependency order and
  // stores each result as the formula's cached value (an array formula
  // also fills the other cells of its area). Always finishes: a formula
  // that cannot be evaluated gets an error value and warning 4041, and the
  // formulas on a circular reference and those depending on them keep
  // their old values (warning 3002 per loop). A formula found to read, as
  // it ran, a formula cell calculated after it is calculated again after
  // that cell, with the formulas depending on it.
  void Calculate();
  // The chain of the last Calculate.
  const TXLSCalcChain& CalcChain() const { return FCalcChain; }
  // The evaluator (the same restriction).
  TXLSFormulaEvaluator& Evaluator();
  // Functions called by a name outside the function table.
  const TUserFunctionEvent& OnUserFunction() const { return FUserFunction; }
  void SetOnUserFunction(TUserFunctionEvent AValue);

  // Appends the index of every defined-name token to ANames, in order;
  // true when ANames holds at least one entry afterwards.
  bool CollectNames(std::vector<int32_t>& ANames, const TXLSPtgs* APtgs, int32_t APtgsSize) const;

  // While a line edit of sheet ASheet is followed: for each table the
  // sheet held before the edit, its place in the sheet's list after it (-1
  // for one the edit deleted), since structured references name their
  // table by its place. ASheet -1 when no table went.
  void SetTablePlaces(int32_t ASheet, std::vector<int32_t> APlaces);

  // ---- Reference adjustment, in place; the size of the code never
  // changes: a reference that cannot be kept becomes the error token of the
  // same size.
  // A formula copied or moved by ADeltaCol columns and ADeltaRow rows: its
  // relative coordinates move; ALockStartRow keeps the row of a cell
  // reference and the first row of an area.
  void AdjustCell(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ADeltaCol, int32_t ADeltaRow, bool ALockStartRow) const;
  // Columns inserted before ACol (ADeltaCol > 0) or ACol..ACol-ADeltaCol-1
  // deleted (ADeltaCol < 0) on sheet ASheetIndex; the code belongs to that
  // sheet or is a defined name.
  void AdjustCellColsChanged(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex, int32_t ACol,
                             int32_t ADeltaCol) const;
  // The same change seen from another sheet: only 3-D references to
  // ASheetIndex move.
  void AdjustCellColsChanged1d(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex, int32_t ACol,
                               int32_t ADeltaCol) const;
  void AdjustCellRowsChanged(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex, int32_t ARow,
                             int32_t ADeltaRow) const;
  void AdjustCellRowsChanged1d(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex, int32_t ARow,
                               int32_t ADeltaRow) const;
  // A move of cells on sheet ASheetIndex that takes whole tables along
  // (TBlockCopyEdit::Carries): the structured references to those tables
  // follow them. The code belongs to sheet AFormulaSheet (-1: a defined
  // name).
  void AdjustTablesMoved(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t AFormulaSheet, int32_t ASheetIndex,
                         const TBlockCopyEdit& AMove) const;
  // ACount sheets inserted at ASheetIndex (ACount > 0) or -ACount sheets
  // deleted from ASheetIndex on (ACount < 0).
  void AdjustSheetIndex(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex, int32_t ACount) const;

  // ---- The formulas objects of a sheet hold, following an edit of it
  // (XLSFormulaHandlerEdits.cpp).
  void EditAnchored(uint8_t* ACode, int32_t ASize, const TSheetEdit& AEdit, int32_t AOldCol, int32_t AOldRow,
                    int32_t ANewCol, int32_t ANewRow, bool AMoved) const override;
  void EditElsewhere(uint8_t* ACode, int32_t ASize, const TSheetEdit& AEdit) const override;
  void EditText(std::u16string& AText, int32_t ASheet, int32_t ACol, int32_t ARow,
                const TSheetTokenEdit& AEdit) override;

private:
  void Init();
  // Evaluates the formula at the cell and stores its result as the cached
  // value; nothing raises.
  void CalculateCell(int32_t ASheetIndex, int32_t ACol, int32_t ARow);
  // EvaluateCell, giving the cell's item as it was found before the
  // evaluation.
  TXLSFormulaValue EvaluateCell(int32_t ASheetIndex, int32_t ACol, int32_t ARow, TXLSCellItem& AFound);
  int32_t Encode(TXLSTokenizer& ATokenizer, TXLSErrorManager& AErrors, const std::u16string& AFormula,
                 std::vector<TXLSPtgs>& APtgs, int32_t ASheetId, int32_t ACol, int32_t ARow);
  void AdjustLines(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex, int32_t AAt, int32_t ADelta, bool ARows,
                   bool AOtherSheet) const;
  // The structured references to the tables of sheet ASheetIndex follow
  // lines inserted or deleted there (ALines) or a move of cells (AMove);
  // AOwnSheet: the code belongs to that sheet.
  void AdjustTables(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex, bool AOwnSheet, const TLineEdit* ALines,
                    const TBlockCopyEdit* AMove) const;

  std::unique_ptr<TXLSFormulaContext> FOwnedContext;
  TXLSFormulaContext* FContext;
  TXLSFormulaSyntax FLocaleSyntax;
  std::unique_ptr<TXLSTokenizer> FTokenizer;
  std::unique_ptr<TXLSRelativeFormulaCache> FCellFormulas;
  std::unique_ptr<TXLSPtgsDecoder> FDecoder;
  std::unique_ptr<TXLSFormulaEvaluator> FEvaluator;  // only for a workbook model
  std::unique_ptr<TXLSCalcChainBuilder> FCCBuilder;  // only for a workbook model
  TXLSCalcChain FCalcChain;
  std::set<TXLS3dCompactRef> FKeptUncomputed;  // formulas the last Calculate left as stored
  TUserFunctionEvent FUserFunction;
  bool FFormulasUncalced = false;
  TBIFFDecodeEvent FOnDecodeBIFFFormula;
  int32_t FTablePlacesSheet = -1;  // SetTablePlaces
  std::vector<int32_t> FTablePlaces;
};

// Encodes strict text with a tokenizer and encoder of its own, no table
// list and no cell; the result as EncodeFormula's.
int32_t EncodeFormulaText(TXLSFormulaContext& AContext, const std::u16string& AFormula, std::vector<TXLSPtgs>& APtgs,
                          int32_t ASheetId);
int32_t EncodeFormulaText(TXc12Manager& AManager, const std::u16string& AFormula, std::vector<TXLSPtgs>& APtgs,
                          int32_t ASheetId);
// The display text of a compiled formula of a workbook model, with the
// separators of its format settings (what the 97-format writer encodes
// again in its own form).
std::u16string DecodeFormulaText(TXc12Manager& AManager, TXLSCellMMU* ACells, int32_t ASheetIndex,
                                 const TXLSPtgs* APtgs, int32_t APtgsSize);

}  // namespace xls
