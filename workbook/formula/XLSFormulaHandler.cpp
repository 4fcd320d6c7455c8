/*
 * Turns formula text into byte code, byte code back into text, and byte code into values, and runs
 * the calculation of a whole workbook. Text passes through a tokenizer and then an encoder that
 * share one error manager; decoding picks a decoder by the first byte of the code. A calculation
 * builds a chain of formula cells, evaluates them in that order and stores each result in its
 * cell, building the chain again while formulas turn out to have read cells calculated later.
 * Evaluation needs the handler made from a manager, as the other constructor creates neither
 * evaluator nor chain builder.
 */
#include "workbook/formula/XLSFormulaHandler.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Exception.h"
#include "platform/JoinedMessage.h"
#include "platform/LittleEndian.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "platform/Unicode.h"
#include "workbook/formula/XLSFormulaEncoder.h"
#include "workbook/formula/XLSManagerFormulaContext.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

// Keeps a pointer to AContext without owning it, so the context must outlive the handler.
TXLSFormulaHandler::TXLSFormulaHandler(TXLSFormulaContext& AContext, const TFormatSettings& ALocale)
    : FContext(&AContext), FLocaleSyntax(TXLSFormulaSyntax::Locale(ALocale)) {
  Init();
}

// The context is declared ahead of the members that point to it: it is made before them and
// destroyed after them.
TXLSFormulaHandler::TXLSFormulaHandler(TXc12Manager& AManager)
    : FOwnedContext(std::make_unique<TXLSManagerFormulaContext>(AManager)),
      FContext(FOwnedContext.get()),
      FLocaleSyntax(TXLSFormulaSyntax::Locale(AManager.FormatSettings())) {
  // The array separators come from the manager and must be in place before Init hands the syntax
  // to the tokenizer.
  FLocaleSyntax.ArrayColSep = AManager.ColSeparator();
  FLocaleSyntax.ArrayRowSep = AManager.RowSeparator();
  Init();
  FEvaluator = std::make_unique<TXLSFormulaEvaluator>(AManager, FOwnedContext.get());
  FCCBuilder = std::make_unique<TXLSCalcChainBuilder>(AManager, FOwnedContext.get());
}

void TXLSFormulaHandler::Init() {
  FTokenizer = std::make_unique<TXLSTokenizer>(FContext->Errors());
  FTokenizer->SetLocaleSyntax(FLocaleSyntax);
  FCellFormulas = std::make_unique<TXLSRelativeFormulaCache>();
  FDecoder = std::make_unique<TXLSPtgsDecoder>(*FContext);
  // The event is looked up when a wrapped formula is met, not here, so a decoder installed after
  // construction is still found. The lambda holds this, which stays valid because the handler
  // cannot be copied.
  FDecoder->SetOnDecodeWrapped([this](const TXLSPtgs* APtgs, int32_t ASize, int32_t ASheet, char16_t AListSep) {
    if (!FOnDecodeBIFFFormula) throw EXLSException("No decoder for formulas of the 97 format");
    return FOnDecodeBIFFFormula(APtgs, ASize, ASheet, AListSep);
  });
}

TXLSFormulaHandler::~TXLSFormulaHandler() = default;

// Without an owned context the cast gets a null pointer and answers nullptr.
TXLSManagerFormulaContext* TXLSFormulaHandler::ManagerContext() const {
  return dynamic_cast<TXLSManagerFormulaContext*>(FOwnedContext.get());
}

// The path shared by the encoding methods of the class. The caller chooses tokenizer and error
// manager, and both must belong together: the tokenizer has to report to AErrors for one policy,
// raising or answering 0, to cover both stages.
int32_t TXLSFormulaHandler::Encode(TXLSTokenizer& ATokenizer, TXLSErrorManager& AErrors,
                                   const std::u16string& AFormula, std::vector<TXLSPtgs>& APtgs, int32_t ASheetId,
                                   int32_t ACol, int32_t ARow) {
  APtgs.clear();
  ATokenizer.SetFormula(AFormula);
  const std::unique_ptr<TXLSTokenList> tokens = ATokenizer.Parse();
  if (!tokens || ATokenizer.ErrorReported()) return 0;
  TXLSFormulaEncoder encoder(*FContext, AErrors);
  const int32_t size = encoder.Encode(*tokens, APtgs, ASheetId, ACol, ARow);
  // An error may come after some tokens were written, so the partial code is dropped and size and
  // vector agree on 0.
  if (encoder.ErrorReported()) {
    APtgs.clear();
    return 0;
  }
  return size;
}

