#include "workbook/api/XLSNames.h"

#include <algorithm>
#include <vector>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "platform/ScopeGuard.h"
#include "platform/StringList.h"
#include "platform/Unicode.h"
#include "workbook/formula/XLSFormulaEncoder.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSPtgs.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

// Longest name text a workbook file can hold.
constexpr size_t kXLSNamesMaxText = 255;
// Highest sheet position the compiled formulas of names can hold.
constexpr int32_t kXLSNamesMaxSheet = 254;

bool XLSNamesAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// A name must read back as a name in a formula: it starts with a letter,
// "_" or "\", goes on with letters, digits, "_", ".", "\" or "?", and is
// neither a cell reference (A1 or R1C1, any case) nor a Boolean.
bool XLSNamesValidText(std::u16string_view AText) {
  if (AText.empty() || AText.size() > kXLSNamesMaxText) return false;
  const char16_t first = AText[0];
  if (!XLSNamesAsciiLetter(first) && first != u'_' && first != u'\\' && first < 192) return false;
  std::u16string upper;
  for (const char16_t c : AText) {
    const bool ok = XLSNamesAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.' || c == u'\\' ||
                    c == u'?' || c >= 192;
    if (!ok) return false;
    upper += AsciiUpperChar(c);
  }
  return !LooksLikeReferenceOrBoolean(upper);
}

bool XLSNamesBlankOnly(std::u16string_view AText) {
  return std::all_of(AText.begin(), AText.end(), [](char16_t c) { return c <= u' '; });
}

// The simple kind and area of a name's code.
void XLSNamesDeriveKind(const TXLSFormulaHandler* AFormulas, TXc12DefinedName& AName) {
  TXLS3dCellArea area;
  TXc12SimpleNameType kind = xsntNone;
  if (AName.Ptgs() && AFormulas) kind = PtgsToSimpleName(AFormulas->Context(), AName.Ptgs(), AName.PtgsSz(), area);
  AName.SetSimpleName(kind);
  if (kind != xsntNone) AName.SimpleArea() = area;
}

// The text a name is known by: its own, or a built-in name's.
std::u16string XLSNamesText(const TXc12DefinedName& AName) {
  return AName.BuiltIn() == bnNone ? AName.Name() : BuiltInNameText(AName.BuiltIn());
}

}  // namespace

// ---- One name --------------------------------------------------------------------------------------

TXLSNames* TXLSName::Parent() const {
  return FManager ? dynamic_cast<TXLSNames*>(&FManager->Workbook().DefinedNames()) : nullptr;
}

void TXLSName::SetName(std::u16string_view AValue) {
  TXLSNames* parent = Parent();
  if (parent && !parent->CheckNewText(AValue, LocalSheetId())) return;
  // Stored as given: a text that reads like a built-in name stays a text.
  TXc12DefinedName::SetName(u"");
  SetNameText(std::u16string(AValue));
  if (parent) parent->InvalidateHash();
}

std::u16string TXLSName::SimpleText() const {
  if (!FManager) return {};
  const TXc12DataWorksheets& sheets = FManager->Worksheets();
  if (SheetIndex() < 0 || SheetIndex() >= sheets.Count()) return {};
  // The flags of the area say which parts are absolute in the engine's own
  // code; the references of a 97 file's names are shown absolute, as they
  // nearly always are.
  const TXLS3dCellArea& a = SimpleArea();
  const bool own = Ptgs() && (Ptgs()[0] == xptgRef3d || Ptgs()[0] == xptgArea3d);
  const std::u16string sheet = sheets.Items(SheetIndex())->QuotedName() + u"!";
  if (!own) {
    if (SimpleName() == xsntRef) return sheet + CellToA1TextAbs(Col1(), Row1(), true, true);
    return sheet + AreaToA1TextAbs(Col1(), Row1(), Col2(), Row2(), true, true, true, true);
  }
  if (SimpleName() == xsntRef)
    return sheet + CellToA1TextAbs(Col1(), Row1(), (a.Col1 & XLS_PTGS_COLABS) != 0,
                                   (static_cast<uint32_t>(a.Row1) & XLS_PTGS_ROWABS) != 0);
  return sheet + PackedAreaToA1Text(a.Col1, a.Row1, a.Col2, a.Row2);
}

bool TXLSName::FixedText(std::u16string& AText) const {
  switch (SimpleName()) {
    case xsntRef:
    case xsntArea: AText = SimpleText(); return !AText.empty();
    case xsntError: AText = u"#REF!"; return true;
    default: return false;
  }
}

std::u16string TXLSName::Definition() const {
  std::u16string text;
  if (FixedText(text)) return text;
  if (!Ptgs() || !FFormulas) return {};
  try {
    return FFormulas->DecodeFormula(nullptr, LocalSheetId(), Ptgs(), PtgsSz(), false);
  } catch (const EXLSException&) {
    // Code that does not decode (a damaged file's) shows the text it came with.
    return TXc12DefinedName::Content();
  }
}

