#pragma once
// Sparse property sets of the rich-text document: a set holds only the
// properties given to it and falls back, one level, to a master set and then
// to a fixed default. Character (CHP), paragraph (PAP) and table (TAP) sets
// give the numeric ids their meaning. Lengths are points, colours 0x00RRGGBB.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/EnumSet.h"

namespace xls {

class TRTDocDocPropBorder;
class TRTDocStyle;

// ---- Enumerations of the document model ----

enum TRTDocPropType { aptBoolean, aptInteger, aptFloat, aptString, aptObject, aptOwnedObject };

enum TRTDocChpUnderline {
  axcuNone, axcuSingle, axcuWords, axcuDouble, axcuThick, axcuDotted, axcuDottedHeavy, axcuDash,
  axcuDashedHeavy, axcuDashLong, axcuDashLongHeavy, axcuDotDash, axcuDashDotHeavy, axcuDotDotDash,
  axcuDashDotDotHeavy, axcuWave, axcuWavyHeavy, axcuWavyDouble
};

enum TRTDocChpSubSuperscript { axcssNone, axcssSubscript, axcssSuperscript };

enum TRTDocPapTextAlign { axptaLeft, axptaCenter, axptaRight, axptaJustify };

enum TRTDocTableCellAlignVert { atcavTop, atcavCenter, atcavBottom, atcavBoth };

enum TRTDocTableCellFlag { atcfSelected, atcfMerged, atcfMergedRoot, atcfMergedLast };
using TRTDocTableCellFlags = TEnumSet<TRTDocTableCellFlag>;

enum TRTDocTabStopAlignment { atsaClear, atsaLeft, atsaCenter, atsaRight, atsaDecimal, atsaNum };

enum TRTDocTabStopLeader { atslNone, atslDot, atslHyphen, atslUnderscore, atslHeavy, atslMiddleDot };

enum TRTDocCharRunType {
  acrtText, acrtTab, acrtBreak, acrtGraphic, acrtPicture, acrtHyperlink, acrtSimpleField, acrtLinked,
  acrtFootnote, acrtFootnoteRef
};

enum TXWCharRunBreakType {
  acrbtLineBreak, acrbtPageBreak, acrbtColumn, acrbtSeparator, acrbtContinuationSeparator
};

enum TRTDocLogParaType { alptPara, alptTable };

enum TRTDocStyleType { astPara, astCharRun, astTable, astNumbering };

enum TRTDocNumberingStyleType {
  anstNone, anstBullet, anstDecimal, anstLowerRoman, anstUpperRoman, anstLowerLetter, anstUpperLetter
};

enum TRTDocPictureType { aptBMP, aptJPG, aptPNG, aptGIF, aptEMF, aptWMF, aptPIC, aptRAW, aptUnknown };

// The base of every object a property may hold: borders (owned by the
// property) and styles (referenced). Clone answers an independent copy of an
// object a property owns, so that copying a property set never shares it.
class TRTDocObject {
public:
  virtual ~TRTDocObject() = default;
  // A copy of the object; raises "Invalid RTDoc Prop" for objects that are
  // only ever referenced.
  virtual std::unique_ptr<TRTDocObject> Clone() const;
};

// ---- One property ----

// A property: an id and a typed value. Reading or writing it as another kind
// raises "Invalid RTDoc Prop".
class TRTDocProp {
public:
  explicit TRTDocProp(int32_t AId) : FId(AId) {}
  virtual ~TRTDocProp() = default;
  TRTDocProp(const TRTDocProp&) = delete;
  TRTDocProp& operator=(const TRTDocProp&) = delete;

  int32_t Id() const { return FId; }

  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool AValue);
  virtual int32_t AsInteger() const;
  virtual const std::u16string& AsString() const;
  virtual void SetAsInteger(int32_t AValue);
  virtual void SetAsString(const std::u16string& AValue);
  virtual TRTDocObject* AsObject() const;
  virtual void SetAsObject(TRTDocObject* AValue);
  virtual TRTDocObject* AsOwnedObject() const;
  // Takes ownership; the object held before is freed.
  virtual void SetAsOwnedObject(std::unique_ptr<TRTDocObject> AValue);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double AValue);
  virtual TRTDocPropType Type_() const = 0;

