// Password-protected packages through the facade: a workbook saved with a
// Password is an encrypted container that msoffcrypto-tool decrypts to a
// package openpyxl reads, that LibreOffice opens with the password and that
// the facade reads back; the passwords tried on reading (the given one, the
// default one, the event) and the errors when none opens the file; and
// wbtool's --password.

#include <gtest/gtest.h>

#include "ApiTestSupport.h"
#include "tests/crypto/EncryptionTestSupport.h"
#include "platform/CompoundFile.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls {
namespace {

using namespace test;

constexpr const char* kEncryptedCells = "Data!A1='Code \\xe9'\nData!B1=3700123456789\nData!A2=2.5\nSecond!C3=True\n";

class TSpreadsheetEncryption : public ::testing::Test {
protected:
  void SetUp() override { Dir = MakeTempDir("api_encryption"); }

  // A new workbook with the cells of kEncryptedCells, saved with APassword.
  std::filesystem::path Save(const std::string& AName, const std::u16string& APassword) {
    TXLSSpreadsheet book;
    book[0]->SetName(u"Data");
    book[0]->SetAsString(0, 0, u"Code \u00e9");
    book[0]->SetAsFloat(1, 0, 3700123456789.0);
    book[0]->SetAsFloat(0, 1, 2.5);
    book.Add()->SetName(u"Second");
    book[1]->SetAsBoolean(2, 2, true);
    book.SetPassword(APassword);
    const std::filesystem::path file = Dir / AName;
    book.SaveToFile(PathToText(file));
    return file;
  }

  static void ExpectCells(TXLSSpreadsheet& ABook) {
    ASSERT_EQ(ABook.Count(), 2);
    EXPECT_EQ(U8(ABook[0]->AsString(0, 0)), "Code \xc3\xa9");
    EXPECT_EQ(ABook[0]->AsFloat(1, 0), 3700123456789.0);
    EXPECT_EQ(ABook[0]->AsFloat(0, 1), 2.5);
    EXPECT_TRUE(ABook[1]->AsBoolean(2, 2));
  }

  std::filesystem::path Dir;
};

TEST_F(TSpreadsheetEncryption, ASavedPasswordEncryptsThePackageForEveryReader) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("msoffcrypto");
  const std::filesystem::path file = Save("secret.xlsx", u"Geheim \u00fc");
  const std::string bytes = ReadFileBytes(file);
  ASSERT_TRUE(TCompoundFile::HasSignature(bytes));
  // msoffcrypto-tool decrypts it to a package that openpyxl reads.
  ASSERT_TRUE(MsoffcryptoDecrypt(file, "Geheim \xc3\xbc", Dir / "plain.xlsx"));
  EXPECT_EQ(OpenpyxlCells(Dir / "plain.xlsx"), kEncryptedCells);
  // The facade reads it back with the password, which stays for the next
  // save: that one is encrypted again, with new salts.
  TXLSSpreadsheet book;
  book.SetPassword(u"Geheim \u00fc");
  book.LoadFromFile(PathToText(file));
  ExpectCells(book);
  book.SaveToFile(PathToText(Dir / "again.xlsx"));
  const std::string again = ReadFileBytes(Dir / "again.xlsx");
  ASSERT_TRUE(TCompoundFile::HasSignature(again));
  EXPECT_NE(StreamOf(bytes, u"EncryptionInfo").substr(156, 16), StreamOf(again, u"EncryptionInfo").substr(156, 16));
  ASSERT_TRUE(MsoffcryptoDecrypt(Dir / "again.xlsx", "Geheim \xc3\xbc", Dir / "plain2.xlsx"));
  EXPECT_EQ(OpenpyxlCells(Dir / "plain2.xlsx"), kEncryptedCells);
  // Without a password the package is written in the clear.
  book.SetPassword(u"");
  book.SaveToFile(PathToText(Dir / "clear.xlsx"));
  EXPECT_EQ(ReadFileBytes(Dir / "clear.xlsx").substr(0, 2), "PK");
}

