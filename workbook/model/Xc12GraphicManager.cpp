/*
 * Keeps the workbook's pictures as undecoded bytes and moves them in and out of packages. Pictures
 * of a package enter through Xc12_Add without being measured, while LoadFromFile and
 * LoadFromStream go by the file name's extension, measure the bytes and store them through
 * AddBytes. The error manager given to the store is handed on to each picture, so decoding
 * problems are reported in the same place as loading problems. A save needs BeforeWrite first and
 * a package set with SetXLSOPC; SaveImageToOPC then uses the Written mark and part number of each
 * picture to write its bytes once.
 */
#include "workbook/model/Xc12GraphicManager.h"

#include <array>
#include <cstdio>

#include "platform/Bitmap.h"
#include "platform/BitmapCodecs.h"
#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/MetafileBitmap.h"
#include "platform/NumberText.h"
#include "platform/Unicode.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/model/PictureInfo.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

TPictureFormat FormatOfType(TXc12ImageType AType) {
  switch (AType) {
    case x12itJPEG: return pfJPEG;
    case x12itPNG: return pfPNG;
    case x12itEMF: return pfEMF;
    case x12itWMF: return pfWMF;
    case x12itGIF: return pfGIF;
    case x12itUnknown: break;
  }
  return pfUnknown;
}

namespace {

// The bytes of a whole stream, read from position 0; the stream is left at
// position 0.
std::string ReadWholeStream(TStream& AStream) {
  AStream.SetPosition(0);
  std::string bytes = AStream.ReadRest();
  AStream.SetPosition(0);
  return bytes;
}

}  // namespace

std::u16string ExtFromType(TXc12ImageType AType) {
  switch (AType) {
    case x12itJPEG: return u"jpeg";
    case x12itPNG: return u"png";
    case x12itEMF: return u"emf";
    case x12itWMF: return u"wmf";
    // A GIF is recognised by TypeFromExt but ends in the exception here, which is how AddBytes
    // comes to refuse it.
    case x12itGIF:
    case x12itUnknown: break;
  }
  throw EXLSException("Unknown image type");
}

TXc12ImageType TypeFromExt(std::u16string_view AExt) {
  // Without a dot the whole text counts as the extension, so "png" and "image1.PNG" both give
  // x12itPNG. A name that ends in a dot leaves an empty extension and gives x12itUnknown.
  const size_t dot = AExt.rfind(u'.');
  const std::u16string ext = AsciiLowerCase(dot == std::u16string_view::npos ? AExt : AExt.substr(dot + 1));
  // Cameras and older tools name JPEG files .jpe and .jfif as well.
  if (ext == u"jpg" || ext == u"jpeg" || ext == u"jpe" || ext == u"jfif") return x12itJPEG;
  if (ext == u"png") return x12itPNG;
  if (ext == u"gif") return x12itGIF;
  if (ext == u"emf") return x12itEMF;
  if (ext == u"wmf") return x12itWMF;
  return x12itUnknown;
}

// ---- One picture -----------------------------------------------------------------------------

std::u16string TXc12GraphicImage::TypeExt() const {
  // Indexed by the enum value, so the order must follow TXc12ImageType. Unlike ExtFromType this
  // never raises: a value past x12itUnknown is read as x12itUnknown.
  static constexpr std::array<std::u16string_view, 6> kExt{u"jpeg", u"png", u"emf", u"wmf", u"GIF", u"???"};
  return std::u16string(kExt[FImageType <= x12itUnknown ? FImageType : x12itUnknown]);
}

std::u16string TXc12GraphicImage::UniqueName() const {
  char number[16];
  // The precision pads to at least three digits and cuts nothing off: index 0 gives "001", index
  // 1233 gives "1234".
  std::snprintf(number, sizeof number, "%.3d", FIndex + 1);
  return u"Image" + U16(number) + u"." + TypeExt();
}

