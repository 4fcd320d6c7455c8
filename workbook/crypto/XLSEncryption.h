#pragma once
// The encrypted workbook container: a password-protected .xlsx package is a
// compound file whose root holds "EncryptionInfo" (how it is encrypted) and
// "EncryptedPackage" (the encrypted ZIP package). TXLSEncryption reads such
// a container into the plain package, and writes a plain package into one.
// The scheme is picked by the version at the start of "EncryptionInfo":
// standard encryption (3.2, 4.2) or agile encryption (4.4). Writing uses
// standard encryption and adds the "\006DataSpaces" storage that other
// readers look for.
//
// Problems a user can cause (no password, a wrong one, an encryption this
// engine does not handle) are results, not exceptions; a container whose
// bytes contradict themselves (lengths beyond the stream, a package shorter
// than it says, a package that fails its integrity check) raises
// EXLSCryptoError.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Exception.h"
#include "platform/Stream.h"

namespace xls {

class TCompoundEntry;
class TCompoundFile;

// A damaged encrypted container.
class EXLSCryptoError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

enum TXLSCryptoResult : uint8_t {
  xcrUnknown,
  xcrOk,
  xcrMissingPassword,
  xcrWrongPassword,
  xcrUnsupportedEncryption
};

// (Sender, Password): asked for the password of an encrypted file; may set it.
using TXLSPasswordEvent = std::function<void(void* ASender, std::u16string& APassword)>;

// The password that opens files protected only against changes: tried
// before any other.
inline constexpr char16_t kXLSDefaultPassword[] = u"VelvetSweatshop";

// Limits on what a container may declare, far above what any writer uses:
// they keep hostile files from asking for unbounded work or memory.
inline constexpr int32_t kXLSMaxEncryptionInfo = 1 << 20;   // bytes of "EncryptionInfo"
inline constexpr int32_t kXLSMaxSpinCount = 10'000'000;     // as the format allows

// An encryption scheme: derives the key from the password and decrypts (or
// encrypts) the package.
class TXLSCrypto {
public:
  explicit TXLSCrypto(std::u16string APassword) : FPassword(std::move(APassword)) {}
  virtual ~TXLSCrypto() = default;
  TXLSCrypto(const TXLSCrypto&) = delete;
  TXLSCrypto& operator=(const TXLSCrypto&) = delete;

  // AInfo: the bytes of "EncryptionInfo" after its 8-byte version and
  // flags. xcrOk when the password is right, xcrWrongPassword, or
  // xcrUnsupportedEncryption (Reason says why).
  virtual TXLSCryptoResult InitiateRead(const uint8_t* AInfo, int32_t ACount) = 0;
  // Writes the whole "EncryptionInfo" stream with a fresh salt and key;
  // false when the scheme cannot write.
  virtual bool InitiateWrite(TStream& AInfo) = 0;
  // "EncryptedPackage" (read from its start) into the plain package, which
  // is left at position 0.
  virtual bool DecryptDocument(TStream& APackage, TStream& AOut) = 0;
  // The plain package from its position into "EncryptedPackage".
  virtual bool EncryptDocument(TStream& APlain, TStream& APackage) = 0;

  // Why the last InitiateRead answered xcrUnsupportedEncryption.
  const std::u16string& Reason() const { return FReason; }

protected:
  // Reads the size field of "EncryptedPackage" (from its start), then its
  // encrypted bytes in segments of ASegment bytes (a multiple of 16; the
  // last one as many whole blocks as the size needs); ADecrypt (segment
  // number, bytes, count) decrypts each in place, and the plain bytes up
  // to the declared size go to AOut, which is left at its start.
  static void DecryptSegments(TStream& APackage, TStream& AOut, int32_t ASegment,
                              const std::function<void(uint32_t, uint8_t*, uint32_t)>& ADecrypt);

  TXLSCryptoResult Unsupported(std::u16string AReason) {
    FReason = std::move(AReason);
    return xcrUnsupportedEncryption;
  }

  int32_t FSaltSize = 16;
  std::u16string FPassword;
  std::u16string FReason;
};

// Reads the 8-byte plain size at the start of "EncryptedPackage" and checks
// it against the stream: the encrypted bytes after it must hold at least
// that many bytes brought up to whole 16-byte blocks. Answers the size;
// raises EXLSCryptoError for a stream shorter than that.
int64_t ReadEncryptedPackageSize(TStream& APackage);

// ACount brought up to a multiple of 16 (whole cipher blocks).
inline int64_t WholeCipherBlocks(int64_t ACount) { return (ACount + 15) / 16 * 16; }

class TXLSEncryption {
public:
  TXLSEncryption();
  ~TXLSEncryption();
  TXLSEncryption(const TXLSEncryption&) = delete;
  TXLSEncryption& operator=(const TXLSEncryption&) = delete;

  // Reads the compound file in AStream (from its start; the stream is left
  // at position 0). Passwords are tried in this order: Password when set,
  // the default password, and, when neither opens the file and Password was
  // empty, the one OnPassword gives. Answers false when the container has
  // no "EncryptionInfo" or no "EncryptedPackage" (CryptoResult then stays
  // or becomes xcrUnknown); CryptoResult tells the rest. After xcrOk,
  // OutStream holds the plain package and Password the password that
  // opened it.
  bool LoadFromStream(TStream& AStream);
  // The same over a compound file already read.
  bool LoadFromCompoundFile(const TCompoundFile& AFile);
  bool LoadFromFile(const std::u16string& AFilename);
  // Writes InStream's package (from its position) into a new container
  // with standard encryption under Password; answers true.
  bool SaveToStream(TStream& AStream);
  // The same with a scheme object the caller made and keeps.
  bool SaveToStreamTest(TStream& AStream, TXLSCrypto& ACrypto);

  const std::u16string& Password() const { return FPassword; }
  void SetPassword(const std::u16string& AValue) { FPassword = AValue; }
  const TXLSPasswordEvent& OnPassword() const { return FPasswEvent; }
  void SetOnPassword(TXLSPasswordEvent AValue) { FPasswEvent = std::move(AValue); }
  TXLSCryptoResult CryptoResult() const { return FResult; }
  // Why the container is not supported (empty for the other results).
  const std::u16string& Reason() const { return FReason; }
  void SetInStream(TStream* AValue) { FInStream = AValue; }
  TMemoryStream& OutStream() { return *FOutStream; }

private:
  // The scheme for the version at the start of AInfo; nullptr (with
  // Reason set) for a version no scheme reads.
  std::unique_ptr<TXLSCrypto> CreateScheme(const std::string& AInfo, const std::u16string& APassword);
  // Tries one password; the scheme that accepted it becomes FCrypto.
  TXLSCryptoResult TryPassword(const std::string& AInfo, const std::u16string& APassword);
  static void WriteDataSpaces(TCompoundEntry& ARoot);

  std::u16string FPassword;
  TXLSPasswordEvent FPasswEvent;
  std::unique_ptr<TXLSCrypto> FCrypto;
  TXLSCryptoResult FResult = xcrUnknown;
  std::u16string FReason;
  TStream* FInStream = nullptr;
  std::unique_ptr<TMemoryStream> FOutStream;
};

}  // namespace xls
