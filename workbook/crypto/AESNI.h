#pragma once
// The AES engine's path over the processor's AES instructions (x86 only).
// Only AESNI.cpp is compiled for these instructions, function by function,
// so the rest of the program runs on any x86-64 processor; the engine calls
// here only when ProcessorHasAESNI() says so.

#include <cstddef>
#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define XLS_AESNI_BUILT 1
#else
#define XLS_AESNI_BUILT 0
#endif

namespace xls::aesni {

#if XLS_AESNI_BUILT
// FIPS 197 key expansion with the key-generation assist instruction, for
// 128- and 256-bit keys, into ARoundKeys (44 or 60 words).
void ExpandKey(const uint8_t* AKey, uint32_t AKeyBits, uint32_t* ARoundKeys);
// Round keys 1 .. ARounds-1 into the equivalent inverse cipher form.
void InvMixRoundKeys(uint32_t* ARoundKeys, int ARounds);
// ACount independent blocks; input and output may be the same buffer.
void EncryptBlocks(const uint32_t* ARoundKeys, int ARounds, const uint8_t* AIn, uint8_t* AOut, size_t ACount);
void DecryptBlocks(const uint32_t* ARoundKeys, int ARounds, const uint8_t* AIn, uint8_t* AOut, size_t ACount);
// CBC chains from ACV (16 bytes, updated to the last ciphertext block).
void CBCEncrypt(const uint32_t* ARoundKeys, int ARounds, uint8_t* ACV, const uint8_t* AIn, uint8_t* AOut,
                size_t ACount);
void CBCDecrypt(const uint32_t* ARoundKeys, int ARounds, uint8_t* ACV, const uint8_t* AIn, uint8_t* AOut,
                size_t ACount);
#endif

}  // namespace xls::aesni
