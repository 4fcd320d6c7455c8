// Encrypted .xls files of other programs, read without their password or
// with a wrong one: the read fails as a password failure, with the record
// reader's text.

#include <gtest/gtest.h>

#include <string>

#include "platform/FileUtils.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSReadFailures.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls {
namespace {

using namespace test;

TEST(ReadFailureCorpus, AnEncryptedXlsWithoutItsPasswordIsAPasswordFailure) {
  XLS_REQUIRE_CORPUS();
  // RC4 with CryptoAPI, RC4, and the XOR obfuscation.
  for (const char* name : {"msoffcrypto-tool/rc4cryptoapi_password.xls", "sheetjs-test_files/password_2002_40_dhsc.xls",
                           "msoffcrypto-tool/xor_password_123456789012345.xls"}) {
    SCOPED_TRACE(name);
    for (const char16_t* password : {u"", u"not the password"}) {
      TXLSSpreadsheet book;
      book.SetPassword(password);
      const std::string text =
          MessageOf<EXLSPasswordError>([&] { book.LoadFromFile(PathToText(CorpusDir() / name)); });
      EXPECT_EQ(text.rfind("Error on reading record # ", 0), 0u) << text;
    }
  }
}

}  // namespace
}  // namespace xls