std::u16string TXLSName::Content() const {
  std::u16string text;
  if (FixedText(text)) return text;
  if (Ptgs() && FFormulas) {
    try {
      text = FFormulas->DecodeFormula(nullptr, LocalSheetId(), Ptgs(), PtgsSz(), true);
      if (!text.empty() && text != u"???") return text;
    } catch (const EXLSException&) {
      // The stored text below is all there is to write.
    }
  }
  return TXc12DefinedName::Content();
}

bool TXLSName::Compile(bool AOnRead) {
  if (!Ptgs() && FFormulas) {
    const std::u16string text = TXc12DefinedName::Content();
    std::vector<TXLSPtgs> code;
    if (AOnRead) {
      // A file's name that does not compile keeps its text for the writers.
      if (!text.empty() && FFormulas->EncodeFormulaOnRead(text, code, -1, -1, -1))
        SetPtgs(code.data(), static_cast<int32_t>(code.size()));
    } else {
      const int32_t size = FFormulas->EncodeFormula(text, code, -1);
      if (size <= 0) {
        if (FManager) FManager->Errors()->Error(u"", kErrFmlSheetName);
      } else {
        SetPtgs(code.data(), size);
      }
    }
  }
  Update();
  return Ptgs() != nullptr;
}

void TXLSName::SetDefinition(std::u16string_view AValue) {
  ClearPtgs();
  SetSimpleName(xsntNone);
  SetContent(std::u16string(AValue));
  Compile(false);
}

void TXLSName::Update() { XLSNamesDeriveKind(FFormulas, *this); }

bool TXLSName::Hit(int32_t ASheetIndex, int32_t ACol, int32_t ARow) const {
  if (SimpleName() != xsntRef && SimpleName() != xsntArea) return false;
  if (ASheetIndex != SheetIndex()) return false;
  if (SimpleName() == xsntRef) return ACol == Col1() && ARow == Row1();
  return ACol >= Col1() && ACol <= Col2() && ARow >= Row1() && ARow <= Row2();
}

// ---- The list -------------------------------------------------------------------------------------

TXLSName* TXLSNames::Fail(const std::u16string& AText, int32_t AErrorNo) const {
  if (FManager) FManager->Errors()->Error(AText, AErrorNo);
  return nullptr;
}

bool TXLSNames::CheckNewText(std::u16string_view AName, int32_t ALocalSheetId) const {
  int32_t error = 0;
  if (XLSNamesBlankOnly(AName))
    error = kErrNameEmpty;
  else if (!XLSNamesValidText(AName))
    error = kErrInvalidName;
  else if ((ALocalSheetId >= 0 && FindIdInSheet(AName, ALocalSheetId) >= 0) || Find(AName))
    error = kErrNameDefined;  // a name of one sheet never shares its text with a workbook-level one either
  if (error == 0) return true;
  Fail(error == kErrNameEmpty ? std::u16string() : std::u16string(AName), error);
  return false;
}

TXLSName* TXLSNames::Add(std::u16string_view AName, std::u16string_view ADefinition, int32_t ALocalSheetId) {
  if (!CheckNewText(AName, ALocalSheetId)) return nullptr;
  if (ALocalSheetId < -1 || (FManager && ALocalSheetId >= FManager->Worksheets().Count()))
    return Fail(U16(std::to_string(ALocalSheetId)), kErrFmlUnknownSheet);
  TXc12DefinedName* added = TXc12DefinedNames::Add(AName, ALocalSheetId);
  auto* name = static_cast<TXLSName*>(added);
  // A definition that does not compile adds nothing.
  auto undo = OnScopeFailure([&] { DeleteItem(added); });
  name->SetDefinition(ADefinition);
  const bool compiled = name->Ptgs() != nullptr;
  undo.Dismiss();
  if (!compiled) {
    DeleteItem(added);
    return nullptr;
  }
  // The 97 writer writes the names of the model, and formulas of a 97
  // workbook find names in the model too: the model's name is all a 97
  // workbook needs.
  return name;
}

TXLSName* TXLSNames::Add(std::u16string_view AName, std::u16string_view ADefinition,
                         std::u16string_view ASheetName) {
  const int32_t sheet = FManager ? FManager->Worksheets().Find(ASheetName) : -1;
  if (sheet < 0) return Fail(std::u16string(ASheetName), kErrFmlUnknownSheet);
  return Add(AName, ADefinition, sheet);
}

TXLSName* TXLSNames::Add(std::u16string_view AName, std::u16string_view ASheetName, int32_t ACol, int32_t ARow) {
  if (!CellInSheetLimits(ACol, ARow)) return Fail(u"", kErrFmlCellRef);
  return AddSheetReference(AName, ASheetName, CellToA1TextAbs(ACol, ARow, true, true));
}

