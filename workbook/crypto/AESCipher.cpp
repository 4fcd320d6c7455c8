#include "workbook/crypto/AESCipher.h"

#include <algorithm>
#include <cstring>

#include "workbook/crypto/RandomBytes.h"
#include "workbook/crypto/SHAHash.h"

namespace xls {

namespace {

// Key material is wiped with volatile stores, which the compiler may not
// drop as dead.
void Wipe(void* AData, size_t ACount) {
  volatile uint8_t* p = static_cast<volatile uint8_t*>(AData);
  for (size_t i = 0; i < ACount; ++i) p[i] = 0;
}

}  // namespace

ESynCrypto::ESynCrypto(std::string_view AFormat, std::initializer_list<std::string> AArgs)
    : EXLSException([&] {
        std::string text;
        auto arg = AArgs.begin();
        for (const char c : AFormat) {
          if (c == '%' && arg != AArgs.end())
            text += *arg++;
          else
            text += c;
        }
        return text;
      }()) {}

// ---------------------------------------------------------------------------
// TAESAbstract

TAESAbstract::TAESAbstract(const char* AClassName, const void* aKey, uint32_t aKeySize) {
  if (aKeySize != 128 && aKeySize != 192 && aKeySize != 256)
    throw ESynCrypto("%.Create key size = %; should be either 128, 192 or 256",
                     {AClassName, std::to_string(aKeySize)});
  FKeySize = aKeySize;
  FKeySizeBytes = aKeySize / 8;
  std::memcpy(FKey.data(), aKey, FKeySizeBytes);
}

TAESAbstract::~TAESAbstract() { Wipe(FKey.data(), FKey.size()); }

TAESKey TAESAbstract::KeyFromSha256(std::string_view AText) {
  TSHA256Digest digest{};
  if (AText.size() < 256) {
    uint8_t block[256];
    std::memset(block, static_cast<int>(AText.size()), sizeof block);
    std::memcpy(block, AText.data(), AText.size());
    TSHA256Hash::Compute(block, sizeof block, digest);
    Wipe(block, sizeof block);
  } else {
    // Longer texts in pieces, so that no length is cut to 32 bits.
    TSHA256Hash h;
    for (size_t i = 0; i < AText.size(); i += 1u << 30)
      h.Update(AText.data() + i, static_cast<int32_t>(std::min<size_t>(1u << 30, AText.size() - i)));
    h.Final(digest);
  }
  TAESKey key{};
  std::memcpy(key.data(), digest.data(), digest.size());
  return key;
}

uint32_t TAESAbstract::EncryptPKCS7Length(uint32_t InputLen, bool IVAtBeginning) {
  return InputLen + 16 - (InputLen % 16) + (IVAtBeginning ? 16 : 0);
}

bool TAESAbstract::EncryptPKCS7Buffer(const void* Input, void* Output, uint32_t InputLen, uint32_t OutputLen,
                                      bool IVAtBeginning) {
  // In 64 bits: an input near 4 GiB would make the 32-bit length wrap.
  const uint64_t pad = 16 - InputLen % 16;
  const uint64_t ivBytes = IVAtBeginning ? 16 : 0;
  if (static_cast<uint64_t>(OutputLen) != InputLen + pad + ivBytes) return false;
  auto* out = static_cast<uint8_t*>(Output);
  if (IVAtBeginning) {
    // The IV comes from the system's random source: a predictable IV would
    // let equal plain texts be recognised.
    FillRandomBytes(FIV.data(), FIV.size());
    std::memcpy(out, FIV.data(), 16);
    out += 16;
  }
  if (InputLen > 0) std::memmove(out, Input, InputLen);
  std::memset(out + InputLen, static_cast<int>(pad), pad);
  Encrypt(out, out, static_cast<uint32_t>(InputLen + pad));
  return true;
}

std::string TAESAbstract::EncryptPKCS7(std::string_view Input, bool IVAtBeginning) {
  // The padded length, IV included, must fit the 32-bit lengths.
  if (Input.size() > UINT32_MAX - 32)
    throw ESynCrypto("%.EncryptPKCS7: Invalid InputLen=%", {ClassName(), std::to_string(Input.size())});
  const uint32_t inputLen = static_cast<uint32_t>(Input.size());
  std::string out(EncryptPKCS7Length(inputLen, IVAtBeginning), '\0');
  EncryptPKCS7Buffer(Input.data(), out.data(), inputLen, static_cast<uint32_t>(out.size()), IVAtBeginning);
  return out;
}

std::vector<uint8_t> TAESAbstract::EncryptPKCS7(const std::vector<uint8_t>& Input, bool IVAtBeginning) {
  const std::string out =
      EncryptPKCS7(std::string_view(reinterpret_cast<const char*>(Input.data()), Input.size()), IVAtBeginning);
  return std::vector<uint8_t>(out.begin(), out.end());
}

template <class TBytes>
TBytes TAESAbstract::DecryptPKCS7Bytes(const uint8_t* AInput, size_t ACount, bool IVAtBeginning) {
  // With the IV in front, 16 bytes alone hold no data and no pad byte: they
  // are refused like any other length without a whole data block.
  const size_t ivBytes = IVAtBeginning ? 16 : 0;
  if (ACount < 16 + ivBytes || ACount % 16 != 0 || ACount > UINT32_MAX)
    throw ESynCrypto("%.DecryptPKCS7: Invalid InputLen=%", {ClassName(), std::to_string(ACount)});
  if (IVAtBeginning) std::memcpy(FIV.data(), AInput, 16);
  TBytes out(ACount - ivBytes, 0);
  Decrypt(AInput + ivBytes, out.data(), static_cast<uint32_t>(out.size()));
  const uint8_t pad = static_cast<uint8_t>(out.back());
  if (pad > 16) throw ESynCrypto("%.DecryptPKCS7: Invalid content", {ClassName()});
  out.resize(out.size() - pad);
  return out;
}

std::string TAESAbstract::DecryptPKCS7(std::string_view Input, bool IVAtBeginning) {
  return DecryptPKCS7Bytes<std::string>(reinterpret_cast<const uint8_t*>(Input.data()), Input.size(),
                                        IVAtBeginning);
}

std::vector<uint8_t> TAESAbstract::DecryptPKCS7(const std::vector<uint8_t>& Input, bool IVAtBeginning) {
  return DecryptPKCS7Bytes<std::vector<uint8_t>>(Input.data(), Input.size(), IVAtBeginning);
}

// ---------------------------------------------------------------------------
// TAESAbstractSyn

TAESAbstractSyn::~TAESAbstractSyn() { Wipe(&AES, sizeof AES); }

void TAESAbstractSyn::InitEngine(bool AEncrypt) {
  if (!AES.DoInit(FKey.data(), FKeySize, AEncrypt)) throw ESynCrypto("AES engine initialization failure");
  if (!FAESNIAllowed) AES.SetUsesAESNI(false);
}

void TAESAbstractSyn::BeginCall(const void* BufIn, void* BufOut, uint32_t Count, bool AInitEngine, bool AEncrypt) {
  fIn = static_cast<const TAESBlock*>(BufIn);
  fOut = static_cast<TAESBlock*>(BufOut);
  fCount = Count;
  fCV = FIV;
  if (AInitEngine) InitEngine(AEncrypt);
}

void TAESAbstractSyn::EndCall(bool AEncrypt) {
  const uint32_t rest = fCount % 16;
  if (rest == 0) return;
  // Both directions encrypt the chaining value here.
  if (!AEncrypt) InitEngine(true);
  AES.Encrypt(fCV);
  const auto* in = fIn->data();
  auto* out = fOut->data();
  for (uint32_t i = 0; i < rest; ++i) out[i] = static_cast<uint8_t>(in[i] ^ fCV[i]);
}

// ---------------------------------------------------------------------------
// The modes

void TAESECB::Encrypt(const void* BufIn, void* BufOut, uint32_t Count) {
  BeginCall(BufIn, BufOut, Count, true, true);
  ProcessBlocks([this](const TAESBlock* AIn, TAESBlock* AOut, uint32_t ABlocks) {
    AES.DoBlocks(AIn, AOut, static_cast<int32_t>(ABlocks), true);
  });
  EndCall(true);
}

void TAESECB::Decrypt(const void* BufIn, void* BufOut, uint32_t Count) {
  BeginCall(BufIn, BufOut, Count, true, false);
  ProcessBlocks([this](const TAESBlock* AIn, TAESBlock* AOut, uint32_t ABlocks) {
    AES.DoBlocks(AIn, AOut, static_cast<int32_t>(ABlocks), false);
  });
  EndCall(false);
}

void TAESCBC::Encrypt(const void* BufIn, void* BufOut, uint32_t Count) {
  BeginCall(BufIn, BufOut, Count, true, true);
  ProcessBlocks([this](const TAESBlock* AIn, TAESBlock* AOut, uint32_t ABlocks) {
    AES.CBCEncrypt(fCV, AIn, AOut, ABlocks);
  });
  EndCall(true);
}

void TAESCBC::Decrypt(const void* BufIn, void* BufOut, uint32_t Count) {
  BeginCall(BufIn, BufOut, Count, Count >= 16, false);
  ProcessBlocks([this](const TAESBlock* AIn, TAESBlock* AOut, uint32_t ABlocks) {
    AES.CBCDecrypt(fCV, AIn, AOut, ABlocks);
  });
  EndCall(false);
}

}  // namespace xls
