// The workbook globals TXLSReadII reads into the model: the workbook's
// settings, the sheet directory, names, external cell caches, the user and
// the workbook window.
#include "workbook/biff/XLSReadII.h"

#include <algorithm>

#include "platform/LittleEndian.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/DecodeBIFFFormula.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

// Handles the settings records whose content is a single 16-bit value (DELTA, a double, is the
// exception). Each case puts the value into the model, then the record itself is merged into the
// default records of the current storage at the end, so model and records stay in step. PROTECT
// and PASSWORD occur both in the globals and in sheets; FInSheet decides which protection they
// set.
void TXLSReadII::DoGlobalsValue(uint16_t AId) {
  const std::span<const uint8_t> body = Body();
  // A body shorter than two bytes reads as 0, which turns the on/off settings below off instead of
  // reading past the record.
  const uint16_t word = body.size() >= 2 ? LoadLE16(&body[0]) : 0;
  TXc12DataWorkbook& wb = FManager->Workbook();
  switch (AId) {
    case kRecCALCCOUNT: wb.CalcPr().SetIterateCount(word); break;
    case kRecCALCMODE:
      // Values other than 0xFFFF, 0 and 1 leave the model's calculation mode as it was; the record
      // is still merged.
      if (word == 0xFFFF)
        wb.CalcPr().SetCalcMode(cmAutoExTables);
      else if (word <= 1)
        wb.CalcPr().SetCalcMode(word == 0 ? cmManual : cmAutomatic);
      break;
    case kRecPRECISION: wb.CalcPr().SetFullPrecision(word == 1); break;
    case kRecREFMODE: wb.CalcPr().SetRefMode(word == 0 ? x12rmR1C1 : x12rmA1); break;
    case kRecPROTECT:
      if (FInSheet) {
        if (FCurrXc12Sheet) FCurrXc12Sheet->SheetProtection().SetSheet(word == 1);
      } else {
        wb.WorkbookProtection().SetLockStructure(word == 1);
      }
      break;
    case kRecDELTA:
      // The word read above is of no use here: the value is an 8-byte double, and a shorter body
      // leaves the model's delta alone.
      if (body.size() >= 8) {
        wb.CalcPr().SetIterateDelta(LoadLEDouble(body.data()));
      }
      break;
    case kRecITERATION: wb.CalcPr().SetIterate(word == 1); break;
    case kRecPASSWORD:
      if (FInSheet) {
        if (FCurrXc12Sheet) FCurrXc12Sheet->SheetProtection().SetPassword(word);
      } else {
        wb.WorkbookProtection().SetWorkbookPassword(word);
      }
      break;
    case kRecWINDOWPROTECT: wb.WorkbookProtection().SetLockWindows(word == 1); break;
    case kRec1904: wb.WorkbookPr().SetDate1904(word == 1); break;
    case kRecBACKUP: wb.WorkbookPr().SetBackupFile(word == 1); break;
    case kRecCODEPAGE:
      // 8-bit text of the versions before BIFF8 is in this code page; 1200
      // (UTF-16) means nothing for 8-bit text.
      FCodePage = word != 0 && word != 1200 && CodePageSupported(word) ? word : kCodePageWindows1252;
      // Older files keep no default records, but the workbook keeps its code page.
      if (FCurrAction != braDefault) FXLS->Records().SetCODEPAGE(word);
      break;
    case kRecSAVERECALC: wb.CalcPr().SetCalcOnSave(word == 1); break;
    case kRecBOOKBOOL:
      Placeholder(kRecINT_FORMATS);
      wb.WorkbookPr().SetSaveExternalLinkValues((word & 1) != 0);
      // Bits 5 and 6 hold the update mode. The two bits can say 3, which is clamped to 2 before
      // the cast: a word of 0x0060 gives 3 and is stored as 2, 0x0020 gives 1.
      wb.WorkbookPr().SetUpdateLinks(static_cast<TXc12UpdateLinks>(std::min((word >> 5) & 3, 2)));
      break;
    case kRecREFRESHALL: wb.WorkbookPr().SetRefreshAllConnections(word == 1); break;
    default: break;
  }
  if (AId == kRecPASSWORD && FInSheet) return;  // a sheet's PASSWORD is kept raw
  MergeDefault(AId, body);
}

