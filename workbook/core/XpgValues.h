#pragma once
// Text <-> value conversions of the XML side ('.' decimals whatever the
// locale, "1"/"0" for booleans on output), the name hashes the generated
// models dispatch on, the collector of unknown names, and the typed value
// lists that hold repeated simple values and list-typed attributes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/Clock.h"
#include "platform/Exception.h"

namespace xls {

class TXpgWriteXML;

// ---------------------------------------------------------------------------
// Conversions. Every parse ignores XML white space (blank, tab, CR, LF) around
// the value.

// S as a float with '.' decimals ("1.5", "-2e-3", "INF", "-INF", "NaN"); 0
// (or ADefault) when it is not a number.
double XmlStrToFloat(std::u16string_view S);
double XmlStrToFloatDef(std::u16string_view S, double ADefault);
bool TryXmlStrToFloat(std::u16string_view S, double& AValue);
// The same for the bytes of a UTF-8 text.
bool TryXmlStrToFloat(std::string_view S, double& AValue);
// S as a 32-bit integer: decimal digits with an optional sign, or "$" and up
// to eight hexadecimal digits; ADefault when it does not convert.
int32_t XmlStrToIntDef(std::u16string_view S, int32_t ADefault);
bool TryXmlStrToInt(std::u16string_view S, int32_t& AValue);
// "#ffffe1": a leading '#' makes the rest hexadecimal; otherwise as
// XmlStrToIntDef.
int32_t XmlHexStrToIntDef(std::u16string_view S, int32_t ADefault);
// "true", "1", "t" and "false", "0", "f" in any case. XmlStrToBool raises
// "Invalid boolean value \"%s\"" on anything else.
bool XmlStrToBool(std::u16string_view S);
bool XmlStrToBoolDef(std::u16string_view S, bool ADefault);
// Only "true" and "false" (any case).
bool TryXmlStrToBool(std::u16string_view S, bool& AValue);
// "2020-03-01T08:05:09Z" (also without seconds or time, with a fraction of a
// second, or with a zone offset, which is ignored: the text is taken as it
// stands); 0 when it does not convert.
TDateTime XmlStrToDateTime(std::u16string_view S);
// The same, false when the text does not convert.
bool XmlTryParseDateTime(std::u16string_view S, TDateTime& AValue);
// Raises "Not implemented: TryXmlStrToDateTime".
bool TryXmlStrToDateTime(std::u16string_view S, TDateTime& AValue);

std::u16string XmlIntToStr(int64_t AValue);
// Upper-case hexadecimal of at least ADigits digits; a negative value is
// written as its 32-bit two's complement (eight digits).
std::u16string XmlIntToHex(int32_t AValue, int32_t ADigits);
std::u16string XmlIntToHex6(int32_t AValue);
// The shortest text that reads back to the same double, in fixed notation
// for magnitudes from 1E-05 up to below 1E+15 ("0.1", "1.5", "123456"),
// otherwise as mantissa and exponent ("1E+20", "2.5E-07"); "INF", "-INF" and
// "NaN" for the non-finite values.
std::u16string XmlFloatToStr(double AValue);
// The same text as ASCII at AOut, which has room for kXmlFloatChars bytes;
// answers the end.
constexpr size_t kXmlFloatChars = 32;
char* XmlFloatToChars(double AValue, char* AOut);
// "%.4d-%.2d-%.2dT%.2d:%.2d:%.2dZ" in whole seconds, no zone conversion (the
// year has four digits, as XML wants, also below 1000). A value outside the
// years 1 to 9999 raises EConvertError.
std::u16string XmlDateTimeToStr(TDateTime AValue);
std::u16string XmlBoolToStr(bool AValue);

// The text after the first ':', S itself without one.
std::u16string XmlStripNamespace(std::u16string_view S);
// 1-based position of the first / last C in S; -1 when absent.
int32_t XmlCharPos(char16_t C, std::u16string_view S);
int32_t XmlCharPosR(char16_t C, std::u16string_view S);
// Removes leading and trailing CR and LF, drops every tab, and turns each CR,
// LF, CR LF or LF CR into one blank.
void XmlFlattenLineBreaks(std::u16string& S);
// Standard base64 to bytes; characters outside the alphabet ('=' included)
// are skipped; a last group of 3 or 2 characters gives 2 or 1 bytes.
std::string XmlDecodeBase64(std::u16string_view S);

// The hashes of the reader's names, over the UTF-8 bytes of the text (for
// ASCII names simply its characters): A the byte sum, B the RS hash.
uint32_t XmlStrHashA(std::u16string_view S);
uint32_t XmlStrHashB(std::u16string_view S);
// The four name hashes over a byte sequence, with an optional prefix: the
// prefix bytes, ':' and the name bytes when APrefix is not empty.
uint32_t XmlNameHashA(std::string_view APrefix, std::string_view AName);
uint32_t XmlNameHashB(std::string_view APrefix, std::string_view AName);
uint32_t XmlNameHashC(std::string_view APrefix, std::string_view AName);
uint32_t XmlNameHashD(std::string_view APrefix, std::string_view AName);

// ---------------------------------------------------------------------------
// The collector of unknown names that every model reports to.

// xemBadValue: a value whose text is no value of its type ("Bad Value
// <name> \"<text>\"", read as the model's rule says); xemMissingAttribute:
// a required attribute that nothing read or set, written as a valid value
// in place of what it held ("Missing Attribute <name> \"<text written>\"");
// xemDuplicateValue: a value read again where each value should stand once
// ("Duplicate Value <name> \"<text>\"", kept as read).
enum TXpgErrorMsg : uint8_t {
  xemUnknownAttribute,
  xemUnknownElement,
  xemBadValue,
  xemMissingAttribute,
  xemDuplicateValue
};

class TXpgPErrors;
using TXpgPErrorEvent = std::function<void(TXpgPErrors* ASender)>;

class TXpgPErrors {
public:
  // LastErrorText := "Row %d: Unknown Attribute %s" (or "Unknown Element",
  // "Bad Value", "Missing Attribute", "Duplicate Value"), LastErrorKind :=
  // AMsg, then OnError when set. With NoDuplicates a name already reported
  // as that kind is not reported again (a sheet can hold the same unknown
  // attribute on every one of a million rows).
  void Error(TXpgErrorMsg AMsg, std::u16string_view AArgs, int32_t ARow = 0);