TEST_F(TSpreadsheetEncryption, LibreOfficeOpensItWithThePasswordOnly) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("uno");
  const std::filesystem::path file = Save("lo.xlsx", u"LibrePass");
  auto open = [&](const std::string& APassword) {
    return RunOracle("lo_open_encrypted.py", {file.string(), APassword, LibreOfficeProfile(Dir).string()}, 600);
  };
  const TCommandResult right = open("LibrePass");
  XLS_SKIP_IF_OFFICE_GAVE_UP(right);
  ASSERT_EQ(right.ExitCode, 0) << right.Output;
  // (LibreOffice shows the Boolean cell of a package as its number.)
  EXPECT_EQ(right.Output, "Data!A1=Code \xc3\xa9\nData!B1=3700123456789\nData!A2=2.5\nSecond!C3=1\n");
  const TCommandResult wrong = open("librepass");
  XLS_SKIP_IF_OFFICE_GAVE_UP(wrong);
  EXPECT_EQ(wrong.Output, "not opened\n");
}

TEST_F(TSpreadsheetEncryption, PasswordsTriedOnReadingAndTheErrors) {
  const std::filesystem::path file = Save("pw.xlsx", u"right");
  const std::u16string path = PathToText(file);
  {
    TXLSSpreadsheet book;
    book[0]->SetAsString(0, 0, u"kept");
    EXPECT_EQ(MessageOf<std::exception>([&] { book.LoadFromFile(path); }), "Missing password");
    // The file was read before anything changed.
    EXPECT_EQ(U8(book[0]->AsString(0, 0)), "kept");
    book.SetPassword(u"wrong");
    EXPECT_EQ(MessageOf<std::exception>([&] { book.LoadFromFile(path); }), "Wrong password");
  }
  {
    // The event is asked once, with the facade as sender, and its answer
    // opens the file and stays as Password.
    TXLSSpreadsheet book;
    int32_t asked = 0;
    book.SetOnPassword([&](void* ASender, std::u16string& APassword) {
      EXPECT_EQ(ASender, &book);
      ++asked;
      APassword = u"right";
    });
    book.LoadFromFile(path);
    EXPECT_EQ(asked, 1);
    ExpectCells(book);
    EXPECT_EQ(U8(book.Password()), "right");
  }
  {
    // An event that gives nothing.
    TXLSSpreadsheet book;
    book.SetOnPassword([](void*, std::u16string&) {});
    EXPECT_EQ(MessageOf<std::exception>([&] { book.LoadFromFile(path); }), "Missing password");
  }
  {
    // The same container under an .xls name and from a stream.
    std::filesystem::copy_file(file, Dir / "pw.xls");
    TXLSSpreadsheet book;
    book.SetPassword(u"right");
    book.LoadFromFile(PathToText(Dir / "pw.xls"));
    ExpectCells(book);
    TMemoryStream stream(ReadFileBytes(file));
    TXLSSpreadsheet fromStream;
    fromStream.SetPassword(u"right");
    fromStream.LoadFromStream(stream);
    ExpectCells(fromStream);
  }
}

TEST_F(TSpreadsheetEncryption, TheDefaultPasswordOpensWithoutAskingAndIsKept) {
  const std::filesystem::path file = Save("default.xlsx", kXLSDefaultPassword);
  TXLSSpreadsheet book;
  int32_t asked = 0;
  book.SetOnPassword([&](void*, std::u16string&) { ++asked; });
  book.LoadFromFile(PathToText(file));
  EXPECT_EQ(asked, 0);
  ExpectCells(book);
  EXPECT_EQ(U8(book.Password()), "VelvetSweatshop");
  book.SaveToFile(PathToText(Dir / "copy.xlsx"));
  EXPECT_TRUE(TCompoundFile::HasSignature(ReadFileBytes(Dir / "copy.xlsx")));
}