protected:
  int32_t FId;
};

class TRTDocPropBoolean : public TRTDocProp {
public:
  TRTDocPropBoolean(int32_t AId, bool AValue) : TRTDocProp(AId), FValue(AValue) {}
  bool AsBoolean() const override { return FValue; }
  void SetAsBoolean(bool AValue) override { FValue = AValue; }
  TRTDocPropType Type_() const override { return aptBoolean; }

private:
  bool FValue;
};

class TRTDocPropInteger : public TRTDocProp {
public:
  TRTDocPropInteger(int32_t AId, int32_t AValue) : TRTDocProp(AId), FValue(AValue) {}
  int32_t AsInteger() const override { return FValue; }
  void SetAsInteger(int32_t AValue) override { FValue = AValue; }
  TRTDocPropType Type_() const override { return aptInteger; }

private:
  int32_t FValue;
};

class TRTDocPropFloat : public TRTDocProp {
public:
  TRTDocPropFloat(int32_t AId, double AValue) : TRTDocProp(AId), FValue(AValue) {}
  double AsFloat() const override { return FValue; }
  void SetAsFloat(double AValue) override { FValue = AValue; }
  TRTDocPropType Type_() const override { return aptFloat; }

private:
  double FValue;
};

class TRTDocPropString : public TRTDocProp {
public:
  TRTDocPropString(int32_t AId, std::u16string AValue) : TRTDocProp(AId), FValue(std::move(AValue)) {}
  const std::u16string& AsString() const override { return FValue; }
  void SetAsString(const std::u16string& AValue) override { FValue = AValue; }
  TRTDocPropType Type_() const override { return aptString; }

private:
  std::u16string FValue;
};

// A reference to an object owned elsewhere (a style).
class TRTDocPropObject : public TRTDocProp {
public:
  TRTDocPropObject(int32_t AId, TRTDocObject* AValue) : TRTDocProp(AId), FValue(AValue) {}
  TRTDocObject* AsObject() const override { return FValue; }
  void SetAsObject(TRTDocObject* AValue) override { FValue = AValue; }
  TRTDocPropType Type_() const override { return aptObject; }

private:
  TRTDocObject* FValue;
};

// An object owned by the property (a border), freed with it.
class TRTDocPropOwnedObject : public TRTDocProp {
public:
  TRTDocPropOwnedObject(int32_t AId, std::unique_ptr<TRTDocObject> AValue)
      : TRTDocProp(AId), FValue(std::move(AValue)) {}
  TRTDocObject* AsOwnedObject() const override { return FValue.get(); }
  void SetAsOwnedObject(std::unique_ptr<TRTDocObject> AValue) override { FValue = std::move(AValue); }
  TRTDocPropType Type_() const override { return aptOwnedObject; }

private:
  std::unique_ptr<TRTDocObject> FValue;
};

// ---- A property set ----

