#include "workbook/biff/BIFF5.h"

#include <algorithm>

#include "platform/CaseMap.h"
#include "platform/CompoundFile.h"
#include "platform/FileUtils.h"
#include "platform/LittleEndian.h"
#include "platform/ScopeGuard.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/XLSReadII.h"
#include "workbook/biff/XLSWriteII.h"
#include "workbook/biff/escher/EscherGroup.h"
#include "workbook/biff/escher/KeptDrawings.h"
#include "workbook/biff/vba/XLSVBA.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

// ---- TStyles ---------------------------------------------------------------------------------

const std::vector<uint8_t>& TStyles::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

void TStyles::Add(std::span<const uint8_t> ABody) {
  size_t size = 4;
  if (ABody.size() >= 2 && ABody[1] <= 15 && ABody.size() >= 5) {
    // A user-defined style: the name follows the XF word.
    const size_t count = LoadLE16(&ABody[2]);
    if (count > 0) size += ABody[4] == 0 ? count + 1 : ABody[4] == 1 ? 2 * count + 1 : count;
  }
  size = std::min(size, ABody.size());
  FItems.emplace_back(ABody.begin(), ABody.begin() + static_cast<std::ptrdiff_t>(size));
}

// ---- TBIFF5 ----------------------------------------------------------------------------------

TBIFF5::TBIFF5(TXc12Manager* AManager) : FManager(AManager) {
  if (!FManager) throw EXLSException("TBIFF5 needs a workbook manager");
  // The palette belongs to the workbook: a new BIFF object starts from the
  // default colours.
  FManager->Palette().PaletteBGR = DefaultPaletteBGR;
  FManager->Palette().PaletteRGB = DefaultPaletteRGB;
  FRecords.SetDefaultData();
  FFormulaHandler = std::make_unique<TFormulaHandler>(this);
  TFormatSettings settings = FManager->FormatSettings();
  settings.StrTRUE = u"TRUE";
  settings.StrFALSE = u"FALSE";
  FFormulaHandler->SetFormatSettings(settings);
  InstallCallbacks();
  FManager->SetNames97(&FFormulaHandler->InternalNames());
  FManager->SetExtNames97(&FFormulaHandler->ExternalNames());
  FMSOPictures = std::make_unique<TEscherGroup>();
  FSheets = std::make_unique<TSheets>(this, FManager, FFormulaHandler.get());
  FSheets->Add(wtSheet);
  SetVersion(xvExcel97);
  FManager->ObjectList().Register(FKeptCharts, sooFormulas);
}

TBIFF5::~TBIFF5() {
  if (FManager->Names97() == &FFormulaHandler->InternalNames()) FManager->SetNames97(nullptr);
  if (FManager->ExtNames97() == &FFormulaHandler->ExternalNames()) FManager->SetExtNames97(nullptr);
  FSheets.reset();
}

void TBIFF5::SetReadMacros(bool AValue) {
  if (!AValue)
    FVBA.reset();
  else if (!FVBA)
    FVBA = std::make_unique<TXLSVBA>();
}

void TBIFF5::InstallCallbacks() {
  FFormulaHandler->SetOnSheetName([this](std::u16string_view AName, int32_t& AIndex, int32_t& ACount) {
    const TSheet* sheet = FSheets->SheetByName(AName);
    AIndex = sheet ? sheet->Index() : -1;
    ACount = sheet ? FSheets->Count() : 0;
  });
  FFormulaHandler->SetOnSheetData(
      [this](int32_t AKind, int32_t AIndex, std::u16string& AText, int32_t, int32_t) {
        if (AKind == 0) {
          if (AIndex >= 0 && AIndex < FSheets->Count()) AText = FSheets->GetSheet(AIndex).Name();
        } else if (AKind == 1) {
          AText.clear();
        }
      });
  // Formulas refer to the workbook's defined names by their position in
  // the model's list, the order in which the NAME records are written.
  FFormulaHandler->Set_OnName([this](std::u16string_view AName, int32_t& AIndex) { FindModelName(AName, AIndex); });
  FFormulaHandler->SetOnNameText([this](int32_t AIndex, std::u16string& AText) { return ModelNameText(AIndex, AText); });
  FFormulaHandler->InternalNames().SetOnNameDeleted([this](TInternalNames&, int32_t, int32_t ADelta) {
    for (int32_t i = 0; i < FSheets->Count(); ++i) FSheets->GetSheet(i).NameIndexChanged(ADelta);
  });
}

namespace {

// The built-in names by their code in the file.
constexpr std::u16string_view kBuiltInNames[] = {
    u"Consolidate_Area", u"Auto_Open",      u"Auto_Close",      u"Extract",     u"Database",
    u"Criteria",         u"Print_Area",     u"Print_Titles",    u"Recorder",    u"Data_Form",
    u"Auto_Activate",    u"Auto_Deactivate", u"Sheet_Title",    u"_FilterDatabase"};

// A name's own text: a built-in name with the "_xlnm." prefix; a deleted
// one as the writer keeps its place.
std::u16string OwnNameText(const TXc12DefinedName& AName, int32_t AIndex) {
  if (AName.Deleted()) return u"_DeletedName" + U16(std::to_string(AIndex + 1));
  if (AName.Unused97() != 0) {
    if (AName.Unused97() < std::size(kBuiltInNames)) return u"_xlnm." + std::u16string(kBuiltInNames[AName.Unused97()]);
    return u"_xlnm.#" + U16(std::to_string(AName.Unused97()));
  }
  if (AName.BuiltIn() != bnNone) return BuiltInNameText(AName.BuiltIn());
  return AName.Name();
}

}  // namespace

