// A drawing that cannot be parsed never makes a workbook unreadable: the
// read names it in a warning, keeps its records raw, and writes them back
// byte for byte; the cells are read as from the sound file.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "XLSWriteTestSupport.h"
#include "platform/FileUtils.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/EscherDrawing.h"
#include "workbook/biff/KeptDrawings.h"

namespace xls::test {
namespace {

std::string ReadAll(const std::filesystem::path& APath) {
  std::ifstream in(APath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream with the body of the first record of id AId changed by APatch
// (its length stays, so every stream position stays valid).
std::string Patched(std::string AStream, uint16_t AId, const std::function<void(char*, size_t)>& APatch) {
  size_t p = 0;
  while (p + 4 <= AStream.size()) {
    const uint16_t id = Word(AStream, p), length = Word(AStream, p + 2);
    if (id == AId) {
      APatch(&AStream[p + 4], length);
      return AStream;
    }
    p += 4 + length;
  }
  ADD_FAILURE() << "no record " << AId;
  return AStream;
}

void PutWord(char* AAt, uint16_t AValue) {
  AAt[0] = static_cast<char>(AValue & 0xFF);
  AAt[1] = static_cast<char>(AValue >> 8);
}

struct TFault {
  const char* What;
  uint16_t RecId;
  std::function<void(char*, size_t)> Patch;
  const char* Warning;  // in the text of the warning
};

TEST(KeptDrawings, ADrawingThatCannotBeParsedStaysRawAndComesBackAsRead) {
  const std::filesystem::path fixture = SourceDir() / "tests" / "fixtures" / "drawings" / "notes_pictures.xls";
  const std::string sound = WorkbookStreamOf(fixture);
  ASSERT_FALSE(sound.empty());
  TReadWorkbook good;
  good.ReadFile(fixture);
  const std::vector<std::string> cells = DumpValues(good);

  const std::vector<TFault> faults = {
      {"a NOTE whose object no shape has", kRecNOTE, [](char* ABody, size_t) { PutWord(ABody + 6, 0x7777); },
       "Can not find shape for note"},
      {"an OBJ sub-record longer than its record", kRecOBJ, [](char* ABody, size_t) { PutWord(ABody + 2, 0xFFFF); },
       "The drawing of sheet"},
      {"a drawing group longer than its records", kRecMSODRAWINGGROUP,
       [](char* ABody, size_t) { std::memset(ABody + 4, 0x7F, 4); }, "The drawing group"},
      {"a drawing container cut short", kRecMSODRAWING, [](char* ABody, size_t) { std::memset(ABody + 4, 0x7F, 4); },
       "The drawing of sheet"},
  };
  const std::filesystem::path dir = MakeTempDir("kept-drawings-faults");
  for (const TFault& fault : faults) {
    SCOPED_TRACE(fault.What);
    const std::string stream = Patched(sound, fault.RecId, fault.Patch);
    TReadWorkbook wb;
    wb.Errors.SetSaveToList(true);
    ASSERT_NO_THROW(wb.ReadBytes(CompoundOf(stream)));
    std::string warnings;
    const TStringList* list = wb.Errors.ErrorList();
    for (int32_t i = 0; i < list->Count(); ++i)
      if (list->Objects(i) == kWarnDrawingKeptRaw) warnings += U8(list->Strings(i)) + "\n";
    EXPECT_NE(warnings.find(fault.Warning), std::string::npos) << warnings;
    EXPECT_EQ(DumpValues(wb), cells);
    // Nothing of the raw drawing is lost when the workbook is saved.
    const std::filesystem::path copy = dir / "copy.xls";
    wb.XLS->SetFilename(PathToText(copy));
    wb.XLS->Write();
    EXPECT_EQ(FirstKeptDifference(KeptRawRecords(WorkbookStreamOf(copy)), KeptRawRecords(stream)), "");
  }
}

// Shapes added to a workbook read from a file are written with it: the
// sheet's drawing and the drawing group are written anew, the other sheet's
// drawing as it was read, and everything reads back.
TEST(KeptDrawings, ShapesAddedAfterAReadAreWritten) {
  const std::filesystem::path fixture = SourceDir() / "tests" / "fixtures" / "drawings" / "notes_pictures.xls";
  const std::filesystem::path dir = MakeTempDir("kept-drawings-added");
  int32_t before = 0;
  {
    TReadWorkbook wb;
    wb.ReadFile(fixture);
    TEscherDrawing& drawing = wb.XLS->Sheets().GetSheet(1).EscherDrawing();
    before = drawing.ShapeCount();
    drawing.AddTextBox();
    drawing.AddBasic();
    wb.XLS->SetFilename(PathToText(dir / "added.xls"));
    wb.XLS->Write();
  }
  TReadWorkbook back;
  back.Errors.SetSaveToList(true);
  back.ReadFile(dir / "added.xls");
  EXPECT_EQ(back.Errors.ErrorList()->Count(), 0);
  EXPECT_EQ(back.XLS->Sheets().GetSheet(1).EscherDrawing().ShapeCount(), before + 2);
  EXPECT_EQ(back.XLS->Sheets().GetSheet(0).EscherDrawing().ShapeCount(),
            [&] {
              TReadWorkbook wb;
              wb.ReadFile(fixture);
              return wb.XLS->Sheets().GetSheet(0).EscherDrawing().ShapeCount();
            }());
  // The first sheet's drawing went back as it was read.
  const auto sheetRecords = [](const std::string& AStream) { return KeptRawRecords(AStream).at(1); };
  EXPECT_EQ(sheetRecords(WorkbookStreamOf(dir / "added.xls")), sheetRecords(WorkbookStreamOf(fixture)));
}

}  // namespace
}  // namespace xls::test
