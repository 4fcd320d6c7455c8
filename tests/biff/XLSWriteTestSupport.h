#pragma once
// Helpers of the BIFF writer's tests: reading a workbook and writing it
// back, and the independent views the copies are compared with: biffdiff
// (records kept byte for byte), cellsdump (xlrd's cells and formats) and
// olefile (the container's other streams and storages with their CLSIDs).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "workbook/biff/BIFFReadRules.h"

namespace xls::test {

// The records a writer makes anew from the model (compared by count only).
inline const char* const kWriterRegenerated =
    "BLANK,MULBLANK,NUMBER,RK,MULRK,LABEL,LABELSST,RSTRING,BOOLERR,FORMULA,STRING,ARRAY,SHRFMLA,TABLE,ROW,DBCELL,"
    "INDEX,DIMENSIONS,SST,EXTSST,BOUNDSHEET,CONTINUE";

// Reads AFrom (with APassword when not empty) and writes it to ATo.
void ReadAndWrite(const std::filesystem::path& AFrom, const std::filesystem::path& ATo,
                  const std::string& APassword = "");

// The last line of biffdiff: "kept records identical" or "N kept records differ".
std::string BiffDiff(const std::filesystem::path& AOriginal, const std::filesystem::path& ACopy,
                     const std::string& ARegen = kWriterRegenerated, std::string* AAll = nullptr);

// Every entry of the container but the workbook stream: path, kind, CLSID
// and a hash of the data, one line each, sorted; the root's CLSID too.
std::vector<std::string> OtherStreams(const std::filesystem::path& AFile);

// The workbook stream of a compound file ("" when it has none).
std::string WorkbookStreamOf(const std::filesystem::path& AFile);

// The records of a stream: id and body, in order.
std::vector<std::pair<uint16_t, std::string>> Records(const std::string& AStream);

uint16_t Word(const std::string& ABytes, size_t AOffs);

// The chart substreams of a workbook stream (BOF of kind 0x0020 to its
// EOF), byte for byte, in file order.
std::vector<std::string> ChartBytes(const std::string& AStream);

// The records of a BIFF8 stream that the reader keeps raw, substream by
// substream, each as "id:hex body" (its CONTINUE records as records of
// their own). What the reader reads into the model, what the writer makes
// anew (cells, shared formulas, cell tables, their index) and records whose
// body decides are left out; custom views (USERSVIEWBEGIN to USERSVIEWEND),
// embedded and chart substreams are kept raw in whole.
std::vector<std::vector<std::string>> KeptRawRecords(const std::string& AStream);

// The first difference of two lists of kept records ("" when equal).
std::string FirstKeptDifference(const std::vector<std::vector<std::string>>& ACopy,
                                const std::vector<std::vector<std::string>>& AOriginal);

// The bodies of the BOUNDSHEET records without their stream positions.
std::vector<std::string> SheetEntries(const std::string& AStream);

// The shared-string table as xlrd reads it, slot by slot.
std::vector<std::string> SharedStrings(const std::filesystem::path& AFile);

}  // namespace xls::test
