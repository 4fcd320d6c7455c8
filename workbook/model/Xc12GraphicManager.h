#pragma once
// The workbook's picture store. Each picture is kept once, however many
// drawings show it: its bytes, type, pixel size, the names under which it
// lives in the package, the file it was loaded from and a use count.
// Pictures enter when a package is read or when the API inserts a picture
// file or stream, and leave when their last user deletes them. A package
// write creates each picture's part and writes its bytes once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Stream.h"
#include "workbook/model/IndexObjectList.h"
#include "workbook/model/PictureInfo.h"

namespace xls {

class TXLSErrorManager;
class TXLSRelCells;
class TWorkbookRanges;
class TOPC_XLSX;
class TOPCItem;

enum TXc12ImageType : uint8_t { x12itJPEG, x12itPNG, x12itEMF, x12itWMF, x12itGIF, x12itUnknown };

// The part extension of the four types a package can take: "jpeg", "png",
// "emf", "wmf"; any other type raises EXLSException "Unknown image type".
std::u16string ExtFromType(TXc12ImageType AType);
// The type of a file extension or name (the text after the last ".", any
// case): jpg/jpeg/jpe/jfif, png, gif, emf, wmf; anything else x12itUnknown.
TXc12ImageType TypeFromExt(std::u16string_view AExt);
// The picture format whose signature a picture of AType begins with
// (pfUnknown for x12itUnknown).
TPictureFormat FormatOfType(TXc12ImageType AType);

class TXc12GraphicImage : public TIndexObject {
public:
  TXc12GraphicImage() = default;

  // Relationship id of the drawing part that refers to the picture, and the
  // picture's id within that drawing (as read from a package).
  const std::u16string& DrawingRId() const { return FDrawingRId; }
  void SetDrawingRId(std::u16string AValue) { FDrawingRId = std::move(AValue); }
  const std::u16string& RId() const { return FRId; }
  void SetRId(std::u16string AValue) { FRId = std::move(AValue); }
  int32_t RefCount() const { return FRefCount; }
  void IncRefCount() { ++FRefCount; }
  void DecRefCount() { --FRefCount; }
  TXc12ImageType ImageType() const { return FImageType; }
  const uint8_t* Image() const { return reinterpret_cast<const uint8_t*>(FImage.data()); }
  int32_t ImageSize() const { return static_cast<int32_t>(FImage.size()); }
  std::string_view Bytes() const { return FImage; }
  // The picture's name in the store ("Image3.png"), or the part name it was
  // read under.
  const std::u16string& FileId() const { return FFileId; }
  // The file the picture was loaded from.
  const std::u16string& Descr() const { return FDescr; }
  void SetDescr(std::u16string AValue) { FDescr = std::move(AValue); }
  // The bytes were written during the current package write.
  bool Written() const { return FWritten; }
  void SetWritten(bool AValue) { FWritten = AValue; }
  // Pixel size, 0 when unknown.
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t AValue) { FWidth = AValue; }
  int32_t Heigh() const { return FHeight; }
  void SetHeigh(int32_t AValue) { FHeight = AValue; }

  // "jpeg", "png", "emf", "wmf", "GIF" or "???".
  std::u16string TypeExt() const;
  // "Image001.png": the position + 1 and TypeExt.
  std::u16string UniqueName() const;

  // A new bitmap of the picture's pixels, owned by the caller: a JPEG or PNG
  // picture decoded; an EMF drawn at 0,0 onto a bitmap of the metafile's
  // width and height (its frame at the screen's 96 pixels per inch); nullptr
  // for the other types. Bytes that cannot be made into a bitmap (cut
  // short, a header that lies, more pixels than kMaxBitmapPixels) report
  // warning 3008 to the store's error manager and give nullptr.
  std::unique_ptr<TRGBABitmap> CreateBitmap() const;

private:
  friend class TXc12GraphicImages;
  friend class TXc12GraphicManager;

  std::u16string FDrawingRId;
  std::u16string FRId;
  int32_t FRefCount = 0;
  TXc12ImageType FImageType = x12itUnknown;
  std::string FImage;
  std::u16string FFileId;
  std::u16string FDescr;
  bool FWritten = false;
  int32_t FPartNumber = 0;  // of the part written in the current package write
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  TXLSErrorManager* FErrors = nullptr;  // the store's, for CreateBitmap's warning
};

class TXc12GraphicImages : public TIndexObjectListOf<TXc12GraphicImage> {
public:
  // AErrors receives the warnings of the loaders (not owned; may be nullptr).
  explicit TXc12GraphicImages(TXLSErrorManager* AErrors) : FErrors(AErrors) {}

