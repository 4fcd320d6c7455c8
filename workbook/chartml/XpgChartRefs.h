#pragma once
// The hand-written part of the chart model's data references (c:numRef,
// c:strRef, c:multiLvlStrRef): the binding of their range text (c:f) to the
// workbook's cells.
//
// A reference read in a chart document made over the workbook's picture
// store takes, for the text of its c:f, a range from the store: an unbound
// range that the workbook binds to the sheet and area the text names at the
// end of the load, and that then follows the workbook's edits (a sheet
// renamed, lines inserted or deleted). The reference owns the range. While
// it has one, the range decides the c:f that is written: bound to a sheet,
// the text as read while no edit moved the range or renamed its sheet, and
// after one the range as it stands (the sheet's name of now, quoted only
// when it needs quotes, and the area of now with the "$" marks of the text
// read: 'Sales 2020'!$A$2:$A$7, Data!B3:B9; a range the program gave,
// absolute); not bound, its text: the text read when the
// workbook could not bind it (another workbook's reference, a defined name,
// a sheet that does not exist, several areas), so that it goes back exactly
// as read, or the reference error the workbook left in it when its cells or
// its sheet were deleted ("Data!#REF!", "#REF!"). A document without a
// store (a chart read or made outside a workbook) keeps c:f as its text.

#include <cstdint>
#include <memory>
#include <string>

#include "workbook/core/XpgBase.h"

namespace xls {
class TXLSRelCells;
}  // namespace xls

namespace xls::chartml {

class TXPGChartRefBase : public TXPGBase {
public:
  // Out of line, as the destructor: the range's class is not known here.
  TXPGChartRefBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc);
  ~TXPGChartRefBase() override;

  // The range the reference owns, or nullptr.
  TXLSRelCells* RCells() const { return FRCells.get(); }
  // Binds the reference to ARange (the reference owns it from now on; the
  // range bound before is freed): c:f is written from it. In a document
  // over the workbook's store the range is listed with the workbook's
  // ranges, so that it follows the workbook's edits. A text
  // reference bound so (a title or a series name taken from cells) writes
  // the cells' texts of the moment as its cache, as programs that show the
  // chart draw the cache rather than read the cells.
  void SetRCells(std::unique_ptr<TXLSRelCells> ARange);
  // The text c:f is written with: the range's (above), else the text of
  // c:f as read or set.
  std::u16string RefText() const;

  // The generic reading; a c:f read takes a new range for its text (a
  // second c:f replaces the range of the first).
  TXPGBase* HandleElement(TXPGReader& AReader) override;
  // The generic check; a text reference bound by the program makes its
  // cache of the cells' texts first (written with it).
  int32_t CheckAssigned() override;
  // The generic writing, c:f with RefText.
  void Write(TXpgWriteXML& AWriter) override;
  // The range goes too.
  void Clear() override;
  // The generic copy, with the source's RefText as the text of c:f. In a
  // document over the workbook's store, the copy of a reference bound to a
  // sheet takes a range of its own bound to the same cells, which follows
  // the workbook's edits from then on. Elsewhere the copy is bound to no
  // range and writes what the source writes; of a text reference bound by
  // the program it takes the cache of its cells' texts of the moment.
  void Assign(const TXPGBase& ASource) override;

private:
  // The field of c:f.
  const TXpgFieldDesc& FormulaField() const;
  // The c:strCache of a text reference made from ARange's cells.
  void CacheCellTexts(const TXLSRelCells& ARange);

  std::unique_ptr<TXLSRelCells> FRCells;
  // The range was given by the program (SetRCells), not read.
  bool FCacheFromCells = false;
};

}  // namespace xls::chartml
