#pragma once
// The data validations of the BIFF side of a sheet: one DVAL record followed
// by one DV record per rule. A rule keeps its kind, operator, error style,
// option flags, four texts, up to two formulas as BIFF8 tokens and the
// areas it applies to. A rule read from a file and not changed is written
// back with the option word it was read with (bits this model does not hold
// survive); a rule changed through its properties is written with an option
// word composed from them. Formulas go through the workbook's BIFF formula
// handler.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EnumSet.h"
#include "workbook/biff/AreaBoundItem.h"

namespace xls {

class TFormulaHandler;
class TSheet;
class TXLSStream;

// The ordinals are the values of the file.
enum TValidationType : uint8_t { vtAny, vtInteger, vtNumber, vtList, vtDate, vtTime, vtTextLength, vtCustom };
enum TValidationStyle : uint8_t { vsStop, vsWarning, vsInfo };
enum TValidationOperator : uint8_t {
  vopBetween,
  vopNotBetween,
  vopEqual,
  vopNotEqual,
  vopGreater,
  vopLess,
  vopGreateEqual,
  vopLessEqual
};
enum TValidationOption : uint8_t { voAllowEmptyCells, voSupressDropDown, voShowPromptBox, voShowErrorBox };
using TValidationOptions = TEnumSet<TValidationOption>;

// The body of the DVAL record (18 bytes).
struct TRecDVAL {
  uint16_t Options = 0;
  uint32_t X = 0;
  uint32_t Y = 0;
  int32_t DropDownId = -1;  // object id of the drop-down list box; -1 when none
  uint32_t DVCount = 0;     // number of DV records that follow

  template <typename TSelf, typename F>
  static void Fields(TSelf& ARec, F&& AField) {
    AField(ARec.Options); AField(ARec.X); AField(ARec.Y); AField(ARec.DropDownId); AField(ARec.DVCount);
  }
};

class TDataValidation : public TAreaBoundItem {
public:
  // A rule of kind vtNumber, style vsStop, operator vopEqual, options
  // allow empty cells, show prompt box and show error box; no texts,
  // formulas or areas.
  explicit TDataValidation(TFormulaHandler* AFormulaHandler = nullptr);

  // Setting any of these four marks the rule as changed.
  TValidationType ValidationType() const { return FValidationType; }
  void SetValidationType(TValidationType AValue);
  TValidationStyle ValidationStyle() const { return FValidationStyle; }
  void SetValidationStyle(TValidationStyle AValue);
  TValidationOperator ValidationOperator() const { return FValidationOperator; }
  void SetValidationOperator(TValidationOperator AValue);
  TValidationOptions Options() const { return FValidationOptions; }
  void SetOptions(TValidationOptions AValue);

  const std::u16string& InputTitle() const { return FInputTitle; }
  void SetInputTitle(std::u16string AValue) { FInputTitle = std::move(AValue); }
  const std::u16string& ErrorTitle() const { return FErrorTitle; }
  void SetErrorTitle(std::u16string AValue) { FErrorTitle = std::move(AValue); }
  const std::u16string& InputMsg() const { return FInputMsg; }
  void SetInputMsg(std::u16string AValue) { FInputMsg = std::move(AValue); }
  const std::u16string& ErrorMsg() const { return FErrorMsg; }
  void SetErrorMsg(std::u16string AValue) { FErrorMsg = std::move(AValue); }

  // The formulas as text, decoded by the formula handler (empty when the
  // rule has none); relative references count from the first cell of the
  // first area. Setting encodes the text into BIFF8 tokens (reference
  // class) and marks the rule as changed; an empty text removes the formula.
  std::u16string Expression1() const { return DecodeExpression(FFormula1); }
  void SetExpression1(std::u16string_view AValue) { EncodeExpression(AValue, FFormula1); }
  std::u16string Expression2() const { return DecodeExpression(FFormula2); }
  void SetExpression2(std::u16string_view AValue) { EncodeExpression(AValue, FFormula2); }
  // The tokens of the formulas.
  const TRecPTGS& Formula1() const { return FFormula1; }
  const TRecPTGS& Formula2() const { return FFormula2; }
  // The tokens for an edit in place (references following moved cells).
  TRecPTGS& Formula1() { return FFormula1; }
  TRecPTGS& Formula2() { return FFormula2; }

  // The option word as read, or as composed when the rule was changed.
  uint32_t OptionWord() const;
  // Whether the rule was changed through its properties or assigned.
  bool Assigned() const { return FAssigned; }

  // Makes the rule an explicit list of the values (kind vtList, operator
  // vopBetween). Nothing happens when the values hold no character; raises
  // "There can be max 255 characthers in a list" when the characters and
  // the separators between the values reach 255.
  void SetList(const std::vector<std::u16string>& AValues);
  // Number of values of an explicit list; 0 for any other rule.
  int32_t GetListSize() const;
  // The values of an explicit list; false when the rule is no such list.
  bool GetList(std::vector<std::u16string>& AValues) const;

  // Copies the option word, options, texts, formulas, kind, style, operator
  // and areas (new Ids), and marks the rule as changed.
  void Assign(const TCollectionItemMoveCopy& ASource) override;

  // Reads a DV record body into this rule (EBIFFDataError when it is shorter
  // than it announces; "Unhandled string in DV" for a text whose flags byte
  // is neither 0 nor 1). The rule stays unchanged-as-read.
  void ReadRecord(std::span<const uint8_t> ABody);
  // The DV record body of this rule.
  std::vector<uint8_t> RecordBody() const;

private:
  std::u16string DecodeExpression(const TRecPTGS& AFormula) const;
  void EncodeExpression(std::u16string_view AText, TRecPTGS& AFormula);

  TFormulaHandler* FFormulaHandler;
  bool FAssigned = false;
  uint32_t FOptions = 0;
  TValidationOptions FValidationOptions;
  std::u16string FInputTitle, FErrorTitle, FInputMsg, FErrorMsg;
  TRecPTGS FFormula1, FFormula2;
  TValidationType FValidationType = vtNumber;
  TValidationStyle FValidationStyle = vsStop;
  TValidationOperator FValidationOperator = vopEqual;
};

class TDataValidations : public TCollectionMoveCopy {
public:
  TDataValidations(TSheet* AOwner, TFormulaHandler* AFormulaHandler);

  TDataValidation* Add() override;
  TDataValidation& DataValidation(int32_t AIndex) const;
  TDataValidation& operator[](int32_t AIndex) const { return DataValidation(AIndex); }
  // The DVAL record as read (or the defaults: no drop-down, -1).
  const TRecDVAL& RecDVAL() const { return FRecDVAL; }
  int32_t ComboBoxObjId() const { return FRecDVAL.DropDownId; }
  // Also resets the DVAL record to its defaults.
  void Clear() override;

  // With the DVAL body in ADVAL (read by the caller): keeps its fields, then
  // reads the DV records it announces from the stream into new rules. A
  // record other than DV where one is due raises "Excpected record missing: DV";
  // a group that raises leaves the validations as they were.
  void LoadFromStream(TXLSStream& AStream, std::span<const uint8_t> ADVAL);
  // Nothing when there are no rules; else DVAL (its count set to the rules)
  // and one DV record per rule in collection order.
  void SaveToStream(TXLSStream& AStream) const;

  TSheet* Owner() const { return FOwner; }
  TFormulaHandler* FormulaHandler() const { return FFormulaHandler; }

private:
  TRecDVAL FRecDVAL;
  TSheet* FOwner;
  TFormulaHandler* FFormulaHandler;
};

}  // namespace xls