// Adds one entry to the sheet directory. FBoundsheets takes every entry, but only those without
// type bit 0x02 get a TSheet and a worksheet in the model, so an index into FBoundsheets is not an
// index into Sheets() once a chart sheet or module has come before. The TSheet and the worksheet
// are added together and must stay paired.
void TXLSReadII::DoBOUNDSHEET() {
  Placeholder(kRecINT_BOUNDSHEETS);
  TBIFFByteReader R(Body());
  R.Skip(4);
  TBoundsheet entry;
  entry.Hidden = R.Byte() & 3;
  entry.Type = R.Byte();
  entry.Name = ReadString(R, 1);
  FBoundsheets.push_back(entry);
  if (entry.Type & 0x02) return;  // chart sheets and VB modules get no worksheet
  TSheet* sheet = FXLS->Sheets().Add(entry.Type == 1 ? wtExcel4Macro : wtSheet);
  sheet->SetName(entry.Name);
  TXc12DataWorksheet* ws = FManager->Worksheets().Add(-1);
  ws->SetName(entry.Name);
  // The hidden value 3, which the two-bit mask lets through, counts as visible.
  ws->SetState(entry.Hidden == 1 ? x12vHidden : entry.Hidden == 2 ? x12vVeryHidden : x12vVisible);
}

// Reads a defined name. The record starts with the lengths of all its variable parts, which then
// follow in fixed order: name, tokens, four texts, constant data of the tokens. Each read moves R
// on, so the order of the reads cannot be changed.
void TXLSReadII::DoNAME() {
  TBIFFByteReader R(Body());
  const uint16_t options = R.Word();
  R.Skip(1);  // keyboard shortcut
  const uint8_t lenName = R.Byte();
  const uint16_t lenDef = R.Word();
  R.Skip(2);
  const uint16_t sheet = R.Word();
  const uint8_t lenMenu = R.Byte(), lenDesc = R.Byte(), lenHelp = R.Byte(), lenStatus = R.Byte();
  TXc12DefinedNames& names = FManager->Workbook().DefinedNames();
  TXc12DefinedName* name;
  // A text of length 0 has no option byte either, so nothing may be read for it. Otherwise bit 0
  // of the option byte chooses 16-bit or 8-bit characters, and ACount counts characters, not
  // bytes.
  auto chars = [&](uint32_t ACount) {
    std::u16string text;
    if (ACount == 0) return text;
    const uint8_t option = R.Byte();
    text.resize(ACount);
    for (uint32_t i = 0; i < ACount; ++i)
      text[i] = option & 1 ? static_cast<char16_t>(R.Word()) : static_cast<char16_t>(R.Byte());
    return text;
  };
  if (options & 0x20) {
    const std::u16string code = chars(lenName);
    // A built-in name is stored as a one-character code in place of its text. The name is added as
    // bnPrintArea to begin with, and the switch then sets what the code says. The sheet number in
    // the record counts from 1, so 3 becomes index 2 and 0 becomes -1, a name tied to no sheet.
    name = names.Add(bnPrintArea, sheet - 1);
    const uint8_t c = code.empty() ? 0 : static_cast<uint8_t>(code[0]);
    switch (c) {
      case 0: name->SetBuiltIn(bnConsolidateArea); break;
      case 3: name->SetBuiltIn(bnExtract); break;
      case 4: name->SetBuiltIn(bnDatabase); break;
      case 5: name->SetBuiltIn(bnCriteria); break;
      case 6: name->SetBuiltIn(bnPrintArea); break;
      case 7: name->SetBuiltIn(bnPrintTitles); break;
      case 12: name->SetBuiltIn(bnSheetTitle); break;
      case 13: name->SetBuiltIn(bnFilterDatabase); break;
      default: name->SetUnused97(c); break;
    }
  } else {
    name = names.Add(chars(lenName), sheet - 1);
  }
  name->SetHidden(options & 0x01);
  name->SetFunction_((options & 0x02) != 0);
  name->SetVbProcedure((options & 0x04) != 0);
  name->SetFunctionGroupId((options >> 6) & 0x3F);
  const std::span<const uint8_t> tokens = R.Take(lenDef);
  // The constant data of array tokens follows the texts.
  const std::u16string menu = chars(lenMenu), desc = chars(lenDesc), help = chars(lenHelp), status = chars(lenStatus);
  name->SetCustomMenu(menu);
  name->SetDescription(desc);
  name->SetHelp(help);
  name->SetStatusBar(status);
  std::vector<uint8_t> ptgs;
  int32_t extra = 0;
  try {
    // The size of the constant data is not in the record; it is worked out from the tokens and the
    // bytes left. Tokens that cannot be followed count as having none, so the name is still kept.
    extra = BIFFExtraDataSize(tokens, R.Rest());
  } catch (const EBIFFFormulaError&) {
    extra = 0;
  }
  if (extra > 0) {
    // The first byte tells readers of the stored tokens which layout follows: 0xFE, a 16-bit size
    // of the constant data, the tokens and the data, or 0xFF and the tokens alone. With 11 token
    // bytes and 8 of data the result is 3 + 11 + 8 = 22 bytes; without data it is 12.
    ptgs.push_back(0xFE);
    AppendLE16(ptgs, static_cast<uint16_t>(extra));
    ptgs.insert(ptgs.end(), tokens.begin(), tokens.end());
    const std::span<const uint8_t> data = R.Take(static_cast<size_t>(extra));
    ptgs.insert(ptgs.end(), data.begin(), data.end());
  } else {
    ptgs.push_back(0xFF);
    ptgs.insert(ptgs.end(), tokens.begin(), tokens.end());
  }
  name->SetPtgs(ptgs.data(), static_cast<int32_t>(ptgs.size()));
}

