#pragma once
// The API's defined names: the data model's name list and entries, made
// through the facade's class factory. Names added here are checked and
// compiled when they are defined; a name that stands for one cell or one
// area of a sheet is known as such, so that cells can be reached through
// it; names follow the sheets when sheets are inserted or deleted, and
// their references follow rows and columns inserted or deleted (the list
// is an object of the workbook's own: TXc12Manager::ObjectList).

#include <string>
#include <string_view>

#include "workbook/model/SheetObjectList.h"
#include "workbook/model/Xc12DefinedNames.h"

namespace xls {

class TStringList;
class TXc12Manager;
class TXLSFormulaHandler;
class TXLSNames;

class TXLSName : public TXc12DefinedName {
public:
  TXLSName(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas) : FManager(AManager), FFormulas(AFormulas) {}

  // Renaming: a text that is no valid name (errors 4031, 4034) or that a
  // workbook-level name, or a name of the same sheet, already has (this one
  // included: error 4032) leaves the name as it is. The text is stored as
  // given, never taken for a built-in name.
  void SetName(std::u16string_view AValue);
  using TXc12DefinedName::Name;

  // The definition as formula text (no leading "="): the quoted sheet and
  // the area for one cell or area, "#REF!" when that sheet is gone, else
  // the compiled formula decoded for display; empty when there is none.
  std::u16string Definition() const;
  // Stores and compiles a new definition; text that does not compile is
  // reported (error 4011 when the encoder gave no code) and leaves the
  // name without code.
  void SetDefinition(std::u16string_view AValue);
  // The cell or area of a simple name, nullptr for any other.
  const TXLS3dCellArea* Area() const { return SimpleName() == xsntNone ? nullptr : &SimpleArea(); }
  // The simple kind and area, worked out again from the compiled formula.
  void Update();
  // Whether the cell lies in the cell or area of a simple name.
  bool Hit(int32_t ASheetIndex, int32_t ACol, int32_t ARow) const;

  // The definition in the form written to files: as Definition, but a
  // formula is decoded in its file form, and a name without code gives
  // the text it holds.
  std::u16string Content() const override;

  // Encodes the stored text when there is no code yet. AOnRead: a text
  // that does not compile is a warning, not an error (names of a file).
  // Answers whether the name has code afterwards.
  bool Compile(bool AOnRead);

private:
  TXLSNames* Parent() const;
  // The sheet and cell or area of a simple name; empty when its sheet is gone.
  std::u16string SimpleText() const;
  // The text of a simple name, or "#REF!" for one whose sheet is gone;
  // false for a name of any other kind.
  bool FixedText(std::u16string& AText) const;

  TXc12Manager* FManager;
  TXLSFormulaHandler* FFormulas;
};

class TXLSNames : public TXc12DefinedNames, public TSheetObject {
public:
  // Registers on the manager's list of the workbook's own objects.
  TXLSNames(TXLSClassFactory* AClassFactory, TXLSFormulaHandler* AFormulas, TXc12Manager* AManager);

  TXLSName* Items(int32_t AIndex) const { return static_cast<TXLSName*>(TXc12DefinedNames::Items(AIndex)); }
  TXLSName* operator[](int32_t AIndex) const { return Items(AIndex); }
  TXc12Manager* Manager() const { return FManager; }
  TXLSFormulaHandler* Formulas() const { return FFormulas; }

  // A checked name, workbook-level (ALocalSheetId -1) or of one sheet,
  // compiled from ADefinition. Empty or invalid texts (4031, 4034), a text
  // the workbook or that sheet already has (4032) and a definition that
  // does not compile are reported through the error manager and add
  // nothing: the answer is nullptr when the manager did not raise.
  TXLSName* Add(std::u16string_view AName, std::u16string_view ADefinition, int32_t ALocalSheetId);
  // The same for a name of the sheet ASheetName (letter case ignored);
  // an unknown sheet is error 4016.
  TXLSName* Add(std::u16string_view AName, std::u16string_view ADefinition, std::u16string_view ASheetName);
  // Workbook-level names of one absolute cell or area of sheet ASheetName
  // (4016 when unknown); the sheet name is quoted where a reference needs it.
  TXLSName* Add(std::u16string_view AName, std::u16string_view ASheetName, int32_t ACol, int32_t ARow);
  TXLSName* Add(std::u16string_view AName, std::u16string_view ASheetName, int32_t ACol1, int32_t ARow1,
                int32_t ACol2, int32_t ARow2);
  // The data model's adds (used by readers and copies), unchecked.
  using TXc12DefinedNames::Add;

  // The workbook-level name of that text (letter case ignored); nullptr
  // when none.
  TXLSName* Find(std::u16string_view AName) const;
  // The first name, in list order, whose cell or area holds the cell.
  TXLSName* Hit(int32_t ASheetIndex, int32_t ACol, int32_t ARow) const;
  // Appends the text of every live name that is workbook-level or of sheet
  // ASheetId, in list order; ASetObject puts the name in each line's object.
  void ToStrings(int32_t ASheetId, TStringList& AList, bool ASetObject) const;
  // One line per live name: "name","definition","Workbook" or the sheet's
  // name in place of Workbook.
  void DumpNames(TStringList& AList) const;

  // After a file was read: compiles every name that has only its text
  // (what does not compile stays text, with a warning) and works out the
  // simple kinds.
  void AfterRead();
  // ACount sheets inserted at ASheetIndex (ACount > 0), or -ACount sheets
  // deleted from ASheetIndex on (ACount < 0): names of deleted sheets are
  // deleted, sheet positions in local sheets, compiled formulas and simple
  // areas follow; a simple name whose sheet is gone becomes xsntError.
  void AdjustSheetIndex(int32_t ASheetIndex, int32_t ACount);
  // The simple kind of one name, worked out again.
  void UpdateSimpleName(TXc12DefinedName& AName) const;
  // Rows or columns of a sheet inserted or deleted: the compiled formulas
  // follow as those of a cell of the edited sheet; a name whose code
  // changed has its simple kind worked out again. The built-in name of a
  // sheet's filter area goes when its cells all go (the filter goes with
  // them), and follows a move of cells that takes the whole area along.
  void FollowEdit(const TSheetEdit& AEdit) override;

private:
  void FollowFilterMove(int32_t ASheet, const TBlockCopyEdit& AMove);

  // Reports error AErrorNo; always answers nullptr for the add to return.
  TXLSName* Fail(const std::u16string& AText, int32_t AErrorNo) const;
  // A workbook-level name for AReference (A1 text) on the sheet named
  // ASheetName; error 4016 when there is no such sheet.
  TXLSName* AddSheetReference(std::u16string_view AName, std::u16string_view ASheetName,
                              const std::u16string& AReference);
  // The checks shared by Add and renaming: true when the text may be used.
  bool CheckNewText(std::u16string_view AName, int32_t ALocalSheetId) const;
  friend class TXLSName;

  TXLSFormulaHandler* FFormulas;
  TXc12Manager* FManager;
};

}  // namespace xls
