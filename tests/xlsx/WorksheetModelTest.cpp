// The sheet part models: the worksheet with its streamed rows, cells,
// columns, merged areas and hyperlinks, the range objects, protection and
// page layout, the chart and dialog sheets and the sheet views. Each table
// reads a part (with the streams recorded and handed back) and writes it
// again; the rows give what must come out and what must be reported.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/NumberText.h"
#include "tests/xlsx/WorksheetTestSupport.h"

namespace xls::test {
namespace {

// Reads small sheet parts from literal XML into a TXPGDocXLSX, writes them again and compares the
// exact text and the reported warnings. The tables of cases go through one helper that records the
// streamed rows, cells, columns, merged cells and hyperlinks while loading and hands them back
// while saving. The other tests load or save a document directly, mostly with their own event
// handlers, to pin down when an event runs, when a reused object is cleared and how a stopped load
// goes on. Handlers must be set before the load or save they serve, because streamed content
// passes through them and is not kept in the model.
constexpr const char* kWorksheetMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Check binds this namespace to the prefix r, and a later test binds it to rel. Relationship ids
// must be found in both cases, so it is the namespace that decides and not the prefix letters.
constexpr const char* kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The written part without its declaration and line ends.
std::string Flat(const std::string& AWritten) {
  // Line ends are dropped wherever they stand, also inside texts and attribute values, so a case
  // can't test that a line break survives. Spaces stay and count in the comparison.
  std::string out;
  for (const char c : Body(AWritten))
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// The tables fill this by position, so a new member belongs at the end; anywhere else it would
// shift the strings of every row without a compile error where the types still fit.
struct TCase {
  // Shown with a failure through SCOPED_TRACE. The rows share the same EXPECT lines, so this text
  // is what tells which row failed.
  const char* Name;
  // The prefixes r and o may be used freely, since Check declares them on the root. Another
  // prefix, such as mc, must be declared inside the case itself, and that declaration is then
  // expected in Out as well.
  std::string In;        // the part's children (the root element is added)
  // Compared character by character, so attribute order, the escaping of quotes and the choice
  // between an empty element and a start and end tag all matter. For a worksheet it must contain
  // kData at its place even when In has no sheetData.
  std::string Out;       // what is written between the root tags
  // Compared exactly, in the order of reporting. Each report ends in a line feed, the last one
  // too, and an empty text demands that reading reports nothing.
  std::string Warnings;  // what reading reports, one per line
};

// Reads the case as a worksheet (or AElement) with the streams recorded,
// writes it with the streams handed back; the namespace declarations are
// not written, so that the expectations stay short.
void Check(const TCase& ACase, const char* AElement, const TXpgClassDesc& AClass) {
  // The trace lives until Check returns, so it covers both comparisons below.
  SCOPED_TRACE(ACase.Name);
  TXPGDocXLSX doc;
  TSheetStreams streams;
  // The streams must be attached before loading, since rows, cells, columns, merged cells and
  // hyperlinks only pass through events. The same object supplies them again in SavePart; without
  // it the output would look like that of the WithoutWriteEvents test, with empty containers.
  streams.Attach(doc);
  std::string warnings;
  CollectWarnings(doc, warnings);
  // The main namespace is the default one, so the unprefixed children of a case belong to it. The
  // prefix o stands for a foreign namespace, which lets cases check that unknown but namespaced
  // content, such as o:id on pageSetup, is kept and not reported.
  LoadPart(doc, std::string("<") + AElement + " xmlns=\"" + kWorksheetMain + "\" xmlns:r=\"" + kRels +
                    "\" xmlns:o=\"urn:other\">" + ACase.In + "</" + AElement + ">");
  // Compared before saving, so only what reading reports is judged here.
  EXPECT_EQ(warnings, ACase.Warnings);
  // This has to come after the load, which fills the root's attributes, and before the save, which
  // would write them into the root tag. The expected root tag is the bare element name.
  doc.Root()->RootAttributes()->Clear();
  // The expected tag comes from AElement and the written one from AClass, so a caller must pass a
  // matching pair, such as chartsheet with TCT_Chartsheet::kDesc.
  EXPECT_EQ(Flat(SavePart(doc, AClass)), std::string("<") + AElement + ">" + ACase.Out + "</" + AElement + ">");
}

// Shorthand for the worksheet tables. Chart and dialog sheets call Check directly, because they
// have another root element and no sheet data.
void CheckSheet(const TCase& ACase) {
  Check(ACase, "worksheet", TCT_Worksheet::kDesc);
}

// A worksheet writes this even when nothing was read for it, which is why nearly every expected
// worksheet text contains it. Its position is part of the test: sheetPr, dimension, sheetViews,
// sheetFormatPr and cols stand before it, while sheetCalcPr, protection, merged cells and the page
// layout follow.
constexpr const char* kData = "<sheetData></sheetData>";

// --- Sheet root and sheet data ----------------------------------------------

TEST(WorksheetModel, SheetRootAndCellData) {
  // Many rows here separate a default from a zero. A baseColWidth of 8 equals its default and is
  // dropped, while a default column width, a column width or a row height of 0 is a real value and
  // comes back. The shared index is tried at 0 and at 65535, and both must be written, so neither
  // end of that range can serve as a mark for a missing index. An empty row is dropped when it has
  // no attribute either, but with r set to 3 it is written as a start and an end tag.
  const std::vector<TCase> cases = {
      {"no rows: sheetData as a start and an end tag", "", kData, ""},
      {"children in schema order, whatever the file's order",
       "<sheetData/><dimension ref=\"A1:B2\"/><sheetPr codeName=\"S\"><tabColor rgb=\"FF00FF00\"/></sheetPr>",
       std::string("<sheetPr codeName=\"S\"><tabColor rgb=\"FF00FF00\"/></sheetPr><dimension ref=\"A1:B2\"/>") +
           kData,
       ""},
      {"sheetFormatPr with defaultRowHeight alone; baseColWidth 8 never written",
       "<sheetFormatPr baseColWidth=\"8\" defaultRowHeight=\"15\"/>",
       std::string("<sheetFormatPr defaultRowHeight=\"15\"/>") + kData, ""},
      {"a default column width of 0 is a width", "<sheetFormatPr defaultColWidth=\"0\" defaultRowHeight=\"0\"/>",
       std::string("<sheetFormatPr defaultColWidth=\"0\" defaultRowHeight=\"0\"/>") + kData, ""},
      {"formula text only; a shared follower with attributes only; si 0 and 65535 kept",
       "<sheetData><row r=\"1\"><c r=\"A1\"><f>B1*2</f><v>4</v></c>"
       "<c r=\"A2\"><f t=\"shared\" ref=\"A2:A3\" si=\"0\">B2</f></c><c r=\"A3\"><f t=\"shared\" si=\"0\"/></c>"
       "<c r=\"A4\"><f t=\"shared\" si=\"65535\"/></c></row></sheetData>",
       "<sheetData><row r=\"1\"><c r=\"A1\"><f>B1*2</f><v>4</v></c>"
       "<c r=\"A2\"><f t=\"shared\" ref=\"A2:A3\" si=\"0\">B2</f></c><c r=\"A3\"><f t=\"shared\" si=\"0\"/></c>"
       "<c r=\"A4\"><f t=\"shared\" si=\"65535\"/></c></row></sheetData>",
       ""},
      {"cell type n is never written, d is kept",
       "<sheetData><row r=\"2\"><c r=\"B2\" t=\"n\"><v>1</v></c><c r=\"C2\" t=\"d\"><v>2024-01-02</v></c></row>"
       "</sheetData>",
       "<sheetData><row r=\"2\"><c r=\"B2\"><v>1</v></c><c r=\"C2\" t=\"d\"><v>2024-01-02</v></c></row>"
       "</sheetData>",
       ""},
      {"an inline string; v before is",
       "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>hi</t></is><v>x</v></c></row></sheetData>",
       "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><v>x</v><is><t>hi</t></is></c></row></sheetData>",
       ""},
      {"a row without attributes is written for its cells; an empty one is not",
       "<sheetData><row><c r=\"A1\"><v>1</v></c></row><row/><row r=\"3\"/></sheetData>",
       "<sheetData><row><c r=\"A1\"><v>1</v></c></row><row r=\"3\"></row></sheetData>", ""},
      {"row attributes in schema order; a height of 0 is a height; spans as a list",
       "<sheetData><row ph=\"1\" thickBot=\"1\" thickTop=\"1\" collapsed=\"1\" outlineLevel=\"2\" "
       "customHeight=\"1\" hidden=\"true\" ht=\"0\" customFormat=\"1\" s=\"3\" spans=\" 1:2  4:5 \" r=\"7\"/>"
       "</sheetData>",
       "<sheetData><row r=\"7\" spans=\"1:2 4:5\" s=\"3\" customFormat=\"1\" ht=\"0\" hidden=\"1\" "
       "customHeight=\"1\" outlineLevel=\"2\" collapsed=\"1\" thickTop=\"1\" thickBot=\"1\" ph=\"1\"></row>"
       "</sheetData>",
       ""},
      {"a row's extension list after its cells",
       "<sheetData><row r=\"1\"><extLst><ext uri=\"{U}\"><o:x a=\"1\"/></ext></extLst><c r=\"A1\"/></row>"
       "</sheetData>",
       "<sheetData><row r=\"1\"><c r=\"A1\"/><extLst><ext uri=\"{U}\"><o:x a=\"1\"/></ext></extLst></row>"
       "</sheetData>",
       ""},
      {"a cell has no extension list; unknown names are reported",
       "<sheetData><row r=\"1\" zz=\"1\"><c r=\"A1\" yy=\"2\"><extLst/><v>1</v></c><q/></row></sheetData>",
       "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>",
       "Row 0: Unknown Attribute zz\nRow 0: Unknown Attribute yy\nRow 0: Unknown Element extLst\n"
       "Row 0: Unknown Element q\n"},
      {"columns through the document's events; a width of 0 is a width",
       "<cols><col min=\"1\" max=\"2\" width=\"0\" customWidth=\"1\"/><col min=\"3\" max=\"3\" style=\"4\" "
       "hidden=\"1\" bestFit=\"1\" phonetic=\"1\" outlineLevel=\"1\" collapsed=\"1\"/></cols><cols/>",
       std::string("<cols><col min=\"1\" max=\"2\" width=\"0\" customWidth=\"1\"/><col min=\"3\" max=\"3\" "
                   "style=\"4\" hidden=\"1\" bestFit=\"1\" phonetic=\"1\" outlineLevel=\"1\" collapsed=\"1\"/>"
                   "</cols><cols></cols>") +
           kData,
       ""},
      {"sheetCalcPr only when fullCalcOnLoad",
       "<sheetCalcPr fullCalcOnLoad=\"0\"/>", kData, ""},
      {"sheetCalcPr fullCalcOnLoad", "<sheetCalcPr fullCalcOnLoad=\"1\"/>",
       std::string(kData) + "<sheetCalcPr fullCalcOnLoad=\"1\"/>", ""},
      {"an unknown cell type is reported and left at n",
       "<sheetData><row r=\"1\"><c r=\"A1\" t=\"zz\"><v>1</v></c></row></sheetData>",
       "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>", "Row 0: Unknown Attribute t \"zz\"\n"},
  };
  // Check builds a new document for each row, so no state passes from one case to the next, and a
  // failed EXPECT does not stop the rows after it. Where several names are unknown, the reports
  // follow the file's order: the row's zz, the cell's yy, then extLst and q. The known content
  // around them is still read and written.
  for (const auto& c : cases) CheckSheet(c);
}

// The part has no default namespace; every element carries the prefix x, while the attributes r
// and t stay unprefixed. The recorded streams are examined instead of a written part, so that the
// test depends on reading alone.
TEST(WorksheetModel, PrefixedPartReadsLikeAnUnprefixedOne) {
  TXPGDocXLSX doc;
  TSheetStreams streams;
  streams.Attach(doc);
  std::string warnings;
  CollectWarnings(doc, warnings);
  LoadPart(doc, std::string("<x:worksheet xmlns:x=\"") + kWorksheetMain +
                    "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>7</x:v></x:c></x:row></x:sheetData>"
                    "</x:worksheet>");
  // An empty text shows that none of the prefixed elements was taken for an unknown one.
  EXPECT_EQ(warnings, "");
  // ASSERT and not EXPECT, here and on the next line, because the code after them indexes the
  // vectors and must not run on an empty one.
  ASSERT_EQ(streams.Rows.size(), 1u);
  ASSERT_EQ(streams.Rows[0].Cells.size(), 1u);
  // The cast is not checked at run time. It relies on the recorder having stored a cell object in
  // this list.
  const auto* cell = static_cast<const TCT_Cell*>(streams.Rows[0].Cells[0].get());
  // For type s the value is an index into the shared strings. The cell keeps the text 7 as it was
  // read and does not look the string up.
  EXPECT_EQ(cell->V(), u"7");
  EXPECT_EQ(cell->T(), stctS);
}

// The events: cells reach OnReadC before their row reaches OnReadRow; a
// write event that leaves a cell at its defaults is asked again; the reused
// objects are cleared where the streaming needs it.
TEST(WorksheetModel, StreamingEvents) {
  TXPGDocXLSX doc;
  // Taken once and used for loading and saving alike: the document keeps the same sheet data
  // object, and the handlers set on it stay in force.
  TCT_SheetData* data = doc.Worksheet()->SheetData();
  std::vector<std::string> log;
  // The handler is set on the single row object that reading reuses, so setting it once serves all
  // three rows. The cell it receives is reused too, so a handler must copy what it wants to keep,
  // as this one does by building a string.
  data->Row()->SetOnReadC([&](TXPGBase* A) {
    auto* c = static_cast<TCT_Cell*>(A);
    // Reference, value and formula are joined by single spaces, and empty parts leave their space
    // behind. Cell B1 has no formula and gives "c B1 3 " with a space at the end, which also shows
    // that the formula 1+1 of A1 was not left in the reused cell.
    log.push_back("c " + U8(c->R()) + " " + U8(c->V()) + " " + U8(c->F()->Content()));
  });
  data->SetOnReadRow([&](TXPGBase* A) {
    auto* r = static_cast<TCT_Row*>(A);
    // The row's cell was cleared after its event.
    log.push_back("row " + std::to_string(r->R()) + (r->C()->V().empty() ? "" : " dirty"));
  });
  // Row 2 has an attribute but no cells, so it must give a row event without any cell event. Cell
  // A3 has neither value nor formula and must still be reported.
  LoadPart(doc, "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\"><v>3</v></c>"
                "</row><row r=\"2\" s=\"1\"/><row r=\"3\"><c r=\"A3\"/></row></sheetData></worksheet>");
  // The order is the point: each row follows its own cells. A cell handler therefore can't count
  // on the row's event having run already.
  EXPECT_EQ(log, (std::vector<std::string>{"c A1 2 1+1", "c B1 3 ", "row 1", "row 2", "c A3  ", "row 3"}));

  // Writing: the row is not cleared between calls (the event sets it); a
  // default cell is passed over.
  int32_t rows = 0, cells = 0;
  // Leaving AWrite untouched ends the rows. After two rows the handler returns early, so the third
  // call closes sheetData.
  data->SetOnWriteRow([&](TXPGBase* A, bool& AWrite) {
    auto* r = static_cast<TCT_Row*>(A);
    if (rows == 2) return;
    // The row still holds what the previous call set, so the handler clears it itself. Clearing
    // must leave the row's events in place, because the cells of this row are asked for afterwards
    // through OnWriteC.
    r->Clear();
    r->SetR(static_cast<uint32_t>(++rows));
    // The row's event runs before the events for its cells, so this restarts the cell count in
    // time. Without it the count would still be 3 in row 2, and that row would be written without
    // cells.
    cells = 0;
    AWrite = true;
  });
  // There are four calls for each row. The first writes a cell, the second leaves it at its
  // defaults and is passed over, the third writes again, and the fourth finds the count at 3 and
  // ends the row. That leaves two cells per row.
  data->Row()->SetOnWriteC([&](TXPGBase* A, bool& AWrite) {
    auto* c = static_cast<TCT_Cell*>(A);
    EXPECT_EQ(c->R(), u"");  // cleared after the cell before
    if (cells == 3) return;
    if (++cells == 2) {  // left at its defaults
      // True with an untouched cell means "nothing here, ask again", not "stop". A handler must
      // therefore make progress on every call, since one that answered like this each time would
      // never end the row.
      AWrite = true;
      return;
    }
    // The number is that of the row and not of the cell, so both cells of row 1 are called C1 and
    // both of row 2 C2. The repeated reference is accepted and written as given.
    c->SetR(u"C" + IntToText(rows));
    c->SetV(u"9");
    AWrite = true;
  });
  doc.Root()->RootAttributes()->Clear();
  EXPECT_EQ(Flat(SavePart(doc, TCT_Worksheet::kDesc)),
            "<worksheet><sheetData><row r=\"1\"><c r=\"C1\"><v>9</v></c><c r=\"C1\"><v>9</v></c></row>"
            "<row r=\"2\"><c r=\"C2\"><v>9</v></c><c r=\"C2\"><v>9</v></c></row></sheetData></worksheet>");
}

// With TableMode the load stops after each row, once its event has run, and
// goes on where it stopped.
TEST(WorksheetModel, TableModeStopsAfterEachRow) {
  TXPGDocXLSX doc;
  TCT_SheetData* data = doc.Worksheet()->SheetData();
  // The mode is off unless asked for, so that an ordinary load reads the part in one go.
  EXPECT_FALSE(data->TableMode());
  std::vector<uint32_t> rows;
  data->SetOnReadRow([&](TXPGBase* A) { rows.push_back(static_cast<TCT_Row*>(A)->R()); });
  data->SetTableMode(true);
  // One stream serves all four loads below and must outlive them, since every call goes on in it.
  // The page margins stand after sheetData to show that the rest of the part is reached as well.
  TMemoryStream stream(std::string_view("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"/></row><row r=\"2\"/>"
                                        "<row r=\"5\"/></sheetData><pageMargins left=\"1\" right=\"1\" top=\"1\" "
                                        "bottom=\"1\" header=\"0\" footer=\"0\"/></worksheet>"));
  // Without the second argument the load begins afresh; with true it takes up the stopped one.
  // This call stops after row 1.
  doc.LoadFromStream(stream);
  EXPECT_EQ(rows, (std::vector<uint32_t>{1}));
  doc.LoadFromStream(stream, true);
  EXPECT_EQ(rows, (std::vector<uint32_t>{1, 2}));
  // The first of these two calls stops after row 5. The second finds no further row, reads past
  // the end of sheetData and finishes the part, so it adds nothing to the list.
  doc.LoadFromStream(stream, true);
  doc.LoadFromStream(stream, true);
  EXPECT_EQ(rows, (std::vector<uint32_t>{1, 2, 5}));
  // The margins are read only by the fourth call, so this value shows that the load really ran on
  // to the end after the last stop.
  EXPECT_DOUBLE_EQ(doc.Worksheet()->PageMargins()->Left(), 1.0);
}

// Without write events, nothing of the streamed content is invented: empty
// sheetData, cols as empty elements, mergeCells only for a count.
TEST(WorksheetModel, WithoutWriteEvents) {
  // No streams are attached, so neither reading nor writing has a handler. The streamed elements
  // are read without being reported to anyone, and saving has nobody to ask for them.
  TXPGDocXLSX doc;
  LoadPart(doc, "<worksheet><cols><col min=\"1\" max=\"1\" width=\"3\"/></cols><sheetData><row r=\"1\"><c r=\"A1\"/>"
                "</row></sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells><hyperlinks>"
                "<hyperlink ref=\"A1\" location=\"B2\"/></hyperlinks></worksheet>");
  doc.Root()->RootAttributes()->Clear();
  // What remains is what the containers hold themselves. The cols object exists, so it is written,
  // but empty. The count of mergeCells is an ordinary attribute and keeps that element alive
  // without its merged cell. The hyperlinks element has nothing of its own and disappears.
  EXPECT_EQ(Flat(SavePart(doc, TCT_Worksheet::kDesc)),
            "<worksheet><cols/><sheetData></sheetData><mergeCells count=\"1\"/></worksheet>");
}

// --- Range objects --------------------------------------------------------------

TEST(WorksheetModel, RangeObjects) {
  // Counts are kept as stored here, even when wrong: 5 for one merged cell, 7 for two validations.
  // Which defaults are dropped depends on the class: the operator between is written for a cfRule,
  // whose operator can be unset, but not for a validation, where it is the default. Likewise a
  // data bar loses its minLength of 10 and keeps a maxLength of 50. A dxfId of -1 means none, so 0
  // is a real index. Lists of ranges come back with single spaces, so two spaces between A1:A5 and
  // C1 become one.
  const std::vector<TCase> cases = {
      {"merged cells: count as stored", "<mergeCells count=\"5\"><mergeCell ref=\"A1:B2\"/></mergeCells>",
       std::string(kData) + "<mergeCells count=\"5\"><mergeCell ref=\"A1:B2\"/></mergeCells>", ""},
      {"merged cells without count", "<mergeCells><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"C3:D4\"/></mergeCells>",
       std::string(kData) + "<mergeCells><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"C3:D4\"/></mergeCells>", ""},
      {"no merged cells: no element", "<mergeCells/>", kData, ""},
      {"a merge cell's other attributes are reported, its area kept",
       "<mergeCells><mergeCell zz=\"1\" ref=\"A1:B2\"/></mergeCells>",
       std::string(kData) + "<mergeCells><mergeCell ref=\"A1:B2\"/></mergeCells>", "Row 0: Unknown Attribute zz\n"},
      {"hyperlinks: ref always, the rest when set",
       "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId3\" tooltip=\"t\"/><hyperlink display=\"d\" location=\"'S'!A1\" "
       "ref=\"B2:C3\"/></hyperlinks>",
       std::string(kData) + "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId3\" tooltip=\"t\"/><hyperlink ref=\"B2:C3\" "
                            "location=\"&apos;S&apos;!A1\" display=\"d\"/></hyperlinks>",
       ""},
      {"dxfId 0 is written, -1 is not; priority always; unset enumerations never",
       "<conditionalFormatting sqref=\"A1:A5  C1\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" "
       "operator=\"between\"><formula>1</formula><formula>5</formula></cfRule><cfRule priority=\"0\"/>"
       "<cfRule dxfId=\"-1\" priority=\"2\" aboveAverage=\"0\" type=\"aboveAverage\"/></conditionalFormatting>",
       std::string(kData) +
           "<conditionalFormatting sqref=\"A1:A5 C1\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" "
           "operator=\"between\"><formula>1</formula><formula>5</formula></cfRule><cfRule priority=\"0\"/>"
           "<cfRule type=\"aboveAverage\" priority=\"2\" aboveAverage=\"0\"/></conditionalFormatting>",
       ""},
      {"a colour scale writes every cfvo before the colours",
       "<conditionalFormatting sqref=\"A1\"><cfRule type=\"colorScale\" priority=\"1\"><colorScale>"
       "<cfvo type=\"min\"/><color rgb=\"FFFF0000\"/><cfvo type=\"max\"/><color rgb=\"FF00FF00\"/></colorScale>"
       "</cfRule></conditionalFormatting>",
       std::string(kData) +
           "<conditionalFormatting sqref=\"A1\"><cfRule type=\"colorScale\" priority=\"1\"><colorScale>"
           "<cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FFFF0000\"/><color rgb=\"FF00FF00\"/>"
           "</colorScale></cfRule></conditionalFormatting>",
       ""},
      {"a data bar keeps its colour, also without cfvo; icon set defaults",
       "<conditionalFormatting sqref=\"A1\"><cfRule type=\"dataBar\" priority=\"1\"><dataBar minLength=\"10\" "
       "maxLength=\"50\"><color rgb=\"FF638EC6\"/></dataBar></cfRule><cfRule type=\"iconSet\" priority=\"2\">"
       "<iconSet iconSet=\"3TrafficLights1\" percent=\"1\" reverse=\"1\"><cfvo type=\"percent\" val=\"0\"/>"
       "<cfvo type=\"num\" val=\"5\" gte=\"0\"/></iconSet></cfRule></conditionalFormatting>",
       std::string(kData) +
           "<conditionalFormatting sqref=\"A1\"><cfRule type=\"dataBar\" priority=\"1\"><dataBar maxLength=\"50\">"
           "<color rgb=\"FF638EC6\"/></dataBar></cfRule><cfRule type=\"iconSet\" priority=\"2\"><iconSet "
           "reverse=\"1\"><cfvo type=\"percent\" val=\"0\"/><cfvo type=\"num\" val=\"5\" gte=\"0\"/></iconSet>"
           "</cfRule></conditionalFormatting>",
       ""},
      {"validations: count as stored; no sqref without a range; formulas as texts",
       "<dataValidations count=\"7\"><dataValidation type=\"list\" allowBlank=\"1\" showInputMessage=\"1\" "
       "prompt=\"p\" sqref=\"A1 B2:B5\"><formula1>\"a,b\"</formula1></dataValidation><dataValidation "
       "operator=\"between\" errorStyle=\"warning\" imeMode=\"hiragana\"><formula1>1</formula1><formula2>2"
       "</formula2></dataValidation></dataValidations>",
       std::string(kData) +
           "<dataValidations count=\"7\"><dataValidation type=\"list\" allowBlank=\"1\" showInputMessage=\"1\" "
           "prompt=\"p\" sqref=\"A1 B2:B5\"><formula1>&quot;a,b&quot;</formula1></dataValidation>"
           "<dataValidation errorStyle=\"warning\" imeMode=\"hiragana\"><formula1>1</formula1><formula2>2</formula2>"
           "</dataValidation></dataValidations>",
       ""},
      {"a protected range's hash has four digits; the newer hash is kept",
       "<protectedRanges><protectedRange password=\"abc\" sqref=\"A1\" name=\"R\" algorithmName=\"SHA-512\" "
       "hashValue=\"aGFzaA==\" saltValue=\"c2FsdA==\" spinCount=\"100000\"/><protectedRange sqref=\"B1\" name=\"\" "
       "password=\"zz\"/></protectedRanges>",
       std::string(kData) +
           "<protectedRanges><protectedRange password=\"0ABC\" sqref=\"A1\" name=\"R\" algorithmName=\"SHA-512\" "
           "hashValue=\"aGFzaA==\" saltValue=\"c2FsdA==\" spinCount=\"100000\"/><protectedRange sqref=\"B1\" "
           "name=\"\"/></protectedRanges>",
       "Row 0: Bad Value password \"zz\"\n"},
      {"scenarios: current 0 is the first one",
       "<scenarios current=\"0\" sqref=\"A1\"><scenario name=\"s\" count=\"1\"><inputCells r=\"A1\" val=\"3\" "
       "numFmtId=\"0\"/></scenario></scenarios>",
       std::string(kData) +
           "<scenarios current=\"0\" sqref=\"A1\"><scenario name=\"s\" count=\"1\"><inputCells r=\"A1\" val=\"3\" "
           "numFmtId=\"0\"/></scenario></scenarios>",
       ""},
      {"consolidation, watches, smart tags, ignored errors",
       "<dataConsolidate function=\"average\" topLabels=\"1\"><dataRefs count=\"1\"><dataRef ref=\"A1:B2\" "
       "sheet=\"S\"/></dataRefs></dataConsolidate><cellWatches><cellWatch r=\"C3\"/></cellWatches>"
       "<ignoredErrors><ignoredError sqref=\"A1:A9\" numberStoredAsText=\"1\"/></ignoredErrors>"
       "<smartTags><cellSmartTags r=\"A1\"><cellSmartTag type=\"0\"><cellSmartTagPr key=\"k\" val=\"v\"/>"
       "</cellSmartTag></cellSmartTags></smartTags>",
       std::string(kData) +
           "<dataConsolidate function=\"average\" topLabels=\"1\"><dataRefs count=\"1\"><dataRef ref=\"A1:B2\" "
           "sheet=\"S\"/></dataRefs></dataConsolidate><cellWatches><cellWatch r=\"C3\"/></cellWatches>"
           "<ignoredErrors><ignoredError sqref=\"A1:A9\" numberStoredAsText=\"1\"/></ignoredErrors><smartTags>"
           "<cellSmartTags r=\"A1\"><cellSmartTag type=\"0\"><cellSmartTagPr key=\"k\" val=\"v\"/></cellSmartTag>"
           "</cellSmartTags></smartTags>",
       ""},
      {"an unknown operator of a validation is reported and left at between",
       "<dataValidations><dataValidation operator=\"contains\" sqref=\"A1\"/></dataValidations>",
       std::string(kData) + "<dataValidations><dataValidation sqref=\"A1\"/></dataValidations>",
       "Row 0: Unknown Attribute operator \"contains\"\n"},
  };
  // A value that can't be read is reported and only that attribute is lost. The password abc is
  // read as a hexadecimal number and padded to 0ABC, while zz is no number, so its range is
  // written without a password but with its sqref and its empty name. The operator contains is
  // reported in the same way and leaves the default between, which is then not written.
  for (const auto& c : cases) CheckSheet(c);
}

// The write events are asked once with no element, to learn whether there is
// anything to write; the hyperlink is cleared before each call, the merge
// cell after each element written.
TEST(WorksheetModel, MergeCellAndHyperlinkProbes) {
  TXPGDocXLSX doc;
  std::vector<std::string> asked;
  int32_t merges = 0, links = 0;
  // The call without an element comes first, so the null test must stand before the cast.
  // Answering true there opens the mergeCells element; the calls after it bring the object to
  // fill.
  doc.Worksheet()->MergeCells()->SetOnWriteMergeCell([&](TXPGBase* A, bool& AWrite) {
    if (!A) {
      asked.push_back("merges?");
      AWrite = true;
      return;
    }
    auto* m = static_cast<TCT_MergeCell*>(A);
    EXPECT_EQ(m->Ref(), u"");
    // The count is raised on every call, also the one that ends the list. It goes from 0 to 1 for
    // the first area and from 1 to 2 for the second; the third call finds 2, leaves AWrite alone
    // and so ends the element.
    if (merges++ < 2) {
      m->SetRef(merges == 1 ? u"A1:B1" : u"C1:D1");
      AWrite = true;
    }
  });
  // Captured by reference, so the second save below can change the answer without setting a new
  // handler.
  bool anyLink = false;
  doc.Worksheet()->Hyperlinks()->SetOnWriteHyperlink([&](TXPGBase* A, bool& AWrite) {
    if (!A) {
      asked.push_back("links?");
      AWrite = anyLink;
      return;
    }
    auto* h = static_cast<TCT_Hyperlink*>(A);
    // Only the first link gets a location. If the object were not cleared before the second call,
    // Sheet2!A1 would still be there, and the check of the location below would catch it.
    EXPECT_EQ(h->Ref(), u"");
    EXPECT_EQ(h->Location(), u"");
    if (links++ < 2) {
      h->SetRef(links == 1 ? u"A1" : u"B2");
      if (links == 1) h->SetLocation(u"Sheet2!A1");
      AWrite = true;
    }
  });
  // Nothing was loaded, so the root has no attributes to clear. SavePart builds the worksheet from
  // the class description and the handlers alone.
  EXPECT_EQ(Flat(SavePart(doc, TCT_Worksheet::kDesc)),
            "<worksheet><sheetData></sheetData><mergeCells><mergeCell ref=\"A1:B1\"/><mergeCell ref=\"C1:D1\"/>"
            "</mergeCells></worksheet>");
  // Each container is asked exactly once in a save, merged cells before hyperlinks, which is also
  // their order in the written part.
  EXPECT_EQ(asked, (std::vector<std::string>{"merges?", "links?"}));
  // After the answer false the handler is not called with an element, so the counter has not moved
  // and still starts at 0 for the second save.
  EXPECT_EQ(links, 0);

  // Now with hyperlinks: each call gets a cleared one.
  anyLink = true;
  // The first call with an element now finds the limit reached and writes nothing. As the question
  // itself is still answered with true, mergeCells is written with no content: the answer alone
  // decides whether the element appears.
  merges = 2;
  asked.clear();
  EXPECT_EQ(Flat(SavePart(doc, TCT_Worksheet::kDesc)),
            "<worksheet><sheetData></sheetData><mergeCells></mergeCells><hyperlinks><hyperlink ref=\"A1\" "
            "location=\"Sheet2!A1\"/><hyperlink ref=\"B2\"/></hyperlinks></worksheet>");
  // Two calls wrote a link, and a third left AWrite false and so ended the list.
  EXPECT_EQ(links, 3);
}

// --- Protection, page layout and part references ----------------------------------

TEST(WorksheetModel, ProtectionAndPageLayout) {
  // Page margins are written all six or not at all: a top of 0.5 alone brings the other five along
  // as 0. Page setup drops the values that equal its defaults and vanishes when nothing is left,
  // as with paper size 1, scale 100 and 600 dpi. For breaks the count is worked out from the list,
  // so 7 becomes 2 for two breaks, while manualBreakCount stays 7 as stored; colBreaks with a
  // count of 3 but no break is not written.
  const std::vector<TCase> cases = {
      {"protection with sheet alone", "<sheetProtection sheet=\"1\"/>",
       std::string(kData) + "<sheetProtection sheet=\"1\"/>", ""},
      {"protection with formatCells false alone", "<sheetProtection formatCells=\"0\"/>",
       std::string(kData) + "<sheetProtection formatCells=\"0\"/>", ""},
      {"password hash in upper case with four digits; the newer hash kept",
       "<sheetProtection password=\"cc1a\" algorithmName=\"SHA-512\" hashValue=\"h\" saltValue=\"s\" "
       "spinCount=\"0\" sheet=\"1\" objects=\"1\"/>",
       std::string(kData) + "<sheetProtection password=\"CC1A\" algorithmName=\"SHA-512\" hashValue=\"h\" "
                            "saltValue=\"s\" spinCount=\"0\" sheet=\"1\" objects=\"1\"/>",
       ""},
      {"a hash that is no hexadecimal number reads as none", "<sheetProtection password=\"xyz\" sheet=\"1\"/>",
       std::string(kData) + "<sheetProtection sheet=\"1\"/>", "Row 0: Bad Value password \"xyz\"\n"},
      {"page margins all 0: not written",
       "<pageMargins left=\"0\" right=\"0\" top=\"0\" bottom=\"0\" header=\"0\" footer=\"0\"/>", kData, ""},
      {"one margin set: all six written", "<pageMargins top=\"0.5\"/>",
       std::string(kData) + "<pageMargins left=\"0\" right=\"0\" top=\"0.5\" bottom=\"0\" header=\"0\" footer=\"0\"/>",
       ""},
      {"print options and page setup at their defaults are not written",
       "<printOptions gridLinesSet=\"1\"/><pageSetup paperSize=\"1\" scale=\"100\" orientation=\"default\" "
       "horizontalDpi=\"600\"/>",
       kData, ""},
      {"page setup in schema order, paper sizes kept",
       "<pageSetup r:id=\"rId1\" copies=\"2\" errors=\"NA\" cellComments=\"atEnd\" orientation=\"landscape\" "
       "pageOrder=\"overThenDown\" fitToHeight=\"0\" firstPageNumber=\"0\" useFirstPageNumber=\"1\" "
       "paperWidth=\"210mm\" paperHeight=\"297mm\" paperSize=\"9\"/>",
       std::string(kData) +
           "<pageSetup paperSize=\"9\" paperHeight=\"297mm\" paperWidth=\"210mm\" firstPageNumber=\"0\" "
           "fitToHeight=\"0\" pageOrder=\"overThenDown\" orientation=\"landscape\" cellComments=\"atEnd\" "
           "useFirstPageNumber=\"1\" errors=\"NA\" copies=\"2\" r:id=\"rId1\"/>",
       ""},
      {"page setup's relationship id under another namespace is not one, but an attribute of that namespace",
       "<pageSetup o:id=\"rId1\" paperSize=\"9\"/>", std::string(kData) + "<pageSetup paperSize=\"9\" o:id=\"rId1\"/>",
       ""},
      {"header and footer texts",
       "<headerFooter differentFirst=\"1\" scaleWithDoc=\"0\"><oddHeader>&amp;CPage &amp;P</oddHeader>"
       "<firstFooter>x</firstFooter></headerFooter>",
       std::string(kData) +
           "<headerFooter differentFirst=\"1\" scaleWithDoc=\"0\"><oddHeader>&amp;CPage &amp;P</oddHeader>"
           "<firstFooter>x</firstFooter></headerFooter>",
       ""},
      {"page breaks: count is the number of breaks",
       "<rowBreaks count=\"7\" manualBreakCount=\"7\"><brk id=\"5\" max=\"16383\" man=\"1\"/><brk id=\"9\" "
       "pt=\"1\"/></rowBreaks><colBreaks count=\"3\"/>",
       std::string(kData) + "<rowBreaks count=\"2\" manualBreakCount=\"7\"><brk id=\"5\" max=\"16383\" man=\"1\"/>"
                            "<brk id=\"9\" pt=\"1\"/></rowBreaks>",
       ""},
      {"part references in schema order; oleObjects and controls between picture and webPublishItems",
       "<tableParts count=\"1\"><tablePart r:id=\"rId9\"/></tableParts><webPublishItems count=\"1\">"
       "<webPublishItem id=\"1\" divId=\"d\" sourceType=\"range\" destinationFile=\"f.htm\"/></webPublishItems>"
       "<controls><control shapeId=\"1025\" r:id=\"rId5\" name=\"Button 1\"/></controls><oleObjects><oleObject "
       "progId=\"Package\" shapeId=\"1026\" r:id=\"rId6\"/></oleObjects><picture r:id=\"rId4\"/>"
       "<legacyDrawingHF r:id=\"rId3\"/><legacyDrawing r:id=\"rId2\"/><drawing r:id=\"rId1\"/>"
       "<customProperties><customPr name=\"n\" r:id=\"rId8\"/></customProperties>",
       std::string(kData) +
           "<customProperties><customPr name=\"n\" r:id=\"rId8\"/></customProperties><drawing r:id=\"rId1\"/>"
           "<legacyDrawing r:id=\"rId2\"/><legacyDrawingHF r:id=\"rId3\"/><picture r:id=\"rId4\"/><oleObjects>"
           "<oleObject progId=\"Package\" shapeId=\"1026\" r:id=\"rId6\"/></oleObjects><controls><control "
           "shapeId=\"1025\" r:id=\"rId5\" name=\"Button 1\"/></controls><webPublishItems count=\"1\">"
           "<webPublishItem id=\"1\" divId=\"d\" sourceType=\"range\" destinationFile=\"f.htm\"/></webPublishItems>"
           "<tableParts count=\"1\"><tablePart r:id=\"rId9\"/></tableParts>",
       ""},
      {"controls in alternate content are kept whole at their place",
       "<sheetData/><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
       "<mc:Choice Requires=\"x14\"><controls><control shapeId=\"1\" r:id=\"rId1\"/></controls></mc:Choice>"
       "<mc:Fallback><controls><control shapeId=\"1\" r:id=\"rId1\"/></controls></mc:Fallback>"
       "</mc:AlternateContent><tableParts count=\"0\"/>",
       std::string(kData) +
           "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
           "<mc:Choice Requires=\"x14\"><controls><control shapeId=\"1\" r:id=\"rId1\"/></controls></mc:Choice>"
           "<mc:Fallback><controls><control shapeId=\"1\" r:id=\"rId1\"/></controls></mc:Fallback>"
           "</mc:AlternateContent>",
       ""},
  };
  // The alternate content row shows that such a block is written back unchanged, both branches
  // included, with its own declaration of mc; clearing the root's attributes doesn't touch that
  // one. The tableParts element after it has no part and is dropped. In the row with o:id, an id
  // from a foreign namespace is not taken for the relationship id, but it is kept and written
  // after the element's own attributes.
  for (const auto& c : cases) CheckSheet(c);
}

// The relationship namespace may have any prefix: the reader reports it as r.
TEST(WorksheetModel, RelationshipIdUnderAnotherPrefix) {
  // Only reading is tested here, so no streams are attached and nothing is saved.
  TXPGDocXLSX doc;
  std::string warnings;
  CollectWarnings(doc, warnings);
  LoadPart(doc, std::string("<worksheet xmlns=\"") + kWorksheetMain + "\" xmlns:rel=\"" + kRels +
                    "\"><sheetData/><legacyDrawing rel:id=\"rId7\"/></worksheet>");
  // If the prefix itself were compared, rel:id would not be recognised as the relationship id and
  // the check of R_Id below would fail.
  EXPECT_EQ(warnings, "");
  EXPECT_EQ(doc.Worksheet()->LegacyDrawing()->R_Id(), u"rId7");
}

// --- Chart sheets and dialog sheets ------------------------------------------------

TEST(WorksheetModel, ChartAndDialogSheets) {
  // A chart sheet differs from a worksheet in what it must always contain. The sheetViews element
  // and the drawing are written even when the input has neither, the drawing then with an empty
  // r:id, and there is no sheetData. The long case gives the children in roughly reverse order, so
  // it fails if the writer follows the file instead of the schema. Containers with nothing in
  // them, such as webPublishItems with a count of 0 or the custom view's headerFooter, are
  // dropped.
  const std::vector<TCase> charts = {
      {"the drawing alone: sheetViews and drawing are always written", "<drawing r:id=\"rId1\"/>",
       "<sheetViews/><drawing r:id=\"rId1\"/>", ""},
      {"without a drawing, an empty one", "<sheetPr codeName=\"C\"/>",
       "<sheetPr codeName=\"C\"/><sheetViews/><drawing r:id=\"\"/>", ""},
      {"views at their defaults are written; each carries workbookViewId",
       "<sheetViews><sheetView workbookViewId=\"0\" zoomScale=\"100\"/><sheetView tabSelected=\"1\" "
       "workbookViewId=\"0\"/></sheetViews><drawing r:id=\"rId1\"/>",
       "<sheetViews><sheetView workbookViewId=\"0\"/><sheetView tabSelected=\"1\" workbookViewId=\"0\"/>"
       "</sheetViews><drawing r:id=\"rId1\"/>",
       ""},
      {"protection: content alone; the newer hash kept",
       "<sheetProtection content=\"1\"/><drawing r:id=\"rId1\"/>",
       "<sheetViews/><sheetProtection content=\"1\"/><drawing r:id=\"rId1\"/>", ""},
      {"everything in schema order",
       "<extLst><ext uri=\"{A}\"/></extLst><webPublishItems count=\"0\"/><picture r:id=\"rId5\"/>"
       "<legacyDrawingHF r:id=\"rId4\"/><legacyDrawing r:id=\"rId3\"/><drawing r:id=\"rId2\"/>"
       "<headerFooter><oddFooter>f</oddFooter></headerFooter><pageSetup orientation=\"landscape\" "
       "paperHeight=\"11in\" r:id=\"rId1\"/><pageMargins left=\"1\"/><customSheetViews><customSheetView "
       "guid=\"{G}\" scale=\"50\" state=\"hidden\"><pageMargins top=\"2\"/><headerFooter/></customSheetView>"
       "</customSheetViews><sheetProtection password=\"83af\" objects=\"1\"/><sheetViews><sheetView "
       "zoomScale=\"75\" workbookViewId=\"0\" zoomToFit=\"1\"/></sheetViews><sheetPr published=\"0\" "
       "codeName=\"C\"><tabColor theme=\"4\"/></sheetPr>",
       "<sheetPr published=\"0\" codeName=\"C\"><tabColor theme=\"4\"/></sheetPr><sheetViews><sheetView "
       "zoomScale=\"75\" workbookViewId=\"0\" zoomToFit=\"1\"/></sheetViews><sheetProtection password=\"83AF\" "
       "objects=\"1\"/><customSheetViews><customSheetView guid=\"{G}\" scale=\"50\" state=\"hidden\">"
       "<pageMargins left=\"0\" right=\"0\" top=\"2\" bottom=\"0\" header=\"0\" footer=\"0\"/></customSheetView>"
       "</customSheetViews><pageMargins left=\"1\" right=\"0\" top=\"0\" bottom=\"0\" header=\"0\" footer=\"0\"/>"
       "<pageSetup paperHeight=\"11in\" orientation=\"landscape\" r:id=\"rId1\"/><headerFooter><oddFooter>f"
       "</oddFooter></headerFooter><drawing r:id=\"rId2\"/><legacyDrawing r:id=\"rId3\"/><legacyDrawingHF "
       "r:id=\"rId4\"/><picture r:id=\"rId5\"/><extLst><ext uri=\"{A}\"/></extLst>",
       ""},
  };
  // The element name and the class description must name the same kind of sheet, since Check
  // builds the expected root tag from the first and writes with the second.
  for (const auto& c : charts) Check(c, "chartsheet", TCT_Chartsheet::kDesc);

  // A dialog sheet shares children such as sheetPr and sheetFormatPr with the worksheet but
  // doesn't know sheetData. That element is therefore reported as unknown and left out, while the
  // sheetPr after it is still read.
  const std::vector<TCase> dialogs = {
      {"OLE objects after legacyDrawingHF",
       "<oleObjects><oleObject progId=\"P\" dvAspect=\"DVASPECT_ICON\" oleUpdate=\"OLEUPDATE_ONCALL\" "
       "shapeId=\"7\"/></oleObjects><legacyDrawingHF r:id=\"rId2\"/><sheetFormatPr defaultRowHeight=\"12\"/>"
       "<sheetPr filterMode=\"1\"/>",
       "<sheetPr filterMode=\"1\"/><sheetFormatPr defaultRowHeight=\"12\"/><legacyDrawingHF r:id=\"rId2\"/>"
       "<oleObjects><oleObject progId=\"P\" dvAspect=\"DVASPECT_ICON\" oleUpdate=\"OLEUPDATE_ONCALL\" "
       "shapeId=\"7\"/></oleObjects>",
       ""},
      {"a dialog sheet has no sheet data", "<sheetData/><sheetPr codeName=\"D\"/>", "<sheetPr codeName=\"D\"/>",
       "Row 0: Unknown Element sheetData\n"},
  };
  for (const auto& c : dialogs) Check(c, "dialogsheet", TCT_Dialogsheet::kDesc);
}

// --- Sheet views ---------------------------------------------------------------------

TEST(WorksheetModel, SheetViews) {
  // A sheet view keeps a list of selections, but a custom view has a single one that each
  // selection element is read into. In that case the second element sets activeCell to B7 and
  // names neither pane nor sqref, so bottomLeft and A2 remain from the first: a missing attribute
  // does not put the default back. Elsewhere values equal to a default are dropped (zoomScale 100,
  // colorId 64, an active pane of topLeft, the state split), but workbookViewId is always written
  // for a sheet view, and a zoomScale of 0 is not a default.
  const std::vector<TCase> cases = {
      {"a default view is written, with workbookViewId",
       "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>",
       std::string("<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>") + kData, ""},
      {"a frozen pane; topLeft and split are never written",
       "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane xSplit=\"1\" ySplit=\"1\" "
       "topLeftCell=\"B2\" activePane=\"bottomRight\" state=\"frozen\"/><selection pane=\"bottomRight\" "
       "activeCell=\"C3\" sqref=\"C3\"/></sheetView><sheetView workbookViewId=\"1\"><pane xSplit=\"2000\" "
       "activePane=\"topLeft\" state=\"split\"/></sheetView></sheetViews>",
       std::string("<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane xSplit=\"1\" ySplit=\"1\" "
                   "topLeftCell=\"B2\" activePane=\"bottomRight\" state=\"frozen\"/><selection pane=\"bottomRight\" "
                   "activeCell=\"C3\" sqref=\"C3\"/></sheetView><sheetView workbookViewId=\"1\"><pane "
                   "xSplit=\"2000\"/></sheetView></sheetViews>") +
           kData,
       ""},
      {"a selection without sqref is A1; a fresh selection writes sqref A1",
       "<sheetViews><sheetView workbookViewId=\"0\"><selection activeCell=\"B1\"/><selection/></sheetView>"
       "</sheetViews>",
       std::string("<sheetViews><sheetView workbookViewId=\"0\"><selection activeCell=\"B1\" sqref=\"A1\"/>"
                   "<selection sqref=\"A1\"/></sheetView></sheetViews>") +
           kData,
       ""},
      {"zoomScale 100 and colorId 64 are not written, zoomScale 0 is",
       "<sheetViews><sheetView zoomScale=\"100\" colorId=\"64\" workbookViewId=\"0\"/><sheetView zoomScale=\"0\" "
       "colorId=\"8\" view=\"pageLayout\" showGridLines=\"false\" workbookViewId=\"2\"/></sheetViews>",
       std::string("<sheetViews><sheetView workbookViewId=\"0\"/><sheetView showGridLines=\"0\" view=\"pageLayout\" "
                   "colorId=\"8\" zoomScale=\"0\" workbookViewId=\"2\"/></sheetViews>") +
           kData,
       ""},
      {"pivot selections: field 0 is a field, axisRow is written, x with v 0",
       "<sheetViews><sheetView workbookViewId=\"0\"><pivotSelection pane=\"topRight\" showHeader=\"1\" "
       "axis=\"axisRow\" activeRow=\"3\" r:id=\"rId1\"><pivotArea field=\"0\" type=\"button\" dataOnly=\"0\" "
       "axis=\"axisRow\" fieldPosition=\"0\"><references count=\"1\"><reference field=\"0\" count=\"1\" "
       "selected=\"0\"><x v=\"0\"/></reference></references></pivotArea></pivotSelection><pivotSelection>"
       "<pivotArea/></pivotSelection></sheetView></sheetViews>",
       std::string("<sheetViews><sheetView workbookViewId=\"0\"><pivotSelection pane=\"topRight\" "
                   "showHeader=\"1\" axis=\"axisRow\" activeRow=\"3\" r:id=\"rId1\"><pivotArea field=\"0\" "
                   "type=\"button\" dataOnly=\"0\" axis=\"axisRow\" fieldPosition=\"0\"><references count=\"1\">"
                   "<reference field=\"0\" count=\"1\" selected=\"0\"><x v=\"0\"/></reference></references>"
                   "</pivotArea></pivotSelection><pivotSelection/></sheetView></sheetViews>") +
           kData,
       ""},
      {"a custom view: a second selection assigns over the first; children in schema order",
       "<customSheetViews><customSheetView guid=\"{1}\" scale=\"80\" showGridLines=\"0\" state=\"veryHidden\" "
       "view=\"pageBreakPreview\"><autoFilter ref=\"A1:B5\"/><pageSetup orientation=\"portrait\"/>"
       "<selection pane=\"bottomLeft\" activeCell=\"A2\" sqref=\"A2\"/><selection activeCell=\"B7\"/>"
       "<rowBreaks><brk id=\"3\"/></rowBreaks><pane ySplit=\"3\" state=\"frozen\" activePane=\"bottomLeft\"/>"
       "</customSheetView></customSheetViews>",
       std::string(kData) +
           "<customSheetViews><customSheetView guid=\"{1}\" scale=\"80\" showGridLines=\"0\" state=\"veryHidden\" "
           "view=\"pageBreakPreview\"><pane ySplit=\"3\" activePane=\"bottomLeft\" state=\"frozen\"/><selection "
           "pane=\"bottomLeft\" activeCell=\"B7\" sqref=\"A2\"/><rowBreaks count=\"1\"><brk id=\"3\"/></rowBreaks>"
           "<pageSetup orientation=\"portrait\"/><autoFilter ref=\"A1:B5\"/></customSheetView></customSheetViews>",
       ""},
      {"an unknown pane text is reported and left at topLeft",
       "<sheetViews><sheetView workbookViewId=\"0\"><pane activePane=\"middle\" xSplit=\"1\"/></sheetView>"
       "</sheetViews>",
       std::string("<sheetViews><sheetView workbookViewId=\"0\"><pane xSplit=\"1\"/></sheetView></sheetViews>") +
           kData,
       "Row 0: Unknown Attribute activePane \"middle\"\n"},
  };
  // The unknown pane text middle is reported and the active pane stays topLeft, which is not
  // written; the xSplit beside it survives. The pivot case also shows that an empty pivotSelection
  // is written, while a pivotArea at its defaults inside it is not.
  for (const auto& c : cases) CheckSheet(c);
}

// A fresh custom view carries its selection with sqref A1, as a file that
// names none reads.
TEST(WorksheetModel, FreshCustomViewHasItsSelection) {
  // The view is built through the model and never read from a file, so this checks the starting
  // state that the constructors leave behind.
  TXPGDocXLSX doc;
  // Add creates the view inside the document's list and returns a pointer to it, so the changes
  // below go straight into what SavePart writes.
  TCT_CustomSheetView* view = doc.Worksheet()->CustomSheetViews()->CustomSheetViewXpgList()->Add();
  view->SetGuid(u"{9}");
  // ASSERT, because the next line takes item 0 and must not run on an empty list.
  ASSERT_EQ(view->Selection()->SqrefXpgList()->Count(), 1);
  EXPECT_EQ(view->Selection()->SqrefXpgList()->Items(0), u"A1");
  // The selection is written although the test never touched it, since its sqref starts with an
  // entry. The other parts of the view are still at their defaults and leave no trace.
  EXPECT_EQ(Flat(SavePart(doc, TCT_Worksheet::kDesc)),
            "<worksheet><sheetData></sheetData><customSheetViews><customSheetView guid=\"{9}\"><selection "
            "sqref=\"A1\"/></customSheetView></customSheetViews></worksheet>");
}

}  // namespace
}  // namespace xls::test
