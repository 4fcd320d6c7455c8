#pragma once
// RC4 encryption of the BIFF8 record stream, with 128-bit keys derived with
// MD5 from the password and the salt of the FILEPASS record.
//
// Every byte of the workbook stream, counted from its start, belongs to a
// 1,024-byte block and is covered by the key-stream byte of the same offset
// in the RC4 stream keyed for that block. The cipher here positions itself
// by absolute stream offsets, so bytes can be crypted in any order (record
// headers skipped, a BOF crossing a block boundary, a peek and a seek back)
// without the key stream ever falling out of step.
//
// Records that the format leaves in clear are exempted by id in both
// directions: BOF, FILEPASS, UsrExcl, FileLock, InterfaceHdr, RRDInfo and
// RRDHead, and the first 4 bytes (the substream offset) of BoundSheet8.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Exception.h"
#include "workbook/crypto/MD5.h"
#include "workbook/crypto/RandomBytes.h"
#include "workbook/crypto/RC4.h"

namespace xls {

// The FILEPASS record of RC4 encryption, 54 bytes.
struct TRecFILEPASS {
  uint16_t Options = 1;                                  // 1 = RC4
  std::array<uint8_t, 4> SillyPassword{1, 0, 1, 0};      // header version 1.1
  std::array<uint8_t, 16> DocId{};                       // salt
  std::array<uint8_t, 16> Salt{};                        // encrypted verifier
  std::array<uint8_t, 16> HashedSalt{};                  // encrypted verifier hash
};
constexpr int32_t kFilePassSize = 54;

// False (and AFilePass unchanged) when the body is shorter than 54 bytes.
bool FilePassFromBytes(std::span<const uint8_t> ABody, TRecFILEPASS& AFilePass);
std::array<uint8_t, kFilePassSize> FilePassToBytes(const TRecFILEPASS& AFilePass);

// The schemes a FILEPASS record can announce.
enum TBIFFEncryption : uint8_t {
  beXOR,           // XOR obfuscation (every BIFF5 FILEPASS; Options 0 in BIFF8)
  beRC4,           // Options 1, header version 1.1: the scheme handled here
  beRC4CryptoAPI,  // Options 1 with another header version
  beUnknown        // any other Options word, or a body too short to tell
};
TBIFFEncryption FilePassEncryption(std::span<const uint8_t> ABody, bool ABIFF8);

// A FILEPASS of a scheme other than RC4: the file cannot be decrypted, which
// is not the same as a wrong password.
class EBIFFEncryptionUnsupported : public EXLSException {
public:
  explicit EBIFFEncryptionUnsupported(TBIFFEncryption AScheme);
  TBIFFEncryption Scheme() const noexcept { return FScheme; }

private:
  TBIFFEncryption FScheme;
};

// True for the records whose bodies are never encrypted.
bool IsUnencryptedRecord(uint16_t ARecId);

// The key derivation and the positioned key stream of one workbook stream.
class TBIFFRC4 {
public:
  // Derives the password digest H1 from the first 31 characters of the
  // password and the salt (kept in FMD5Ctx.Digest).
  void DeriveKey(std::u16string_view APassword, const std::array<uint8_t, 16>& ASalt);
  // Derives the key from the record's salt and checks the password against
  // its verifier; the key stays derived either way.
  bool Verify(const TRecFILEPASS& AFilePass, std::u16string_view APassword);
  // Fills salt, encrypted verifier and encrypted verifier hash for the
  // password, with the given salt and verifier, and keeps the derived key.
  void CreateFilePass(TRecFILEPASS& AFilePass, std::u16string_view APassword,
                      const std::array<uint8_t, 16>& ASalt, const std::array<uint8_t, 16>& AVerifier);
  // XORs ACount bytes that lie at stream offset AStreamPos with their key
  // stream (encrypts and decrypts alike). Needs a derived key.
  void Crypt(uint8_t* AData, int64_t ACount, int64_t AStreamPos);
  // Encrypts a whole plain workbook stream in place, record by record,
  // leaving headers and the exempt records in clear. A record that runs
  // past the end raises EXLSRecordError.
  void EncryptRecords(uint8_t* AStream, int64_t ASize);
  bool HasKey() const { return FHasKey; }

private:
  void ReKey(int32_t ABlock);

  TMD5Context FMD5Ctx;          // Digest holds H1 once a key is derived
  TRC4Key FRC4Key;              // keyed for block FNextReKeyBlock
  int32_t FNextReKeyBlock = -1;  // -1: no block keyed yet
  int64_t FKeyPos = 0;          // stream offset the key stream stands at
  bool FHasKey = false;
};

}  // namespace xls