bool TBIFF5::ModelNameText(int32_t AIndex, std::u16string& AText) const {
  const TXc12DefinedNames& names = FManager->Workbook().DefinedNames();
  if (AIndex < 0 || AIndex >= names.Count()) return false;
  const TXc12DefinedName& name = *names.Items(AIndex);
  AText = OwnNameText(name, AIndex);
  if (name.LocalSheetId() < 0 || name.Deleted()) return true;
  // A name of one sheet is qualified with its sheet when its text alone
  // would find another name.
  const std::u16string upper = UnicodeUpperCase(AText);
  for (int32_t i = 0; i < names.Count(); ++i) {
    if (i != AIndex && UnicodeUpperCase(OwnNameText(*names.Items(i), i)) == upper) {
      const TXc12DataWorksheets& sheets = FManager->Worksheets();
      if (name.LocalSheetId() < sheets.Count())
        AText = QuoteSheetName(sheets.Items(name.LocalSheetId())->Name()) + u"!" + AText;
      break;
    }
  }
  return true;
}

void TBIFF5::FindModelName(std::u16string_view AName, int32_t& AIndex) const {
  AIndex = -1;
  const TXc12DefinedNames& names = FManager->Workbook().DefinedNames();
  auto matches = [&](int32_t AAt, const std::u16string& AUpper) {
    const std::u16string own = UnicodeUpperCase(OwnNameText(*names.Items(AAt), AAt));
    return own == AUpper || (own.size() > 6 && own.compare(0, 6, u"_XLNM.") == 0 && own.substr(6) == AUpper);
  };
  const size_t bang = AName.rfind(u'!');
  if (bang != std::u16string_view::npos && bang > 0) {
    // "Sheet!Name": the name of that sheet.
    std::u16string sheetName;
    if (!UnquoteSheetName(AName.substr(0, bang), sheetName)) return;
    const TSheet* sheet = FSheets->SheetByName(sheetName);
    if (!sheet) return;
    const std::u16string upper = UnicodeUpperCase(AName.substr(bang + 1));
    for (int32_t i = 0; i < names.Count(); ++i)
      if (names.Items(i)->LocalSheetId() == sheet->Index() && !names.Items(i)->Deleted() && matches(i, upper)) {
        AIndex = i;
        return;
      }
    return;
  }
  // A name of the workbook before the names of single sheets.
  const std::u16string upper = UnicodeUpperCase(AName);
  for (int32_t i = 0; i < names.Count(); ++i) {
    if (names.Items(i)->Deleted() || !matches(i, upper)) continue;
    if (names.Items(i)->LocalSheetId() < 0) {
      AIndex = i;
      return;
    }
    if (AIndex < 0) AIndex = i;
  }
}

void TBIFF5::SetVersion(TExcelVersion AValue) {
  FVersion = AValue;
  FMaxBuffsize = AValue < xvExcel97 ? kMaxRecordSize50 : kMaxRecordSize97;
}

TXc12Fonts& TBIFF5::Fonts() const { return FManager->StyleSheet().Fonts(); }

void TBIFF5::Clear() {
  FFormulaHandler->Clear();
  FRecords.SetDefaultData();
  FWriteDefaultData = true;
  for (int32_t i = 0; i < FSheets->Count(); ++i) FSheets->GetSheet(i).ClearData();
  FStyles.Clear();
  FExtraObjects.Clear();
  if (FVBA) FVBA->Clear();
  FSheetCharts.Clear();
  FMSOPictures->Clear();
  FDrawingGroupState = TDrawingReadState();
  FFILESHARING.clear();
  FAborted = false;
  FOrigVersion = xvNone;
  FReadVersion = xvNone;
  FPlaceholderFont = -1;
  FOriginals.Clear();
}

void TBIFF5::Read() {
  Load([this](TXLSReadII& AReader) { AReader.LoadFromFile(PathFromText(FFilename)); });
}

void TBIFF5::LoadFromStream(TStream& AStream) {
  Load([&](TXLSReadII& AReader) { AReader.LoadFromStream(AStream); });
}

void TBIFF5::LoadFromStorage(std::unique_ptr<TCompoundFile> AStorage) {
  Load([&](TXLSReadII& AReader) { AReader.LoadFromStorage(std::move(AStorage)); });
}

