#pragma once
// Reads an RTF byte stream into a rich-text document: text with its
// character properties, paragraph properties at paragraph creation, tab
// stops, tabs and breaks, hyperlink fields, tables (cell widths, fills,
// borders, row heights), character styles by name, the page's left and
// right margins and the generator name. Pictures, annotations, headers,
// footers, footnotes, lists and document information are read and dropped.
//
// Bad input raises EXLSException "Error while reading RTF document (<n>)":
//   1 a "}" with no open group        2 groups or tables nested too deeply
//   3 groups still open at the end    4 a non-hexadecimal digit after \'
//   7 the stream ends after "\" or after the "-" of a parameter
//   8 a numeric parameter outside 32 bits
// The document keeps what was read before the error.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Stream.h"
#include "workbook/richtext/RTDocDocument.h"
#include "workbook/richtext/RTFKeywords.h"
#include "workbook/richtext/RTFReaderState.h"

namespace xls {

class TRtfDestination;
class TRtfDestColorTable;
class TRtfDestFontTable;

class TRTDocReadRTF {
public:
  // Deeper nesting than these is refused (error 2): each open group holds a
  // copy of the character and paragraph state, each open table a level of
  // the document tree.
  static constexpr int32_t kMaxGroupDepth = 200000;
  static constexpr int32_t kMaxTableNesting = 64;

  explicit TRTDocReadRTF(TRTDocLogDocEditor* AEditor);
  ~TRTDocReadRTF();
  TRTDocReadRTF(const TRTDocReadRTF&) = delete;
  TRTDocReadRTF& operator=(const TRTDocReadRTF&) = delete;

  void LoadFromStream(TStream& AStream);
  void LoadFromFile(const std::u16string& AFileName);
  const std::u16string& Generator() const { return FGenerator; }

  // ---- For the destinations ----
  TRTDocLogDocEditor* Doc() const { return FDoc; }
  TRtfDestColorTable* ColorTable() const { return FColorTable.get(); }
  TRtfDestFontTable* FontTable() const { return FFontTable.get(); }
  void SetGenerator(const std::u16string& AValue) { FGenerator = AValue; }
  // A field's result: its text becomes hyperlink runs on AHyperlink (text
  // runs again for null).
  void SetCurrHyperlink(TRTDocHyperlink* AHyperlink);
  // The style sheet registers each saved style under its id.
  void RegisterStyle(int32_t AId, TRTDocStyle* AStyle) { FStyles[AId] = AStyle; }

private:
  [[noreturn]] void Fail(int32_t ACode);
  void Parse();
  int NextByte();
  void UngetByte(int AByte) { FUnget = AByte; }

  void PushGroup();
  void PopGroup();
  void ParseKeyword();
  void TranslateKeyword(const std::string& AWord, int32_t AParam, bool AHasParam);
  void ChangeDest(TRtfIDEST ADest);
  void ApplyProperty(const TSYM& ASym, int32_t AParam, bool AHasParam);
  bool ApplyParaProperty(TRtfIPROP AProp, int32_t AParam);
  bool ApplyCharProperty(TRtfIPROP AProp, int32_t AParam);
  void ApplyReaderProperty(TRtfIPROP AProp, int32_t AParam);
  TRTDocDocPropBorder* CurrBorder();

  // Characters: bytes go through the code page, code units straight on.
  void ParseByte(uint8_t AByte);
  void FlushLeadByte();
  void ParseChar(char16_t AChar);
  void SetCodePage(int32_t ACodePage);
  void FlushText();

  // Where text goes.
  TRTDocLogPara* CurrentPara();
  void MatchTableNesting();
  void StartTable(TRTDocLogParas* AList);
  void EnsureRowAndCell();
  void ApplyRowDefinition(TRTDocTableRow* ARow);
  TRTDocLogParas* LastCellParas(TRTDocTable* ATable) const;

  TRTDocLogDocEditor* FDoc;
  std::unique_ptr<TRTFStack> FStack;
  std::unique_ptr<TRtfTableStack> FTableStack;
  int32_t cGroup = 0;
  TRtfRDS FRDS = rdsNorm;
  TRtfRIS FRIS = risNorm;
  bool fSkipDestIfUnk = false;
  int64_t cbBin = 0;
  int32_t FHexValue = 0;
  int32_t FHexDigits = 0;

  std::unique_ptr<TRTDocCHP> FCHP;
  std::unique_ptr<TRtfPAP> FPAP;

  std::u16string FText;
  TRTDocCharRunType FCharRunType = acrtText;
  TRTDocHyperlink* FCurrHyperlink = nullptr;

  std::unique_ptr<TRtfDestFontTable> FFontTable;
  std::unique_ptr<TRtfDestColorTable> FColorTable;
  std::unordered_map<int32_t, TRTDocStyle*> FStyles;

  TRTDocLogPara* FCurrPara = nullptr;
  TRTDocTable* FCurrTable = nullptr;
  TRTDocTableRow* FCurrRow = nullptr;
  TRTDocTableCell* FCurrCell = nullptr;
  TRTDocDocPropBorder* FRowDefBorder = nullptr;

  TRTDocTabStopAlignment FTabAlignment = atsaLeft;
  TRTDocTabStopLeader FTabLeader = atslNone;
  bool FInheritPara = true;

  // Unicode: \ucN (per group) and the fallback characters still to skip
  // after a \uN.
  int32_t FUnicodeSkip = 1;
  int32_t FFallbackLeft = 0;

  // Bytes 0x80-0xFF decode through the document's code page (\ansicpg).
  int32_t FCodePage = 1252;
  bool FDoubleByte = false;
  std::u16string FByteTable;  // 256 entries; U+FFFD marks a lead byte
  int FLeadByte = -1;

  std::u16string FGenerator;

  // Input.
  TStream* FInput = nullptr;
  std::vector<uint8_t> FBuffer;
  size_t FBufPos = 0;
  size_t FBufLen = 0;
  int FUnget = -1;
};

}  // namespace xls