int32_t TXLSFormulaHandler::EncodeFormula(const std::u16string& AFormula, std::vector<TXLSPtgs>& APtgs,
                                          int32_t ASheetId) {
  return Encode(*FTokenizer, FContext->Errors(), AFormula, APtgs, ASheetId, -1, -1);
}

int32_t TXLSFormulaHandler::EncodeFormula(const std::u16string& AFormula, std::vector<TXLSPtgs>& APtgs,
                                          int32_t ASheetId, int32_t ACol, int32_t ARow, bool AStrictMode) {
  FTokenizer->SetStrictMode(AStrictMode);
  return Encode(*FTokenizer, FContext->Errors(), AFormula, APtgs, ASheetId, ACol, ARow);
}

bool TXLSFormulaHandler::EncodeFormulaOnRead(const std::u16string& AFormula, std::vector<TXLSPtgs>& APtgs,
                                             int32_t ASheetId, int32_t ACol, int32_t ARow) {
  // A private manager turns every problem into an exception that ends this
  // formula only; the workbook's manager gets one warning for it.
  TXLSErrorManager quiet;
  // A tokenizer of its own leaves the strict mode of the shared one untouched by file reading.
  TXLSTokenizer tokenizer(quiet);
  try {
    // A result of 0 that raised nothing answers false as well, but without a warning.
    return Encode(tokenizer, quiet, AFormula, APtgs, ASheetId, ACol, ARow) > 0;
  } catch (const EXLSException& e) {
    APtgs.clear();
    std::u16string cell;
    // The sheet or the cell part of the address is left out when its index is out of range, so
    // building the warning cannot fail on a bad position.
    if (ASheetId >= 0 && ASheetId < FContext->SheetCount()) cell = QuoteSheetName(FContext->SheetName(ASheetId)) + u"!";
    if (CellInSheetLimits(ACol, ARow)) cell += CellToA1Text(ACol, ARow);
    FContext->Errors().Warning(JoinedMessage(u"Formula \"" + AFormula + u"\" in cell " + cell + u" is kept as text",
                                             e.Message()),
                               kWarnFormulaKeptAsText);
    return false;
  }
}

int32_t TXLSFormulaHandler::EncodeCellFormula(const std::u16string& AFormula, std::vector<TXLSPtgs>& APtgs,
                                              int32_t ASheetId, int32_t ACol, int32_t ARow, bool AStrictMode) {
  // The tokenizer's mode is left as a parse would leave it.
  FTokenizer->SetStrictMode(AStrictMode);
  // A size of 0 means the cache could not help and the text has to be parsed. On a hit
  // EncodeFormula is not reached, hence the strict mode set above.
  if (const int32_t size = FCellFormulas->Reuse(AFormula, ACol, ARow, AStrictMode, APtgs, *this)) return size;
  const int32_t size = EncodeFormula(AFormula, APtgs, ASheetId, ACol, ARow, AStrictMode);
  FCellFormulas->Remember(ACol, ARow, AStrictMode, APtgs.data(), size);
  return size;
}

std::u16string TXLSFormulaHandler::DecodeFormula(TXLSCellMMU* ACells, int32_t ASheetIndex, const TXLSPtgs* APtgs,
                                                 int32_t APtgsSize, bool ASaveToFile) {
  if (!APtgs || APtgsSize <= 0) return u"???";
  const TXLSFormulaSyntax syntax = ASaveToFile ? TXLSFormulaSyntax::Strict() : FLocaleSyntax;
  // The child token holds the column in two bytes at offset 1 and the row in four at offset 3: 02
  // 00 then 05 00 00 00 lead to column 2, row 5.
  if (APtgs[0] == xptgArrayChild97) {
    // A cell inside an array formula read from a 97 file: the text of the
    // array formula's first cell.
    if (!ACells) throw EXLSException("Decode formula with ACells = Nil");
    if (APtgsSize < XLS_FMLA_CHILD_LEN) throw EXLSException("Truncated ptgs");
    const int32_t col = LoadLE16(APtgs + 1);
    const int32_t row = LoadLEInt32(APtgs + 3);
    TXLSCellItem cell;
    if (!CellInSheetLimits(col, row) || !ACells->FindCell(col, row, cell) || !ACells->IsFormula(cell)) return u"???";
    if (!ACells->IsFormulaCompiled(cell)) return ACells->GetFormula(cell);
    APtgsSize = ACells->GetFormulaPtgs(cell, APtgs);
    if (!APtgs || APtgsSize <= 0 || APtgs[0] == xptgArrayChild97) return u"???";
  }
  // Tests the first byte again after a possible redirection, because the array's first cell may
  // hold either form of code.
  if (APtgs[0] < xptgBIFF8ArrayConsts)
    return FDecoder->Decode(ACells, ASheetIndex, APtgs, nullptr, APtgsSize, ASaveToFile, syntax);
  if (!FOnDecodeBIFFFormula) throw EXLSException("No decoder for formulas of the 97 format");
  return FOnDecodeBIFFFormula(APtgs, APtgsSize, ASheetIndex, syntax.ListSep);
}