class TRTDocProps {
public:
  explicit TRTDocProps(TRTDocProps* AMaster = nullptr) : FMaster(AMaster) {}
  virtual ~TRTDocProps() = default;
  TRTDocProps(const TRTDocProps&) = delete;
  TRTDocProps& operator=(const TRTDocProps&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TRTDocProp* GetItems(int32_t AIndex) const;
  TRTDocProps* Master() const { return FMaster; }

  // Index of the first property with the id, -1 when absent.
  int32_t Find(int32_t AId) const;

  // Appends a property of that kind when the id is absent, else sets the
  // value of the existing property (raising "Invalid RTDoc Prop" when that
  // property is of another kind).
  TRTDocProp* AddBoolean(int32_t AId, bool AValue);
  TRTDocProp* AddInteger(int32_t AId, int32_t AValue);
  TRTDocProp* AddFloat(int32_t AId, double AValue);
  TRTDocProp* AddString(int32_t AId, const std::u16string& AValue);
  TRTDocProp* AddObject(int32_t AId, TRTDocObject* AValue);
  TRTDocProp* AddOwnedObject(int32_t AId, std::unique_ptr<TRTDocObject> AValue);

  // True when the set itself holds the id (the master is not consulted).
  bool FindBoolean(int32_t AId, bool& AValue) const;
  bool FindInteger(int32_t AId, int32_t& AValue) const;
  bool FindFloat(int32_t AId, double& AValue) const;
  bool FindString(int32_t AId, std::u16string& AValue) const;
  // Answers the object of an object or of an owned-object property alike.
  bool FindObject(int32_t AId, TRTDocObject*& AValue) const;

  // The value from the set, else from the master (one level), else ADefault.
  bool FindBooleanDef(int32_t AId, bool ADefault) const;
  int32_t FindIntegerDef(int32_t AId, int32_t ADefault) const;
  double FindFloatDef(int32_t AId, double ADefault) const;
  std::u16string FindStringDef(int32_t AId, const std::u16string& ADefault) const;
  TRTDocObject* FindObjectDef(int32_t AId, TRTDocObject* ADefault) const;

  // Deletes (and frees) the first property with the id.
  void Remove(int32_t AId);
  // Empties the set, then copies every property of AProps in order: scalars
  // by value, owned objects (borders) as copies, object references (styles)
  // shared. The master is not copied.
  void Assign(const TRTDocProps& AProps);
  void Clear() { FItems.clear(); }

protected:
  // Sets the existing property of the id through ASet, or appends a new
  // property of type TProp holding AValue.
  template <typename TProp, typename TSet, typename TValue>
  TRTDocProp* AddOrSet(int32_t AId, TSet ASet, TValue&& AValue);

  TRTDocProps* FMaster;
  std::vector<std::unique_ptr<TRTDocProp>> FItems;
};

// Character properties.
class TRTDocCHP : public TRTDocProps {
public:
  static constexpr int32_t kIdBold = 0;
  static constexpr int32_t kIdItalic = 1;
  static constexpr int32_t kIdStrikeTrough = 2;
  static constexpr int32_t kIdColor = 12;
  static constexpr int32_t kIdFillColor = 13;
  static constexpr int32_t kIdUnderline = 14;
  static constexpr int32_t kIdUnderlineColor = 15;
  static constexpr int32_t kIdSubSuperscript = 16;
  static constexpr int32_t kIdSize = 19;
  static constexpr int32_t kIdStyle = 20;
  static constexpr int32_t kIdBorder = 21;
  static constexpr int32_t kIdFontName = 22;

  using TRTDocProps::TRTDocProps;

  bool Bold() const;
  void SetBold(bool AValue);
  bool Italic() const;
  void SetItalic(bool AValue);
  bool StrikeTrough() const;
  void SetStrikeTrough(bool AValue);
  uint32_t Color() const;
  void SetColor(uint32_t AValue);
  uint32_t FillColor() const;
  void SetFillColor(uint32_t AValue);
  TRTDocChpUnderline Underline() const;
  void SetUnderline(TRTDocChpUnderline AValue);
  uint32_t UnderlineColor() const;
  void SetUnderlineColor(uint32_t AValue);
  TRTDocChpSubSuperscript SubSuperscript() const;
  void SetSubSuperscript(TRTDocChpSubSuperscript AValue);
  double Size() const;
  void SetSize(double AValue);
  // The character style; setting null removes it.
  TRTDocStyle* Style() const;
  void SetStyle(TRTDocStyle* AValue);
  // The character border or null.
  TRTDocDocPropBorder* Border() const;
  std::u16string FontName() const;
  void SetFontName(const std::u16string& AValue);