std::unique_ptr<TRGBABitmap> TXc12GraphicImage::CreateBitmap() const {
  try {
    switch (FImageType) {
      case x12itJPEG: return DecodeJPEGBitmap(FImage);
      case x12itPNG: return DecodePNGBitmap(FImage);
      case x12itEMF: {
        int32_t w = 0, h = 0;
        // Thrown into this method's own handler, so an EMF without a header ends in the same
        // warning as a damaged JPEG or PNG.
        if (!MeasureEMF(FImage, w, h)) throw EBitmapError("EMF: no metafile header");
        return DrawEMFBitmap(FImage, w, h);
      }
      case x12itWMF:
      case x12itGIF:
      case x12itUnknown: break;
    }
  } catch (const EBitmapError&) {
    // The picture stays as it is stored; only its bitmap is not made.
    if (FErrors) FErrors->Warning(u"", kWarnImageError);
  }
  // Reached after a warning, but also without one for WMF, GIF and unknown types. The null result
  // alone does not tell a caller which of the two happened.
  return nullptr;
}

// ---- The store -------------------------------------------------------------------------------

void TXc12GraphicImages::Warning(const std::u16string& AText, int32_t ACode) const {
  if (FErrors) FErrors->Warning(AText, ACode);
}

TXc12GraphicImage* TXc12GraphicImages::Xc12_Add(TStream& AStream, std::u16string_view AImageExt,
                                                 std::u16string_view AFileId, std::u16string_view ADrawingRId,
                                                 std::u16string_view ARId) {
  // From the current position: the reader hands the part's stream as it is.
  return Xc12_Add(AStream.ReadRest(), AImageExt, AFileId, ADrawingRId, ARId);
}

TXc12GraphicImage* TXc12GraphicImages::Xc12_Add(std::string ABytes, std::u16string_view AImageExt,
                                                 std::u16string_view AFileId, std::u16string_view ADrawingRId,
                                                 std::u16string_view ARId) {
  auto image = std::make_unique<TXc12GraphicImage>();
  image->FImage = std::move(ABytes);
  // An extension that is not known is no error here: the picture is kept as x12itUnknown with its
  // bytes, and SaveImageToOPC later takes the part extension from FFileId. Width and height stay
  // 0, as nothing is measured.
  image->FImageType = TypeFromExt(AImageExt);
  image->FFileId = AFileId;
  image->FDrawingRId = ADrawingRId;
  image->FRId = ARId;
  image->FRefCount = 1;
  image->FErrors = FErrors;
  // Taken before the move, because the unique_ptr is empty once the list owns the picture.
  TXc12GraphicImage* result = image.get();
  // The base class must be named: the Add of this class, which takes a stream, hides the inherited
  // one.
  TIndexObjectListOf<TXc12GraphicImage>::Add(std::move(image));
  return result;
}

TXc12GraphicImage* TXc12GraphicImages::AddBytes(std::string ABytes, TXc12ImageType AImageType) {
  // Comes first because it raises for a type without a part extension; at this point nothing has
  // been added to the store.
  const std::u16string ext = ExtFromType(AImageType);
  std::u16string fileId;
  // Starting at Count + 1 usually hits a free name at once. After the first of three pictures is
  // deleted, Count is 2, "Image3.png" may still be taken, and the loop goes on to "Image4.png".
  // The 64-bit counter keeps Count + 1 from overflowing.
  for (int64_t n = int64_t{Count()} + 1;; ++n) {
    fileId = u"Image" + U16(std::to_string(n)) + u"." + ext;
    if (!FindByFileId(fileId)) break;
  }
  auto image = std::make_unique<TXc12GraphicImage>();
  image->FImage = std::move(ABytes);
  image->FImageType = AImageType;
  image->FFileId = std::move(fileId);
  image->FRefCount = 1;
  image->FErrors = FErrors;
  TXc12GraphicImage* result = image.get();
  TIndexObjectListOf<TXc12GraphicImage>::Add(std::move(image));
  return result;
}

TXc12GraphicImage* TXc12GraphicImages::Add(TStream& AStream, TXc12ImageType AImageType) {
  return AddBytes(ReadWholeStream(AStream), AImageType);
}

