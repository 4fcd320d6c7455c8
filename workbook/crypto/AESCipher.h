#pragma once
// AES over buffers of any length: the key and IV holder TAESAbstract, the
// ECB and CBC modes, and PKCS#7 padding on top of them.
//
// Every Encrypt and Decrypt call starts afresh: the key schedule is computed
// again and the chain starts from IV, which the calls never change (a caller
// that wants one chain over several calls sets IV to the last ciphertext
// block itself). A trailing partial block of r bytes is XORed with the first
// r bytes of the encryption of the chaining value (ECB: the IV; CBC: the last
// whole ciphertext block, or the IV when there is none). That step is the
// same in both directions, so Decrypt undoes Encrypt for every length.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"
#include "workbook/crypto/AES.h"

namespace xls {

// The faults of the cipher classes. The message is a format whose "%" places
// take the arguments in order.
class ESynCrypto : public EXLSException {
public:
  using EXLSException::EXLSException;
  ESynCrypto(std::string_view AFormat, std::initializer_list<std::string> AArgs);
};

class TAESAbstract {
public:
  TAESAbstract(const TAESAbstract&) = delete;
  TAESAbstract& operator=(const TAESAbstract&) = delete;
  virtual ~TAESAbstract();

  virtual const char* ClassName() const = 0;
  // A new object of the same class with the same key and a zero IV.
  virtual std::unique_ptr<TAESAbstract> Clone() const = 0;
  // Count bytes from BufIn to BufOut (which may be the same buffer).
  virtual void Encrypt(const void* BufIn, void* BufOut, uint32_t Count) = 0;
  virtual void Decrypt(const void* BufIn, void* BufOut, uint32_t Count) = 0;

  // In bits.
  uint32_t KeySize() const { return FKeySize; }
  const TAESBlock& IV() const { return FIV; }
  void SetIV(const TAESBlock& AIV) { FIV = AIV; }

  // InputLen padded to the next multiple of 16 (a whole block more when it is
  // one already), plus 16 for an IV in front.
  static uint32_t EncryptPKCS7Length(uint32_t InputLen, bool IVAtBeginning);
  // Pads and encrypts InputLen bytes into OutputLen bytes, which must be
  // EncryptPKCS7Length; with IVAtBeginning a fresh random IV becomes IV and
  // the first 16 output bytes. False, with nothing written, for another
  // OutputLen.
  bool EncryptPKCS7Buffer(const void* Input, void* Output, uint32_t InputLen, uint32_t OutputLen,
                          bool IVAtBeginning);
  std::string EncryptPKCS7(std::string_view Input, bool IVAtBeginning);
  std::vector<uint8_t> EncryptPKCS7(const std::vector<uint8_t>& Input, bool IVAtBeginning);
  // Decrypts and removes the pad bytes (the count in the last byte, at most
  // 16). With IVAtBeginning the first 16 bytes become IV. Raises ESynCrypto
  // for a length that is not a positive multiple of 16 (IV excluded) and for
  // a pad count above 16.
  std::string DecryptPKCS7(std::string_view Input, bool IVAtBeginning);
  std::vector<uint8_t> DecryptPKCS7(const std::vector<uint8_t>& Input, bool IVAtBeginning);

  // The 256-bit key made from a text: SHA-256 of the text, a text shorter
  // than 256 bytes first filled up to 256 bytes with its length as byte.
  static TAESKey KeyFromSha256(std::string_view AText);

protected:
  // Raises ESynCrypto "<class>.Create key size = <n>; ..." for a size other
  // than 128, 192 or 256 bits.
  TAESAbstract(const char* AClassName, const void* aKey, uint32_t aKeySize);

  // Creates a T from the SHA-256 key of AKey and encrypts or decrypts Input.
  template <class T>
  static std::string SimpleEncryptWith(std::string_view Input, std::string_view Key, bool AEncrypt,
                                       bool IVAtBeginning) {
    T aes(KeyFromSha256(Key).data(), 256);
    return AEncrypt ? aes.EncryptPKCS7(Input, IVAtBeginning) : aes.DecryptPKCS7(Input, IVAtBeginning);
  }