TXLSName* TXLSNames::Add(std::u16string_view AName, std::u16string_view ASheetName, int32_t ACol1, int32_t ARow1,
                         int32_t ACol2, int32_t ARow2) {
  if (!CellInSheetLimits(ACol1, ARow1) || !CellInSheetLimits(ACol2, ARow2))
    return Fail(u"", kErrFmlCellRef);
  return AddSheetReference(AName, ASheetName, AreaToA1TextAbs(ACol1, ARow1, ACol2, ARow2, true, true, true, true));
}

TXLSName* TXLSNames::AddSheetReference(std::u16string_view AName, std::u16string_view ASheetName,
                                       const std::u16string& AReference) {
  const int32_t sheet = FManager ? FManager->Worksheets().Find(ASheetName) : -1;
  if (sheet < 0) return Fail(std::u16string(ASheetName), kErrFmlUnknownSheet);
  // Quoted where a reference needs it, so that any sheet name compiles.
  return Add(AName, QuoteSheetName(FManager->Worksheets().Items(sheet)->Name()) + u"!" + AReference, -1);
}

TXLSName* TXLSNames::Find(std::u16string_view AName) const {
  const int32_t index = FindId(AName, -1);
  if (index < 0) return nullptr;
  TXLSName* name = Items(index);
  return name->Deleted() ? nullptr : name;
}

TXLSName* TXLSNames::Hit(int32_t ASheetIndex, int32_t ACol, int32_t ARow) const {
  for (int32_t i = 0; i < Count(); ++i) {
    TXLSName* name = Items(i);
    if (!name->Deleted() && name->Hit(ASheetIndex, ACol, ARow)) return name;
  }
  return nullptr;
}

void TXLSNames::ToStrings(int32_t ASheetId, TStringList& AList, bool ASetObject) const {
  for (int32_t i = 0; i < Count(); ++i) {
    TXLSName* name = Items(i);
    if (name->Deleted() || (name->LocalSheetId() != -1 && name->LocalSheetId() != ASheetId)) continue;
    AList.AddObject(XLSNamesText(*name), ASetObject ? reinterpret_cast<intptr_t>(name) : 0);
  }
}

void TXLSNames::DumpNames(TStringList& AList) const {
  const auto quoted = [](const std::u16string& AText) { return u"\"" + AText + u"\""; };
  for (int32_t i = 0; i < Count(); ++i) {
    const TXLSName* name = Items(i);
    if (name->Deleted()) continue;
    const std::u16string text = XLSNamesText(*name);
    std::u16string scope = u"Workbook";
    const int32_t local = name->LocalSheetId();
    if (local >= 0 && FManager && local < FManager->Worksheets().Count())
      scope = FManager->Worksheets().Items(local)->Name();
    AList.Add(quoted(text) + u"," + quoted(name->Definition()) + u"," + quoted(scope));
  }
}

void TXLSNames::UpdateSimpleName(TXc12DefinedName& AName) const { XLSNamesDeriveKind(FFormulas, AName); }

TXLSNames::TXLSNames(TXLSClassFactory* AClassFactory, TXLSFormulaHandler* AFormulas, TXc12Manager* AManager)
    : TXc12DefinedNames(AClassFactory), FFormulas(AFormulas), FManager(AManager) {
  if (FManager) FManager->ObjectList().Register(*this, sooFormulas);
}

void TXLSNames::FollowEdit(const TSheetEdit& AEdit) {
  if (const TBlockCopyEdit* move = AEdit.As<TBlockCopyEdit>(); move && move->Move && AEdit.ToWorkbook()) {
    FollowFilterMove(AEdit.Sheet, *move);
    return;
  }
  const TLineEdit* lines = AEdit.As<TLineEdit>();
  if (!lines || !AEdit.ToWorkbook() || !AEdit.Code || !FFormulas) return;
  const bool rows = lines->Rows;
  const int32_t at = static_cast<int32_t>(lines->At), delta = static_cast<int32_t>(lines->Delta);
  std::vector<TXLSPtgs> code;
  for (int32_t i = 0; i < Count(); ++i) {
    TXc12DefinedName* name = TXc12DefinedNames::Items(i);
    if (name->Deleted() || name->VbProcedure() || name->Function_() || !name->Ptgs()) continue;
    code.assign(name->Ptgs(), name->Ptgs() + name->PtgsSz());
    if (rows)
      FFormulas->AdjustCellRowsChanged(code.data(), name->PtgsSz(), AEdit.Sheet, at, delta);
    else
      FFormulas->AdjustCellColsChanged(code.data(), name->PtgsSz(), AEdit.Sheet, at, delta);
    if (std::equal(code.begin(), code.end(), name->Ptgs())) continue;
    const bool simple = name->SimpleName() == xsntArea || name->SimpleName() == xsntRef;
    name->SetPtgs(code.data(), static_cast<int32_t>(code.size()));
    UpdateSimpleName(*name);
    // The filter's area is gone, and the filter with it: so is its name.
    if (name->BuiltIn() == bnFilterDatabase && simple && name->SimpleName() != xsntArea &&
        name->SimpleName() != xsntRef)
      DeleteItem(name);
  }
}