TXc12GraphicImage* TXc12GraphicImages::LoadFromFile(const std::u16string& AFilename) {
  TFileStream file(std::filesystem::path(U8(AFilename)), fmOpenRead);
  const size_t dot = AFilename.rfind(u'.');
  const size_t slash = AFilename.find_last_of(u"\\/");
  // A dot counts only behind the last path separator, so "shots.bmp/pic" is not taken for a
  // bitmap.
  const bool hasExt = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
  if (!hasExt || AsciiLowerCase(std::u16string_view(AFilename).substr(dot)) != u".bmp")
    return LoadFromStream(file, AFilename);

  // The package keeps no bitmaps: a bitmap becomes a PNG picture.
  std::string png;
  try {
    png = BMPToPNG(file.ReadRest());
  } catch (const EXLSException&) {
    Warning(u"", kWarnImageError);
    return nullptr;
  }
  TMemoryStream stream(png);
  // The picture is stored under the new name, so "logo.bmp" is known as "logo.png". Loading it
  // again converts the file again, and LoadFromStream then answers the picture it finds under that
  // name.
  return LoadFromStream(stream, AFilename.substr(0, dot) + u".png");
}

TXc12GraphicImage* TXc12GraphicImages::LoadFromStream(TStream& AStream, const std::u16string& AFilename) {
  const TXc12ImageType type = TypeFromExt(AFilename);
  if (type == x12itUnknown) {
    Warning(AFilename, kWarnImageTypeUnknown);
    return nullptr;
  }
  // The stream's content is not read or compared in this case; the name alone decides, and any
  // measuring uses the bytes already stored.
  if (TXc12GraphicImage* existing = FindByDescr(AFilename)) {
    if (existing->FWidth <= 0 || existing->FHeight <= 0) {
      int32_t w = 0, h = 0;
      if (MeasurePicture(FormatOfType(existing->FImageType), existing->FImage, w, h)) {
        existing->FWidth = w;
        existing->FHeight = h;
      } else {
        // Failing to measure a stored picture only warns. The picture is still answered, with its
        // size unknown.
        Warning(u"", kWarnImageError);
      }
    }
    AStream.SetPosition(0);
    return existing;
  }
  try {
    std::string bytes = ReadWholeStream(AStream);
    int32_t w = 0, h = 0;
    // A picture is stored only under a type the package can take; a GIF
    // measures, but has no part extension, so it is refused as well.
    if (MeasurePicture(FormatOfType(type), bytes, w, h)) {
      TXc12GraphicImage* image = AddBytes(std::move(bytes), type);
      // The description is what FindByDescr looks for, so setting it lets the next load of the
      // same name find this picture.
      image->FDescr = AFilename;
      image->FWidth = w;
      image->FHeight = h;
      return image;
    }
  } catch (const EXLSException&) {
    // Reported below as a picture that could not be stored.
  }
  // An exception during the read can leave the stream anywhere, so the failure path rewinds it
  // once more.
  AStream.SetPosition(0);
  Warning(u"", kWarnImageError);
  return nullptr;
}

void TXc12GraphicImages::Delete(TXc12GraphicImage* AImage) {
  if (!AImage) return;
  // The index is read from the picture itself, so AImage must still be a live object. The
  // comparison with Items(at) then turns away a picture that belongs to another store or to none.
  const int32_t at = AImage->Index();
  if (at < 0 || at >= Count() || Items(at) != AImage) return;
  AImage->DecRefCount();
  if (AImage->RefCount() <= 0) TIndexObjectList::Delete(at);
}

// Both ids have to match, because a relationship id is unique only within the part that holds it.
TXc12GraphicImage* TXc12GraphicImages::FindByRId(std::u16string_view ADrawingId, std::u16string_view AId) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Items(i)->FDrawingRId == ADrawingId && Items(i)->FRId == AId) return Items(i);
  return nullptr;
}

TXc12GraphicImage* TXc12GraphicImages::FindByFileId(std::u16string_view AId) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Items(i)->FFileId == AId) return Items(i);
  return nullptr;
}

