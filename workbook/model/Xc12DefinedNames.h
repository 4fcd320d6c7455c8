#pragma once
// The workbook's defined names. Entries keep their position for the life of
// the list: a deleted entry stays in place, marked deleted, until the next
// add reuses it, so positions held by compiled formulas stay valid. Built-in
// names ("_xlnm.Print_Area" ...) are known by their built-in id, not by
// their text. Workbook-level names are found through an index of their
// upper-cased texts, rebuilt when it is needed after adds and deletes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSFormulaHelper.h"
#include "workbook/model/Xc12DataList.h"

namespace xls {

class TXLSClassFactory;

// An area on a sheet. The column fields carry a flag in bit 15 and the row
// fields one in bit 31 (set by the formula side); read the bounds through
// the accessors of the name, which clear them.
struct TXLS3dCellArea {
  int32_t SheetIndex = 0;
  int32_t Row1 = 0;
  int32_t Row2 = 0;
  int32_t Col1 = 0;
  int32_t Col2 = 0;
  bool operator==(const TXLS3dCellArea&) const = default;
};

class TXc12DefinedName {
public:
  TXc12DefinedName();
  TXc12DefinedName(const TXc12DefinedName&) = delete;
  TXc12DefinedName& operator=(const TXc12DefinedName&) = delete;
  virtual ~TXc12DefinedName() = default;

  // Texts emptied, workbook level, flags off, bnNone, not deleted. The
  // simple-name kind, the area and the compiled formula stay.
  void Clear();
  // Copies every field; the compiled formula is copied, not shared.
  void Assign(const TXc12DefinedName& AName);

  const std::u16string& Name() const { return FName; }
  // Text beginning with "_xlnm." that is a built-in name (exact case) sets
  // the built-in id and leaves the text empty: the name is known by its id.
  // Any other text is kept with bnNone.
  void SetName(std::u16string_view AValue);
  // The name's formula text; the API's name class answers it from the
  // compiled formula.
  virtual std::u16string Content() const { return FContent; }
  void SetContent(std::u16string AValue) { FContent = std::move(AValue); }

  XC12_PROPERTY_STR(Comment)
  XC12_PROPERTY_STR(CustomMenu)
  XC12_PROPERTY_STR(Description)
  XC12_PROPERTY_STR(Help)
  XC12_PROPERTY_STR(StatusBar)
  // -1: a workbook-level name; else the position of its sheet.
  XC12_PROPERTY(int32_t, LocalSheetId)
  XC12_PROPERTY(bool, Hidden)
  XC12_PROPERTY(bool, Function_)
  XC12_PROPERTY(bool, VbProcedure)
  XC12_PROPERTY(bool, Xlm)
  XC12_PROPERTY(int32_t, FunctionGroupId)
  XC12_PROPERTY_STR(ShortcutKey)
  XC12_PROPERTY(bool, PublishToServer)
  XC12_PROPERTY(bool, WorkbookParameter)
  XC12_PROPERTY(TXc12BuiltInName, BuiltIn)
  XC12_PROPERTY(TXc12SimpleNameType, SimpleName)
  XC12_PROPERTY(bool, Deleted)
  XC12_PROPERTY(uint8_t, Unused97)

  // The stored area, flags included.
  TXLS3dCellArea& SimpleArea() { return FArea; }
  const TXLS3dCellArea& SimpleArea() const { return FArea; }
  int32_t SheetIndex() const { return FArea.SheetIndex; }
  int32_t Row1() const { return FArea.Row1 & 0x7FFFFFFF; }
  int32_t Row2() const { return FArea.Row2 & 0x7FFFFFFF; }
  int32_t Col1() const { return FArea.Col1 & ~0x8000; }
  int32_t Col2() const { return FArea.Col2 & ~0x8000; }

  // The compiled formula, opaque bytes; nullptr and 0 when there is none.
  const TXLSPtgs* Ptgs() const { return FPtgs.empty() ? nullptr : FPtgs.data(); }
  int32_t PtgsSz() const { return static_cast<int32_t>(FPtgs.size()); }
  // Keeps a copy (nullptr or a size of 0 or less: none).
  void SetPtgs(const TXLSPtgs* APtgs, int32_t ASize);
  void ClearPtgs() { FPtgs.clear(); }

protected:
  // Stores the text as it is, without looking for a built-in name.
  void SetNameText(std::u16string AValue) { FName = std::move(AValue); }

private:
  friend class TXc12DefinedNames;

