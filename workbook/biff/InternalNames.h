#pragma once
// The defined names of a BIFF8 workbook: one ordered list, the NAME records
// of the file first in file order, names added later appended. Name tokens
// of formulas (tName) hold the 1-based position in this list, so the list is
// never re-sorted; deleting a name moves the later ones down and rewrites
// the name tokens of the other definitions (the owner is told through
// OnNameDeleted to do the same for its formulas). Every name read is written
// back, with the constant data that follows its tokens and the parts of the
// record that are not modelled.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/EnumSet.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/DecodeBIFFFormula.h"

namespace xls {

class TXLSStream;
class TEncodeFormula;
class TInternalNames;

enum TNameOption : uint8_t {
  noBuiltIn,
  noHidden,
  noFunction,
  noVBProcedure,
  noMacro,
  noXLM,
  noPublishToServer,
  noWorkbookParameter,
  noComplex,
  noBig
};
using TNameOptions = TEnumSet<TNameOption>;

// The built-in names and their codes in the file.
enum TX97BuiltInName : uint8_t {
  xbnConsolidateArea,
  xbnAutoOpen,
  xbnAutoClose,
  xbnExtract,
  xbnDatabase,
  xbnCriteria,
  xbnPrintArea,
  xbnPrintTitles,
  xbnRecorder,
  xbnDataForm,
  xbnAutoActivate,
  xbnAutoDeactivate,
  xbnSheetTitle,
  xbnFilterDatabase,
  xbnNone
};

// The English text of a built-in name ("Print_Area"); empty for xbnNone.
std::u16string_view BuiltInNameText(TX97BuiltInName AName);

class TInternalName {
public:
  explicit TInternalName(TInternalNames* AParent) : FParent(AParent) {}

  // The user name; empty for a built-in name. Setting: a text starting with
  // "_xlnm." that names a built-in name makes the name that built-in name;
  // an empty text raises "Name is empty"; outside an update a name of the
  // same text raises "There is allready an area named ...".
  std::u16string Name() const;
  void SetName(std::u16string_view AValue);
  // The name as formulas write it: the user name, or "_xlnm." and the text
  // of a built-in name.
  std::u16string FormulaText() const;
  // The definition as formula text (decoded with the handler's names).
  std::u16string Definition() const;
  // Encodes AValue with the reference class: "Name must be set before
  // definition."; Print_Area and Print_Titles must be one 3-D area or two
  // joined by a union ("Name definition must be an area"), and become names
  // of the sheet they refer to, replacing any other of that sheet.
  void SetDefinition(std::u16string_view AValue);
  // The code of a built-in name (0..13), xbnNone for a user name. Setting a
  // code makes the name that built-in name; xbnNone clears the flag.
  TX97BuiltInName BuiltInName() const;
  void SetBuiltInName(TX97BuiltInName AValue);

  // Corners of a definition that is one 3-D area or one 3-D cell token;
  // anything else raises "Name is not of requested type.".
  int32_t Col1() const { return Corner(0); }
  int32_t Row1() const { return Corner(1); }
  int32_t Col2() const { return Corner(2); }
  int32_t Row2() const { return Corner(3); }
  void SetCol1(int32_t AValue) { SetCorner(0, AValue); }
  void SetRow1(int32_t AValue) { SetCorner(1, AValue); }
  void SetCol2(int32_t AValue) { SetCorner(2, AValue); }
  void SetRow2(int32_t AValue) { SetCorner(3, AValue); }
  // The EXTERNSHEET index of such a definition, -1 for any other.
  int32_t ExtSheet() const;
  // Whether the definition is one 3-D area (true) or one 3-D cell (false);
  // only meaningful when ExtSheet() >= 0.
  bool IsArea() const;
  // Turns such a definition into the matching error token (#REF!).
  void SetError();
  bool IsVBProcedure() const { return NameOptions().Contains(noVBProcedure); }

  // The tokens of the definition, and the constant data after them.
  const std::vector<uint8_t>& NameDef() const { return FNameDef; }
  int32_t NameDefLen() const { return static_cast<int32_t>(FNameDef.size()); }
  const std::vector<uint8_t>& ArrayData() const { return FArrayData; }
  void SetNameDef(std::span<const uint8_t> ATokens, std::span<const uint8_t> AArrayData = {});
  // The raw name: option byte, then the characters (a built-in name: 0 and its code).
  const std::string& RawName() const { return FName; }

  TNameOptions NameOptions() const;
  void SetNameOptions(TNameOptions AValue);
  int32_t FuncGroupId() const { return (FOptions >> 6) & 0x3F; }
  void SetFuncGroupId(int32_t AValue) { FOptions = static_cast<uint16_t>((FOptions & ~0x0FC0) | ((AValue & 0x3F) << 6)); }
  uint8_t KeyShortcut() const { return FKeyShortcut; }
  void SetKeyShortcut(uint8_t AValue) { FKeyShortcut = AValue; }
  // 0 for a name of the workbook, n for a name of sheet n - 1.
  uint16_t SheetIndex() const { return FSheetIndex; }
  void SetSheetIndex(uint16_t AValue) { FSheetIndex = AValue; }
  const std::u16string& CustomMenu() const { return FCustomMenu; }
  void SetCustomMenu(std::u16string AValue) { FCustomMenu = std::move(AValue); }
  const std::u16string& Description() const { return FDescription; }
  void SetDescription(std::u16string AValue) { FDescription = std::move(AValue); }
  const std::u16string& HelpTopic() const { return FHelpTopic; }
  void SetHelpTopic(std::u16string AValue) { FHelpTopic = std::move(AValue); }
  const std::u16string& StatusBar() const { return FStatusBar; }
  void SetStatusBar(std::u16string AValue) { FStatusBar = std::move(AValue); }
  const std::u16string& Comment() const { return FComment; }
  void SetComment(std::u16string AValue) { FComment = std::move(AValue); }
  const std::u16string& ShortcutKey() const { return FShortcutKey; }
  void SetShortcutKey(std::u16string AValue) { FShortcutKey = std::move(AValue); }
  const std::u16string& NameDefStr() const { return FNameDefStr; }
  void SetNameDefStr(std::u16string AValue) { FNameDefStr = std::move(AValue); }
  bool LoadedFormFile() const { return FLoadedFormFile; }