TXc12GraphicImage* TXc12GraphicImages::FindByDescr(std::u16string_view ADescr) const {
  // Pictures added by Xc12_Add have an empty description until SetDescr is called, so a file name
  // does not find them before that.
  for (int32_t i = 0; i < Count(); ++i)
    if (UnicodeSameText(Items(i)->FDescr, ADescr)) return Items(i);
  return nullptr;
}

void TXc12GraphicImages::SetWritten(bool AValue) {
  for (int32_t i = 0; i < Count(); ++i) Items(i)->FWritten = AValue;
}

// ---- The manager -----------------------------------------------------------------------------

TXc12GraphicManager::TXc12GraphicManager(TXLSErrorManager* AErrors) : FErrors(AErrors), FImages(AErrors) {}

TXc12GraphicManager::~TXc12GraphicManager() = default;

TXLSRelCells* TXc12GraphicManager::CreateRelativeCells(const std::u16string&) { return nullptr; }

namespace {

// The part extension of a picture of a type the store does not know (kept
// from a package): the extension of the name it was read under, when that
// is a plain one. "???" would make a part name the package cannot hold.
std::u16string UnknownPartExt(const TXc12GraphicImage& AImage) {
  const std::u16string& name = AImage.FileId();
  const size_t dot = name.rfind(u'.');
  // The extension must have 1 to 8 characters: "image3.tiff" has 11 characters with the dot at 6,
  // which leaves 4. A dot in a folder name gives text with a slash, which the character check
  // below refuses.
  if (dot == std::u16string::npos || dot + 1 >= name.size() || name.size() - dot - 1 > 8)
    throw EXLSException("Unknown image type");
  const std::u16string ext = AsciiLowerCase(std::u16string_view(name).substr(dot + 1));
  for (char16_t c : ext)
    if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) throw EXLSException("Unknown image type");
  return ext;
}

}  // namespace

std::u16string TXc12GraphicManager::SaveImageToOPC(TXc12GraphicImage* AImage) {
  if (!FXLSOPC) throw EXLSException("No package is being written");
  if (!AImage) throw EXLSException("No picture to write");
  std::u16string ext = AImage->TypeExt();
  if (AImage->ImageType() == x12itUnknown) {
    ext = UnknownPartExt(*AImage);
    // The extension needs a content type in the package. "tif" becomes image/tiff, the others
    // follow their extension, as "bmp" gives image/bmp.
    FXLSOPC->ContentTypes()->AddDefault(ext, ext == u"tif" ? u"image/tiff" : u"image/" + ext);
  }
  if (!AImage->Written()) {
    // A part kept from the package read (a picture of a kept drawing) may
    // hold the picture's name already.
    AImage->FPartNumber = FXLSOPC->FreeNumber(u"xl/media/image%d.%s", AImage->Index() + 1, ext);
  }
  // Runs on every call, since each drawing needs its own relationship id. The number is the one
  // kept from the first call; asking FreeNumber again would skip the name that this picture now
  // holds.
  TOPCItem* item = FXLSOPC->CreateImage(AImage->FPartNumber, ext);
  if (!AImage->Written()) {
    if (FDefer) {
      // Only pointers are queued, so the picture and the item must stay alive until
      // DeferImageBytes(false).
      FDeferred.emplace_back(item, AImage);
    } else {
      TPointerMemoryStream bytes(AImage->Bytes());
      FXLSOPC->ItemWrite(item, bytes);
      FXLSOPC->ItemClose(item);
    }
    // Set for queued bytes too; otherwise a second use of the picture before the queue is written
    // would queue it twice.
    AImage->SetWritten(true);
  }
  return item->Id();
}

void TXc12GraphicManager::DeferImageBytes(bool ADefer) {
  FDefer = ADefer;
  if (ADefer) return;
  std::vector<std::pair<TOPCItem*, TXc12GraphicImage*>> deferred;
  // The queue is emptied before the first write, so an exception halfway leaves no entries behind
  // for a later call. The package must still be set if anything was waiting.
  deferred.swap(FDeferred);
  for (const auto& [item, image] : deferred) {
    TPointerMemoryStream bytes(image->Bytes());
    FXLSOPC->ItemWrite(item, bytes);
    FXLSOPC->ItemClose(item);
  }
}

}  // namespace xls
