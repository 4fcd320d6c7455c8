#pragma once
// The plain class factory whose sheets may have drawing documents over a
// picture store (set Pictures before the sheets are made), so that the
// .xlsx reader reads sheet drawings into them; without a store the sheets
// have drawings that hold nothing. Header only, for tests and fuzz targets.

#include <memory>

#include "tests/support/PlainClassFactory.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"

namespace xls::test {

class TDrawingClassFactory : public TPlainClassFactory {
public:
  TXc12GraphicManager* Pictures = nullptr;
  std::unique_ptr<TXLSSheetDrawingIntf> CreateDrawing() override {
    if (!Pictures) return TPlainClassFactory::CreateDrawing();
    return std::make_unique<TXPGDocXLSXDrawing>(Pictures);
  }
};

}  // namespace xls::test
