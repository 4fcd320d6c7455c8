#pragma once
// Agile encryption of a password-protected package (read only): an XML
// descriptor names the algorithms, salts and encrypted keys; the password
// key comes from a salted hash iterated spinCount times; it decrypts a
// verifier and the package key; the package is decrypted in 4096-byte
// segments with AES in CBC mode, each with its own IV; an HMAC over the
// encrypted package proves that it was not changed. AES with SHA-1 or
// SHA-512 is read; any other cipher or hash is reported as unsupported by
// its name.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/crypto/XLSEncryption.h"

namespace xls {

class TXpgDOMNode;

enum TXLSCryptoCiper : uint8_t { xccAESECB, xccAESCBC };
enum TXLSCryptoHash : uint8_t { xchSHA1, xchSHA512 };

// A byte array.
class TXLSVector {
public:
  TXLSVector() = default;
  TXLSVector(int32_t ASize, uint8_t AValue) { Resize(ASize, AValue); }
  TXLSVector(const TXLSVector& AVector) = default;
  TXLSVector& operator=(const TXLSVector& AVector) = default;

  const uint8_t* Bytes() const { return FBytes.data(); }
  uint8_t* Bytes() { return FBytes.data(); }
  int32_t Size() const { return static_cast<int32_t>(FBytes.size()); }

  void Assign(std::string_view ABytes) { FBytes.assign(ABytes.begin(), ABytes.end()); }
  void Assign(const TXLSVector& AVector) { FBytes = AVector.FBytes; }
  // ASize bytes, every one AValue; the former content is not kept.
  void Resize(int32_t ASize, uint8_t AValue = 0) { FBytes.assign(static_cast<size_t>(std::max(ASize, 0)), AValue); }
  void Clear() { FBytes.clear(); }
  // Copies ACount bytes to AOffset; raises "Vector to long" when they do
  // not fit.
  void CopyFrom(const void* ABytes, int32_t ACount, int32_t AOffset);
  void CopyFrom(const TXLSVector& AVector, int32_t AOffset) { CopyFrom(AVector.Bytes(), AVector.Size(), AOffset); }
  // ACount of 0 or less: equal sizes and bytes; otherwise both hold at
  // least ACount bytes and their first ACount bytes are equal.
  bool Equal(const TXLSVector& AVector, int32_t ACount) const;

private:
  std::vector<uint8_t> FBytes;
};

// The algorithms and salt of one encrypted key: the package's ("keyData")
// or the password's ("p:encryptedKey").
struct TXLSAgileKeyParams {
  int32_t SaltSize = 16;
  int32_t BlockSize = 16;
  int32_t KeyBits = 256;
  int32_t HashSize = 64;
  TXLSCryptoCiper CipherAlgorithm = xccAESECB;
  TXLSCryptoHash HashAlgorithm = xchSHA1;
  TXLSVector SaltValue;
};

class TXLSCryptoAgile : public TXLSCrypto {
public:
  explicit TXLSCryptoAgile(std::u16string APassword);

  TXLSCryptoResult InitiateRead(const uint8_t* AInfo, int32_t ACount) override;
  // Agile encryption is not written: both answer false.
  bool InitiateWrite(TStream& AInfo) override;
  bool EncryptDocument(TStream& APlain, TStream& APackage) override;
  // Checks the package's HMAC (EXLSCryptoError when it does not match),
  // then decrypts it.
  bool DecryptDocument(TStream& APackage, TStream& AOut) override;

  // The hash of the concatenated parts with AHash.
  static TXLSVector Hash(TXLSCryptoHash AHash, std::initializer_list<std::string_view> AParts);

  int32_t SpinCount() const { return FSpinCount; }
  const TXLSVector& Key() const { return FKey; }

private:
  // Reads the descriptor; false with Reason set when it is incomplete or
  // names what this scheme does not handle.
  bool ReadDescriptor(const uint8_t* AInfo, int32_t ACount);
  bool ReadKeyParams(const TXpgDOMNode& ANode, TXLSAgileKeyParams& AParams);
  // The first AParams.BlockSize bytes of AValue decrypted with AES-CBC.
  TXLSVector DecryptValue(const TXLSAgileKeyParams& AParams, const TXLSVector& AKey, const TXLSVector& AIV,
                          const TXLSVector& AValue) const;

  int32_t FSpinCount = 100000;
  TXLSAgileKeyParams FKeyData;      // the package's algorithms and salt
  TXLSAgileKeyParams FPasswordKey;  // the password key encryptor's
  TXLSVector FEncryptedVerifierHashInput;
  TXLSVector FEncryptedVerifierHashValue;
  TXLSVector FEncryptedKeyValue;
  TXLSVector FEncryptedHmacKey;
  TXLSVector FEncryptedHmacValue;
  TXLSVector FKey;
};

}  // namespace xls
