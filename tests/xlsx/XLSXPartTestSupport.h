#pragma once
// Helpers of the tests of the SpreadsheetML part models (styles, shared
// strings, comments, workbook, tables, external links): loading and saving
// one part, a dump of a whole tree (every value and child, kept XML
// included) to compare models, a deep copy of an element (to replay streamed
// items), and the round trip read - write - read - write of a part.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"
#include "gen/workbook/xlsx/XpgXLink.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/core/XLSZipArchive.h"
#include "workbook/core/XpgSimpleDOM.h"

namespace xls::test {

inline constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r";
inline constexpr std::string_view kPartMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// The declaration of the relationships prefix that a written part adds to the
// namespace declarations it kept, on a line of its own.
inline const std::string kRelDecl =
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

void LoadPart(TXPGDocument& ADoc, std::string_view AXml);

// Writes the part root of class AClass.
std::string SavePart(xlsx::TXPGDocXLSX& ADoc, const TXpgClassDesc& AClass);

std::string SavePart(TXPGDocument& ADoc);

// The part as written, without the declaration, for short expectations.
std::string Body(const std::string& AWritten);

// The document's warnings, one per line.
void CollectWarnings(TXPGDocBase& ADoc, std::string& ATarget);

// Reaches the protected slot access of the element base (a pointer to a
// member named through a derived class is allowed to), so that the tests can
// walk any tree by its descriptors.
struct TXpgPeek : TXPGBase {
  static const std::u16string& Str(const TXPGBase& E, uint16_t S) { return (E.*(&TXpgPeek::GetStr))(S); }
  static int64_t Int(const TXPGBase& E, uint16_t S) { return (E.*(&TXpgPeek::GetInt))(S); }
  static bool StrSet(const TXPGBase& E, uint16_t S) { return (E.*(&TXpgPeek::StrPresent))(S); }
  static bool IntSet(const TXPGBase& E, uint16_t S) { return (E.*(&TXpgPeek::IntPresent))(S); }
  static TXPGBase* Child(const TXPGBase& E, uint16_t F) { return (E.*(&TXpgPeek::ChildElement))(F); }
  static TXPGBaseObjectList* List(const TXPGBase& E, uint16_t F) { return (E.*(&TXpgPeek::ChildList))(F); }
  static TBaseXpgList* Values(const TXPGBase& E, uint16_t F) { return (E.*(&TXpgPeek::ChildValueList))(F); }
  static TStringXpgList* AttrList(const TXPGBase& E, uint16_t S) { return (E.*(&TXpgPeek::AttributeList))(S); }
  static TXPGAnyElements* Raw(const TXPGBase& E, uint16_t F) { return (E.*(&TXpgPeek::ChildRaw))(F); }
  static TXPGChoiceList* Choices(const TXPGBase& E, uint16_t F) { return (E.*(&TXpgPeek::ChildChoices))(F); }
};

std::string XmlOf(const TXPGAnyElement& ANode);

bool FieldPresent(const TXPGBase& E, const TXpgFieldDesc& F);

void DumpValue(const TXPGBase& E, const TXpgFieldDesc& F, std::string& AOut);

// Every value, child, list item and kept element of AElement, in schema
// order; flags are left out (they say what is written, not what is held).
void DumpTree(const TXPGBase& AElement, std::string& AOut);

std::string DumpTree(const TXPGBase& AElement);

// --- Parts of a package ---------------------------------------------------------

enum TPartKind { pkStyles, pkSst, pkWorkbook, pkComments, pkTable, pkExternalLink };

inline const char* PartKindName(TPartKind AKind) {
  static const char* const kNames[] = {"styles", "sharedStrings", "workbook", "comments", "table", "externalLink"};
  return kNames[AKind];
}

struct TPackagePart {
  TPartKind Kind;
  std::string Name;
  std::string Bytes;
};

bool PartKindOfContentType(std::u16string_view AType, TPartKind& AKind);

std::string ZipEntryBytes(TXLSZipArchive& AZip, int32_t AIndex);

// The parts of the kinds above in a package, found by their content types.
std::vector<TPackagePart> PackageParts(const std::filesystem::path& APath);

// --- Round trips --------------------------------------------------------------

struct TRoundTrip {
  std::string Write1, Write2;  // the part written after the first and the second read
  std::string Dump1, Dump2;    // the models of the two reads
  std::string Warnings;        // of the first read
};

// What the streamed items of a part looked like, to be written again.
struct TStreamedItems {
  std::vector<std::unique_ptr<TXPGBase>> Items;
  std::string Dump;
};

void Capture(TStreamedItems& AItems, TXPGBase* ASender);

xlsx::TCT_DefinedName* AsDefinedName(TXPGBase* A);

// One read and write of a SpreadsheetML part with every streamed item
// captured and written again.
void ReadWriteXLSXPart(TPartKind AKind, const std::string& ABytes, std::string& AWritten, std::string& ADump,
                       std::string* AWarnings);

TRoundTrip RoundTripPart(TPartKind AKind, const std::string& ABytes);

}  // namespace xls::test