  uint32_t FKeySize = 0;
  uint32_t FKeySizeBytes = 0;
  TAESKey FKey{};
  TAESBlock FIV{};

private:
  // The plain bytes of the ACount input bytes.
  template <class TBytes>
  TBytes DecryptPKCS7Bytes(const uint8_t* AInput, size_t ACount, bool IVAtBeginning);
};

// The bookkeeping of one buffer call that both modes share.
class TAESAbstractSyn : public TAESAbstract {
public:
  ~TAESAbstractSyn() override;

  // False keeps the engine on its lookup tables even when the processor has
  // the AES instructions (same results; for comparisons and benchmarks).
  void SetAESNIAllowed(bool AAllowed) { FAESNIAllowed = AAllowed; }

protected:
  using TAESAbstract::TAESAbstract;

  // Records the call and sets the chaining value to IV; with AInitEngine the
  // engine is initialised for the direction (raises ESynCrypto when refused).
  void BeginCall(const void* BufIn, void* BufOut, uint32_t Count, bool AInitEngine, bool AEncrypt);
  // The whole blocks of the call, in the mode's own way, advancing fIn/fOut.
  template <class TProcess>
  void ProcessBlocks(TProcess AProcess) {
    const uint32_t blocks = fCount / 16;
    if (blocks > 0) AProcess(fIn, fOut, blocks);
    fIn += blocks;
    fOut += blocks;
  }
  // The trailing Count mod 16 bytes: XORed with the encryption of fCV (the
  // engine is made ready for encryption first after decrypting).
  void EndCall(bool AEncrypt);

  const TAESBlock* fIn = nullptr;
  TAESBlock* fOut = nullptr;
  TAES AES;
  uint32_t fCount = 0;
  TAESBlock fCV{};

private:
  void InitEngine(bool AEncrypt);

  bool FAESNIAllowed = true;
};

class TAESECB : public TAESAbstractSyn {
public:
  TAESECB(const void* aKey, uint32_t aKeySize) : TAESAbstractSyn("TAESECB", aKey, aKeySize) {}
  static std::unique_ptr<TAESECB> CreateFromSha256(std::string_view aKey) {
    return std::make_unique<TAESECB>(KeyFromSha256(aKey).data(), 256);
  }
  static std::string SimpleEncrypt(std::string_view Input, std::string_view Key, bool AEncrypt, bool IVAtBeginning) {
    return SimpleEncryptWith<TAESECB>(Input, Key, AEncrypt, IVAtBeginning);
  }

  const char* ClassName() const override { return "TAESECB"; }
  std::unique_ptr<TAESAbstract> Clone() const override { return std::make_unique<TAESECB>(FKey.data(), FKeySize); }
  void Encrypt(const void* BufIn, void* BufOut, uint32_t Count) override;
  void Decrypt(const void* BufIn, void* BufOut, uint32_t Count) override;
};

class TAESCBC : public TAESAbstractSyn {
public:
  TAESCBC(const void* aKey, uint32_t aKeySize) : TAESAbstractSyn("TAESCBC", aKey, aKeySize) {}
  static std::unique_ptr<TAESCBC> CreateFromSha256(std::string_view aKey) {
    return std::make_unique<TAESCBC>(KeyFromSha256(aKey).data(), 256);
  }
  static std::string SimpleEncrypt(std::string_view Input, std::string_view Key, bool AEncrypt, bool IVAtBeginning) {
    return SimpleEncryptWith<TAESCBC>(Input, Key, AEncrypt, IVAtBeginning);
  }

  const char* ClassName() const override { return "TAESCBC"; }
  std::unique_ptr<TAESAbstract> Clone() const override { return std::make_unique<TAESCBC>(FKey.data(), FKeySize); }
  void Encrypt(const void* BufIn, void* BufOut, uint32_t Count) override;
  void Decrypt(const void* BufIn, void* BufOut, uint32_t Count) override;
};

}  // namespace xls
