// Throughput of the ciphers and hashes behind encrypted workbooks: AES-128
// in CBC and ECB mode on both engine paths (lookup tables and the
// processor's AES instructions), SHA-512 and SHA-1, over 64 MiB in the
// 4096-byte pieces the encrypted-package readers use. In the same run the
// peer, python3-msoffcrypto-tool, is timed on the primitives it calls for
// the same work (AES from python3-cryptography, SHA from hashlib): a new
// CBC cipher per 4096-byte segment, as its agile decryption does.

#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "workbook/crypto/AESCipher.h"
#include "workbook/crypto/DCPHash.h"

namespace {

constexpr size_t kDataBytes = 64u << 20;
constexpr uint32_t kPiece = 4096;

const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(kDataBytes);
    std::mt19937 rng(5);
    for (auto& b : d) b = static_cast<uint8_t>(rng());
    return d;
  }();
  return data;
}

const uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                          0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

// Arg 0: lookup tables; 1: the processor's AES instructions.
template <class TCipher, bool AEncrypt>
void AESPieces(benchmark::State& AState) {
  const bool aesni = AState.range(0) != 0;
  if (aesni && !xls::ProcessorHasAESNI()) {
    AState.SkipWithError("no AES instructions on this processor");
    return;
  }
  const std::vector<uint8_t>& data = Data();
  std::vector<uint8_t> out(data.size());
  TCipher aes(kKey, 128);
  aes.SetAESNIAllowed(aesni);
  xls::TAESBlock iv{};
  for (auto _ : AState) {
    for (size_t pos = 0; pos < data.size(); pos += kPiece) {
      iv[0] = static_cast<uint8_t>(pos >> 12);  // a new IV per segment, as the readers set it
      aes.SetIV(iv);
      if (AEncrypt)
        aes.Encrypt(data.data() + pos, out.data() + pos, kPiece);
      else
        aes.Decrypt(data.data() + pos, out.data() + pos, kPiece);
    }
    benchmark::DoNotOptimize(out.data());
  }
  AState.SetBytesProcessed(static_cast<int64_t>(AState.iterations() * data.size()));
}

void BM_AES128CBCEncrypt(benchmark::State& AState) { AESPieces<xls::TAESCBC, true>(AState); }
void BM_AES128CBCDecrypt(benchmark::State& AState) { AESPieces<xls::TAESCBC, false>(AState); }
void BM_AES128ECBDecrypt(benchmark::State& AState) { AESPieces<xls::TAESECB, false>(AState); }
BENCHMARK(BM_AES128CBCEncrypt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AES128CBCDecrypt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AES128ECBDecrypt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

template <class THash>
void HashAll(benchmark::State& AState) {
  const std::vector<uint8_t>& data = Data();
  std::vector<uint8_t> digest(64);
  THash h;
  for (auto _ : AState) {
    h.Init();
    h.Update(data.data(), static_cast<uint32_t>(data.size()));
    h.Final(digest.data());
    benchmark::DoNotOptimize(digest.data());
  }
  AState.SetBytesProcessed(static_cast<int64_t>(AState.iterations() * data.size()));
}

void BM_SHA512(benchmark::State& AState) { HashAll<xls::TDCP_sha512>(AState); }
void BM_SHA1(benchmark::State& AState) { HashAll<xls::TDCP_sha1>(AState); }
BENCHMARK(BM_SHA512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SHA1)->Unit(benchmark::kMillisecond);

// The peer's primitives on the same amount of data; prints "name MiB/s"
// lines, best of three runs each.
const char* const kPeerScript = R"PY(
import hashlib, os, sys, time
import msoffcrypto
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
size = int(sys.argv[1])
data = os.urandom(size)
key = bytes.fromhex('2b7e151628aed2a6abf7158809cf4f3c')
def best(fn):
    t = min(timeit(fn) for _ in range(3))
    return size / t / (1 << 20)
def timeit(fn):
    t0 = time.perf_counter(); fn(); return time.perf_counter() - t0
def cbc(encrypt):
    def run():
        out = []
        for pos in range(0, size, 4096):
            iv = bytes([(pos >> 12) & 255]) + bytes(15)
            c = Cipher(algorithms.AES(key), modes.CBC(iv))
            x = c.encryptor() if encrypt else c.decryptor()
            out.append(x.update(data[pos:pos + 4096]) + x.finalize())
    return run
def ecb_decrypt():
    out = []
    for pos in range(0, size, 4096):
        x = Cipher(algorithms.AES(key), modes.ECB()).decryptor()
        out.append(x.update(data[pos:pos + 4096]) + x.finalize())
print('cbc_encrypt', best(cbc(True)))
print('cbc_decrypt', best(cbc(False)))
print('ecb_decrypt', best(ecb_decrypt))
print('sha512', best(lambda: hashlib.sha512(data).digest()))
print('sha1', best(lambda: hashlib.sha1(data).digest()))
)PY";

void BM_PeerMsoffcryptoPrimitives(benchmark::State& AState) {
  std::string output;
  for (auto _ : AState) output = xls::bench::RunScript(kPeerScript, std::to_string(kDataBytes));
  if (output.empty()) {
    AState.SkipWithError("python3 with msoffcrypto-tool and cryptography not available");
    return;
  }
  std::istringstream lines(output);
  std::string name;
  double mibPerSecond = 0;
  while (lines >> name >> mibPerSecond) AState.counters[name + "_MiB_s"] = mibPerSecond;
}
BENCHMARK(BM_PeerMsoffcryptoPrimitives)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
