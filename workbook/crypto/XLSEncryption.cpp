#include "workbook/crypto/XLSEncryption.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CompoundFile.h"
#include "platform/FileUtils.h"
#include "platform/LittleEndian.h"
#include "platform/Unicode.h"
#include "workbook/crypto/XLSCryptoAgile.h"
#include "workbook/crypto/XLSCryptoStandard.h"

namespace xls {

namespace {

void PadTo4(std::string& AOut, size_t AStart) {
  while ((AOut.size() - AStart) % 4 != 0) AOut += '\0';
}

// A length-prefixed UTF-16 text padded to a multiple of 4 bytes.
void PutUnicodeLPP4(std::string& AOut, std::u16string_view AText) {
  const size_t start = AOut.size();
  AppendLE32(AOut, static_cast<uint32_t>(AText.size() * 2));
  for (char16_t c : AText) {
    AppendLE16(AOut, c);
  }
  PadTo4(AOut, start);
}

// A length-prefixed UTF-8 text padded to a multiple of 4 bytes.
void PutUtf8LPP4(std::string& AOut, std::string_view AText) {
  const size_t start = AOut.size();
  AppendLE32(AOut, static_cast<uint32_t>(AText.size()));
  AOut += AText;
  PadTo4(AOut, start);
}

void PutVersion(std::string& AOut, uint16_t AMajor, uint16_t AMinor) {
  AppendLE32(AOut, AMajor | (static_cast<uint32_t>(AMinor) << 16));
}

constexpr char16_t kDataSpaceName[] = u"StrongEncryptionDataSpace";
constexpr char16_t kTransformName[] = u"StrongEncryptionTransform";

}  // namespace

int64_t ReadEncryptedPackageSize(TStream& APackage) {
  uint8_t field[8];
  if (APackage.Read(field, 8) != 8)
    throw EXLSCryptoError("The encrypted package is damaged: its stream is shorter than its 8-byte size field");
  uint64_t size = 0;
  for (int i = 7; i >= 0; --i) size = (size << 8) | field[i];
  const int64_t available = APackage.Size() - APackage.Position();
  if (size > static_cast<uint64_t>(available) || WholeCipherBlocks(static_cast<int64_t>(size)) > available)
    throw EXLSCryptoError("The encrypted package is damaged: it declares " + std::to_string(size) +
                          " bytes but holds only " + std::to_string(available));
  return static_cast<int64_t>(size);
}

void TXLSCrypto::DecryptSegments(TStream& APackage, TStream& AOut, int32_t ASegment,
                                 const std::function<void(uint32_t, uint8_t*, uint32_t)>& ADecrypt) {
  const int64_t size = ReadEncryptedPackageSize(APackage);
  // The whole package is made room for at once.
  const int64_t start = AOut.Position();
  AOut.SetSize(start + size);
  AOut.SetPosition(start);
  std::vector<uint8_t> buffer(static_cast<size_t>(ASegment));
  uint32_t segment = 0;
  for (int64_t left = size; left > 0; ++segment) {
    const int64_t count = std::min<int64_t>(ASegment, WholeCipherBlocks(left));
    APackage.ReadBuffer(buffer.data(), count);
    ADecrypt(segment, buffer.data(), static_cast<uint32_t>(count));
    const int64_t plain = std::min(count, left);
    AOut.WriteBuffer(buffer.data(), plain);
    left -= plain;
  }
  AOut.SetPosition(start);
}

TXLSEncryption::TXLSEncryption() : FOutStream(std::make_unique<TMemoryStream>()) {}

TXLSEncryption::~TXLSEncryption() = default;

std::unique_ptr<TXLSCrypto> TXLSEncryption::CreateScheme(const std::string& AInfo, const std::u16string& APassword) {
  if (AInfo.size() < 8) {
    FReason = u"the encryption information is only " + U16(std::to_string(AInfo.size())) + u" bytes long";
    return nullptr;
  }
  if (AInfo.size() > static_cast<size_t>(kXLSMaxEncryptionInfo)) {
    FReason = u"the encryption information of " + U16(std::to_string(AInfo.size())) +
              u" bytes is larger than any writer makes";
    return nullptr;
  }
  const auto* p = reinterpret_cast<const uint8_t*>(AInfo.data());
  const uint16_t major = LoadLE16(&p[0]);
  const uint16_t minor = LoadLE16(&p[2]);
  if ((major == 3 || major == 4) && minor == 2) return std::make_unique<TXLSCryptoStandard>(APassword);
  if (major == 4 && minor == 4) return std::make_unique<TXLSCryptoAgile>(APassword);
  FReason = u"encryption version " + U16(std::to_string(major)) + u"." + U16(std::to_string(minor)) +
            (minor == 3 ? u" (extensible encryption)" : u"") + u" is not supported";
  return nullptr;
}

TXLSCryptoResult TXLSEncryption::TryPassword(const std::string& AInfo, const std::u16string& APassword) {
  std::unique_ptr<TXLSCrypto> crypto = CreateScheme(AInfo, APassword);
  if (!crypto) return xcrUnsupportedEncryption;
  const TXLSCryptoResult result = crypto->InitiateRead(reinterpret_cast<const uint8_t*>(AInfo.data()) + 8,
                                                       static_cast<int32_t>(AInfo.size() - 8));
  if (result == xcrUnsupportedEncryption) FReason = crypto->Reason();
  FCrypto = std::move(crypto);
  return result;
}

bool TXLSEncryption::LoadFromStream(TStream& AStream) {
  return LoadFromCompoundFile(*TCompoundFile::FromStream(AStream));
}

bool TXLSEncryption::LoadFromCompoundFile(const TCompoundFile& AFile) {
  FOutStream->Clear();
  FCrypto.reset();
  FReason.clear();
  const TCompoundEntry* info = AFile.Root().OpenStream(u"EncryptionInfo");
  if (!info) return false;
  // Small: a copy of its own.
  const std::string bytes(info->Data());

  // The password given, then the default one; the event is asked only when
  // no password was given and the default one does not open the file.
  const bool given = !FPassword.empty();
  FResult = xcrWrongPassword;
  if (given) FResult = TryPassword(bytes, FPassword);
  if (FResult == xcrWrongPassword && FPassword != kXLSDefaultPassword) {
    FResult = TryPassword(bytes, kXLSDefaultPassword);
    if (FResult == xcrOk) FPassword = kXLSDefaultPassword;
  }
  if (FResult == xcrWrongPassword && !given) {
    std::u16string asked;
    if (FPasswEvent) FPasswEvent(this, asked);
    if (asked.empty()) {
      FResult = xcrMissingPassword;
    } else if (asked != kXLSDefaultPassword) {
      FResult = TryPassword(bytes, asked);
      FPassword = asked;
    }
  }
  if (FResult != xcrOk) return true;

  const TCompoundEntry* package = AFile.Root().OpenStream(u"EncryptedPackage");
  if (!package) {
    FResult = xcrUnknown;
    return false;
  }
  TPointerMemoryStream source(package->Data());
  return FCrypto->DecryptDocument(source, *FOutStream);
}

bool TXLSEncryption::LoadFromFile(const std::u16string& AFilename) {
  TFileStream stream(PathFromText(AFilename), fmOpenRead);
  return LoadFromStream(stream);
}

bool TXLSEncryption::SaveToStream(TStream& AStream) {
  TXLSCryptoStandard crypto(FPassword);
  return SaveToStreamTest(AStream, crypto);
}

bool TXLSEncryption::SaveToStreamTest(TStream& AStream, TXLSCrypto& ACrypto) {
  if (!FInStream) throw EXLSException("No package to encrypt");
  TMemoryStream info, package;
  if (!ACrypto.InitiateWrite(info) || !ACrypto.EncryptDocument(*FInStream, package))
    throw EXLSException("The encryption scheme cannot write");
  TCompoundFile file;
  file.Root().CreateStream(u"EncryptionInfo")->SetData(std::string(info.Bytes()));
  file.Root().CreateStream(u"EncryptedPackage")->SetData(std::string(package.Bytes()));
  WriteDataSpaces(file.Root());
  file.SaveToStream(AStream);
  return true;
}

// The data-space storage that names the encryption transform applied to
// "EncryptedPackage"; readers of the format expect it beside the two
// streams.
void TXLSEncryption::WriteDataSpaces(TCompoundEntry& ARoot) {
  TCompoundEntry* spaces = ARoot.CreateStorage(u"\x0006"
                                               u"DataSpaces");
  std::string version;
  PutUnicodeLPP4(version, u"Microsoft.Container.DataSpaces");
  PutVersion(version, 1, 0);  // reader
  PutVersion(version, 1, 0);  // updater
  PutVersion(version, 1, 0);  // writer
  spaces->CreateStream(u"Version")->SetData(version);

  // One entry: the stream "EncryptedPackage" is in the strong-encryption
  // data space.
  std::string entry;
  AppendLE32(entry, 1);  // reference components
  AppendLE32(entry, 0);  // a stream
  PutUnicodeLPP4(entry, u"EncryptedPackage");
  PutUnicodeLPP4(entry, kDataSpaceName);
  std::string map;
  AppendLE32(map, 8);  // header length
  AppendLE32(map, 1);  // entries
  AppendLE32(map, static_cast<uint32_t>(entry.size() + 4));
  map += entry;
  spaces->CreateStream(u"DataSpaceMap")->SetData(map);

  std::string definition;
  AppendLE32(definition, 8);  // header length
  AppendLE32(definition, 1);  // transforms
  PutUnicodeLPP4(definition, kTransformName);
  spaces->CreateStorage(u"DataSpaceInfo")->CreateStream(kDataSpaceName)->SetData(definition);

  std::string primary;
  AppendLE32(primary, 0);  // the length before the transform name, set below
  AppendLE32(primary, 1);  // an encryption transform
  PutUnicodeLPP4(primary, u"{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}");
  const uint32_t beforeName = static_cast<uint32_t>(primary.size());
  StoreLE32(primary.data(), beforeName);
  PutUnicodeLPP4(primary, u"Microsoft.Container.EncryptionTransform");
  PutVersion(primary, 1, 0);
  PutVersion(primary, 1, 0);
  PutVersion(primary, 1, 0);
  PutUtf8LPP4(primary, "AES 128");
  AppendLE32(primary, 16);  // block size
  AppendLE32(primary, 0);   // cipher mode
  AppendLE32(primary, 4);   // reserved
  spaces->CreateStorage(u"TransformInfo")
      ->CreateStorage(kTransformName)
      ->CreateStream(u"\x0006"
                     u"Primary")
      ->SetData(primary);
}

}  // namespace xls