  // A picture read from a package: the bytes from the stream's position to
  // its end, the type of AImageExt, the given ids, use count 1. Pictures are
  // not compared: the package decides what is one picture.
  TXc12GraphicImage* Xc12_Add(TStream& AStream, std::u16string_view AImageExt, std::u16string_view AFileId,
                              std::u16string_view ADrawingRId, std::u16string_view ARId);
  // The same with the bytes themselves, taken without a copy.
  TXc12GraphicImage* Xc12_Add(std::string ABytes, std::u16string_view AImageExt, std::u16string_view AFileId,
                              std::u16string_view ADrawingRId, std::u16string_view ARId);
  // A new picture of the whole stream (read from position 0), named
  // "Image<n>.<ext>" with the first n from Count + 1 on that no picture has;
  // use count 1. A type without a part extension raises "Unknown image type".
  TXc12GraphicImage* Add(TStream& AStream, TXc12ImageType AImageType);

  // Loads a picture file through LoadFromStream; a ".bmp" file (any case)
  // is converted to PNG first and loaded under its name with the extension
  // ".png". A file that cannot be opened raises EStreamError; a picture
  // that cannot be converted reports warning 3008 and answers nullptr.
  TXc12GraphicImage* LoadFromFile(const std::u16string& AFilename);
  // The type comes from AFilename's extension; an unknown one reports
  // warning 3006 with the name and answers nullptr. A picture already
  // loaded under that name (ignoring case) is answered again, measured anew
  // when its size is unknown. Otherwise the picture is measured and added
  // with the name as description; when it cannot be measured or stored,
  // warning 3008 and nullptr. The stream is left at position 0.
  TXc12GraphicImage* LoadFromStream(TStream& AStream, const std::u16string& AFilename);

  // One use less; the picture is freed when none is left. A picture that is
  // not in the store is left alone.
  void Delete(TXc12GraphicImage* AImage);

  TXc12GraphicImage* FindByRId(std::u16string_view ADrawingId, std::u16string_view AId) const;
  TXc12GraphicImage* FindByFileId(std::u16string_view AId) const;
  // The description compared ignoring case.
  TXc12GraphicImage* FindByDescr(std::u16string_view ADescr) const;
  void SetWritten(bool AValue);

  TXLSErrorManager* Errors() const { return FErrors; }

private:
  void Warning(const std::u16string& AText, int32_t ACode) const;
  TXc12GraphicImage* AddBytes(std::string ABytes, TXc12ImageType AImageType);

  TXLSErrorManager* FErrors;
};

class TXc12GraphicManager {
public:
  explicit TXc12GraphicManager(TXLSErrorManager* AErrors);
  TXc12GraphicManager(const TXc12GraphicManager&) = delete;
  TXc12GraphicManager& operator=(const TXc12GraphicManager&) = delete;
  virtual ~TXc12GraphicManager();

  TXc12GraphicImages& Images() { return FImages; }
  const TXc12GraphicImages& Images() const { return FImages; }
  TXLSErrorManager* Errors() const { return FErrors; }
  // The package being read or written; set by the package reader and writer.
  TOPC_XLSX* XLSOPC() const { return FXLSOPC; }
  void SetXLSOPC(TOPC_XLSX* AValue) { FXLSOPC = AValue; }

  void Clear() { FImages.Clear(); }
  // Before a package write: no picture is written yet.
  void BeforeWrite() {
    FImages.SetWritten(false);
    FDefer = false;
    FDeferred.clear();
  }
  // While a part streams into the package (which writes one member at a
  // time), the pictures it names get their parts and ids at once and their
  // bytes after it: ADefer false writes those waiting.
  void DeferImageBytes(bool ADefer);

  // Creates the picture's part (numbered by its position + 1, or the next
  // number whose name the package does not hold yet) below the drawing or
  // chart being written and answers the relationship id; the bytes are
  // written the first time in a save only, so every drawing that shows the
  // picture refers to one part. Without a package raises EXLSException.
  std::u16string SaveImageToOPC(TXc12GraphicImage* AImage);

  // A range on the cells of a sheet for a chart or pivot table that names
  // it by reference text, owned by the workbook's ranges (Ranges). The
  // store itself has no cells: nullptr.
  virtual TXLSRelCells* CreateRelativeCells(const std::u16string& ARef);
  // The ranges of the workbook whose charts the store serves
  // (workbook/model/WorkbookRanges.h), through which a chart's references
  // name their cells. The store itself has none: nullptr.
  virtual TWorkbookRanges* Ranges() const { return nullptr; }

private:
  TXLSErrorManager* FErrors;
  TXc12GraphicImages FImages;
  TOPC_XLSX* FXLSOPC = nullptr;
  bool FDefer = false;
  std::vector<std::pair<TOPCItem*, TXc12GraphicImage*>> FDeferred;
};

}  // namespace xls