void TXLSFormulaHandler::DecodeFormulaText(TXLSCellMMU& ACells, int32_t ASheetIndex, std::u16string& AText,
                                           int32_t APtgsSize, const TXLSPtgs* APtgs) {
  AText = DecodeFormula(&ACells, ASheetIndex, APtgs, APtgsSize, false);
}

// ---- Evaluation --------------------------------------------------------------------------------------

TXLSFormulaEvaluator& TXLSFormulaHandler::Evaluator() {
  if (!FEvaluator) throw EXLSException("Formulas can only be evaluated in a workbook");
  return *FEvaluator;
}

// The event is kept here even when there is no evaluator, so OnUserFunction answers what was set.
void TXLSFormulaHandler::SetOnUserFunction(TUserFunctionEvent AValue) {
  FUserFunction = std::move(AValue);
  if (FEvaluator) FEvaluator->SetOnUserFunction(FUserFunction);
}

TXLSFormulaValue TXLSFormulaHandler::EvaluateFormula(int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                                                     const TXLSPtgs* APtgs, int32_t APtgsSize,
                                                     const TXLSFormulaArea* ATargetArea) {
  return Evaluator().Evaluate(ASheetIndex, ACol, ARow, APtgs, APtgsSize, ATargetArea);
}

std::u16string TXLSFormulaHandler::EvaluateFormulaStr(TXLSCellMMU* ACells, int32_t ASheetIndex, int32_t ACol,
                                                      int32_t ARow, const TXLSPtgs* APtgs, int32_t APtgsSize) {
  TXLSFormulaEvaluator& evaluator = Evaluator();
  TXLSFormulaArea area;
  TXLSCellItem cell;
  // The cell supplies nothing but the target area; the code evaluated is the caller's, which may
  // differ from the formula stored there.
  const bool hasArea = ACells && CellInSheetLimits(ACol, ARow) && ACells->FindCell(ACol, ARow, cell) &&
                       ACells->IsFormula(cell) && ACells->GetFormulaTargetArea(cell, area);
  return evaluator.EvaluateStr(ASheetIndex, ACol, ARow, APtgs, APtgsSize, hasArea ? &area : nullptr);
}

TXLSFormulaValue TXLSFormulaHandler::EvaluateCell(int32_t ASheetIndex, int32_t ACol, int32_t ARow) {
  TXLSCellItem found;
  return EvaluateCell(ASheetIndex, ACol, ARow, found);
}