// Consumes the XCT record together with the CRN records right behind it, so these do not reach the
// main loop. NextRecId only peeks, which leaves the first record of another kind for that loop.
void TXLSReadII::DoXCT() {
  TExternalNames& ext = FXLS->FormulaHandler().ExternalNames();
  const int32_t sheet = ext.SetXCT(Body());
  TBIFFHeader h;
  std::vector<uint8_t> body;
  while (NextRecId() == kRecCRN) {
    if (!ReadNextRecord(h, body)) throw EXLSException("CRN record missing");
    ext.SetCRN(sheet, body);
  }
}

void TXLSReadII::DoWRITEACCESS() {
  std::vector<uint8_t> body(FBody, FBody + Header.Length);
  if (FBIFF < 8) {
    // The 8-bit name becomes the BIFF8 form of the record.
    TBIFFByteReader R(body);
    std::u16string name;
    if (R.Remaining() >= 1) {
      const uint8_t len = R.Byte();
      // The length byte is limited to the bytes present, so a name cut short is taken as far as it
      // goes.
      name = Text8(R.Take(std::min<size_t>(len, R.Remaining())));
    }
    while (!name.empty() && name.back() == u' ') name.pop_back();
    FManager->Workbook().SetUserName(name);
    if (FCurrAction != braDefault) return;
    // A blank BIFF8 record of 112 spaces has to be in place first; the name is then written
    // through the record storage.
    MergeDefault(kRecWRITEACCESS, std::vector<uint8_t>(112, 0x20));
    FXLS->Records().SetWRITEACCESS(name);
    return;
  }
  // Shorter bodies are padded with spaces to the full 112 bytes. The merge must precede the next
  // line, which reads the user name back from the merged record.
  if (body.size() < 112) body.resize(112, 0x20);
  MergeDefault(kRecWRITEACCESS, body);
  FManager->Workbook().SetUserName(FXLS->Records().WRITEACCESS());
}

// Only the first WINDOW1 fills the model's first book view, which is created if there is none. The
// words are read in record order, so the options are held back until the fields behind them have
// been taken.
void TXLSReadII::DoWINDOW1() {
  if (FWindow1Read) {
    // Another workbook window: kept as it is, where it is.
    InsertRecord = true;
    return;
  }
  FWindow1Read = true;
  MergeDefault(kRecWINDOW1, Body());
  TBIFFByteReader R(Body());
  TXc12BookViews& views = FManager->Workbook().BookViews();
  TXc12BookView* view = views.Count() > 0 ? views.Items(0) : views.Add();
  view->SetXWindow(R.Word());
  view->SetYWindow(R.Word());
  view->SetWindowWidth(R.Word());
  view->SetWindowHeight(R.Word());
  const uint16_t options = R.Word();
  view->SetActiveTab(R.Word());
  view->SetFirstSheet(R.Word());
  R.Skip(2);
  view->SetTabRatio(R.Word());
  // Options of 0x38, for example, give a visible window that is not minimized, with both scroll
  // bars and the sheet tabs.
  view->SetVisibility(options & 0x01 ? x12vHidden : x12vVisible);
  view->SetMinimized((options & 0x02) != 0);
  view->SetShowHorizontalScroll((options & 0x08) != 0);
  view->SetShowVerticalScroll((options & 0x10) != 0);
  view->SetShowSheetTabs((options & 0x20) != 0);
  view->SetAutoFilterDateGrouping(true);
}

}  // namespace xls
