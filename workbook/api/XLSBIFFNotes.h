#pragma once
// The notes of a BIFF-backed workbook as the API's comments.
//
// After a read every note of a sheet's drawing becomes a comment of that
// sheet: cell, text, author, font runs, the cells of its box, and whether
// it is always shown. Each comment remembers its note by the note shape's
// id and starts unchanged.
//
// Before a write the notes follow the comments again, touching only what
// changed: the note of a comment nobody changed keeps its shape exactly as
// read (so that a sheet whose comments nobody touched writes its drawing
// back byte for byte), a changed comment updates the text, runs, author and
// cell of its note (the box moves with the cell), a deleted comment takes
// its note away, and a new comment gets a new note with its author and font
// runs. What a .xls sheet cannot hold is never cut silently: a comment
// outside the 256 columns and 65,536 rows (whose row the record would wrap
// onto another cell) is not written, nor one on a sheet whose drawing could
// not be read and goes back as read, and a text, its runs or an author too
// long for the records are clipped, each with a warning.

#include <cstdint>


namespace xls {

class TBIFF5;
class TXLSComments;

// The notes of BIFF sheet ASheetIndex appended to AComments (nothing for a
// sheet the BIFF side does not have).
void BIFFNotesToComments(TBIFF5& ABIFF, int32_t ASheetIndex, TXLSComments& AComments);
// The notes of BIFF sheet ASheetIndex made to follow AComments; warnings go
// to the workbook's error manager. Every comment written counts as
// unchanged afterwards.
void CommentsToBIFFNotes(TBIFF5& ABIFF, int32_t ASheetIndex, TXLSComments& AComments);

}  // namespace xls
