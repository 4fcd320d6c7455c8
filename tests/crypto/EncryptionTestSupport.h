#pragma once
// Encrypted containers for the tests: built from their two streams, written
// by our own standard encryption or by the agile fixture script, read back
// through TXLSEncryption, and decrypted by msoffcrypto-tool as the oracle.

#include <filesystem>
#include <string>
#include <string_view>

#include "support/TestSupport.h"
#include "platform/CompoundFile.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "workbook/crypto/XLSEncryption.h"

namespace xls::test {

// A compound file holding "EncryptionInfo" and "EncryptedPackage".
inline std::string Container(std::string_view AInfo, std::string_view APackage) {
  TCompoundFile file;
  file.Root().CreateStream(u"EncryptionInfo")->SetData(std::string(AInfo));
  file.Root().CreateStream(u"EncryptedPackage")->SetData(std::string(APackage));
  return file.SaveToBytes();
}

// The bytes of a root stream of a compound file ("" when absent).
inline std::string StreamOf(std::string_view AContainer, std::u16string_view AName) {
  const auto file = TCompoundFile::FromBytes(AContainer);
  const TCompoundEntry* entry = file->Root().OpenStream(AName);
  return entry ? std::string(entry->Data()) : std::string();
}

// Our standard encryption of APlain under APassword.
inline std::string EncryptStandard(std::string_view APlain, const std::u16string& APassword) {
  TMemoryStream plain(APlain), out;
  TXLSEncryption crypto;
  crypto.SetInStream(&plain);
  crypto.SetPassword(APassword);
  crypto.SaveToStream(out);
  return std::string(out.Bytes());
}

struct TLoaded {
  TXLSCryptoResult Result = xcrUnknown;
  bool Loaded = false;
  std::string Plain;
  std::string Reason;  // of an unsupported container
  std::string Error;   // the exception's text, when one was raised
  std::string Password;
};

inline TLoaded Load(std::string_view AContainer, const std::u16string& APassword, TXLSPasswordEvent AEvent = {}) {
  TLoaded loaded;
  TXLSEncryption crypto;
  crypto.SetPassword(APassword);
  crypto.SetOnPassword(std::move(AEvent));
  TPointerMemoryStream stream(AContainer);
  try {
    loaded.Loaded = crypto.LoadFromStream(stream);
  } catch (const EXLSException& e) {
    loaded.Error = e.what();
  }
  loaded.Result = crypto.CryptoResult();
  loaded.Plain = std::string(crypto.OutStream().Bytes());
  loaded.Reason = U8(crypto.Reason());
  loaded.Password = U8(crypto.Password());
  return loaded;
}

// The agile fixture script (python3-cryptography): "" and the two streams,
// or why it failed.
inline std::string MakeAgile(const std::string& APlain, const std::string& APassword, const std::string& AHash,
                             int AKeyBits, int ASpinCount, std::string& AInfo, std::string& APackage) {
  const std::filesystem::path dir = MakeTempDir("agile_fixture");
  WriteFileBytes(dir / "plain", APlain);
  const std::string script = (SourceDir() / "tests" / "crypto" / "agile_fixture.py").string();
  const TCommandResult r =
      RunCommand(SystemPython() + " " + ShellQuote(script) + " " + ShellQuote((dir / "plain").string()) + " " +
                 ShellQuote(APassword) + " " + AHash + " " + std::to_string(AKeyBits) + " " +
                 std::to_string(ASpinCount) + " " + ShellQuote((dir / "info").string()) + " " +
                 ShellQuote((dir / "package").string()));
  if (r.ExitCode != 0) return "agile_fixture.py failed: " + r.Output;
  AInfo = ReadFileBytes(dir / "info");
  APackage = ReadFileBytes(dir / "package");
  return "";
}

// msoffcrypto-tool's decryption of an encrypted file into AOut; answers
// whether it succeeded. Two faults of msoffcrypto-tool 5.0.0 in agile
// files are worked around: its verifier and integrity checks compare a
// SHA-1 digest with a whole decrypted block (so they refuse every SHA-1
// file), and its package key keeps the decrypted value's 32 bytes (so it
// misreads 192-bit keys). The integrity check of a SHA-512 package proves
// the key instead of the verifier; a SHA-1 package is proved by decrypting
// to a ZIP archive only.
inline bool MsoffcryptoDecrypt(const std::filesystem::path& AFile, const std::string& APassword,
                               const std::filesystem::path& AOut) {
  const TCommandResult r = RunPython(
      "import sys, msoffcrypto\n"
      "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\n"
      "agile = f.type == 'agile'\n"
      "f.load_key(password=sys.argv[2], verify_password=not agile)\n"
      "if agile: f.secret_key = f.secret_key[:f.info['passwordKeyBits'] // 8]\n"
      "f.decrypt(open(sys.argv[3], 'wb'), verify_integrity=agile and f.info['keyDataHashAlgorithm'] == 'SHA512')\n"
      "print('ok')\n",
      {AFile.string(), APassword, AOut.string()});
  return r.ExitCode == 0 && r.Output == "ok\n";
}

}  // namespace xls::test