TEST_F(TSpreadsheetEncryption, ContainersThatCannotBeOpenedSaySo) {
  // Unsupported: an agile descriptor naming RC2; unknown: a container
  // without "EncryptedPackage"; a damaged package.
  const std::string container = EncryptStandard("not a package", u"pw");
  std::string info = StreamOf(container, u"EncryptionInfo");
  info[20] = 0x01;
  info[21] = 0x68;  // RC4
  WriteFileBytes(Dir / "rc4.xlsx", Container(info, StreamOf(container, u"EncryptedPackage")));
  TCompoundFile noPackage;
  noPackage.Root().CreateStream(u"EncryptionInfo")->SetData(StreamOf(container, u"EncryptionInfo"));
  WriteFileBytes(Dir / "nopackage.xlsx", noPackage.SaveToBytes());
  WriteFileBytes(Dir / "short.xlsx", Container(StreamOf(container, u"EncryptionInfo"),
                                               StreamOf(container, u"EncryptedPackage").substr(0, 16)));
  WriteFileBytes(Dir / "notzip.xlsx", container);
  const std::filesystem::path good = Save("good.xlsx", u"right");
  struct TCase {
    const char* Name;
    const char* Error;
  };
  for (const TCase& c : {TCase{"rc4.xlsx", "Unsupported encryption: the cipher algorithm RC4 is not supported"},
                         TCase{"nopackage.xlsx", "Unknown crypto error"},
                         TCase{"short.xlsx", "The encrypted package is damaged: it declares 13 bytes but holds only 8"},
                         TCase{"notzip.xlsx", "Can not find file [Content_Types].xml"}}) {
    SCOPED_TRACE(c.Name);
    TXLSSpreadsheet book;
    book.SetPassword(u"pw");
    const std::string error = MessageOf<std::exception>([&] { book.LoadFromFile(PathToText(Dir / c.Name)); });
    EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    // The workbook reads the next file as if nothing had failed.
    book.SetPassword(u"right");
    book.LoadFromFile(PathToText(good));
    ExpectCells(book);
  }
}

TEST_F(TSpreadsheetEncryption, WbtoolReadsAndCopiesWithAPassword) {
  XLS_REQUIRE_PYTHON_MODULE("msoffcrypto");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path file = Save("tool.xlsx", u"toolpw");
  const TCommandResult cells = Wbtool({"cells", "--password", "toolpw", file.string()});
  EXPECT_EQ(cells.Output, "0\tData\tA1\ts\tCode \xc3\xa9\n0\tData\tB1\tn\t3700123456789.0\n0\tData\tA2\tn\t2.5\n"
                          "1\tSecond\tC3\tb\tTRUE\n");
  EXPECT_EQ(Wbtool({"cells", file.string()}, true).Output, "wbtool: Missing password\n");
  EXPECT_EQ(Wbtool({"cells", "--password", "x", file.string()}, true).Output, "wbtool: Wrong password\n");
  // The copy is protected with the same password.
  const std::filesystem::path copy = Dir / "copy.xlsx";
  ASSERT_EQ(Wbtool({"copy", "--password", "toolpw", file.string(), copy.string(), "--set", "Data!A3=7"}, true).ExitCode, 0);
  EXPECT_EQ(Wbtool({"cells", copy.string()}, true).Output, "wbtool: Missing password\n");
  ASSERT_TRUE(MsoffcryptoDecrypt(copy, "toolpw", Dir / "copy-plain.xlsx"));
  EXPECT_EQ(OpenpyxlCells(Dir / "copy-plain.xlsx"),
            "Data!A1='Code \\xe9'\nData!B1=3700123456789\nData!A2=2.5\nData!A3=7\nSecond!C3=True\n");
  // A plain package copied with --password comes out protected with it.
  const std::filesystem::path plain = Save("plain.xlsx", u"");
  const std::filesystem::path locked = Dir / "locked.xlsx";
  ASSERT_EQ(Wbtool({"copy", "--password", "new", plain.string(), locked.string()}).ExitCode, 0);
  EXPECT_EQ(Wbtool({"cells", "--password", "new", locked.string()}).Output, cells.Output);
}

}  // namespace
}  // namespace xls
