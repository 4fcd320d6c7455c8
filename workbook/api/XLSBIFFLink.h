#pragma once
// The API's way to the BIFF workbook object: making, reading and writing
// it, its settings, its sheet list and its formulas. The API holds that
// object only as the opaque TBIFF5, so that its headers and most of its
// units compile without the headers of the BIFF side. The other units that
// include them carry one thing each across: XLSBIFFNotes the notes and
// XLSBIFFPictures the pictures of the BIFF drawings, drawing/XLSDrawing and
// XLSDrawingShapes the BIFF drawing objects behind a sheet's drawing,
// XLSClipboard the BIFF12 cell records of the clipboard, and XLSSpreadsheet
// the macro project holder.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace xls {

class TBIFF5;
class TCompoundFile;
class TXLSErrorManager;
class TXc12AutoFilter;
class TStream;
class TXc12Manager;
class TXLSVBA;

struct TBIFF5Deleter {
  void operator()(TBIFF5* ABIFF) const;
};
using TBIFF5Ptr = std::unique_ptr<TBIFF5, TBIFF5Deleter>;

// A new BIFF object over the manager (one worksheet, default records).
TBIFF5Ptr BIFFCreate(TXc12Manager* AManager);
// The blank BIFF8 workbook (a compound file) a book switched to .xls reads.
std::string BIFFBlankWorkbookFile();
void BIFFSetFilename(TBIFF5& ABIFF, const std::u16string& AFilename);
void BIFFSetSkipDrawing(TBIFF5& ABIFF, bool AValue);
// Whether a read decodes the macro project; its holder, nullptr when not.
void BIFFSetReadMacros(TBIFF5& ABIFF, bool AValue);
TXLSVBA* BIFFVBA(const TBIFF5& ABIFF);
// The read's progress in percent (0 first, 100 at the end, never back);
// an empty event reports nothing.
void BIFFSetOnProgress(TBIFF5& ABIFF, std::function<void(int32_t APercent)> AEvent);
void BIFFSetBoolTexts(TBIFF5& ABIFF, const std::u16string& ATrue, const std::u16string& AFalse);

// Reading a stream (a compound file or a plain record stream, from its
// start), or a compound file already read.
void BIFFLoadFromStream(TBIFF5& ABIFF, TStream& AStream);
void BIFFLoadFromStorage(TBIFF5& ABIFF, std::unique_ptr<TCompoundFile> AStorage);
// The sheet names of a BIFF workbook stream.
void BIFFSheetNames(TStream& AStream, std::vector<std::u16string>& AList);
// Writing the file named by the object, or into a stream.
void BIFFWriteFile(TBIFF5& ABIFF);
void BIFFWriteStream(TBIFF5& ABIFF, TStream& AStream);

// The text of a formula held in the BIFF form (0xFF or 0xFE first).
std::u16string BIFFDecodeFormula(TBIFF5& ABIFF, const uint8_t* APtgs, int32_t APtgsSize, int32_t ASheetIndex,
                                 char16_t AListSep);
// The sheets of an external-sheet entry that points into this workbook;
// false for another workbook or no such entry.
bool BIFF3dSheets(TBIFF5& ABIFF, int32_t AIndex, int32_t& AFirstSheet, int32_t& ALastSheet);
// The text of external name ANameIndex (1-based) of the book an
// external-sheet entry points at; false when there is no such name.
bool BIFFExternName(TBIFF5& ABIFF, int32_t AIndex, int32_t ANameIndex, std::u16string& AName);
// Formula text to BIFF8 tokens in ABuffer: the token bytes (answered) and
// after them AArraySize bytes of array-constant data.
int32_t BIFFEncodeFormula(TBIFF5& ABIFF, const std::u16string& AFormula, uint8_t* ABuffer, int32_t ABufSize,
                          int32_t& AArraySize);
bool BIFFSaveFormulasAs2007(const TBIFF5& ABIFF);
// Warns through the error manager of the BIFF drawing objects (charts,
// form controls, text boxes and shapes) and of the macro project a save as
// .xlsx does not carry.
void BIFFWarnLeftOutOfXLSX(TBIFF5& ABIFF);

// The BIFF sheet list, which follows the workbook's sheet list.
int32_t BIFFSheetCount(const TBIFF5& ABIFF);
void BIFFAddSheet(TBIFF5& ABIFF, const std::u16string& AName);
void BIFFInsertSheet(TBIFF5& ABIFF, int32_t AIndex, const std::u16string& AName);
void BIFFDeleteSheet(TBIFF5& ABIFF, int32_t AIndex);
void BIFFRenameSheet(TBIFF5& ABIFF, int32_t AIndex, const std::u16string& AName);
// The BIFF sheet back to a new sheet's state (its drawing, controls and
// kept records gone); its name and place stay.
void BIFFClearSheet(TBIFF5& ABIFF, int32_t AIndex);
// The autofilter of BIFF sheet AIndex follows the model's AFilter when
// that is set: its area (with new drop-down boxes when the area changed,
// cut at the edge of the .xls grid) and, per column, one or two values or
// one or two custom conditions. Other criteria (more values, top ten,
// dynamic, colour and icon filters) are left out with a warning through
// AErrors. An unset AFilter leaves the sheet's filter as it is, unless the
// sheet's filter name is gone: then the filter goes with its boxes.
void BIFFSetAutofilter(TBIFF5& ABIFF, int32_t AIndex, const TXc12AutoFilter& AFilter, TXLSErrorManager* AErrors);
// A 4.0 macro sheet (not a worksheet).
bool BIFFIsMacroSheet(const TBIFF5& ABIFF, int32_t AIndex);

}  // namespace xls