  std::u16string FName;
  std::u16string FComment;
  std::u16string FCustomMenu;
  std::u16string FDescription;
  std::u16string FHelp;
  std::u16string FStatusBar;
  int32_t FLocalSheetId = -1;
  bool FHidden = false;
  bool FFunction_ = false;
  bool FVbProcedure = false;
  bool FXlm = false;
  int32_t FFunctionGroupId = 0;
  std::u16string FShortcutKey;
  bool FPublishToServer = false;
  bool FWorkbookParameter = false;
  TXc12BuiltInName FBuiltIn = bnNone;
  std::u16string FContent;
  TXc12SimpleNameType FSimpleName = xsntNone;
  TXLS3dCellArea FArea;
  std::vector<TXLSPtgs> FPtgs;
  bool FDeleted = false;
  uint8_t FUnused97 = 0;
};

// The text of a built-in name with its "_xlnm." prefix ("_xlnm.Print_Area");
// empty for bnNone.
std::u16string BuiltInNameText(TXc12BuiltInName AId);

class TXc12DefinedNames {
public:
  // AClassFactory makes the entries (it is not owned).
  explicit TXc12DefinedNames(TXLSClassFactory* AClassFactory);
  TXc12DefinedNames(const TXc12DefinedNames&) = delete;
  TXc12DefinedNames& operator=(const TXc12DefinedNames&) = delete;
  virtual ~TXc12DefinedNames();

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Outside 0..Count - 1 raises EListError.
  TXc12DefinedName* Items(int32_t AIndex) const;
  TXc12DefinedName* operator[](int32_t AIndex) const { return Items(AIndex); }
  TXLSClassFactory* ClassFactory() const { return FClassFactory; }

  // A name in the first deleted entry, or in a new one from the class
  // factory; the entry is cleared first. The text goes through SetName, so
  // built-in texts are recognised.
  TXc12DefinedName* Add(std::u16string_view AName, int32_t ALocalSheetId);
  TXc12DefinedName* Add(TXc12BuiltInName ABuiltIn, int32_t ALocalSheetId);

  // Deleting leaves the entry in place: text emptied, deleted, bnNone, no
  // compiled formula. A name that is not found deletes nothing.
  // A workbook-level name, through the index.
  void Delete(std::u16string_view AName);
  // The first entry of that text (ignoring case) and local sheet.
  void Delete(std::u16string_view AName, int32_t ALocalSheetId);
  // The first entry with that built-in id and local sheet.
  void Delete(TXc12BuiltInName AId, int32_t ALocalSheetId);
  // That entry (one of this list).
  void DeleteItem(TXc12DefinedName* AName) { DeleteEntry(AName); }

  // The position of the name as a formula on sheet ASheetId sees it: a name
  // local to that sheet first (when ASheetId >= 0), else the workbook-level
  // name; -1 when none.
  int32_t FindId(std::u16string_view AName, int32_t ASheetId) const;
  // The first entry, not deleted, of that text (ignoring case) local to
  // ASheetId; -1 when none.
  int32_t FindIdInSheet(std::u16string_view AName, int32_t ASheetId) const;
  TXc12DefinedName* FindBuiltIn(TXc12BuiltInName AId, int32_t ASheetId) const;

  // Appends a copy of every entry of ANames that is not deleted; the
  // entries already here stay.
  void Assign(const TXc12DefinedNames& ANames);
  // Frees every entry.
  void Clear();

  // Whether the index of workbook-level texts is current; a name renamed
  // in place marks it stale.
  bool HashValid() const { return FHashValid; }
  void InvalidateHash() { FHashValid = false; }

private:
  TXc12DefinedName* GetNewEntry();
  void CheckHash() const;
  void DeleteEntry(TXc12DefinedName* AName);

  std::vector<std::unique_ptr<TXc12DefinedName>> FItems;
  // Upper-cased text of each live workbook-level entry -> its position.
  mutable std::unordered_map<std::u16string, int32_t> FHash;
  TXLSClassFactory* FClassFactory;
  mutable bool FHashValid = false;
};

}  // namespace xls
