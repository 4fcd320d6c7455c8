#pragma once
// The AES block cipher (FIPS 197) with 128-, 192- and 256-bit keys: an engine
// value that holds an expanded key and encrypts or decrypts 16-byte blocks,
// by lookup tables or, when the processor has them, by its AES instructions.
// Both ways give the same bytes. The engine holds no pointers and owns no
// memory, so a byte copy of it is a complete working engine.

#include <array>
#include <cstdint>

namespace xls {

// One block, bytes in FIPS 197 order.
using TAESBlock = std::array<uint8_t, 16>;
using PAESBlock = TAESBlock*;
// Room for the longest key.
using TAESKey = std::array<uint8_t, 32>;

// Processor facts, read once: whether the processor has the AES
// instructions, and the number of processors.
bool ProcessorHasAESNI();
uint32_t ProcessorCount();

// The expanded key: Nr + 1 round keys (for decryption in the equivalent
// inverse cipher form), the path the block operations take, and Nr.
struct TAESContext {
  // Round key words, each column's row 0 in the low byte; in memory on a
  // little-endian processor they lie in FIPS byte order, as the processor's
  // instructions read them.
  alignas(16) uint32_t RoundKeys[60];
  bool AESNI;
  uint8_t Rounds;
};

class TAES {
public:
  TAESContext Context{};
  bool Initialized = false;

  // Expands AKeySize bits of AKey (128, 192 or 256) for encryption; another
  // size answers false and sets Initialized false, changing nothing else.
  bool EncryptInit(const void* AKey, uint32_t AKeySize);
  // The same for decryption (round keys 1 .. Nr-1 through InvMixColumns).
  bool DecryptInit(const void* AKey, uint32_t AKeySize);
  bool DoInit(const void* AKey, uint32_t AKeySize, bool ADoEncrypt) {
    return ADoEncrypt ? EncryptInit(AKey, AKeySize) : DecryptInit(AKey, AKeySize);
  }
  void Done() {}

  // One block; input and output may be the same block. The engine must have
  // been initialised for the same direction.
  void Encrypt(const TAESBlock& BI, TAESBlock& BO) const;
  void Encrypt(TAESBlock& B) const { Encrypt(B, B); }
  void Decrypt(const TAESBlock& BI, TAESBlock& BO) const;
  void Decrypt(TAESBlock& B) const { Decrypt(B, B); }

  // ACount independent blocks from pIn to pOut (nothing when ACount <= 0);
  // oIn and oOut receive the positions after the blocks processed.
  void DoBlocks(const TAESBlock* pIn, TAESBlock* pOut, const TAESBlock*& oIn, TAESBlock*& oOut, int32_t ACount,
                bool ADoEncrypt) const;
  void DoBlocks(const TAESBlock* pIn, TAESBlock* pOut, int32_t ACount, bool ADoEncrypt) const;
  // The same work, spread over up to four worker threads when the table path
  // has 32,768 blocks or more and there is more than one processor; the
  // positions are advanced past the ACount blocks.
  void DoBlocksThread(const TAESBlock*& bIn, TAESBlock*& bOut, int32_t ACount, bool ADoEncrypt) const;

  // ACount blocks chained in CBC mode from ACV, which ends as the last
  // ciphertext block. Decryption may work in place (AIn == AOut).
  void CBCEncrypt(TAESBlock& ACV, const TAESBlock* AIn, TAESBlock* AOut, uint32_t ACount) const;
  void CBCDecrypt(TAESBlock& ACV, const TAESBlock* AIn, TAESBlock* AOut, uint32_t ACount) const;

  bool UsesAESNI() const { return Context.AESNI; }
  // Chooses the path of the block operations after an initialisation: the
  // processor's instructions only when it has them; false keeps the tables
  // (both paths use the same round keys). For comparisons and benchmarks.
  void SetUsesAESNI(bool AOn) { Context.AESNI = AOn && ProcessorHasAESNI(); }
};

}  // namespace xls