void TXLSNames::FollowFilterMove(int32_t ASheet, const TBlockCopyEdit& AMove) {
  TXc12DefinedName* name = FindBuiltIn(bnFilterDatabase, ASheet);
  if (!name || name->Deleted() || !name->Ptgs()) return;
  const TXc12SimpleNameType kind = name->SimpleName();
  const TXLS3dCellArea& a = name->SimpleArea();
  if ((kind != xsntArea && kind != xsntRef) || a.SheetIndex != ASheet) return;
  // The simple area carries the absolute flags (bit 15 of a column, bit 31
  // of a row).
  const TXLSCellArea area = MakeCellArea(a.Col1 & XLS_PTGS_COLMASK, static_cast<int32_t>(a.Row1 & XLS_PTGS_ROWMASK),
                                         a.Col2 & XLS_PTGS_COLMASK, static_cast<int32_t>(a.Row2 & XLS_PTGS_ROWMASK));
  if (!AMove.Carries(area)) return;
  std::vector<TXLSPtgs> code(name->Ptgs(), name->Ptgs() + name->PtgsSz());
  const auto moveRow = [&](TXLSPtgs* AField) {
    const uint32_t f = LoadLE32(AField);
    StoreLE32(AField, ((f & XLS_PTGS_ROWMASK) + static_cast<uint32_t>(AMove.DeltaRow)) | (f & ~XLS_PTGS_ROWMASK));
  };
  const auto moveCol = [&](TXLSPtgs* AField) {
    const uint16_t f = LoadLE16(AField);
    StoreLE16(AField, static_cast<uint16_t>(((f & XLS_PTGS_COLMASK) + AMove.DeltaCol) | (f & ~XLS_PTGS_COLMASK)));
  };
  if (code.size() == 14 && code[0] == xptgArea3d) {
    moveRow(code.data() + 1);
    moveRow(code.data() + 5);
    moveCol(code.data() + 9);
    moveCol(code.data() + 11);
  } else if (code.size() == 8 && code[0] == xptgRef3d) {
    moveRow(code.data() + 1);
    moveCol(code.data() + 5);
  } else {
    return;
  }
  name->SetPtgs(code.data(), static_cast<int32_t>(code.size()));
  UpdateSimpleName(*name);
}

void TXLSNames::AfterRead() {
  for (int32_t i = 0; i < Count(); ++i) {
    TXLSName* name = Items(i);
    if (!name->Deleted()) name->Compile(true);
  }
}

void TXLSNames::AdjustSheetIndex(int32_t ASheetIndex, int32_t ACount) {
  if (ACount == 0) return;
  const int32_t last = ACount < 0 ? ASheetIndex - ACount - 1 : -1;  // last deleted sheet
  std::vector<TXLSPtgs> code;
  for (int32_t i = 0; i < Count(); ++i) {
    TXLSName* name = Items(i);
    if (name->Deleted()) continue;
    const int32_t local = name->LocalSheetId();
    if (ACount < 0 && local >= ASheetIndex && local <= last) {
      // A name of a deleted sheet goes with it.
      DeleteItem(name);
      continue;
    }
    if (local >= 0 && (ACount < 0 ? local > last : local >= ASheetIndex)) name->SetLocalSheetId(local + ACount);
    // The code follows the sheets in any case: the file writers use it.
    if (name->Ptgs() && FFormulas) {
      code.assign(name->Ptgs(), name->Ptgs() + name->PtgsSz());
      FFormulas->AdjustSheetIndex(code.data(), name->PtgsSz(), ASheetIndex, ACount);
      name->SetPtgs(code.data(), static_cast<int32_t>(code.size()));
    }
    const TXc12SimpleNameType kind = name->SimpleName();
    if (kind != xsntRef && kind != xsntArea) {
      if (kind == xsntNone) name->Update();
      continue;
    }
    TXLS3dCellArea& area = name->SimpleArea();
    if (area.SheetIndex < ASheetIndex) continue;
    bool gone;
    if (ACount < 0) {
      gone = area.SheetIndex <= last;
      if (!gone) area.SheetIndex += ACount;
    } else {
      area.SheetIndex += ACount;
      gone = area.SheetIndex > kXLSNamesMaxSheet;
    }
    if (gone) {
      name->SetSimpleName(xsntError);
      area.SheetIndex = -1;
    }
  }
}

}  // namespace xls