  // The NAME record of this name.
  void WriteRecord(TXLSStream& AStream) const;

private:
  friend class TInternalNames;
  // Offsets of the 16-bit fields of a 3-D token: col1, row1, col2, row2.
  int32_t Corner(int32_t AWhich) const;
  void SetCorner(int32_t AWhich, int32_t AValue);
  size_t CornerOffset(int32_t AWhich) const;

  TInternalNames* FParent;
  uint8_t FKeyShortcut = 0;
  uint16_t FUnused = 0;
  uint16_t FSheetIndex = 0;
  uint16_t FOptions = 0;  // the option word of the record, as read or set
  std::string FName;
  std::vector<uint8_t> FNameDef;
  std::vector<uint8_t> FArrayData;
  std::vector<uint8_t> FTail;  // record bytes after the last text, kept
  bool FRawRest = false;       // the tokens could not be walked: FTail holds all after them
  uint8_t FRawLengths[4] = {};
  std::u16string FNameDefStr, FCustomMenu, FDescription, FHelpTopic, FStatusBar, FComment, FShortcutKey;
  bool FLoadedFormFile = false;
};

// (Names, Index, Delta): name AIndex was removed and the names after it
// moved by ADelta (-1).
using TNameDeletedEvent = std::function<void(TInternalNames& ANames, int32_t AIndex, int32_t ADelta)>;

class TInternalNames {
public:
  // AEncoder compiles definitions; AGetName gives name texts when
  // definitions are decoded.
  TInternalNames(void* AOwner, TEncodeFormula* AEncoder, TBIFFNameCallback AGetName);
  TInternalNames(const TInternalNames&) = delete;
  TInternalNames& operator=(const TInternalNames&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TInternalName& Items(int32_t AIndex) { return *FItems.at(static_cast<size_t>(AIndex)); }
  const TInternalName& Items(int32_t AIndex) const { return *FItems.at(static_cast<size_t>(AIndex)); }
  TInternalName& operator[](int32_t AIndex) { return Items(AIndex); }

  // Appends an empty name.
  TInternalName* Add();
  // Appends a name with that name and definition; nothing is added when
  // either raises.
  TInternalName* Add(std::u16string_view AName, std::u16string_view ADefinition);
  // A built-in name of sheet ASheetIndex defined as the absolute area on
  // that sheet; with AUnique an existing one of that code and sheet is
  // redefined.
  TInternalName* AddBuiltInName(TX97BuiltInName ABuiltInName, bool AUnique, int32_t ACol1, int32_t ARow1,
                                int32_t ACol2, int32_t ARow2, int32_t ASheetIndex, std::u16string_view ASheetName,
                                bool AHidden);
  // The built-in name of that code on sheet ASheetIndex (0-based), nullptr when none.
  TInternalName* FindBuiltInName(TX97BuiltInName ABuiltInName, int32_t ASheetIndex);
  void DeleteBuiltInName(TX97BuiltInName ABuiltInName, int32_t ASheetIndex);
  // The first name whose formula text equals AName ignoring case, -1 when none.
  int32_t FindName(std::u16string_view AName) const;
  int32_t IndexOf(const TInternalName* AName) const;
  // Removes the name, rewrites the name tokens of the others and fires
  // OnNameDeleted.
  void Delete(int32_t AIndex);
  void Clear() { FItems.clear(); }

  // Names are checked for duplicates only outside an update; the list is
  // in an update from its creation until the first EndUpdate.
  void BeginUpdate() { FIsUpdating = true; }
  void EndUpdate() { FIsUpdating = false; }
  bool IsUpdating() const { return FIsUpdating; }

  // Appends the name of a NAME record body (BIFF8); EBIFFDataError or
  // EBIFFFormulaError when the record is shorter than it announces.
  void ReadNAME(std::span<const uint8_t> ARec);
  // One NAME record per name, in list order.
  void WriteRecords(TXLSStream& AStream) const;

  const TNameDeletedEvent& OnNameDeleted() const { return FNameDeletedEvent; }
  void SetOnNameDeleted(TNameDeletedEvent AValue) { FNameDeletedEvent = std::move(AValue); }
  TEncodeFormula* Encoder() const { return FEncoder; }
  const TBIFFNameCallback& GetNameMethod() const { return FGetNameMethod; }
  void* Owner() const { return FOwner; }

private:
  void* FOwner;
  TEncodeFormula* FEncoder;
  TBIFFNameCallback FGetNameMethod;
  TNameDeletedEvent FNameDeletedEvent;
  bool FIsUpdating = true;
  std::vector<std::unique_ptr<TInternalName>> FItems;
};

}  // namespace xls
