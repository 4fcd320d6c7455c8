#pragma once
// Incremental hash objects with a common base, chosen at run time by the
// algorithm an encrypted container declares: Init, any number of Update
// (or UpdateStream, UpdateUnicodeStr), Final; Final wipes the state, so the
// object needs Init before the next message.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exception.h"
#include "workbook/crypto/SHAHash.h"

namespace xls {

class TStream;

// Raised by the hash objects ("Hash not initialized").
class EDCP_hash : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// The base: every operation does nothing, the queries answer -1 or empty.
class TDCP_hash {
public:
  TDCP_hash() = default;
  TDCP_hash(const TDCP_hash&) = delete;
  TDCP_hash& operator=(const TDCP_hash&) = delete;
  virtual ~TDCP_hash() = default;

  bool Initialized() const { return FInitialized; }
  int32_t Id() const { return GetId(); }
  std::u16string Algorithm() const { return GetAlgorithm(); }
  // In bits.
  int32_t HashSize() const { return GetHashSize(); }

  virtual int32_t GetId() const { return -1; }
  virtual std::u16string GetAlgorithm() const { return {}; }
  virtual int32_t GetHashSize() const { return -1; }
  // Hashes the standard's "abc" and multi-block examples with a fresh object
  // of the same class and compares with the published digests.
  virtual bool SelfTest() const { return false; }
  virtual void Init() {}
  // Writes HashSize / 8 bytes.
  virtual void Final(void* /*ADigest*/) {}
  virtual void Burn() {}
  virtual void Update(const void* /*ABuffer*/, uint32_t /*ASize*/) {}

  // Hashes ASize bytes from the stream's position, read 8192 bytes at a time;
  // a stream that delivers fewer bytes contributes fewer.
  void UpdateStream(TStream& AStream, uint32_t ASize);
  // Hashes the UTF-16 code units, low byte first, without terminator.
  void UpdateUnicodeStr(std::u16string_view AText);

protected:
  bool FInitialized = false;
};

// The state handling the SHA objects share over their FIPS 180-4 core.
template <class TState>
class TDCP_shaCore : public TDCP_hash {
public:
  ~TDCP_shaCore() override {
    if (FInitialized) FState.Wipe();
  }
  void Burn() override {
    FState.Wipe();
    FInitialized = false;
  }
  // Raises EDCP_hash "Hash not initialized" before Init; the state is then
  // unchanged.
  void Update(const void* ABuffer, uint32_t ASize) override;

protected:
  template <class TWord, size_t N>
  void Start(const TWord (&AInitial)[N]) {
    FState.Start(AInitial);
    FInitialized = true;
  }
  // Pads, writes ADigestBytes bytes and burns; raises before Init.
  void Finish(void* ADigest, size_t ADigestBytes);

  TState FState{};
};

extern template class TDCP_shaCore<TSHA1State>;
extern template class TDCP_shaCore<TSHA512State>;

class TDCP_sha1 : public TDCP_shaCore<TSHA1State> {
public:
  int32_t GetId() const override { return 2; }
  std::u16string GetAlgorithm() const override { return u"SHA1"; }
  int32_t GetHashSize() const override { return 160; }
  bool SelfTest() const override;
  void Init() override;
  void Final(void* ADigest) override;
};

// The 128-byte-block family of SHA-512.
class TDCP_sha512base : public TDCP_shaCore<TSHA512State> {};

class TDCP_sha512 : public TDCP_sha512base {
public:
  int32_t GetId() const override { return 30; }
  std::u16string GetAlgorithm() const override { return u"SHA512"; }
  int32_t GetHashSize() const override { return 512; }
  bool SelfTest() const override;
  void Init() override;
  void Final(void* ADigest) override;
};

}  // namespace xls