  bool NoDuplicates() const { return FNoDuplicates; }
  void SetNoDuplicates(bool AValue) { FNoDuplicates = AValue; }
  const std::u16string& LastErrorText() const { return FErrorText; }
  // The kind of the last report: what a caller that acts on a kind tests
  // (the text is for people, and the name or value it quotes may read as
  // any kind). Meaningful once a report was made.
  TXpgErrorMsg LastErrorKind() const { return FErrorKind; }
  const TXpgPErrorEvent& OnError() const { return FErrorEvent; }
  void SetOnError(TXpgPErrorEvent AValue) { FErrorEvent = std::move(AValue); }

private:
  bool FNoDuplicates = false;
  TXpgErrorMsg FErrorKind = xemUnknownAttribute;
  std::unordered_set<std::u16string> FReported;
  std::u16string FErrorText;
  TXpgPErrorEvent FErrorEvent;
};

// ---------------------------------------------------------------------------
// Value lists.

class TBaseXpgList;
using TXpgListErrorEvent = std::function<void(TBaseXpgList* ASender)>;

class TBaseXpgList {
public:
  TBaseXpgList() = default;
  TBaseXpgList(const TBaseXpgList&) = delete;
  TBaseXpgList& operator=(const TBaseXpgList&) = delete;
  virtual ~TBaseXpgList() = default;

  virtual std::u16string GetAsString(int32_t AIndex) const = 0;
  virtual void SetAsString(int32_t AIndex, const std::u16string& AValue) = 0;
  virtual void SetDelimiter(char16_t AValue) { FDelimiter = AValue; }
  virtual std::u16string GetDelimitedText() const = 0;
  virtual void SetDelimitedText(const std::u16string& AValue) = 0;
  virtual int32_t Count() const = 0;
  virtual void Clear() = 0;

  char16_t Delimiter() const { return FDelimiter; }
  std::u16string DelimitedText() const { return GetDelimitedText(); }
  const TXpgListErrorEvent& OnError() const { return FErrorEvent; }
  void SetOnError(TXpgListErrorEvent AValue) { FErrorEvent = std::move(AValue); }

  // One text element holding the delimited text, when that is not empty.
  void Write(TXpgWriteXML& AWriter, std::u16string_view AName) const;
  // One text element per item.
  void WriteElements(TXpgWriteXML& AWriter, std::u16string_view AName) const;

protected:
  void ReportError() {
    if (FErrorEvent) FErrorEvent(this);
  }
  // The pieces of AValue between the delimiters, empty pieces left out.
  std::vector<std::u16string_view> SplitDelimited(std::u16string_view AValue) const;

