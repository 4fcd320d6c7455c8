#pragma once
// Small objects over the records of a chart's tree: each is bound to one
// record and reads or writes fields of that record's body in place, so
// that writing the tree writes the change. Objects with sub-objects bind
// those to the record's children.

#include <cstdint>

#include "workbook/biff/ChartRecord.h"

namespace xls {

class TRecordObject {
public:
  TRecordObject() = default;
  virtual ~TRecordObject() = default;
  TRecordObject(const TRecordObject&) = delete;
  TRecordObject& operator=(const TRecordObject&) = delete;

  // Binds the object (and its sub-objects) to ARecord; nullptr unbinds.
  virtual void AssignRecord(TChartRecord* ARecord) { FRecord = ARecord; }
  bool Valid() const { return FRecord != nullptr; }
  TChartRecord* Rec() const { return FRecord; }

protected:
  // The bound record; EXLSException "Property has no data." when none is.
  TChartRecord& CheckedRecord() const;

  TChartRecord* FRecord = nullptr;
};

// A chart's TEXT record.
class TChartText : public TRecordObject {};

// A FRAME record with its line and area formats and fill effects.
class TPaintFrame : public TRecordObject {};

}  // namespace xls
