#pragma once
// Standard encryption of a password-protected package: a key derived from
// the password with 50,000 rounds of salted SHA-1, a verifier that tells a
// right password from a wrong one, and the package encrypted with AES in
// ECB mode. Read with 128-, 192- and 256-bit keys (versions 3.2 and 4.2);
// written as version 3.2 with a 128-bit key.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "workbook/crypto/XLSEncryption.h"

namespace xls {

// The fixed part of the encryption header.
struct TXLSRecEncHeader {
  uint32_t Flags = 0;
  uint32_t SizeExtra = 0;
  uint32_t AlgId = 0;
  uint32_t AlgIDHash = 0;
  uint32_t KeySize = 0;
  uint32_t ProviderType = 0;
  uint32_t Reserved1 = 0;
  uint32_t Reserved2 = 0;
};

struct TXLSRecEncVerifier {
  uint32_t SaltSize = 0;
  std::array<uint8_t, 16> Salt{};
  std::array<uint8_t, 16> EncryptedVerifier{};
  uint32_t VerifierHashSize = 0;
  std::array<uint8_t, 32> EncryptedVerifierHash{};
};

class TXLSCryptoStandard : public TXLSCrypto {
public:
  explicit TXLSCryptoStandard(std::u16string APassword) : TXLSCrypto(std::move(APassword)) {}

  TXLSCryptoResult InitiateRead(const uint8_t* AInfo, int32_t ACount) override;
  bool InitiateWrite(TStream& AInfo) override;
  bool DecryptDocument(TStream& APackage, TStream& AOut) override;
  bool EncryptDocument(TStream& APlain, TStream& APackage) override;
  // The same as EncryptDocument into any stream.
  bool EncryptDocumentFile(TStream& APlain, TStream& AOut) { return EncryptDocument(APlain, AOut); }

  // The key derived from the password and the salt: AKeyBytes (16, 24 or
  // 32) bytes.
  static std::vector<uint8_t> DeriveKey(std::u16string_view APassword, const uint8_t* ASalt, uint32_t ASaltSize,
                                        uint32_t AKeyBytes);

  const TXLSRecEncHeader& Header() const { return FHeader; }
  const TXLSRecEncVerifier& Verifier() const { return FVerifier; }
  const std::vector<uint8_t>& Key() const { return FKey; }

private:
  TXLSRecEncHeader FHeader;
  TXLSRecEncVerifier FVerifier;
  std::vector<uint8_t> FKey;
};

}  // namespace xls
