#pragma once
// The API's hyperlinks of a sheet: the data model's list and items, made
// through the facade's class factory.

#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/Xc12DataSheetAreas.h"

namespace xls {

class TXc12Manager;

class TXLSHyperlinks;

class TXLSHyperlink : public TXc12Hyperlink {
public:
  explicit TXLSHyperlink(TXc12Hyperlinks* AOwner) : FOwner(AOwner) {}
  // The list the hyperlink was made for.
  TXc12Hyperlinks* Owner() const { return FOwner; }

private:
  TXc12Hyperlinks* FOwner;
};

class TXLSHyperlinks : public TXc12Hyperlinks {
public:
  TXLSHyperlinks(TXLSClassFactory* AClassFactory, TXc12Manager* AManager)
      : TXc12Hyperlinks(AClassFactory), FManager(AManager) {}
  TXc12Manager* Manager() const { return FManager; }

private:
  TXc12Manager* FManager;
};

}  // namespace xls