  // The character border, created with style single when missing.
  TRTDocDocPropBorder* AddBorder();
};

// Paragraph properties.
class TRTDocPAP : public TRTDocProps {
public:
  static constexpr int32_t kIdAlignment = 2;
  static constexpr int32_t kIdColor = 3;
  static constexpr int32_t kIdIndentLeft = 6;
  static constexpr int32_t kIdIndentRight = 7;
  static constexpr int32_t kIdIndentFirstLine = 8;
  static constexpr int32_t kIdIndentHanging = 9;
  static constexpr int32_t kIdLineSpacing = 10;
  static constexpr int32_t kIdSpaceBefore = 11;
  static constexpr int32_t kIdSpaceAfter = 12;
  static constexpr int32_t kIdStyle = 13;
  static constexpr int32_t kIdBorderLeft = 14;
  static constexpr int32_t kIdBorderTop = 15;
  static constexpr int32_t kIdBorderRight = 16;
  static constexpr int32_t kIdBorderBottom = 17;

  using TRTDocProps::TRTDocProps;

  TRTDocPapTextAlign Alignment() const;
  void SetAlignment(TRTDocPapTextAlign AValue);
  uint32_t Color() const;
  void SetColor(uint32_t AValue);
  double IndentLeft() const;
  void SetIndentLeft(double AValue);
  double IndentRight() const;
  void SetIndentRight(double AValue);
  double IndentFirstLine() const;
  void SetIndentFirstLine(double AValue);
  double IndentHanging() const;
  void SetIndentHanging(double AValue);
  double LineSpacing() const;
  void SetLineSpacing(double AValue);
  double SpaceBefore() const;
  void SetSpaceBefore(double AValue);
  double SpaceAfter() const;
  void SetSpaceAfter(double AValue);
  // The paragraph style; setting null removes it.
  TRTDocStyle* Style() const;
  void SetStyle(TRTDocStyle* AValue);
  TRTDocDocPropBorder* BorderLeft() const;
  TRTDocDocPropBorder* BorderTop() const;
  TRTDocDocPropBorder* BorderRight() const;
  TRTDocDocPropBorder* BorderBottom() const;

  // The border of that side, created with style single when missing.
  TRTDocDocPropBorder* AddBorderLeft();
  TRTDocDocPropBorder* AddBorderTop();
  TRTDocDocPropBorder* AddBorderRight();
  TRTDocDocPropBorder* AddBorderBottom();
};

// Table properties.
class TRTDocTAP : public TRTDocProps {
public:
  static constexpr int32_t kIdCellMargLeft = 4;
  static constexpr int32_t kIdCellMargTop = 5;
  static constexpr int32_t kIdCellMargRight = 6;
  static constexpr int32_t kIdCellMargBottom = 7;
  static constexpr int32_t kIdBorderLeft = 9;
  static constexpr int32_t kIdBorderTop = 10;
  static constexpr int32_t kIdBorderRight = 11;
  static constexpr int32_t kIdBorderBottom = 12;
  static constexpr int32_t kIdBorderInsideVert = 13;
  static constexpr int32_t kIdBorderInsideHoriz = 14;

  using TRTDocProps::TRTDocProps;

  double CellMargLeft() const;
  void SetCellMargLeft(double AValue);
  double CellMargTop() const;
  void SetCellMargTop(double AValue);
  double CellMargRight() const;
  void SetCellMargRight(double AValue);
  double CellMargBottom() const;
  void SetCellMargBottom(double AValue);
  TRTDocDocPropBorder* BorderLeft() const;
  TRTDocDocPropBorder* BorderTop() const;
  TRTDocDocPropBorder* BorderRight() const;
  TRTDocDocPropBorder* BorderBottom() const;
  TRTDocDocPropBorder* BorderInsideVert() const;
  TRTDocDocPropBorder* BorderInsideHoriz() const;

  // The border of that side, created (style nil) when missing.
  TRTDocDocPropBorder* AddBorderLeft();
  TRTDocDocPropBorder* AddBorderTop();
  TRTDocDocPropBorder* AddBorderRight();
  TRTDocDocPropBorder* AddBorderBottom();
  // The four outer borders: colour 0, style single, space 0, width 0.5.
  void SetDefaultBorders();
};

}  // namespace xls
