#include "workbook/biff/BIFF5.h"

#include <algorithm>

#include "platform/FileUtils.h"
#include "workbook/biff/XLSReadII.h"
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
    const size_t count = ABody[2] | (ABody[3] << 8);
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
  FSheets = std::make_unique<TSheets>(this, FManager, FFormulaHandler.get());
  FSheets->Add(wtSheet);
  SetVersion(xvExcel97);
}

TBIFF5::~TBIFF5() {
  if (FManager->Names97() == &FFormulaHandler->InternalNames()) FManager->SetNames97(nullptr);
  if (FManager->ExtNames97() == &FFormulaHandler->ExternalNames()) FManager->SetExtNames97(nullptr);
  FSheets.reset();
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
  FFormulaHandler->InternalNames().SetOnNameDeleted([this](TInternalNames&, int32_t, int32_t ADelta) {
    for (int32_t i = 0; i < FSheets->Count(); ++i) FSheets->GetSheet(i).NameIndexChanged(ADelta);
  });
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
  FRawChartSheets.clear();
  FFILESHARING.clear();
  FAborted = false;
  FOrigVersion = xvNone;
}

void TBIFF5::Read() {
  LoadFromStream(nullptr);
  FOrigVersion = FVersion;
}

void TBIFF5::LoadFromStream(TStream* AStream) {
  Clear();
  FSheets->ClearAll();
  // Reading replaces the workbook: the model starts empty, so that the
  // file's fonts and formats take the positions the cells refer to.
  FManager->Clear();
  FManager->SetNames97(&FFormulaHandler->InternalNames());
  FManager->SetExtNames97(&FFormulaHandler->ExternalNames());
  FManager->BeforeRead();
  struct TFinish {
    TBIFF5* Self;
    ~TFinish() {
      if (Self->FSheets->Count() == 0) {
        Self->Clear();
        Self->FSheets->Add(wtSheet);
      }
      Self->FManager->AfterRead();
    }
  } finish{this};
  {
    TXLSReadII reader(this);
    // Drawings, notes, charts and controls have no model yet: they stay raw
    // whatever SkipDrawing says.
    reader.SetSkipMSO(true);
    reader.LoadFromStream(AStream);
  }
  FManager->SetVersion(FVersion);
  const std::filesystem::path folder = PathFromText(FFilename).parent_path();
  FFormulaHandler->ExternalNames().SetFilePath(folder.empty() ? std::u16string() : PathToText(folder));
  if (FAfterLoad) FAfterLoad(this);
  FRecords.PostCheck();
  for (int32_t i = 0; i < FSheets->Count(); ++i) FSheets->GetSheet(i).AfterFileRead(FVersion);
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
  return FFILESHARING.size() > 1 && (FFILESHARING[0] | (FFILESHARING[1] << 8)) == 1;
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
