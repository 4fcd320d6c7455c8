/*
 * Translates summary functions into captions and to and from the consolidation function stored in
 * a data field. The two conversions mirror each other for the concrete functions, so a new
 * function needs a case in both as well as a caption.
 */
#include "workbook/pivot/XLSPivotFunc.h"

namespace xls {

std::u16string PivotFuncCaption(TXLSPivotFunc AFunc) {
  switch (AFunc) {
    case xpfSum: return u"Sum";
    case xpfCount: return u"Count";
    case xpfAverage: return u"Average";
    case xpfMax: return u"Max";
    case xpfMin: return u"Min";
    case xpfProduct: return u"Product";
    case xpfCountNumbers: return u"Count numbers";
    case xpfStdDev: return u"StdDev";
    case xpfStdDevp: return u"StdDevp";
    case xpfVar: return u"Var";
    case xpfVarp: return u"Varp";
    case xpfDefault: return u"Default";
    case xpfNone: break;
  }
  // Reached by xpfNone and by a number outside the enumeration.
  return u"None";
}

pivot::TST_DataConsolidateFunction PivotFuncConsolidate(TXLSPivotFunc AFunc) {
  switch (AFunc) {
    case xpfCount: return pivot::stdcfCount;
    case xpfAverage: return pivot::stdcfAverage;
    case xpfMax: return pivot::stdcfMax;
    case xpfMin: return pivot::stdcfMin;
    case xpfProduct: return pivot::stdcfProduct;
    case xpfCountNumbers: return pivot::stdcfCountNums;
    case xpfStdDev: return pivot::stdcfStdDev;
    case xpfStdDevp: return pivot::stdcfStdDevp;
    case xpfVar: return pivot::stdcfVar;
    case xpfVarp: return pivot::stdcfVarp;
    // xpfSum lands here too. The way back is lossy: xpfDefault is stored as stdcfSum and read
    // again as xpfSum, so the choice of default does not survive a round trip.
    default: return pivot::stdcfSum;
  }
}

TXLSPivotFunc PivotFuncOfConsolidate(pivot::TST_DataConsolidateFunction AValue) {
  switch (AValue) {
    case pivot::stdcfAverage: return xpfAverage;
    case pivot::stdcfCount: return xpfCount;
    case pivot::stdcfCountNums: return xpfCountNumbers;
    case pivot::stdcfMax: return xpfMax;
    case pivot::stdcfMin: return xpfMin;
    case pivot::stdcfProduct: return xpfProduct;
    case pivot::stdcfStdDev: return xpfStdDev;
    case pivot::stdcfStdDevp: return xpfStdDevp;
    case pivot::stdcfVar: return xpfVar;
    case pivot::stdcfVarp: return xpfVarp;
    // Takes stdcfSum and whatever value has no case above.
    default: return xpfSum;
  }
}

}  // namespace xls
