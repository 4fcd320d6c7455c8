#pragma once
// The hand-written part of a cache's records element: its records live in a
// compact store (XLSPivotRecordStore.h), not as an element per record and
// per value (which took some 1.6 KB a record).
//
// Reading: each record element is read as the model reads it and, when it
// ends, taken into the store and dropped, so that what the reading reports
// (unknown elements, values that are no values of their type) stays as it
// was. A value element that holds more than its value, and a record that
// holds more than its values, is kept whole in the store beside its value.
// Unknown elements between the records keep their place.
//
// Writing: the records are written from the store, each value in the text
// the element of its kind writes (so that the part is written as it was
// read). Records added to the element list (RXpgList) go into the store
// before a write, after those it holds.

#include <cstdint>
#include <span>
#include <vector>

#include "workbook/core/XpgBase.h"
#include "workbook/pivot/XLSPivotRecordStore.h"

namespace xls::pivot {

class TXPGPivotRecordsBase : public TXPGBase {
public:
  TXPGPivotRecordsBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc);
  ~TXPGPivotRecordsBase() override;

  // The records (never nullptr).
  TXLSPivotRecordStore* Store() const { return FStore.get(); }
  int32_t RecordCount() const { return FStore->Count(); }
  std::vector<TPivotRecordValue> RecordValues(int32_t ARecord) const { return FStore->Values(ARecord); }
  void AddRecord(std::span<const TPivotRecordValue> AValues) { FStore->Add(AValues); }
  void ClearRecords() { FStore->Clear(); }

  TXPGBase* HandleElement(TXPGReader& AReader) override;
  void EndChild(TXPGReader& AReader) override;
  int32_t CheckAssigned() override;
  void Write(TXpgWriteXML& AWriter) override;
  void Clear() override;
  void Assign(const TXPGBase& ASource) override;

private:
  // The records of the element list, appended to the store, the list
  // emptied.
  void TakeListedRecords();
  void WriteRecord(TXpgWriteXML& AWriter, int32_t ARecord, std::vector<TPivotRecordValue>& AValues);
  void WriteKeptBetween(TXpgWriteXML& AWriter, int32_t ARecords) const;

  std::unique_ptr<TXLSPivotRecordStore> FStore;
  // Kept (unknown) elements read among the records: the index of each
  // among the element's kept ones and the number of records before it.
  struct TKeptPlace {
    int32_t Kept;
    int32_t Records;
  };
  std::vector<TKeptPlace> FKeptPlaces;
};

}  // namespace xls::pivot
