#pragma once
// The fixed record tables new charts, series, legends, data formats and
// chart styles are built from: each row one record of a chart substream in
// stream order. Two ids of the tables are no records: kDefaultBegin and
// kDefaultEnd nest the rows between them under the row before, as BEGIN
// and END do in a stream, and kDefaultLegend stands for the legend table,
// loaded at that place.

#include <cstdint>
#include <span>
#include <string_view>

namespace xls {

struct TDefaultRecord {
  uint16_t Id;
  // The body as hexadecimal digits, two a byte; empty for no body.
  std::string_view Data;
};

enum TDefaultRecordData : uint8_t {
  drdAll,
  drdLegend,
  drdSerie,
  drdDataformat,
  drdStyleArea,
  drdStyleBarColumn,
  drdStyleLine,
  drdStylePie,
  drdStyleRadar,
  drdStyleScatter,
  drdStyleSurface
};

inline constexpr uint16_t kDefaultBegin = 0x1033;
inline constexpr uint16_t kDefaultEnd = 0x1034;
inline constexpr uint16_t kDefaultLegend = 0xF001;

// The rows of a table from its start row on (drdSerie: the rows of the
// full chart from the children of its SERIES record).
std::span<const TDefaultRecord> DefaultRecords(TDefaultRecordData AData);

}  // namespace xls