  char16_t FDelimiter = u' ';
  TXpgListErrorEvent FErrorEvent;
};

// The lists of simple values; the output of the delimited text joins the
// items with single blanks whatever the delimiter.
class TItemXpgList : public TBaseXpgList {
public:
  std::u16string GetDelimitedText() const override;
};

template <typename T>
class TItemXpgListOf : public TItemXpgList {
public:
  int32_t Count() const override { return static_cast<int32_t>(FItems.size()); }
  void Clear() override { FItems.clear(); }
  int32_t Add(T AValue) {
    FItems.push_back(AValue);
    return Count() - 1;
  }
  T GetItems(int32_t AIndex) const { return FItems[Check(AIndex)]; }
  T Items(int32_t AIndex) const { return GetItems(AIndex); }
  void SetItems(int32_t AIndex, T AValue) { FItems[Check(AIndex)] = AValue; }

protected:
  size_t Check(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return static_cast<size_t>(AIndex);
  }
  std::vector<T> FItems;
};

class TBooleanXpgList : public TItemXpgListOf<bool> {
public:
  using TItemXpgListOf<bool>::Add;
  int32_t Add(std::u16string_view AText) { return Add(XmlStrToBool(AText)); }  // raises on other text
  int32_t Add(const char16_t* AText) { return Add(std::u16string_view(AText)); }
  std::u16string GetAsString(int32_t AIndex) const override;  // "true" / "false"
  void SetAsString(int32_t AIndex, const std::u16string& AValue) override;
  void SetDelimitedText(const std::u16string& AValue) override;
};

class TExtendedXpgList : public TItemXpgListOf<double> {
public:
  using TItemXpgListOf<double>::Add;
  int32_t Add(std::u16string_view AText) { return Add(XmlStrToFloat(AText)); }
  std::u16string GetAsString(int32_t AIndex) const override;
  void SetAsString(int32_t AIndex, const std::u16string& AValue) override;
  void SetDelimitedText(const std::u16string& AValue) override;
};

// 32-bit unsigned values; text from -2147483648 to 4294967295 is accepted
// (negative values wrap), anything else raises EConvertError.
class TLongwordXpgList : public TItemXpgListOf<uint32_t> {
public:
  using TItemXpgListOf<uint32_t>::Add;
  int32_t Add(std::u16string_view AText);
  std::u16string GetAsString(int32_t AIndex) const override;
  void SetAsString(int32_t AIndex, const std::u16string& AValue) override;
  void SetDelimitedText(const std::u16string& AValue) override;
};

class TTDateTimeXpgList : public TItemXpgListOf<TDateTime> {
public:
  using TItemXpgListOf<TDateTime>::Add;
  int32_t Add(std::u16string_view AText) { return Add(XmlStrToDateTime(AText)); }
  std::u16string GetAsString(int32_t AIndex) const override;
  void SetAsString(int32_t AIndex, const std::u16string& AValue) override;
  // Raises "Not implemented: TryXmlStrToDateTime" for any text but "".
  void SetDelimitedText(const std::u16string& AValue) override;
};

class TStringXpgList : public TBaseXpgList {
public:
  int32_t Add(std::u16string AValue);
  // Appends the ready attribute text AName="AValue" (the value escaped as
  // in an attribute).
  int32_t AddNameValue(std::u16string_view AName, std::u16string_view AValue);
  int32_t Count() const override { return static_cast<int32_t>(FItems.size()); }
  void Clear() override { FItems.clear(); }
  const std::u16string& Items(int32_t AIndex) const { return FItems[Check(AIndex)]; }
  const std::u16string& GetItems(int32_t AIndex) const { return Items(AIndex); }
  void SetItems(int32_t AIndex, std::u16string AValue) { FItems[Check(AIndex)] = std::move(AValue); }
  // -1 when absent.
  int32_t IndexOf(std::u16string_view AValue) const;
  // Every string followed by CR LF.
  std::u16string Text() const;

  std::u16string GetAsString(int32_t AIndex) const override { return Items(AIndex); }
  void SetAsString(int32_t AIndex, const std::u16string& AValue) override { SetItems(AIndex, AValue); }
  // The strings joined by the delimiter.
  std::u16string GetDelimitedText() const override;
  // Clears, then splits at every delimiter, so that two delimiters in a row
  // give an empty string; an empty text gives no item.
  void SetDelimitedText(const std::u16string& AValue) override;

private:
  size_t Check(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return static_cast<size_t>(AIndex);
  }
  std::vector<std::u16string> FItems;
};

}  // namespace xls
