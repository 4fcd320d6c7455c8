#include "app/DeclarationWork.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include "app/EngineBridge.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSReadFailures.h"
#include "workbook/api/XLSWorksheet.h"

namespace xls {

namespace {

constexpr const char16_t* KSupportsPatterns[scCount] = {u"^REFER1$", u"^CEAN13$", u"^(QTEVN2|QTAVN2)$",
                                                        u"^TSUPPO$", u"^NBTISU$", u"^ISUPPO$"};
// Fixed places of the titles declaration (zero-based).
constexpr int32_t KTitresHeaderRow = 2;
constexpr int32_t KTitresFirstRow = 3;
constexpr int32_t KTitresIsrcCol = 19;
constexpr int32_t KTitresQteCol = 26;
constexpr int32_t KSupportsHeaderRow = 2;
constexpr int32_t KSupportsFirstRow = 3;
// The reading's bar: its steps, and those of them the reading of the three
// workbooks takes before any row is matched. Reading a large export takes
// several times as long as matching its rows.
constexpr int32_t KProgressBarSteps = 1000;
constexpr int32_t KProgressReadSteps = 800;

std::u16string ErrorText(const std::exception& AError) {
  if (auto e = dynamic_cast<const EXLSException*>(&AError)) return e->Message();
  return U16(AError.what());
}

int32_t AddClamped(int32_t A, int32_t B) {
  const int64_t sum = int64_t{A} + B;
  return static_cast<int32_t>(
      std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The engine's failures are in English and do not say which workbook they
// concern: the user sees the file named in French before the engine's text.
std::u16string FileFailure(const std::u16string& AWhat, const std::u16string& AFile, const std::exception& AError,
                           const std::u16string& AExplained = {}) {
  return AWhat + u" « " + AFile.substr(AFile.find_last_of(u'/') + 1) + u" » : " + AExplained + ErrorText(AError);
}

// A declaration is calculated before it is saved: the totals it stores (a
// SUM under the quantity column) are what programs that show stored
// results display, so they must follow the quantities just written.
void WriteWorkbook(TXLSSpreadsheet& AXls, bool ACalculate = false) {
  try {
    if (ACalculate) AXls.Calculate();
    AXls.Write();
  } catch (const std::exception& e) {
    throw EXLSException(FileFailure(u"Impossible d'enregistrer le fichier", AXls.Filename(), e));
  }
}

// A declaration is saved in place; a file the user made read-only is
// refused before anything is written (an atomic save would replace it).
void CheckWritable(const std::u16string& AFile) {
  namespace fs = std::filesystem;
  const std::string name = U8(AFile);
  std::error_code ec;
  const fs::file_status status = fs::status(fs::u8path(name), ec);
  if (ec || !fs::exists(status)) return;  // the save reports what is wrong
  // The file's own read-only flag counts even for a user the system lets
  // write anyway.
  const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((status.permissions() & write) == fs::perms::none || ::access(name.c_str(), W_OK) != 0)
    throw EXLSException(u"Le fichier " + AFile + u" est protégé en écriture : il n'a pas été modifié.");
}

// Rows of a declaration's first sheet from its first line on.
int64_t DeclarationRows(TXLSSpreadsheet& AXls, int32_t AFirstRow) {
  if (AXls.Count() < 1) return 0;
  return std::max(0, AXls.Items(0)->LastRow() - AFirstRow + 1);
}

// The quantity of each declaration line matched by hand: what the automatic
// matching of this reading wrote there (nothing when it wrote nothing) plus
// every sale matched to it by hand. What the file held before the reading is
// not counted.
std::map<int32_t, int32_t> HandTotals(const TMemTable& ASales, const std::map<int32_t, int32_t>& AAuto) {
  std::map<int32_t, int32_t> totals;
  for (int32_t r = 0; r < ASales.RecordCount(); ++r) {
    if (!TKelmTables::IsMatchedByHand(ASales, r)) continue;
    const int32_t n = ASales.AsInteger(r, sfNumLigneKelm);
    const auto automatic = AAuto.find(n);
    const auto total = totals.try_emplace(n, automatic == AAuto.end() ? 0 : automatic->second).first;
    total->second = AddClamped(total->second, ASales.AsInteger(r, sfQte));
  }
  return totals;
}

// What a failed read means to a user, in French, from the kind of the
// engine's failure: no workbook, a workbook locked by a password, or one
// the engine could open but not read. Empty when the file itself could not
// be opened (the engine's text says why) or the failure is of another kind.
std::u16string ReadFailureKindText(const std::exception& AError, const std::u16string& AFile) {
  if (dynamic_cast<const EXLSNotWorkbook*>(&AError))
    return u"ce fichier n'est pas un classeur (.xls ou .xlsx).";
  if (dynamic_cast<const EXLSPasswordError*>(&AError))
    return u"ce classeur est protégé par un mot de passe ; enregistrez-le sans mot de passe puis recommencez.";
  if (!dynamic_cast<const EXLSException*>(&AError)) return {};
  if (!std::ifstream(std::filesystem::u8path(U8(AFile)), std::ios::binary)) return {};
  return u"ce classeur est endommagé ou incomplet.";
}

}  // namespace

TDeclarationWork::TDeclarationWork(TKelmTables& ATables, TDeclarationEvents AEvents)
    : FTables(ATables),
      FEvents(std::move(AEvents)),
      FXls(std::make_unique<TXLSSpreadsheet>()),
      FXlsS(std::make_unique<TXLSSpreadsheet>()),
      FXlsT(std::make_unique<TXLSSpreadsheet>()),
      FXerr(std::make_unique<TXLSSpreadsheet>()),
      FQuantityPattern(u"QUANTITÉ|QUANTITY"),
      FTitresQtePattern(u"Q2DTVN|QTAVN2") {
  FSupportsCols.fill(-1);
  for (int32_t e = 0; e < scCount; ++e) FSupportsPatterns[e] = std::make_unique<THeaderPattern>(KSupportsPatterns[e]);
  // The engine reports a read's progress on the reading's own thread; only
  // the reading of the workbook being read moves the bar (a save's
  // calculation reports too).
  TXLSSpreadsheet* books[] = {FXls.get(), FXlsS.get(), FXlsT.get()};
  for (int32_t i = 0; i < 3; ++i)
    books[i]->SetOnProgress([this, i](TXLSProgressType AType, TXLSProgressState AState, double AValue) {
      if (AType != xptReadFile || FReading != i) return;
      ReadProgress(i, AState == xpsEnd ? 1.0 : AValue);
    });
}

TDeclarationWork::~TDeclarationWork() = default;

void TDeclarationWork::StartProgress(const std::array<const std::u16string*, 3>& AFiles) {
  // Each workbook's share of the reading follows its size: the bytes are
  // what the reading costs. A file that cannot be sized counts one byte (its
  // reading will say what is wrong).
  std::array<uint64_t, 3> sizes{};
  uint64_t total = 0;
  for (size_t i = 0; i < AFiles.size(); ++i) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(std::filesystem::u8path(U8(*AFiles[i])), ec);
    sizes[i] = ec ? 1 : std::max<uintmax_t>(size, 1);
    total += sizes[i];
  }
  uint64_t before = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    FReadSteps[i] = static_cast<int32_t>(static_cast<double>(before) / static_cast<double>(total) * KProgressReadSteps);
    before += sizes[i];
  }
  FReadSteps[3] = KProgressReadSteps;
  FReading = -1;
  FProgressTotal = 0;
  FProgressPos = 0;
  FProgressShown = 0;
  if (FEvents.ProgressMax) FEvents.ProgressMax(KProgressBarSteps);
  if (FEvents.Progress) FEvents.Progress(0);
}

void TDeclarationWork::ReadProgress(int32_t AIndex, double AFraction) {
  const int32_t from = FReadSteps[static_cast<size_t>(AIndex)];
  const int32_t to = FReadSteps[static_cast<size_t>(AIndex) + 1];
  ShowProgress(from + static_cast<int32_t>(std::clamp(AFraction, 0.0, 1.0) * (to - from)));
}

void TDeclarationWork::StartRowProgress(int64_t ARows) {
  FProgressTotal = std::max<int64_t>(ARows, 0);
  FProgressPos = 0;
  ShowProgress(KProgressReadSteps);
}

void TDeclarationWork::ProgressTo(int64_t APos) {
  if (FEvents.Cancelled && FEvents.Cancelled()) throw EXLSException(u"Lecture annulée");
  APos = std::min(APos, FProgressTotal);
  if (APos <= FProgressPos) return;
  FProgressPos = APos;
  constexpr int32_t rowSteps = KProgressBarSteps - KProgressReadSteps;
  ShowProgress(KProgressReadSteps +
               static_cast<int32_t>(static_cast<double>(FProgressPos) / static_cast<double>(FProgressTotal) * rowSteps));
}

void TDeclarationWork::FinishProgress() {
  FProgressPos = FProgressTotal;
  ShowProgress(KProgressBarSteps);
}

void TDeclarationWork::ShowProgress(int32_t AStep) {
  // At most one report per step of the bar: reporting every row of a large
  // export would only flood the window with updates it cannot show.
  AStep = std::min(AStep, KProgressBarSteps);
  if (AStep <= FProgressShown) return;
  FProgressShown = AStep;
  if (FEvents.Progress) FEvents.Progress(AStep);
}

void TDeclarationWork::ReadWorkbook(int32_t AIndex, TXLSSpreadsheet& AXls, const std::u16string& AFile) {
  if (FEvents.Cancelled && FEvents.Cancelled()) throw EXLSException(u"Lecture annulée");
  AXls.SetFilename(AFile);
  FReading = AIndex;
  const auto done = OnScopeExit([this] { FReading = -1; });
  try {
    AXls.Read();
  } catch (const std::exception& e) {
    // The French sentence first, the engine's own text on the next line.
    const std::u16string kind = ReadFailureKindText(e, AFile);
    throw EXLSException(FileFailure(u"Impossible de lire le fichier", AFile, e, kind.empty() ? kind : kind + u"\n"));
  }
  ReadProgress(AIndex, 1);
}

void TDeclarationWork::ReadAndMatch(const std::u16string& ANorvaneFile, const std::u16string& ASupportsFile,
                                    const std::u16string& ATitresFile) {
  FSupportsComplete = false;
  FTitresComplete = false;
  FReadFailure = u"Les fichiers KELM n'ont pas été lus.";
  FTables.Reset();
  FSupportsCols.fill(-1);
  FSupportsAuto.clear();
  FTitresAuto.clear();
  try {
    // All three are opened first: the progress then covers the rows of all
    // of them from the start.
    StartProgress({&ANorvaneFile, &ASupportsFile, &ATitresFile});
    ReadWorkbook(0, *FXls, ANorvaneFile);
    ReadWorkbook(1, *FXlsS, ASupportsFile);
    ReadWorkbook(2, *FXlsT, ATitresFile);
    int64_t rows = DeclarationRows(*FXlsS, KSupportsFirstRow) + DeclarationRows(*FXlsT, KTitresFirstRow);
    for (int32_t i = 0; i < FXls->Count(); ++i) rows += std::max(0, FXls->Items(i)->LastRow());
    StartRowProgress(rows);
    ReadExport();
    ReadSupports();
    ReadTitres();
    FinishProgress();
  } catch (const std::exception& e) {
    // Finish must not save a declaration this reading did not finish.
    FReadFailure = ErrorText(e);
    throw;
  }
}

void TDeclarationWork::ReadExport() {
  for (int32_t i = 0; i < FXls->Count(); ++i) {
    TXLSWorksheet& sheet = *FXls->Items(i);
    // A skipped sheet's rows count as passed.
    const int64_t sheetEnd = FProgressPos + std::max(0, sheet.LastRow());
    const std::u16string kind = sheet.AsString(2, 0);
    const bool titles = kind == u"ISRC";
    if (!titles && kind != u"UPC") {
      ProgressTo(sheetEnd);
      continue;
    }
    int32_t qteCol = -1;
    if (FQuantityPattern.Matches(sheet.AsString(4, 0)))
      qteCol = 4;
    else if (!titles && FQuantityPattern.Matches(sheet.AsString(5, 0)))
      qteCol = 5;
    if (qteCol < 0) {
      FEvents.Message(u"Onglet " + sheet.Name() + u": colonne quantité introuvable");
      ProgressTo(sheetEnd);
      continue;
    }
    FEvents.Check(titles ? rcTitresNorvane : rcSupportsNorvane);
    TMemTable& table = titles ? FTables.mdtitres : FTables.mdSupports;
    ReadExportRows(sheet, table, qteCol, titles ? u"Titres Norvane - Ligne " : u"Supports Norvane - Ligne ");
    FEvents.Count(titles ? cbTitresNorvane : cbSupportsNorvane, table.RecordCount());
  }
}

void TDeclarationWork::ReadExportRows(TXLSWorksheet& ASheet, TMemTable& ATable, int32_t AQteCol,
                                      const std::u16string& ALinePrefix) {
  const int32_t last = ASheet.LastRow();
  for (int32_t r = 1; r <= last; ++r) {
    ProgressStep();
    try {
      const std::u16string code = CleanCode(ASheet.AsString(2, r));
      if (code.empty()) continue;
      const int32_t found = ATable.Locate(sfKey, code);
      if (found >= 0) {
        ATable.SetAsInteger(found, sfQte, AddClamped(ATable.AsInteger(found, sfQte), ASheet.AsInteger(AQteCol, r)));
      } else {
        const int32_t rec = ATable.Append();
        ATable.SetAsString(rec, sfKey, code);
        ATable.SetAsInteger(rec, sfQte, ASheet.AsInteger(AQteCol, r));
        ATable.SetAsBoolean(rec, sfDone, false);
        ATable.SetAsString(rec, sfTitre, ASheet.AsString(1, r));
        ATable.SetAsString(rec, sfArtiste, ASheet.AsString(0, r));
      }
    } catch (const std::exception& e) {
      FEvents.Message(ALinePrefix + U16(std::to_string(r)) + u": " + ErrorText(e));
    }
  }
}

void TDeclarationWork::ReadSupports() {
  const int64_t end = FProgressPos + DeclarationRows(*FXlsS, KSupportsFirstRow);
  TXLSWorksheet& sheet = *FXlsS->Items(0);
  const int32_t lastCol = sheet.LastCol();
  for (int32_t c = 0; c <= lastCol; ++c) {
    const std::u16string header = sheet.AsString(c, KSupportsHeaderRow);
    for (int32_t e = 0; e < scCount; ++e)
      if (FSupportsPatterns[e]->Matches(header)) FSupportsCols[e] = c;
  }
  bool complete = true;
  for (int32_t e = 0; e < scCount; ++e)
    if (FSupportsCols[e] < 0) {
      FEvents.Message(u"Supports KELM : il manque la colonne " + FSupportsPatterns[e]->Pattern());
      complete = false;
    }
  if (complete) {
    TMemTable& kelm = FTables.mdSupKelm;
    TMemTable& sales = FTables.mdSupports;
    const int32_t last = sheet.LastRow();
    for (int32_t r = KSupportsFirstRow; r <= last; ++r) {
      ProgressStep();
      const int32_t rec = kelm.Append();
      kelm.SetAsString(rec, skTitre, sheet.AsString(FSupportsCols[scTitre], r));
      kelm.SetAsInteger(rec, skNumLigne, r);
      kelm.SetAsString(rec, skRef, sheet.AsString(FSupportsCols[scRef], r));
      kelm.SetAsString(rec, skTypeSdrm, sheet.AsString(FSupportsCols[scType], r));
      kelm.SetAsInteger(rec, skNbTitres, sheet.AsInteger(FSupportsCols[scNbTitres], r));
      const std::u16string code = CleanCode(sheet.AsString(FSupportsCols[scCode], r));
      kelm.SetAsString(rec, skCode, code);
      if (code.empty() || code == u"0") continue;
      const int32_t sale = sales.Locate(sfKey, code);
      if (sale < 0) continue;
      sheet.SetAsInteger(FSupportsCols[scQte], r, sales.AsInteger(sale, sfQte));
      FSupportsAuto[r] = sales.AsInteger(sale, sfQte);
      sales.SetAsBoolean(sale, sfDone, true);
    }
    const int32_t ok = TKelmTables::DoneCount(sales);
    FEvents.MemoLine(ReadSummaryText(u"Supports", ok, sales.RecordCount() - ok));
  }
  ProgressTo(end);
  FEvents.Count(cbSupportsKELM, FTables.mdSupKelm.RecordCount());
  FSupportsComplete = true;
}

void TDeclarationWork::ReadTitres() {
  const int64_t end = FProgressPos + DeclarationRows(*FXlsT, KTitresFirstRow);
  TXLSWorksheet& sheet = *FXlsT->Items(0);
  if (sheet.AsString(KTitresIsrcCol, KTitresHeaderRow) != u"EXISRC") {
    FEvents.Message(u"Titres KELM : colonne Code ISRC non trouvée");
  } else if (!FTitresQtePattern.Matches(sheet.AsString(KTitresQteCol, KTitresHeaderRow))) {
    FEvents.Message(u"Titres KELM : colonne quantité non trouvée");
  } else {
    TMemTable& kelm = FTables.mdTitKelm;
    TMemTable& sales = FTables.mdtitres;
    const int32_t last = sheet.LastRow();
    for (int32_t r = KTitresFirstRow; r <= last; ++r) {
      ProgressStep();
      const std::u16string code = CleanCode(sheet.AsString(KTitresIsrcCol, r));
      const int32_t rec = kelm.Append();
      kelm.SetAsString(rec, tkTitre, sheet.AsString(0, r));
      kelm.SetAsString(rec, tkArtiste, sheet.AsString(7, r) + u" / " + sheet.AsString(9, r));
      kelm.SetAsInteger(rec, tkNumLigne, r);
      kelm.SetAsString(rec, tkCode, code);
      if (code.empty() || code == u"0") continue;
      const int32_t sale = sales.Locate(sfKey, code);
      if (sale < 0) continue;
      sheet.SetAsInteger(KTitresQteCol, r, sales.AsInteger(sale, sfQte));
      FTitresAuto[r] = sales.AsInteger(sale, sfQte);
      sales.SetAsBoolean(sale, sfDone, true);
    }
    const int32_t ok = TKelmTables::DoneCount(sales);
    FEvents.MemoLine(ReadSummaryText(u"Titres", ok, sales.RecordCount() - ok));
    FEvents.Count(cbTitresKELM, kelm.RecordCount());
  }
  ProgressTo(end);
  FTitresComplete = true;
}

void TDeclarationWork::WriteDeclarations(bool AFixIsrc) {
  if (!FSupportsComplete || !FTitresComplete) throw EXLSException(FReadFailure);
  if (FSupportsCols[scQte] < 0) {
    FEvents.Message(u"La colonne QTENV2 n'a pas été trouvée dans le fichier Supports KELM");
    return;
  }
  CheckWritable(FXlsT->Filename());
  CheckWritable(FXlsS->Filename());
  TMemTable& titres = FTables.mdtitres;
  TXLSWorksheet& sheetT = *FXlsT->Items(0);
  for (const auto& [n, qte] : HandTotals(titres, FTitresAuto)) sheetT.SetAsInteger(KTitresQteCol, n, qte);
  if (AFixIsrc)
    for (int32_t r = 0; r < titres.RecordCount(); ++r) {
      if (!TKelmTables::IsMatchedByHand(titres, r)) continue;
      const int32_t n = titres.AsInteger(r, sfNumLigneKelm);
      sheetT.SetAsString(KTitresIsrcCol, n, titres.AsString(r, sfKey));
      SetCellFontRed(sheetT, KTitresIsrcCol, n);
    }
  WriteWorkbook(*FXlsT, true);
  TXLSWorksheet& sheetS = *FXlsS->Items(0);
  for (const auto& [n, qte] : HandTotals(FTables.mdSupports, FSupportsAuto))
    sheetS.SetAsInteger(FSupportsCols[scQte], n, qte);
  WriteWorkbook(*FXlsS, true);
  FEvents.Message(u"Mise à jour des fichiers KELM terminée. A l'année prochaine !");
}

std::u16string TDeclarationWork::ExportErrors(const std::u16string& AProgramFolder) {
  FXerr->Clear(1);
  FXerr->SetFilename(PathWithSeparator(AProgramFolder) + u"Erreurs.xlsx");
  auto fill = [](TXLSWorksheet& ASheet, const std::u16string& AName, const std::u16string& AKeyHeader,
                 const TMemTable& ATable) {
    ASheet.SetName(AName);
    SetColumnWidth(ASheet, 0, 4000);
    SetColumnWidth(ASheet, 1, 8000);
    SetColumnWidth(ASheet, 2, 8000);
    ASheet.SetAsString(0, 0, AKeyHeader);
    ASheet.SetAsString(1, 0, u"Titre");
    ASheet.SetAsString(2, 0, u"Artiste");
    int32_t row = 1;
    for (int32_t r = 0; r < ATable.RecordCount(); ++r) {
      if (!TKelmTables::IsUnmatched(ATable, r)) continue;
      ASheet.SetAsString(0, row, ATable.AsString(r, sfKey));
      ASheet.SetAsString(1, row, ATable.AsString(r, sfTitre));
      ASheet.SetAsString(2, row, ATable.AsString(r, sfArtiste));
      ++row;
    }
  };
  fill(*FXerr->Items(0), u"Titres", u"ISRC", FTables.mdtitres);
  fill(*FXerr->Add(), u"Supports", u"UPC", FTables.mdSupports);
  WriteWorkbook(*FXerr);
  FEvents.Message(u"Les erreurs ont été exportées dans : " + FXerr->Filename());
  return FXerr->Filename();
}

}  // namespace xls
