#pragma once
// Destinations of the RTF reader: the objects that take the content of a
// group that is not document text (font and colour tables, the style sheet,
// fields, annotations, pictures, text parameters such as the generator).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "workbook/richtext/RTDocProps.h"
#include "workbook/richtext/RTFKeywords.h"

namespace xls {

class TRTDocReadRTF;
class TRTDocStyle;

class TRtfDestination {
public:
  TRtfDestination(TRTDocReadRTF* AReader, TRtfIDEST AType) : FType(AType), FReader(AReader) {}
  virtual ~TRtfDestination() = default;
  TRtfDestination(const TRtfDestination&) = delete;
  TRtfDestination& operator=(const TRtfDestination&) = delete;

  TRtfIDEST Type_() const { return FType; }
  TRtfDestination* ParentDest() const { return FParentDest; }
  void SetParentDest(TRtfDestination* AParent) { FParentDest = AParent; }
  int32_t GroupLevel() const { return FGroupLevel; }
  const std::u16string& Text() const { return FText; }

  // Kept when its group ends (the font and colour tables).
  virtual bool Persistent() const { return false; }
  // Characters and keywords go to the document instead of the destination.
  virtual bool HasDocText() const { return false; }
  virtual void ChangeType(TRtfIDEST AType) { FType = AType; }
  virtual void BeginDest() { FGroupLevel = 0; }
  virtual void EndDest();
  virtual void ChildEndDest(TRtfDestination* /*AChild*/) {}
  virtual void ParseChar(char16_t AChar) { FText += AChar; }
  virtual void BeginGroup() { ++FGroupLevel; }
  virtual void EndGroup() { --FGroupLevel; }
  virtual void ApplyKeyword(const TSYM& /*ASym*/, int32_t /*AParam*/, bool /*AHasParam*/) {}
  virtual void EndComposedValue() {}

protected:
  TRtfIDEST FType;
  TRTDocReadRTF* FReader;
  TRtfDestination* FParentDest = nullptr;
  int32_t FGroupLevel = 0;
  std::u16string FText;
};

// The colour table: one 0x00RRGGBB entry per ";".
class TRtfDestColorTable : public TRtfDestination {
public:
  explicit TRtfDestColorTable(TRTDocReadRTF* AReader) : TRtfDestination(AReader, idestColorTbl) {}
  bool Persistent() const override { return true; }
  void ApplyKeyword(const TSYM& ASym, int32_t AParam, bool AHasParam) override;
  void EndComposedValue() override;
  // The entry, or ADefault for an index outside the table.
  uint32_t Color(int32_t AIndex, uint32_t ADefault) const;
  int32_t Count() const { return static_cast<int32_t>(FColorTable.size()); }

private:
  std::vector<uint32_t> FColorTable;
  uint8_t FR = 0, FG = 0, FB = 0;
};

struct TRtfFont {
  std::u16string FName;
  int32_t FId = 0;
};

// The font table: \fN starts an entry, the text up to ";" is its name.
class TRtfDestFontTable : public TRtfDestination {
public:
  explicit TRtfDestFontTable(TRTDocReadRTF* AReader);
  bool Persistent() const override { return true; }
  void ParseChar(char16_t AChar) override;
  void EndGroup() override;
  void ApplyKeyword(const TSYM& ASym, int32_t AParam, bool AHasParam) override;
  void EndComposedValue() override;
  // The first entry with that id, else the default font ("Arial").
  const TRtfFont& GetFont(int32_t AId) const;
  int32_t Count() const { return static_cast<int32_t>(FFonts.size()); }

private:
  void FinishCurrent();

  std::vector<std::unique_ptr<TRtfFont>> FFonts;
  std::unordered_map<int32_t, TRtfFont*> FById;  // the first entry of each id
  TRtfFont FDefaultFont;
  TRtfFont FScratch;
  TRtfFont* FCurrFont = nullptr;
};

// A text parameter (the generator, annotation author, time, ...).
class TRtfDestStringParam : public TRtfDestination {
public:
  using TRtfDestination::TRtfDestination;
  void EndDest() override;
};

// An annotation: its text is read and dropped.
class TRtfDestComment : public TRtfDestination {
public:
  using TRtfDestination::TRtfDestination;
  void ApplyKeyword(const TSYM& ASym, int32_t AParam, bool AHasParam) override;
  void ChildEndDest(TRtfDestination* AChild) override;
  void EndDest() override;

private:
  std::u16string FRef;
};

// Hexadecimal data. The bytes are only counted: nothing keeps them, so a
// picture of any size passes in constant memory.
class TRtfDestStream : public TRtfDestination {
public:
  using TRtfDestination::TRtfDestination;
  void ParseChar(char16_t AChar) override;
  void EndDest() override;
  int64_t ByteCount() const { return FByteCount; }

protected:
  int64_t FByteCount = 0;
  bool FCurrByteUpper = true;
};

class TRtfDestPict : public TRtfDestStream {
public:
  explicit TRtfDestPict(TRTDocReadRTF* AReader) : TRtfDestStream(AReader, idestPict) {}
  void ApplyKeyword(const TSYM& ASym, int32_t AParam, bool AHasParam) override;
  void EndGroup() override;
  void EndDest() override;

  TRTDocPictureType PictType() const { return FPictType; }

private:
  TRTDocPictureType FPictType = aptUnknown;
  int32_t FExData = -1;
  double FWidth = 0, FHeight = 0, FGoalWidth = 0, FGoalHeight = 0;
  double FScaleX = 1.0, FScaleY = 1.0;
  double FCropLeft = 0, FCropTop = 0, FCropRight = 0, FCropBottom = 0;
  int32_t FTag = 0;
};

// A field: collects its instruction; a HYPERLINK instruction makes the
// result's text hyperlink runs.
class TRtfDestField : public TRtfDestination {
public:
  explicit TRtfDestField(TRTDocReadRTF* AReader) : TRtfDestination(AReader, idestField) {}
  bool HasDocText() const override { return FType == idestFieldResult; }
  void ChangeType(TRtfIDEST AType) override;
  void EndDest() override;
  void ParseChar(char16_t AChar) override;
  void ApplyKeyword(const TSYM& ASym, int32_t AParam, bool AHasParam) override;

private:
  bool FInstrDone = false;
};

// Style sheet entries.
class TRtfStyle {
public:
  TRtfStyle(TRTDocReadRTF* AReader, int32_t AId) : FReader(AReader), FId(AId) {}
  virtual ~TRtfStyle() = default;
  int32_t Id() const { return FId; }
  virtual void ApplyKeyword(const TSYM& /*ASym*/, int32_t /*AParam*/, bool /*AHasParam*/) {}
  // Stores the entry in the document under AName; answers the document
  // style, or null for entries that keep nothing.
  virtual TRTDocStyle* Save(const std::u16string& /*AName*/) { return nullptr; }

protected:
  TRTDocReadRTF* FReader;
  int32_t FId;
};

class TRtfDestStylesheet : public TRtfDestination {
public:
  explicit TRtfDestStylesheet(TRTDocReadRTF* AReader);
  ~TRtfDestStylesheet() override;
  void ApplyKeyword(const TSYM& ASym, int32_t AParam, bool AHasParam) override;
  void BeginGroup() override;
  void EndGroup() override;

private:
  std::unique_ptr<TRtfStyle> FCurrStyle;
};

}  // namespace xls
