#pragma once
// What the chart fuzz targets share: a workbook whose font list the chart
// records can name, and a tree read from and written to bytes.

#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/PlainClassFactory.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFFontNumbers.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/chart/ChartRecord.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleLists.h"

namespace xls::test {

// A workbook with eight fonts, and their file numbers.
struct TChartFuzzBook {
  TXLSErrorManager Errors;
  TPlainClassFactory Factory;
  TXc12Manager Manager{&Factory, &Errors};
  std::unique_ptr<TBIFF5> XLS;
  std::unique_ptr<TBIFFFontNumbers> Fonts;

  TChartFuzzBook() {
    Manager.CreateMembers();
    XLS = std::make_unique<TBIFF5>(&Manager);
    for (int32_t i = 0; i < 8; ++i) XLS->Fonts().AddLocked();
    Fonts = std::make_unique<TBIFFFontNumbers>(*XLS);
  }
};

inline std::string WrittenChart(TChartRecord& ARoot, const TBIFFFontNumbers& AFonts) {
  TXLSStream w;
  w.OpenRawMemStreamWrite();
  ARoot.Write(w, AFonts);
  return std::string(w.Memory());
}

// A new root holding the substream ABytes; errors of the read pass through.
inline std::unique_ptr<TChartRecordUpdate> ReadChart(const std::string& ABytes, const TBIFFFontNumbers& AFonts) {
  TXLSStream s;
  s.OpenRawMemStreamRead(ABytes);
  auto root = TChartRecord::CreateRoot(nullptr);
  root->Read(s, AFonts);
  return root;
}

}  // namespace xls::test
