#pragma once
// The class factory through which the data model gets the objects that the
// workbook API extends (defined names, merged cells, hyperlinks, validations,
// conditional formats, the autofilter, the relative-cell ranges) and the
// objects that live in other parts of the engine (a sheet's drawing, the
// pivot-table lists). The model never creates those classes itself: the
// facade hands its factory to the manager, which passes it on to the
// workbook data and the sheet list, and from there to every collection.
//
// Each kind has its own creation function, so that every caller receives
// the class it relies on without a cast. The kinds whose class belongs to the
// model answer the plain model class unless a subclass overrides them; the
// kinds whose class lives elsewhere are abstract. A factory that answers
// nothing (nullptr) for a kind makes the asking constructor raise
// EXLSClassFactoryError: the caller cannot go on without the object.
//
// Also here: the small interfaces through which the model owns and calls
// those outside objects.

#include <cstdint>
#include <memory>

#include "platform/Exception.h"

namespace xls {

class TXc12DefinedNames;
class TXc12DefinedName;
class TXc12MergedCells;
class TXc12MergedCell;
class TXc12Hyperlinks;
class TXc12Hyperlink;
class TXc12DataValidations;
class TXc12DataValidation;
class TXc12ConditionalFormatting;
class TXc12ConditionalFormattings;
class TXc12AutoFilter;
class TXc12FilterColumn;
class TXc12DataWorksheet;
class TXLSRelCells;
class TStream;

// The pivot-table model's classes. The data model only passes pointers to
// them around; it never looks inside.
class TCT_pivotCacheDefinition;
class TCT_pivotTableDefinition;

enum TXLSClassFactoryType : uint8_t {
  xcftNames,                  // the workbook's defined names, no owner
  xcftNamesMember,            // one defined name, no owner
  xcftMergedCells,            // a sheet's merged cells, no owner
  xcftMergedCellsMember,      // one merged area, no owner
  xcftHyperlinks,             // a sheet's hyperlinks, no owner
  xcftHyperlinksMember,       // one hyperlink, owner the hyperlink list
  xcftDataValidations,        // a sheet's validations, no owner
  xcftDataValidationsMember,  // one validation, no owner
  xcftConditionalFormat,      // one conditional format, no owner
  xcftConditionalFormats,     // a sheet's conditional formats, no owner
  xcftAutofilter,             // a sheet's autofilter, owner the sheet
  xcftAutofilterColumn,       // one filter column, no owner
  xcftDrawing,                // a sheet's drawing document, no owner
  xcftVirtualCells,           // a relative-cell range bound to no sheet yet
  xcftPivotTables,            // a sheet's pivot-table list
  xcftPivotCaches,            // the workbook's pivot-cache list
};

// A factory answered nothing for a kind the model cannot do without.
class EXLSClassFactoryError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// The drawing document of one sheet (pictures, shapes and charts of the
// sheet's drawing part). The sheet owns it and empties it with the sheet.
class TXLSSheetDrawingIntf {
public:
  virtual ~TXLSSheetDrawingIntf() = default;
  // Forgets the sheet drawing's anchors; the document stays usable.
  virtual void ClearWsDr() = 0;
  // The drawing holds anchors, so a package write makes its part. A
  // drawing that keeps nothing never has data.
  virtual bool HasData() const { return false; }
  // Writes the drawing part (a sheet drawing, or with AUserShapes a chart's
  // user shapes) into AStream, with the parts of its pictures below the
  // package's current drawing part. Asked only of a drawing with data.
  virtual void SaveToStream(TStream& AStream, bool AUserShapes) {
    (void)AStream;
    (void)AUserShapes;
  }
};

// The pivot tables of one sheet, owned by the sheet.
class TXLSPivotTablesIntf {
public:
  virtual ~TXLSPivotTablesIntf() = default;
  // Frees every pivot table; the list stays usable.
  virtual void Clear() = 0;
  // The first pivot table in list order whose cache is ACache (the same
  // object), or nullptr.
  virtual TCT_pivotTableDefinition* FindByCache(const TCT_pivotCacheDefinition* ACache) const = 0;
};

// The pivot cache definitions of the workbook, owned by the workbook data.
class TXLSPivotCachesIntf {
public:
  virtual ~TXLSPivotCachesIntf() = default;
  // Frees every cache definition; the list stays usable.
  virtual void Clear() = 0;
};

class TXLSClassFactory {
public:
  TXLSClassFactory() = default;
  TXLSClassFactory(const TXLSClassFactory&) = delete;
  TXLSClassFactory& operator=(const TXLSClassFactory&) = delete;
  virtual ~TXLSClassFactory();

  // Kinds answered with the plain model class unless overridden. The object
  // returned belongs to the caller.
  virtual std::unique_ptr<TXc12DefinedNames> CreateNames();
  virtual std::unique_ptr<TXc12DefinedName> CreateNamesMember();
  virtual std::unique_ptr<TXc12MergedCells> CreateMergedCells();
  virtual std::unique_ptr<TXc12MergedCell> CreateMergedCellsMember();
  virtual std::unique_ptr<TXc12Hyperlinks> CreateHyperlinks();
  virtual std::unique_ptr<TXc12Hyperlink> CreateHyperlinksMember(TXc12Hyperlinks* AOwner);
  virtual std::unique_ptr<TXc12DataValidations> CreateDataValidations();
  virtual std::unique_ptr<TXc12DataValidation> CreateDataValidationsMember();
  virtual std::unique_ptr<TXc12ConditionalFormatting> CreateConditionalFormat();
  virtual std::unique_ptr<TXc12ConditionalFormattings> CreateConditionalFormats();
  virtual std::unique_ptr<TXc12AutoFilter> CreateAutofilter(TXc12DataWorksheet* AOwner);
  virtual std::unique_ptr<TXc12FilterColumn> CreateAutofilterColumn();

  // Kinds whose classes live outside the model.
  virtual std::unique_ptr<TXLSSheetDrawingIntf> CreateDrawing() = 0;
  virtual std::unique_ptr<TXLSRelCells> CreateVirtualCells() = 0;
  virtual std::unique_ptr<TXLSPivotTablesIntf> CreatePivotTables() = 0;
  virtual std::unique_ptr<TXLSPivotCachesIntf> CreatePivotCaches() = 0;
};

// The name of a kind ("xcftNames").
const char* ClassFactoryTypeName(TXLSClassFactoryType AType);

// Raises EXLSClassFactoryError "The class factory made no object of kind
// <name>" (or "No class factory for kind <name>" without a factory).
[[noreturn]] void RaiseClassFactoryError(TXLSClassFactoryType AType, bool AHaveFactory = true);

// The factory itself; raises when there is none.
inline TXLSClassFactory& RequireClassFactory(TXLSClassFactory* AFactory, TXLSClassFactoryType AType) {
  if (!AFactory) RaiseClassFactoryError(AType, false);
  return *AFactory;
}

// APtr, or EXLSClassFactoryError when the factory answered nothing.
template <typename T>
std::unique_ptr<T> RequireFactoryObject(std::unique_ptr<T> APtr, TXLSClassFactoryType AType) {
  if (!APtr) RaiseClassFactoryError(AType);
  return APtr;
}

}  // namespace xls