TXLSFormulaValue TXLSFormulaHandler::EvaluateCell(int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                                                  TXLSCellItem& AFound) {
  TXLSFormulaEvaluator& evaluator = Evaluator();
  TXc12Manager& manager = evaluator.Manager();
  // Must come before the sheet is fetched by index. A bad position is answered like a cell without
  // a formula, by an exception, which CalculateCell takes as nothing to do.
  if (ASheetIndex < 0 || ASheetIndex >= manager.Worksheets().Count() || !CellInSheetLimits(ACol, ARow))
    throw EXLSException("Cell is not formula");
  TXLSCellMMU& cells = manager.Worksheets().Items(ASheetIndex)->Cells();
  TXLSCellItem& cell = AFound;
  if (!cells.FindCell(ACol, ARow, cell) || !cells.IsFormula(cell)) throw EXLSException("Cell is not formula");
  auto notEvaluated = [&](const std::u16string& AReason, TXc12CellError AError) {
    FContext->Errors().Warning(QuoteSheetName(FContext->SheetName(ASheetIndex)) + u"!" + CellToA1Text(ACol, ARow) +
                                   u": " + AReason,
                               kWarnCellNotEvaluated);
    return TXLSFormulaValue::Error(AError);
  };
  const TXLSPtgs* ptgs = nullptr;
  int32_t size = 0;
  if (!cells.CompiledFormulaPtgs(cell, ptgs, size)) return notEvaluated(u"the formula is kept as text", errName);
  // The store's addresses change when the evaluation writes cells: the code
  // and the area are copied first.
  // Most codes are short: they are copied to the stack, sparing an
  // allocation per formula.
  size = std::max(size, 0);
  std::array<TXLSPtgs, 256> shortCode;
  std::vector<TXLSPtgs> longCode;
  TXLSPtgs* code = shortCode.data();
  // A code of 256 bytes still fits the array; one of 257 goes to the vector.
  if (static_cast<size_t>(size) > shortCode.size()) {
    longCode.resize(static_cast<size_t>(size));
    code = longCode.data();
  }
  if (size > 0) std::memcpy(code, ptgs, static_cast<size_t>(size));
  TXLSFormulaArea area;
  const bool hasArea = cells.GetFormulaTargetArea(cell, area);
  try {
    return evaluator.Evaluate(ASheetIndex, ACol, ARow, code, size, hasArea ? &area : nullptr);
  } catch (const std::exception& e) {
    // A function the engine does not know ends the evaluation as one
    // without implementation answers: the calculation keeps the stored
    // value.
    if (evaluator.Unimplemented()) return TXLSFormulaValue::Error(errNA);
    // One bad cell never ends a calculation.
    const auto* engine = dynamic_cast<const EXLSException*>(&e);
    // Engine exceptions carry their message as UTF-16; the text of other standard exceptions is
    // converted from UTF-8.
    return notEvaluated(engine ? engine->Message() : Utf8ToUtf16(e.what()), errValue);
  }
}

void TXLSFormulaHandler::CalculateCell(int32_t ASheetIndex, int32_t ACol, int32_t ARow) {
  TXLSFormulaValue value;
  TXLSCellItem found;
  try {
    value = EvaluateCell(ASheetIndex, ACol, ARow, found);
  } catch (const EXLSException&) {
    return;  // the cell holds no formula any more
  }
  // A formula that calls a function this engine cannot compute yet keeps
  // the value the file stored rather than #N/A.
  if (Evaluator().Unimplemented()) {
    // A set counts a formula once in the final warning, even when several passes calculate it.
    FKeptUncomputed.insert(TXLS3dCompactRef{static_cast<uint16_t>(ASheetIndex), static_cast<uint16_t>(ACol), ARow});
    return;
  }
  // The evaluation may have moved the cell in its store: it is found again,
  // unless the store's layout is still the one it was found in.
  TXLSCellMMU& cells = Evaluator().Manager().Worksheets().Items(ASheetIndex)->Cells();
  // An unchanged generation means the item found before the evaluation still fits the store, which
  // saves a second search.
  const bool current = found.Data && found.Generation == cells.Generation();
  auto store = [&](const auto& AValue) {
    if (current)
      cells.AddFormulaVal(found, ACol, ARow, AValue);
    else
      cells.AddFormulaVal(ACol, ARow, AValue);
  };
  switch (value.ValType) {
    case xfvtFloat: store(value.vFloat); break;
    case xfvtBoolean: store(value.vBool); break;
    // errUnknown is not stored in a cell; errValue takes its place.
    case xfvtError: store(value.vErr == errUnknown ? errValue : value.vErr); break;
    case xfvtString: store(value.vStr); break;
    default: break;  // nothing a cell can hold: the cell keeps its value
  }
}

