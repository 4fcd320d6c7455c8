#pragma once
// Writes a rich-text document as RTF: the fonts and colours in use are
// collected first, then the header with the font, colour and character style
// tables, and the body with paragraphs, runs, hyperlink fields and tables.
// Run text is written as 7-bit RTF (other characters as \u escapes); font
// and style names go through Windows-1252 and fall back to \u escapes for
// characters that code page lacks.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Stream.h"
#include "workbook/richtext/RTDocDocument.h"
#include "workbook/richtext/RTDocFormatData.h"

namespace xls {

class TRTDocWriteRTF {
public:
  explicit TRTDocWriteRTF(TRTDocLogDocEditor* ADoc);
  TRTDocWriteRTF(const TRTDocWriteRTF&) = delete;
  TRTDocWriteRTF& operator=(const TRTDocWriteRTF&) = delete;

  // Writes the document to the stream. The font, colour and style lists are
  // kept, so a second save with the same writer appends to them.
  void SaveToStream(TStream& AStream);
  // Creates (or replaces) the file and writes the document to it.
  void SaveToFile(const std::u16string& AFileName);

private:
  void Write(std::string_view AText);
  void WriteLine(std::string_view AText);
  void WriteName(const std::u16string& AName);
  void WriteText(const std::u16string& AText);
  void WriteNumber(std::string_view AKeyword, long long AValue);

  int32_t AddFont(const std::u16string& AName);
  int32_t FontIndex(const std::u16string& AName) const;
  void AddColor(uint32_t AColor);
  int32_t ColorIndex(uint32_t AColor) const;
  void CollectBorderColor(const TRTDocDocPropBorder* ABorder);
  void CollectPAP(const TRTDocPAP* APAP);
  void CollectCHP(const TRTDocCHP* ACHP);
  void CollectParas(const TRTDocLogParas* AParas);
  int32_t StyleIndex(const TRTDocStyle* AStyle) const;

  void WriteHeader();
  void WriteParas(const TRTDocLogParas* AParas, bool AInTable);
  void WritePara(const TRTDocLogPara* APara, bool AInTable);
  void WriteParaProps(const TRTDocLogPara* APara);
  void WriteCHP(const TRTDocPAP* APAP, const TRTDocCHP* ACHP);
  void WriteBorderDef(const TRTDocDocPropBorder* ABorder);
  void WriteTable(const TRTDocTable* ATable);
  void WriteCellBorder(std::string_view AKeyword, const TRTDocDocPropBorder* ACellBorder,
                       const TRTDocDocPropBorder* ATableBorder);

  TRTDocLogDocEditor* FDoc;
  TStream* FStream = nullptr;
  std::vector<std::u16string> FFontTable;
  std::unordered_map<std::u16string, int32_t> FFontIndex;
  std::vector<uint32_t> FColorTable;
  std::vector<std::pair<std::u16string, TRTDocStyle*>> FStyles;
  bool FHasNumbering = false;
};

}  // namespace xls
