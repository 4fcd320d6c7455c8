/*
 * Holds the default chart records as compile-time tables and hands them out as read-only spans, so
 * nothing is built or copied at run time. Nesting is flat: begin and end rows bracket the children
 * of the row before them, and a reader has to track the depth itself. The style tables are joined
 * from a group row, a shared legend part and, for some styles, a shared data format part, so an
 * edit to a shared part reaches each style that uses it. DefaultRecords is the single way in and
 * picks the table, or a tail of one, by its enumerator.
 */
#include "workbook/biff/chart/ChartDefaultRecords.h"

#include <array>

namespace xls {

namespace {

// A complete chart substream: a column chart with one series, two axes, a
// plot-area frame and a legend. The FBI rows name the fonts 0xF0 and 0xF1
// that the FONTX rows of the two default texts refer to.
constexpr TDefaultRecord kAll[] = {
    {0x0809, "000620004618CD07C180000006020000"},
    {0x0014, ""},
    {0x0015, ""},
    {0x0083, "0000"},
    {0x0084, "0000"},
    {0x00A1, "09006400010001000100000058025802000000000000E03F000000000000E03F0100"},
    {0x0033, "0300"},
    {0x1060, "08165712A0000000F000"},
    {0x1060, "08165712A0000100F100"},
    {0x0012, "0000"},
    {0x1001, "0000"},
    {0x1002, "0000000000000000E87F21010040BF00"},
    {kDefaultBegin, ""},
    {0x00A0, "01000100"},
    {0x1064, "0000010000000100"},
    {0x1032, "00000200"},
    {kDefaultBegin, ""},
    {0x1007, "000000000000000009004D00"},
    {0x100A, "FFFFFF0000000000010001004E004D00"},
    {kDefaultEnd, ""},
    {0x1003, "010001000A000A0001000000"},
    {kDefaultBegin, ""},
    // Row 22: the children of the series, where drdSerie starts.
    {0x1051, "0001000000000000"},
    {0x1051, "0102000000000B003B00000000090000000000"},
    {0x1051, "0200000000000000"},
    {0x1051, "0301000000000000"},
    {0x1006, "FFFF000000000000"},
    {kDefaultBegin, ""},
    {0x105F, "0000"},
    {kDefaultEnd, ""},
    {0x1045, "0000"},
    {kDefaultEnd, ""},
    {0x1044, "0A000000"},
    {0x1024, "0200"},
    {0x1025, "0202010000000000CBFFFFFFAEFFFFFF0000000000000000B1004D00A0090000"},
    {kDefaultBegin, ""},
    {0x104F, "0200020000000000000000000000000000000000"},
    {0x1026, "F000"},
    {0x1051, "0001000000000000"},
    {kDefaultEnd, ""},
    {0x1024, "0300"},
    {0x1025, "0202010000000000CBFFFFFFAEFFFFFF0000000000000000B1004D00A0090000"},
    {kDefaultBegin, ""},
    {0x104F, "0200020000000000000000000000000000000000"},
    {0x1026, "F100"},
    {0x1051, "0001000000000000"},
    {kDefaultEnd, ""},
    {0x1046, "0100"},
    {0x1041, "00009401000047010000230B0000FD0B0000"},
    {kDefaultBegin, ""},
    {0x104F, "020002006A000000A30000004D0C0000590E0000"},
    {0x101D, "000000000000000000000000000000000000"},
    {kDefaultBegin, ""},
    {0x1020, "0100010001000100"},
    {0x1062, "00000000010000000100000000000000EF00"},
    {0x101E, "02000301000000000000000000000000000000000000000023004D000000"},
    {kDefaultEnd, ""},
    {0x101D, "010000000000000000000000000000000000"},
    {kDefaultBegin, ""},
    {0x101F, "000000000000000000000000000000000000000000000000000000000000000000000000000000001F01"},
    {0x101E, "02000301000000000000000000000000000000000000000023004D000000"},
    {0x1021, "0100"},
    {0x1007, "000000000000FFFF09004D00"},
    {kDefaultEnd, ""},
    {0x1035, ""},
    {0x1032, "00000300"},
    {kDefaultBegin, ""},
    {0x1007, "808080000000000000001700"},
    {0x100A, "C0C0C000000000000100000016004F00"},
    {kDefaultEnd, ""},
    {0x1014, "0000000000000000000000000000000000000000"},
    {kDefaultBegin, ""},
    {0x1017, "000096000000"},
    {0x1022, "00000000000000000F00"},
    {0x1015, "DB0D0000AB06000085010000F400000003011F00"},
    {kDefaultLegend, ""},
    {kDefaultEnd, ""},
    {kDefaultEnd, ""},
    {kDefaultEnd, ""},
    {0x1065, "0200"},
    {0x1065, "0100"},
    {0x1065, "0300"},
    {0x000A, ""},
};
// Guards the row count, because kSeriesRow is a fixed position in the table. It catches an added
// or dropped row but not two rows that changed places.
static_assert(std::size(kAll) == 83);
// Counted from 0, so rows 0 to 21 come before it and row 21 is the kDefaultBegin that opens the
// series. Any row added or removed above the series has to move this number too.
constexpr size_t kSeriesRow = 22;

// The children of a LEGEND record.
constexpr TDefaultRecord kLegend[] = {
    {kDefaultBegin, ""},
    {0x104F, "05000200DB0D0000AB0600000000000000000000"},
    {0x1025, "0202010000000000AFFFFFFF86FFFFFF0000000000000000B1004D00A0150000"},
    {kDefaultBegin, ""},
    {0x104F, "0200020000000000000000000000000000000000"},
    {0x1051, "0001000000000000"},
    {kDefaultEnd, ""},
    {kDefaultEnd, ""},
};

// The children of a DATAFORMAT record.
constexpr TDefaultRecord kDataformat[] = {
    {0x105F, "0000"},
    {0x1007, "000000000000000001004F00"},
    {0x100A, "CCFFCC00FFFFFF00010000002A000900"},
    {0x100B, "0000"},
    {0x1009, "0000000000000000020001004D004D003C000000"},
};

// The children of a CHARTFORMAT record, one table per chart style: the
// chart-group record, the link, the legend and, for some styles, the
// style's default data format.
template <size_t N, size_t M>
constexpr std::array<TDefaultRecord, N + M> Join(const std::array<TDefaultRecord, N>& AHead,
                                                 const std::array<TDefaultRecord, M>& ATail) {
  // The braces value-initialize the array, which a constexpr function needs before C++20 and which
  // gives the elements a defined state until the loops fill them. The tail starts at index N, so
  // stream order is head first, then tail.
  std::array<TDefaultRecord, N + M> rows{};
  for (size_t i = 0; i < N; ++i) rows[i] = AHead[i];
  for (size_t i = 0; i < M; ++i) rows[N + i] = ATail[i];
  return rows;
}

// The kDefaultLegend row has to stay directly behind the 0x1015 row: the legend table opens with
// kDefaultBegin, so its rows nest under whatever row precedes it.
constexpr std::array<TDefaultRecord, 3> kStyleLegend = {{
    {0x1022, "00000000000000000F00"},
    {0x1015, "DB0D0000AB06000085010000F400000003011F00"},
    {kDefaultLegend, ""},
}};

// Unlike kDataformat, which lists only the children, this table brings the parent row 0x1006 and
// its own begin and end rows, so it can follow the legend as a complete sibling.
constexpr std::array<TDefaultRecord, 8> kStyleDataformat = {{
    {0x1006, "00000000FDFF0000"},
    {kDefaultBegin, ""},
    {0x105F, "0000"},
    {0x1007, "000000000000FFFF09004D00"},
    {0x100A, "FFFFFF0000000000010001004E004D00"},
    {0x100B, "0000"},
    {0x1009, "0000000000000000000000004D004D003C000000"},
    {kDefaultEnd, ""},
}};

// One group row and three legend rows give a table of 4 rows.
constexpr auto Style(TDefaultRecord AGroup) { return Join(std::array<TDefaultRecord, 1>{{AGroup}}, kStyleLegend); }
// Appends the 8 data format rows to the 4 of Style, 12 in all, with the group row still first.
constexpr auto StyleWithDataformat(TDefaultRecord AGroup) { return Join(Style(AGroup), kStyleDataformat); }

constexpr auto kStyleArea = StyleWithDataformat({0x101A, "0000"});
constexpr auto kStyleBarColumn = Style({0x1017, "000096000100"});
constexpr auto kStyleLine = Style({0x1018, "0000"});
constexpr auto kStylePie = Style({0x1019, "000000000200"});
constexpr auto kStyleRadar = StyleWithDataformat({0x103E, "01001200"});
constexpr auto kStyleScatter = StyleWithDataformat({0x101B, "640001000000"});
constexpr auto kStyleSurface = StyleWithDataformat({0x103F, "0100"});

}  // namespace

// The spans point into tables with static storage, so they stay valid for the whole run and the
// caller frees nothing. The rows are shared by all callers and are const.
std::span<const TDefaultRecord> DefaultRecords(TDefaultRecordData AData) {
  switch (AData) {
    case drdAll: return kAll;
    case drdLegend: return kLegend;
    // The span runs on to the end of kAll, 83 - 22 = 61 rows, not just to the end of the series.
    // The series' own rows are 22 to 30; row 31 is a kDefaultEnd whose begin lies before the span,
    // and a reader of the series has to stop at that unmatched end.
    case drdSerie: return std::span<const TDefaultRecord>(kAll).subspan(kSeriesRow);
    case drdDataformat: return kDataformat;
    case drdStyleArea: return kStyleArea;
    case drdStyleBarColumn: return kStyleBarColumn;
    case drdStyleLine: return kStyleLine;
    case drdStylePie: return kStylePie;
    case drdStyleRadar: return kStyleRadar;
    case drdStyleScatter: return kStyleScatter;
    case drdStyleSurface: return kStyleSurface;
  }
  // Reached only by a value that is none of the enumerators; the caller then gets an empty span.
  return {};
}

}  // namespace xls