void TXLSFormulaHandler::Calculate() {
  TXc12Manager& manager = Evaluator().Manager();
  FKeptUncomputed.clear();
  // Ranges searched repeatedly are indexed for the calculation only: it
  // writes formula cells alone, so ranges of constants stay as they are.
  // The cells formulas read through references they make as they run are
  // noted meanwhile, and the lists functions gather numbers into keep their
  // room from one formula to the next.
  std::vector<TXLS3dCellArea> reads;
  // Undoes the three settings on every way out, exceptions included. It is declared after reads,
  // so it runs before that vector is destroyed and the evaluator keeps no pointer to a dead list.
  auto endCalculation = OnScopeExit([&evaluator = Evaluator()] {
    evaluator.Stack().SetRangeIndexing(false);
    evaluator.Stack().NumberScratch().SetHolding(false);
    evaluator.SetDynamicReads(nullptr);
  });
  Evaluator().Stack().SetRangeIndexing(true);
  Evaluator().Stack().NumberScratch().SetHolding(true);
  Evaluator().SetDynamicReads(&reads);
  FCCBuilder->ResetReads();
  // A formula that read a cell calculated only after it (the chain could
  // not know that cell) is calculated again, with what depends on it, in
  // a chain built again with what it read.
  bool again = true;
  // With a limit of 8 the chain is built at most nine times: the first pass and eight more. The
  // loop ends sooner when EndPass asks for no further pass.
  for (int32_t pass = 0; again && pass <= XLS_CALC_MAXREORDERS; ++pass) {
    FCCBuilder->Build(FCalcChain);
    FCCBuilder->BeginPass(pass == 0);
    const int32_t count = FCalcChain.Count();
    manager.BeginProgress(xptCalculateFormulas, count);
    // Reports progress about 25 times: 1000 formulas give a step of 40. Below 25 the division
    // gives 0, and the lower bound of 1 keeps the modulo in the loop valid.
    const int32_t step = std::max(count / 25, 1);
    for (int32_t i = 0; i < count; ++i) {
      if (i % step == 0) manager.WorkProgress(i);
      const TXLS3dCompactRef& ref = FCalcChain.Items(i);
      if (pass > 0 && !FCCBuilder->Recalculate(ref)) continue;
      // Emptied for each formula, so NoteReads links the formula at place i with its own reads and
      // not with those of the one before.
      reads.clear();
      CalculateCell(ref.SheetId, ref.Col, ref.Row);
      if (!reads.empty()) FCCBuilder->NoteReads(i, ref, reads);
    }
    manager.EndProgress();
    again = FCCBuilder->EndPass(FCalcChain);
  }
  if (!FKeptUncomputed.empty())
    FContext->Errors().Warning(IntToText(static_cast<int64_t>(FKeptUncomputed.size())) +
                                   u" formulas call functions that cannot be calculated yet: they keep their stored values",
                               kWarnKeptUncomputed);
}

// Tokens inside wrapped 97 code are passed over. The index 0xFFFF, which the evaluator answers
// with errName, is collected like the others, so a caller must be ready for 65535.
bool TXLSFormulaHandler::CollectNames(std::vector<int32_t>& ANames, const TXLSPtgs* APtgs, int32_t APtgsSize) const {
  TXLSIteratePtgs walk(APtgs, APtgsSize);
  while (walk.Next())
    if (!walk.In97() && walk.CurrPtgs()[0] == xptgName) ANames.push_back(LoadLE16(walk.CurrPtgs() + 1));
  return !ANames.empty();
}

// Follows the same steps as the handler's Encode, but reports to the context's error manager, so
// whether a problem raises or gives 0 depends on that manager.
int32_t EncodeFormulaText(TXLSFormulaContext& AContext, const std::u16string& AFormula, std::vector<TXLSPtgs>& APtgs,
                          int32_t ASheetId) {
  APtgs.clear();
  TXLSTokenizer tokenizer(AContext.Errors());
  tokenizer.SetFormula(AFormula);
  const std::unique_ptr<TXLSTokenList> tokens = tokenizer.Parse();
  if (!tokens || tokenizer.ErrorReported()) return 0;
  TXLSFormulaEncoder encoder(AContext, AContext.Errors());
  const int32_t size = encoder.Encode(*tokens, APtgs, ASheetId, -1, -1);
  if (encoder.ErrorReported()) {
    APtgs.clear();
    return 0;
  }
  return size;
}

int32_t EncodeFormulaText(TXc12Manager& AManager, const std::u16string& AFormula, std::vector<TXLSPtgs>& APtgs,
                          int32_t ASheetId) {
  // The context lives for this call only; the result is left in the caller's vector.
  TXLSManagerFormulaContext context(AManager);
  return EncodeFormulaText(context, AFormula, APtgs, ASheetId);
}

std::u16string DecodeFormulaText(TXc12Manager& AManager, TXLSCellMMU* ACells, int32_t ASheetIndex,
                                 const TXLSPtgs* APtgs, int32_t APtgsSize) {
  // This handler has no 97 decoder installed, so wrapped 97 code raises EXLSException here.
  TXLSFormulaHandler handler(AManager);
  return handler.DecodeFormula(ACells, ASheetIndex, APtgs, APtgsSize, false);
}

}  // namespace xls
