#pragma once
// The hand-written part of the pivot elements that stand for a range of
// cells: a cache's worksheet source, which owns the range its data comes
// from, and a table's location, which only refers to the range the table
// covers. While a source is bound to a range of a sheet, its ref and sheet
// are the texts as read until an edit moves the range or renames its
// sheet; then the range's area (A1:D20, with the "$" marks of the ref
// read) and its sheet's name of now. Without a range (or with one bound to
// no sheet), the texts as read. A location writes its ref from its range
// likewise.

#include <cstdint>
#include <memory>

#include "workbook/core/XpgBase.h"

namespace xls {
class TXLSRelCells;
}  // namespace xls

namespace xls::pivot {

class TXPGWorksheetSourceBase : public TXPGBase {
public:
  // Out of line, as the destructor: the range's class is not known here.
  TXPGWorksheetSourceBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc);
  ~TXPGWorksheetSourceBase() override;

  // The range the source owns, or nullptr.
  TXLSRelCells* RCells() const { return FRCells.get(); }
  // Binds the source to ARange (owned from now on; the range bound before
  // is freed).
  void SetRCells(std::unique_ptr<TXLSRelCells> ARange);

  // ref and sheet from the range first.
  int32_t CheckAssigned() override;
  // The range goes too.
  void Clear() override;
  // The generic copy, with ref and sheet of the source's range; the copy is
  // bound to no range.
  void Assign(const TXPGBase& ASource) override;

private:
  void TakeRangeTexts(const TXLSRelCells* ARange);

  std::unique_ptr<TXLSRelCells> FRCells;
};

class TXPGLocationBase : public TXPGBase {
public:
  TXPGLocationBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc) : TXPGBase(AOwner, ADesc) {}

  // The range the location refers to (not owned), or nullptr.
  TXLSRelCells* RCells() const { return FRCells; }
  void SetRCells(TXLSRelCells* ARange) { FRCells = ARange; }

  // ref from the range first.
  int32_t CheckAssigned() override;
  // The reference goes too.
  void Clear() override;

private:
  TXLSRelCells* FRCells = nullptr;
};

}  // namespace xls::pivot
