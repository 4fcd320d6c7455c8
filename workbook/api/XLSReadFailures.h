#pragma once
// The failures of a read that a program can explain to its user beyond the
// engine's text: the file is no workbook at all, or its workbook is locked
// by a password. Both carry the text the read raised before they had a
// kind of their own, so a caller that catches EXLSException sees no change.

#include "platform/Exception.h"

namespace xls {

// The file holds no workbook the engine reads: neither an .xlsx package, nor
// a compound file with a workbook stream or an encrypted package, nor (under
// an .xls name) a record stream starting with a BOF record.
class EXLSNotWorkbook : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// The workbook is encrypted and cannot be opened: no password, a wrong one,
// or an encryption the engine does not decrypt; for an .xls file, whatever
// stopped the read at its encryption record (the text is the record
// reader's, as before).
class EXLSPasswordError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

}  // namespace xls
