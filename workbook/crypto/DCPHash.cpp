#include "workbook/crypto/DCPHash.h"

#include <cstring>
#include <vector>

#include "platform/Stream.h"

namespace xls {

namespace {

[[noreturn]] void RaiseNotInitialized() { throw EDCP_hash("Hash not initialized"); }

std::string Hex(const uint8_t* AData, size_t ACount) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < ACount; ++i) {
    s += kDigits[AData[i] >> 4];
    s += kDigits[AData[i] & 15];
  }
  return s;
}

// The standard's one-block example "abc" and the multi-block example of the
// algorithm, through a fresh object of the class under test.
template <class THash>
bool RunSelfTest(const char* AMultiBlock, const char* AAbcDigest, const char* AMultiDigest) {
  THash h;
  std::vector<uint8_t> digest(static_cast<size_t>(h.GetHashSize() / 8));
  auto digestOf = [&](const char* AText) {
    h.Init();
    h.Update(AText, static_cast<uint32_t>(std::strlen(AText)));
    h.Final(digest.data());
    return Hex(digest.data(), digest.size());
  };
  const bool abc = digestOf("abc") == AAbcDigest;
  return digestOf(AMultiBlock) == AMultiDigest && abc;
}

}  // namespace

void TDCP_hash::UpdateStream(TStream& AStream, uint32_t ASize) {
  constexpr uint32_t kChunk = 8192;
  std::vector<uint8_t> buffer(kChunk, 0);
  for (uint32_t i = 0; i < ASize / kChunk; ++i) Update(buffer.data(), static_cast<uint32_t>(AStream.Read(buffer.data(), kChunk)));
  if (ASize % kChunk != 0)
    Update(buffer.data(), static_cast<uint32_t>(AStream.Read(buffer.data(), ASize % kChunk)));
}

void TDCP_hash::UpdateUnicodeStr(std::u16string_view AText) {
  // Byte by byte through a small buffer: the low byte first on any host.
  uint8_t buffer[512];
  size_t n = 0;
  for (const char16_t c : AText) {
    buffer[n++] = static_cast<uint8_t>(c);
    buffer[n++] = static_cast<uint8_t>(c >> 8);
    if (n == sizeof buffer) {
      Update(buffer, static_cast<uint32_t>(n));
      n = 0;
    }
  }
  if (n > 0) Update(buffer, static_cast<uint32_t>(n));
}

template <class TState>
void TDCP_shaCore<TState>::Update(const void* ABuffer, uint32_t ASize) {
  if (!FInitialized) RaiseNotInitialized();
  if (ASize > 0) FState.Add(static_cast<const uint8_t*>(ABuffer), ASize);
}

template <class TState>
void TDCP_shaCore<TState>::Finish(void* ADigest, size_t ADigestBytes) {
  if (!FInitialized) RaiseNotInitialized();
  FState.Finish(static_cast<uint8_t*>(ADigest), ADigestBytes);
  Burn();
}

template class TDCP_shaCore<TSHA1State>;
template class TDCP_shaCore<TSHA512State>;

void TDCP_sha1::Init() { Start(kSHA1Initial); }
void TDCP_sha1::Final(void* ADigest) { Finish(ADigest, 20); }

bool TDCP_sha1::SelfTest() const {
  return RunSelfTest<TDCP_sha1>("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                "a9993e364706816aba3e25717850c26c9cd0d89d",
                                "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

void TDCP_sha512::Init() { Start(kSHA512Initial); }
void TDCP_sha512::Final(void* ADigest) { Finish(ADigest, 64); }

bool TDCP_sha512::SelfTest() const {
  return RunSelfTest<TDCP_sha512>(
      "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
      "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
      "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909");
}

}  // namespace xls
