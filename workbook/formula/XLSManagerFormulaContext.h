#pragma once
// The formula context of a workbook model: its sheets, defined names,
// tables and external links as the formula engine sees them.

#include <functional>

#include "workbook/formula/XLSFormulaContext.h"

namespace xls {

class TXc12Manager;

class TXLSManagerFormulaContext : public TXLSFormulaContext {
public:
  // The first and last sheet of an entry of the 97 format's external-sheet
  // list; the 97-format side installs it with the workbook it reads.
  using T3dSheetsEvent = std::function<bool(int32_t AIndex, int32_t& AFirstSheet, int32_t& ALastSheet)>;

  // The text of an external name of the 97 format; installed with it.
  using TExternNameEvent = std::function<bool(int32_t AIndex, int32_t ANameIndex, std::u16string& AName)>;

  explicit TXLSManagerFormulaContext(TXc12Manager& AManager) : FManager(AManager) {}

  TXc12Manager& Manager() const { return FManager; }
  const T3dSheetsEvent& On3dSheets() const { return FOn3dSheets; }
  void SetOn3dSheets(T3dSheetsEvent AValue) { FOn3dSheets = std::move(AValue); }
  const TExternNameEvent& OnExternName97() const { return FOnExternName97; }
  void SetOnExternName97(TExternNameEvent AValue) { FOnExternName97 = std::move(AValue); }

  TXLSErrorManager& Errors() override;
  int32_t SheetCount() const override;
  std::u16string SheetName(int32_t AIndex) const override;
  int32_t FindSheet(std::u16string_view AName) const override;
  // Built-in names are found by their "_xlnm." text.
  int32_t FindName(std::u16string_view AName, int32_t ASheetId) const override;
  int32_t FindNameInSheet(std::u16string_view AName, int32_t ASheetId) const override;
  bool GetName(int32_t AIndex, std::u16string& AName, int32_t& ALocalSheetId) const override;
  int32_t AddName(std::u16string_view AName, int32_t ALocalSheetId) override;
  int32_t TableCount(int32_t ASheet) const override;
  bool GetTable(int32_t ASheet, int32_t AIndex, TXLSFormulaTable& ATable) const override;
  bool GetTableColumn(int32_t ASheet, int32_t ATable, int32_t ACol, int32_t& AId,
                      std::u16string& AName) const override;
  int32_t XBookCount() const override;
  std::u16string XBookFileName(int32_t ABook) const override;
  int32_t XSheetCount(int32_t ABook) const override;
  std::u16string XSheetName(int32_t ABook, int32_t ASheet) const override;
  int32_t FindXBook(std::u16string_view AName) const override;
  int32_t FindXSheet(int32_t ABook, std::u16string_view AName) const override;
  bool Get3dSheets(int32_t AIndex, int32_t& AFirstSheet, int32_t& ALastSheet) const override;
  bool ExternName97(int32_t AIndex, int32_t ANameIndex, std::u16string& AName) const override;

private:
  int32_t FindBuiltIn(std::u16string_view AName, int32_t ASheetId) const;

  TXc12Manager& FManager;
  T3dSheetsEvent FOn3dSheets;
  TExternNameEvent FOnExternName97;
};

}  // namespace xls
