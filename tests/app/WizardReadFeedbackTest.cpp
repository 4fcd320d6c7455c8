// What the reading page tells the user while the workbooks are read: the
// bar moving during the read of a large export, and in French why a
// workbook could not be read.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QProgressBar>
#include <algorithm>
#include <set>

#include "WizardHarness.h"
#include "app/WizardHost.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

// A titles export of 200,000 lines and two declarations of one line each,
// written by the engine once per process.
class WizardReadFeedbackTest : public ::testing::Test {
 protected:
  static constexpr int32_t KLines = 200000;

  void SetUp() override {
    EnsureApplication();
    Dir = Generated();
  }

  static fs::path Generated() {
    static const fs::path dir = [] {
      const fs::path made = MakeTempDir("app_read_feedback");
      TXLSSpreadsheet book;
      TXLSWorksheet& sheet = *book.Items(0);
      sheet.SetName(u"Titres");
      sheet.SetAsString(2, 0, u"ISRC");
      sheet.SetAsString(4, 0, u"QUANTITÉ");
      for (int32_t r = 1; r <= KLines; ++r) {
        sheet.SetAsString(0, r, U16("Artiste " + std::to_string(r % 503)));
        sheet.SetAsString(1, r, U16("Titre " + std::to_string(r)));
        sheet.SetAsString(2, r, U16("FRAB1" + std::to_string(2400000 + r % 50000)));
        sheet.SetAsInteger(4, r, 1 + r % 5);
      }
      book.SaveToFile(PathToText(made / "export.xlsx"));
      TXLSSpreadsheet supports;
      supports.SetVersion(xvExcel97);
      TXLSWorksheet& s = *supports.Items(0);
      const char16_t* headers[] = {u"REFER1", u"TSUPPO", u"CEAN13", u"ISUPPO", u"NBTISU", u"QTEVN2"};
      for (int32_t c = 0; c < 6; ++c) s.SetAsString(c, 2, headers[c]);
      s.SetAsString(2, 3, u"3700000000017");
      supports.SaveToFile(PathToText(made / "supports.xls"), xvExcel97);
      TXLSSpreadsheet titres;
      titres.SetVersion(xvExcel97);
      TXLSWorksheet& t = *titres.Items(0);
      t.SetAsString(19, 2, u"EXISRC");
      t.SetAsString(26, 2, u"QTAVN2");
      t.SetAsString(19, 3, u"FRAB12400007");
      titres.SaveToFile(PathToText(made / "titres.xls"), xvExcel97);
      return made;
    }();
    return dir;
  }

  fs::path Dir;
};

TEST_F(WizardReadFeedbackTest, TheBarRisesWhileALargeExportIsRead) {
  TRecordingServices services;
  TFMain form(services);
  // The titles box is checked when the export's rows begin to be matched,
  // after all three workbooks were read.
  std::vector<int> values, whileReading;
  QObject::connect(form.pb, &QProgressBar::valueChanged, [&](int AValue) {
    values.push_back(AValue);
    if (!form.ckTitresNorvane->isChecked()) whileReading.push_back(AValue);
  });
  GoToReading(form, Dir / "export.xlsx", Dir / "supports.xls", Dir / "titres.xls");
  ASSERT_EQ(form.Wizard().ActivePage(), form.pTraitement) << ::testing::PrintToString(services.Log);
  EXPECT_TRUE(services.Log.empty()) << ::testing::PrintToString(services.Log);
  EXPECT_EQ(form.ENbTitresNorvane->text().toInt(), 50000);

  // Several positions strictly inside the bar before any row was matched,
  // and never a step back from the first to the last.
  const std::set<int> inside(whileReading.begin(), whileReading.end());
  EXPECT_GE(std::count_if(inside.begin(), inside.end(), [&](int v) { return v > 0 && v < form.pb->maximum(); }), 5)
      << ::testing::PrintToString(whileReading);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << ::testing::PrintToString(values);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back(), form.pb->maximum());
}

TEST_F(WizardReadFeedbackTest, AFailedReadingSaysInFrenchWhatIsWrongBeforeTheEnginesText) {
  const std::string package = ReadFileBytes(Dir / "export.xlsx");
  struct TCase {
    const char* Name;
    std::function<void(const fs::path&)> Make;
    const char* French;
  };
  const TCase cases[] = {
      {"a text file named .xlsx",
       [](const fs::path& AFile) { WriteFileBytes(AFile, "ISRC;Titre;Quantité\nFRAB12400001;Une chanson;3\n"); },
       "ce fichier n'est pas un classeur (.xls ou .xlsx)."},
      {"a package locked by a password",
       [](const fs::path& AFile) {
         TXLSSpreadsheet locked;
         locked.Items(0)->SetAsString(2, 0, u"ISRC");
         locked.SetPassword(u"secret");
         locked.SaveToFile(PathToText(AFile));
       },
       "ce classeur est protégé par un mot de passe ; enregistrez-le sans mot de passe puis recommencez."},
      {"a package cut short",
       [&](const fs::path& AFile) { WriteFileBytes(AFile, package.substr(0, package.size() * 2 / 3)); },
       "ce classeur est endommagé ou incomplet."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path dir = MakeTempDir("app_read_failure");
    fs::copy_file(Dir / "supports.xls", dir / "supports.xls");
    fs::copy_file(Dir / "titres.xls", dir / "titres.xls");
    c.Make(dir / "export.xlsx");
    // The engine's own text, as it raises it alone.
    std::string engine;
    try {
      TXLSSpreadsheet xls;
      xls.SetFilename(PathToText(dir / "export.xlsx"));
      xls.Read();
    } catch (const EXLSException& e) {
      engine = U8(e.Message());
    }
    ASSERT_FALSE(engine.empty()) << "the engine read the file";
    TRecordingServices services;
    TFMain form(services);
    GoToReading(form, dir / "export.xlsx", dir / "supports.xls", dir / "titres.xls");
    ASSERT_FALSE(services.Log.empty());
    EXPECT_EQ(services.Log.back(),
              std::string("error: Impossible de lire le fichier « export.xlsx » : ") + c.French + "\n" + engine);
    EXPECT_FALSE(form.Work().TitresReadComplete());
  }
}

// A declaration in .xls protected by a password (from the corpus: RC4,
// as its program saves it): the engine's report of the missing password
// is of the same kind.
TEST_F(WizardReadFeedbackTest, ADeclarationLockedByAPasswordSaysSo) {
  XLS_REQUIRE_CORPUS();
  const fs::path dir = MakeTempDir("app_read_locked");
  fs::copy_file(Dir / "export.xlsx", dir / "export.xlsx");
  fs::copy_file(CorpusDir() / "msoffcrypto-tool/rc4cryptoapi_password.xls", dir / "supports.xls");
  fs::copy_file(Dir / "titres.xls", dir / "titres.xls");
  TRecordingServices services;
  TFMain form(services);
  GoToReading(form, dir / "export.xlsx", dir / "supports.xls", dir / "titres.xls");
  ASSERT_FALSE(services.Log.empty());
  const std::string expected =
      "error: Impossible de lire le fichier « supports.xls » : ce classeur est protégé par un mot de passe ; "
      "enregistrez-le sans mot de passe puis recommencez.\n";
  EXPECT_EQ(services.Log.back().substr(0, expected.size()), expected) << services.Log.back();
  EXPECT_GT(services.Log.back().size(), expected.size());
}

}  // namespace
}  // namespace xls::test
