#pragma once
// The API's hyperlinks of a sheet: the data model's list and items, made
// through the facade's class factory. An address set through the API is
// classified (web or mail address, file, network path, place in the
// workbook) and brought into the form both file formats store. Addresses a
// reader sets (RawAddress) are kept exactly as read, with their kind.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/Xc12DataSheetAreas.h"

namespace xls {

class TXc12Manager;

class TXLSHyperlinks;

class TXLSHyperlink : public TXc12Hyperlink {
public:
  // The longest address, as given and as stored, that is accepted: every
  // stored address then fits one .xls hyperlink record with room for its
  // texts, and stays within what spreadsheet programs open.
  static constexpr size_t kMaxAddress = 2048;

  explicit TXLSHyperlink(TXc12Hyperlinks* AOwner) : FOwner(AOwner) {}
  // The list the hyperlink was made for.
  TXc12Hyperlinks* Owner() const { return FOwner; }

  // The stored address.
  const std::u16string& Address() const { return RawAddress(); }
  // Classifies AValue and stores it in its stored form: a web address gets
  // its path (no query) or its query values percent-encoded; a network path
  // or a path with a drive becomes "file:///" and the encoded path; a
  // "mailto:" address stays; a reference the workbook's formula compiler
  // accepts becomes a workbook link (tooltip "#" and the reference); any
  // other text is an encoded relative file. HyperlinkEnc follows the type.
  // An address longer than kMaxAddress (given or stored) or holding a
  // control character raises EXLSException and changes nothing.
  void SetAddress(const std::u16string& AValue);
  const std::u16string& Description() const { return Display(); }
  void SetDescription(std::u16string AValue) { SetDisplay(std::move(AValue)); }
  const std::u16string& ToolTip() const { return Tooltip(); }
  void SetToolTip(std::u16string AValue) { SetTooltip(std::move(AValue)); }
  int32_t SheetIndex() const { return -1; }
  // For a workbook link: the zero-based cell of its reference (the part
  // after the last "!" when one stands after the first character); false
  // for other links or a reference that is no single cell.
  bool GetWorkbookTarget(int32_t& ACol, int32_t& ARow) const;

private:
  // The workbook of the owning list (its formula compiler), if any.
  TXc12Manager* OwnerManager() const;

  TXc12Hyperlinks* FOwner;
};

class TXLSHyperlinks : public TXc12Hyperlinks {
public:
  TXLSHyperlinks(TXLSClassFactory* AClassFactory, TXc12Manager* AManager)
      : TXc12Hyperlinks(AClassFactory), FManager(AManager) {}
  TXc12Manager* Manager() const { return FManager; }

  // A new cleared hyperlink, appended.
  TXLSHyperlink* Add();
  // The first hyperlink, in list order, whose area holds the cell; nullptr
  // when none does.
  TXLSHyperlink* Find(int32_t ACol, int32_t ARow) const;
  // The hyperlink at AIndex; an index out of range raises the list's index
  // error.
  TXLSHyperlink* Items(int32_t AIndex) const;
  TXLSHyperlink* operator[](int32_t AIndex) const { return Items(AIndex); }

private:
  TXc12Manager* FManager;
};

// The percent-encoded form of a hyperlink address: blanks and the
// characters # $ & + , ; = @ [ ] ^ ` { } ~ and code 127 as "%XX"; a "%"
// stays only when two hexadecimal digits follow it, else it becomes "%25".
std::u16string HyperlinkPercentEncode(std::u16string_view AText);

}  // namespace xls
