#include "workbook/biff/RecordStorage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "workbook/biff/BIFFRecordIds.h"

namespace xls {
namespace {

using test::MessageOf;

std::vector<uint16_t> Ids(const TBaseRecordStorage& AStorage) {
  std::vector<uint16_t> ids;
  for (int32_t i = 0; i < AStorage.Count(); ++i) ids.push_back(AStorage[i] ? AStorage[i]->RecId : 0xFFFF);
  return ids;
}

const std::vector<uint16_t> kGlobalsTemplate = {
    kRecBOF,         kRecWRITEACCESS, kRecCODEPAGE, kRecDSF,        kRecTABID,         kRecFNGROUPCOUNT,
    kRecWINDOWPROTECT, kRecPROTECT,   kRecPASSWORD, kRecPROT4REV,   kRecWINDOW1,       kRecBACKUP,
    kRecHIDEOBJ,     kRec1904,        kRecPRECISION, kRecREFRESHALL, kRecBOOKBOOL,     kRecINT_FORMATS,
    kRecINT_BOUNDSHEETS, kRecCOUNTRY, kRecRECALCID, kRecINT_NAMES,  kRecINT_MSODRWGRP, kRecINT_SST,
    kRecEOF};

const std::vector<uint16_t> kSheetTemplate = {
    kRecBOF,        kRecCALCMODE,       kRecCALCCOUNT,   kRecREFMODE,     kRecITERATION,  kRecDELTA,
    kRecSAVERECALC, kRecPRINTGRIDLINES, kRecPRINTHEADERS, kRecGRIDSET,    kRecGUTS,       kRecDEFAULTROWHEIGHT,
    kRecWSBOOL,     kRecINT_PAGEBREAKES, kRecINT_HEADER, kRecINT_MARGINS, kRecHCENTER,    kRecVCENTER,
    kRecSETUP,      kRecPROTECT,        kRecDEFCOLWIDTH, kRecDIMENSIONS,  kRecINT_COLINFO, kRecINT_CELLDATA,
    kRecWINDOW2,    kRecINT_SUFFIXDATA, kRecEOF};

TEST(RecordStorage, TemplatesAndTheirDefaults) {
  TRecordStorageGlobals g;
  g.SetDefaultData();
  EXPECT_EQ(g.Count(), 0);
  EXPECT_EQ(Ids(g.Default()), kGlobalsTemplate);
  EXPECT_EQ(g.BOF().VersionNumber, 0x0600);
  EXPECT_EQ(g.BOF().SubstreamType, 5);
  EXPECT_EQ(g.BOF().BuildIdentifier, 6319);
  EXPECT_EQ(g.BOF().BuildYear, 1997);
  EXPECT_EQ(g.BOF().FileHistoryFlags, 0x80C9);
  EXPECT_EQ(g.BOF().LowBIFF, 0x0106);
  EXPECT_EQ(g.CODEPAGE(), 1200);
  EXPECT_EQ(g.WRITEACCESS(), u"");
  EXPECT_EQ(g.PWRITEACCESS->Length, 112);
  EXPECT_TRUE(g.PRECISION());
  EXPECT_EQ(g.WINDOW1().Width, 10000);
  EXPECT_EQ(g.WINDOW1().Options, 0x38);
  EXPECT_EQ(g.WINDOW1().TabRatio, 600);
  EXPECT_EQ(g.COUNTRY().WinIniCountry, 46);
  EXPECT_EQ(g.RECALCID().RecordIdRepeated, 0x01C1);
  EXPECT_EQ(g.RECALCID().RecalcEngineId, 0xFFFFFFu);
  EXPECT_EQ(g.PTABID->Length, 0);
  EXPECT_EQ(g.PASSWORD(), 0);

  TRecordStorageSheet s;
  s.SetDefaultData();
  EXPECT_EQ(Ids(s.Default()), kSheetTemplate);
  EXPECT_EQ(s.BOF().SubstreamType, 0x10);
  EXPECT_EQ(s.CALCCOUNT(), 100);
  EXPECT_EQ(s.DELTA(), 0.001);
  EXPECT_EQ(s.WSBOOL(), 0x04C1);
  EXPECT_EQ(s.DEFAULTROWHEIGHT().Height, 255);
  EXPECT_EQ(s.SETUP().Options, 0x06B6);
  EXPECT_EQ(s.SETUP().HeaderMargin, 0.5);
  EXPECT_EQ(s.SETUP().FooterMargin, 0.5);
  EXPECT_EQ(s.SETUP().Resolution, 600);
  EXPECT_EQ(s.DEFCOLWIDTH(), 8);
  EXPECT_EQ(s.WINDOW2().Options, 0x04B6);
  EXPECT_EQ(s.WINDOW2().HeaderColorIndex, 64);
  EXPECT_EQ(s.DIMENSIONS().LastRow, 0);
  EXPECT_TRUE(s.SAVERECALC());
  EXPECT_FALSE(s.PRINTGRIDLINES());
}

// Raw records keep their place; the EOF merge brings the whole template in
// behind them.
TEST(RecordStorage, SubstreamWithoutDefaultRecords) {
  TRecordStorageGlobals g;
  g.SetDefaultData();
  g.AddRec({0x00E1, 2}, "\xB0\x04");
  g.AddRec({0x0031, 3}, "abc");
  g.UpdateDefault({kRecEOF, 0}, nullptr);
  std::vector<uint16_t> want = {0x00E1, 0x0031};
  want.insert(want.end(), kGlobalsTemplate.begin(), kGlobalsTemplate.end());
  EXPECT_EQ(Ids(g), want);
  for (int32_t i = 0; i < g.Default().Count(); ++i) EXPECT_EQ(g.Default()[i], nullptr);
  EXPECT_EQ(g.CODEPAGE(), 1200);
  EXPECT_EQ(g.PCODEPAGE, g[2 + 2]);  // the pointers follow into the list
}

// WINDOW1 before CODEPAGE: CODEPAGE's template copy moves in with WINDOW1
// and the file's CODEPAGE then overwrites it in place.
TEST(RecordStorage, LateDefaultRecordOverwritesItsTemplateCopy) {
  TRecordStorageGlobals g;
  g.SetDefaultData();
  const std::string bof(16, '\x11');
  g.UpdateDefault({kRecBOF, 16}, bof.data());
  g.AddRec({0x00E1, 2}, "\xB0\x04");
  const std::string window1(18, '\x22');
  g.UpdateDefault({kRecWINDOW1, 18}, window1.data());
  const int32_t codepageAt = g.FindRecord(kRecCODEPAGE);
  g.UpdateDefault({kRecCODEPAGE, 2}, "\xE4\x04");
  EXPECT_EQ(g.FindRecord(kRecCODEPAGE), codepageAt);
  EXPECT_EQ(g.CODEPAGE(), 1252);
  EXPECT_EQ(Ids(g), (std::vector<uint16_t>{kRecBOF, 0x00E1, kRecWRITEACCESS, kRecCODEPAGE, kRecDSF, kRecTABID,
                                           kRecFNGROUPCOUNT, kRecWINDOWPROTECT, kRecPROTECT, kRecPASSWORD,
                                           kRecPROT4REV, kRecWINDOW1}));
  EXPECT_EQ(g.WINDOW1().Left, 0x2222);
  EXPECT_EQ(g.BOF().VersionNumber, 0x1111);

  // Another length than the record now in the list: refused, the list stays.
  EXPECT_EQ(MessageOf<ERecordStorageError>([&] { g.UpdateDefault({kRecCODEPAGE, 4}, "\x01\x02\x03\x04"); }),
            "Size missmatch on default record 0042");
  EXPECT_EQ(g.CODEPAGE(), 1252);
  // The same id again with the same length: first position, new data.
  g.UpdateDefault({kRecCODEPAGE, 2}, "\xB5\x01");
  EXPECT_EQ(g.FindRecord(kRecCODEPAGE), codepageAt);
  EXPECT_EQ(g.CODEPAGE(), 437);
  // Without data nothing is copied.
  g.UpdateDefault({kRecCODEPAGE, 2}, nullptr);
  EXPECT_EQ(g.CODEPAGE(), 437);
}

TEST(RecordStorage, BOFIdsOfTheOlderVersions) {
  for (uint16_t id : {kRecBOF2, kRecBOF3, kRecBOF4, kRecBOF}) {
    TRecordStorageSheet s;
    s.SetDefaultData();
    s.UpdateDefault({id, 6}, "\x00\x00\x10\x00\x00\x00");
    ASSERT_EQ(s.Count(), 1);
    EXPECT_EQ(s[0]->RecId, kRecBOF);
    EXPECT_EQ(s[0]->Length, 6);
    EXPECT_EQ(s.PBOF, s[0]);
    EXPECT_EQ(s.BOF().SubstreamType, 0x10);
    EXPECT_EQ(s.BOF().BuildYear, 0);  // short records read as padded with zeros
  }
  TRecordStorageGlobals g;
  g.SetDefaultData();
  EXPECT_EQ(MessageOf<ERecordStorageError>([&] { g.UpdateDefault({kRecBOF4, 6}, "\x00\x00\x10\x00\x00\x00"); }),
            "Excpected default record 0409 not found.");
  EXPECT_EQ(g.Count(), 0);
  g.UpdateDefault({0x0031, 2}, "xx");  // not a default id: ignored
  EXPECT_EQ(g.Count(), 0);
}

TEST(RecordStorage, Placeholders) {
  TRecordStorageSheet s;
  s.SetDefaultData();
  s.UpdateDefault({kRecBOF, 16}, std::string(16, '\0').data());
  s.AddRec({0x0208, 16}, std::string(16, 'r').data());
  s.UpdateInternal(kRecINT_CELLDATA);
  const int32_t cells = s.FindRecord(kRecINT_CELLDATA);
  ASSERT_GE(cells, 0);
  s.AddRec({0x0203, 14}, std::string(14, 'n').data());
  s.UpdateInternal(kRecINT_CELLDATA);  // already merged: nothing happens
  s.UpdateInternal(kRecINT_FORMATS);   // a globals placeholder: ignored
  s.UpdateInternal(kRecCODEPAGE);      // not a placeholder: ignored
  EXPECT_EQ(s.FindRecord(kRecINT_CELLDATA), cells);
  EXPECT_EQ(s.P_INT_CELLDATA, s[cells]);
  EXPECT_EQ(s[cells]->Length, 0);
  s.UpdateDefault({kRecEOF, 0}, nullptr);
  // Everything before the cell placeholder in the template came in with it.
  std::vector<uint16_t> want = {kRecBOF, 0x0208};
  want.insert(want.end(), kSheetTemplate.begin() + 1, kSheetTemplate.begin() + 24);
  want.push_back(0x0203);
  want.insert(want.end(), kSheetTemplate.begin() + 24, kSheetTemplate.end());
  EXPECT_EQ(Ids(s), want);
}

// A storage that never saw a file gets the template; the template stays and
// the properties then read and write the records of the list.
TEST(RecordStorage, MoveAllDefault) {
  TRecordStorageSheet s;
  s.SetDefaultData();
  s.AddRec({0x0099, 1}, "x");
  s.MoveAllDefault();
  EXPECT_EQ(Ids(s), kSheetTemplate);
  EXPECT_EQ(Ids(s.Default()), kSheetTemplate);
  s.SetDEFCOLWIDTH(12);
  s.SetHCENTER(true);
  s.SetDELTA(0.5);
  EXPECT_EQ(s[s.FindRecord(kRecDEFCOLWIDTH)]->Data, (std::vector<uint8_t>{12, 0}));
  EXPECT_EQ(s[s.FindRecord(kRecHCENTER)]->Data, (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(s.DELTA(), 0.5);
  EXPECT_EQ(s.Default()[s.Default().FindRecord(kRecDEFCOLWIDTH)]->Data, (std::vector<uint8_t>{8, 0}));
  // After a partial merge the records that left the template are gone, and
  // no pointer keeps addressing them.
  TRecordStorageGlobals g;
  g.SetDefaultData();
  g.UpdateDefault({kRecWINDOW1, 18}, std::string(18, '\x05').data());
  g.MoveAllDefault();
  EXPECT_EQ(g.PWINDOW1, nullptr);
  EXPECT_EQ(g.PCODEPAGE, nullptr);
  EXPECT_EQ(g.WINDOW1().Left, 0);
  EXPECT_EQ(g.HIDEOBJ(), 0);
  EXPECT_EQ(g.PHIDEOBJ, g[g.FindRecord(kRecHIDEOBJ)]);
  g.SetDefaultData();
  EXPECT_EQ(g.CODEPAGE(), 1200);
  g.Clear();
  EXPECT_EQ(g.PCODEPAGE, nullptr);
  EXPECT_EQ(g.CODEPAGE(), 0);
  g.SetCODEPAGE(1252);  // no record: nothing to set
  EXPECT_EQ(g.CODEPAGE(), 0);
}

TEST(RecordStorage, WriteAccessName) {
  TRecordStorageGlobals g;
  g.SetDefaultData();
  const std::u16string sixty = u"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWX";
  g.SetWRITEACCESS(sixty);
  EXPECT_EQ(g.WRITEACCESS(), sixty.substr(0, 54));
  EXPECT_EQ(g.PWRITEACCESS->Length, 112);
  EXPECT_EQ(g.PWRITEACCESS->Data[0], 54);
  EXPECT_EQ(g.PWRITEACCESS->Data[2], 1);
  EXPECT_EQ(g.PWRITEACCESS->Data[111], 0x20);
  // A file's 8-bit name, blank-padded; and counts the body cannot hold.
  std::string body(112, ' ');
  body[0] = 5;
  body[1] = 0;
  body[2] = 0;
  body.replace(3, 5, "Ren\xE9 ");
  g.UpdateDefault({kRecWRITEACCESS, 112}, body.data());
  EXPECT_EQ(g.WRITEACCESS(), u"Ren\u00e9");
  body[0] = static_cast<char>(200);
  body[2] = 1;
  g.UpdateDefault({kRecWRITEACCESS, 112}, body.data());
  EXPECT_EQ(g.WRITEACCESS().size(), 54u);  // 109 capped, then bounded by the body
  body[2] = 7;
  g.UpdateDefault({kRecWRITEACCESS, 112}, body.data());
  EXPECT_EQ(g.WRITEACCESS(), u"");
}

TEST(RecordStorage, ListOperationsAndTheStream) {
  TBaseRecordStorage st;
  st.AddRec({0x0809, 4}, "BOF!");
  st.AddRec({0x0099, 0}, nullptr);
  st.AddRec({0x0203, 3}, nullptr);
  st.AddRec({kRecEOF, 0}, nullptr);
  EXPECT_EQ(st.Size(), 4 + 4 + 4 + 7 + 4);
  EXPECT_EQ(st[2]->Data, (std::vector<uint8_t>{0, 0, 0}));
  st.UpdateRec(2, 5, "hello");
  EXPECT_EQ(st[2]->Length, 5);
  EXPECT_EQ(st.FindRecord(0x0203), 2);
  EXPECT_EQ(st.FindRecord(0x1234), -1);
  EXPECT_THROW(st.Items(4), EListError);
  EXPECT_THROW(st.UpdateRec(1, 70000, nullptr), ERecordStorageError);

  TBaseRecordStorage copy;
  copy.AddRec({0x0001, 0}, nullptr);
  st.Assign(copy);
  EXPECT_EQ(Ids(copy), (std::vector<uint16_t>{0x0001, 0x0809, 0x0099, 0x0203, kRecEOF}));

  TXLSStream w;
  w.OpenRawMemStreamWrite();
  st.WriteAllRecs(w);
  w.WriteHeader(0x0042, 0);  // after EOF: not read
  TXLSStream r;
  r.OpenRawMemStreamRead(w.Memory());
  TBaseRecordStorage back;
  back.ReadUntilEOF(r);
  EXPECT_EQ(Ids(back), (std::vector<uint16_t>{0x0809, 0x0099, 0x0203, kRecEOF}));
  EXPECT_EQ(back[2]->Data, st[2]->Data);
  // The end of the stream ends the read quietly; a cut body does not.
  TXLSStream e;
  e.OpenRawMemStreamRead(std::string("\x99\x00\x01\x00x", 5));
  TBaseRecordStorage none;
  none.ReadUntilEOF(e);
  EXPECT_EQ(none.Count(), 1);
  TXLSStream c;
  c.OpenRawMemStreamRead(std::string("\x99\x00\x09\x00xy", 6));
  EXPECT_THROW(none.ReadUntilEOF(c), EXLSRecordError);

  std::unique_ptr<TRecordData> old = st.SetItems(1, std::make_unique<TRecordData>());
  EXPECT_EQ(old->RecId, 0x0099);
  EXPECT_EQ(st[1]->RecId, 0);
}

}  // namespace
}  // namespace xls