void TBIFF5::Load(const std::function<void(TXLSReadII&)>& ARead) {
  Clear();
  FSheets->ClearAll();
  // Reading replaces the workbook: the model starts empty, so that the
  // file's fonts and formats take the positions the cells refer to.
  FManager->Clear();
  FManager->SetNames97(&FFormulaHandler->InternalNames());
  FManager->SetExtNames97(&FFormulaHandler->ExternalNames());
  FManager->BeforeRead();
  bool read = false;
  auto finish = OnScopeExit([this, &read] {
    if (FSheets->Count() == 0) {
      Clear();
      FSheets->Add(wtSheet);
      read = false;
    }
    // The model's sheets are made: what each BIFF sheet keeps follows the
    // edits of the sheet at its position.
    FSheets->LinkModelSheets();
    FManager->AfterRead();
    if (!read) {
      FOriginals.Clear();
      return;
    }
    // What the writer makes of the model now tells it at a save which
    // parts were changed since.
    try {
      TXLSWriteII(this).MakeSnapshot();
    } catch (const std::exception&) {
      FOriginals.Clear();
    }
  });
  {
    // The reader keeps every drawing record raw; the drawings are parsed
    // from there once the whole file is read.
    TXLSReadII reader(this);
    ARead(reader);
  }
  FManager->SetVersion(FVersion);
  const std::filesystem::path folder = PathFromText(FFilename).parent_path();
  FFormulaHandler->ExternalNames().SetFilePath(folder.empty() ? std::u16string() : PathToText(folder));
  if (FAfterLoad) FAfterLoad(this);
  FRecords.PostCheck();
  for (int32_t i = 0; i < FSheets->Count(); ++i) FSheets->GetSheet(i).AfterFileRead(FVersion);
  FReadVersion = FVersion;
  FOrigVersion = FVersion;
  // The reader puts a placeholder where the format's font index 4 would be
  // once the file has four fonts.
  FPlaceholderFont = FManager->StyleSheet().Fonts().Count() >= 6 ? 5 : -1;
  // Charts resolve their font indexes with the numbering set just above.
  ParseKeptDrawings(*this, !FSkipDrawing && FVersion == xvExcel97);
  read = true;
}

void TBIFF5::Write() { WriteToStream(nullptr); }

void TBIFF5::WriteToStream(TStream* AStream) {
  if (FVersion != xvExcel97 && FVersion != FReadVersion) {
    if (FVersion == xvExcel21 || FVersion == xvExcel30) throw EXLSException("Can not write Excel 2.1/3.0 files");
    throw EXLSException("Workbooks are written as BIFF8 only (Excel 97-2003): BIFF5 and older can not be written");
  }
  FAborted = false;
  if (FProgressEvent) FProgressEvent(0);
  TXLSWriteII writer(this);
  writer.WriteToStream(AStream);
  if (FProgressEvent) FProgressEvent(100);
}

void TBIFF5::Abort() {
  Clear();
  FAborted = true;
}

void TBIFF5::GetExternNameValue(int32_t ANameIndex, int32_t ASheetIndex, TFormulaValue& AValue) const {
  FFormulaHandler->ExternalNames().GetNameValue(ASheetIndex, ANameIndex, AValue);
}

uint32_t TBIFF5::GetPalette(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= kXc12PaletteSize) throw EXLSException("Palette index out of range");
  return FManager->Palette().PaletteBGR[static_cast<size_t>(AIndex)];
}

void TBIFF5::SetPalette(int32_t AIndex, uint32_t AValue) {
  if (AIndex < 8 || AIndex >= kXc12PaletteSize) throw EXLSException("Palette index out of range");
  TXc12Palette& palette = FManager->Palette();
  palette.PaletteBGR[static_cast<size_t>(AIndex)] = AValue;
  palette.PaletteRGB[static_cast<size_t>(AIndex)] =
      AIndex >= 64 ? AValue : ((AValue & 0xFF) << 16) | (AValue & 0xFF00) | ((AValue >> 16) & 0xFF);
}

void TBIFF5::SetStrTRUE(std::u16string AValue) {
  TFormatSettings settings = FFormulaHandler->FormatSettings();
  settings.StrTRUE = std::move(AValue);
  FFormulaHandler->SetFormatSettings(settings);
}

void TBIFF5::SetStrFALSE(std::u16string AValue) {
  TFormatSettings settings = FFormulaHandler->FormatSettings();
  settings.StrFALSE = std::move(AValue);
  FFormulaHandler->SetFormatSettings(settings);
}

bool TBIFF5::RecomendReadOnly() const {
  return FFILESHARING.size() > 1 && LoadLE16(&FFILESHARING[0]) == 1;
}

void TBIFF5::SetRecomendReadOnly(bool AValue) {
  if (AValue) {
    if (FFILESHARING.size() < 2) FFILESHARING.assign(6, 0);
    FFILESHARING[0] = 1;
    FFILESHARING[1] = 0;
  } else if (FFILESHARING.size() >= 2) {
    FFILESHARING[0] = 0;
    FFILESHARING[1] = 0;
    if (std::all_of(FFILESHARING.begin(), FFILESHARING.end(), [](uint8_t b) { return b == 0; })) FFILESHARING.clear();
  }
}

}  // namespace xls
