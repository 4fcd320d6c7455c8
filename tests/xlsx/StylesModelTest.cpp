// The styles part model: what each kind of style element reads and writes
// back, XML in and XML out.

#include "tests/xlsx/XLSXPartTestSupport.h"

namespace xls {
namespace {

using namespace xls::test;
using namespace xls::xlsx;

std::string RewriteStyles(const std::string& AContent, std::string* AWarnings = nullptr) {
  TXPGDocXLSX doc;
  if (AWarnings) CollectWarnings(doc, *AWarnings);
  LoadPart(doc, "<styleSheet>" + AContent + "</styleSheet>");
  std::string body = Body(SavePart(doc, TCT_Stylesheet::kDesc));
  const std::string head = "<styleSheet>\r", tail = "</styleSheet>\r";
  if (body.starts_with(head) && body.ends_with(tail)) body = body.substr(head.size(), body.size() - head.size() - tail.size());
  return body;
}

TEST(StylesModel, ElementsReadAndWriteBack) {
  const std::string xf0 = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"";
  struct TCase {
    const char* Name;
    std::string Input;
    std::string Output;
  };
  const TCase cases[] = {
      // Font properties: a bare Boolean element means true and is written
      // bare; val "0" means false and is not written; text that is no
      // Boolean means true.
      {"bare b", "<fonts><font><b/><i val=\"0\"/><strike val=\"on\"/></font></fonts>",
       "<fonts>\r<font>\r<b/>\r<strike/>\r</font>\r</fonts>\r"},
      {"b val 1", "<fonts><font><b val=\"1\"/><shadow val=\"true\"/></font></fonts>",
       "<fonts>\r<font>\r<b/>\r<shadow/>\r</font>\r</fonts>\r"},
      // Underlines: a bare u is single and is written bare; other kinds carry
      // val; none is no underline.
      {"bare u", "<fonts><font><u/></font></fonts>", "<fonts>\r<font>\r<u/>\r</font>\r</fonts>\r"},
      {"u single", "<fonts><font><u val=\"single\"/></font></fonts>", "<fonts>\r<font>\r<u/>\r</font>\r</fonts>\r"},
      {"u double", "<fonts><font><u val=\"doubleAccounting\"/></font></fonts>",
       "<fonts>\r<font>\r<u val=\"doubleAccounting\"/>\r</font>\r</fonts>\r"},
      {"u none", "<fonts><font><u val=\"none\"/><sz val=\"11\"/></font></fonts>",
       "<fonts>\r<font>\r<sz val=\"11\"/>\r</font>\r</fonts>\r"},
      // A repeated property element replaces the first one whole.
      {"property again", "<fonts><font><color theme=\"1\" tint=\"0.5\"/><color rgb=\"FF00FF00\"/></font></fonts>",
       "<fonts>\r<font>\r<color rgb=\"FF00FF00\"/>\r</font>\r</fonts>\r"},
      // The font properties in schema order, whatever the order read;
      // charset 0 (ANSI) is a value.
      {"font order",
       "<fonts count=\"1\"><font><scheme val=\"minor\"/><vertAlign val=\"superscript\"/><sz val=\"10.5\"/>"
       "<family val=\"2\"/><charset val=\"0\"/><name val=\"Calibri\"/><outline/><condense/><extend/></font></fonts>",
       "<fonts count=\"1\">\r<font>\r<name val=\"Calibri\"/>\r<charset val=\"0\"/>\r<family val=\"2\"/>\r"
       "<outline/>\r<condense/>\r<extend/>\r<sz val=\"10.5\"/>\r<vertAlign val=\"superscript\"/>\r"
       "<scheme val=\"minor\"/>\r</font>\r</fonts>\r"},
      // An xf with every value zero still carries its five ids.
      {"zero xf", "<cellXfs count=\"1\"><xf/></cellXfs>", "<cellXfs count=\"1\">\r" + xf0 + "/>\r</cellXfs>\r"},
      // Alignment and protection of an xf; a protection element starts locked.
      {"xf children",
       "<cellStyleXfs><xf numFmtId=\"14\" applyAlignment=\"1\"><alignment horizontal=\"centerContinuous\" "
       "vertical=\"top\" textRotation=\"255\" indent=\"2\" readingOrder=\"1\"/><protection hidden=\"1\"/></xf>"
       "</cellStyleXfs>",
       "<cellStyleXfs>\r<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\""
       ">\r<alignment horizontal=\"centerContinuous\" vertical=\"top\" textRotation=\"255\" indent=\"2\" "
       "readingOrder=\"1\"/>\r<protection hidden=\"1\"/>\r</xf>\r</cellStyleXfs>\r"},
      {"unlocked", "<cellXfs><xf><protection locked=\"0\"/></xf></cellXfs>",
       "<cellXfs>\r" + xf0 + ">\r<protection locked=\"0\"/>\r</xf>\r</cellXfs>\r"},
      // Colours: indexed 0 and theme 0 are colours; rgb keeps its flag.
      {"indexed 0", "<fills><fill><patternFill patternType=\"solid\"><fgColor indexed=\"0\"/><bgColor theme=\"0\" "
                    "tint=\"-0.25\"/></patternFill></fill></fills>",
       "<fills>\r<fill>\r<patternFill patternType=\"solid\">\r<fgColor indexed=\"0\"/>\r"
       "<bgColor theme=\"0\" tint=\"-0.25\"/>\r</patternFill>\r</fill>\r</fills>\r"},
      {"rgb black", "<fills><fill><patternFill><fgColor rgb=\"00000000\"/><bgColor auto=\"1\"/></patternFill></fill></fills>",
       "<fills>\r<fill>\r<patternFill>\r<fgColor rgb=\"000000\"/>\r<bgColor auto=\"1\"/>\r</patternFill>\r"
       "</fill>\r</fills>\r"},
      // A pattern element without data is written back as read (a fill
      // needs a child for some readers); one emptied is not.
      {"empty pattern", "<fills count=\"2\"><fill><patternFill/></fill><fill><patternFill><fgColor/></patternFill>"
                        "</fill><fill/></fills>",
       "<fills count=\"2\">\r<fill>\r<patternFill/>\r</fill>\r<fill>\r<patternFill/>\r</fill>\r<fill/>\r</fills>\r"},
      // Gradient fills: every stop carries its position, 0 included.
      {"gradient",
       "<fills><fill><gradientFill type=\"path\" left=\"0.5\" right=\"0.5\"><stop position=\"0\"><color "
       "theme=\"0\"/></stop><stop position=\"1\"><color theme=\"4\"/></stop></gradientFill></fill></fills>",
       "<fills>\r<fill>\r<gradientFill type=\"path\" left=\"0.5\" right=\"0.5\">\r<stop position=\"0\">\r"
       "<color theme=\"0\"/>\r</stop>\r<stop position=\"1\">\r<color theme=\"4\"/>\r</stop>\r</gradientFill>\r"
       "</fill>\r</fills>\r"},
      // Borders: the sides in schema order; outline written when false.
      {"border",
       "<borders><border diagonalDown=\"1\" outline=\"0\"><diagonal style=\"hair\"/><bottom style=\"double\"><color "
       "indexed=\"64\"/></bottom><left/></border></borders>",
       "<borders>\r<border diagonalDown=\"1\" outline=\"0\">\r<bottom style=\"double\">\r<color indexed=\"64\"/>\r"
       "</bottom>\r<diagonal style=\"hair\"/>\r</border>\r</borders>\r"},
      // Cell styles: builtinId 0 (Normal) is a value.
      {"cell style", "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>",
       "<cellStyles count=\"1\">\r<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>\r</cellStyles>\r"},
      // Differential formats: a font read like a font, a number format.
      {"dxf",
       "<dxfs count=\"1\"><dxf><font><b/><color rgb=\"FF9C0006\"/></font><numFmt numFmtId=\"164\" "
       "formatCode=\"0.0%\"/><fill><patternFill><bgColor rgb=\"FFFFC7CE\"/></patternFill></fill></dxf></dxfs>",
       "<dxfs count=\"1\">\r<dxf>\r<font>\r<b/>\r<color rgb=\"FF9C0006\"/>\r</font>\r"
       "<numFmt numFmtId=\"164\" formatCode=\"0.0%\"/>\r<fill>\r<patternFill>\r<bgColor rgb=\"FFFFC7CE\"/>\r"
       "</patternFill>\r</fill>\r</dxf>\r</dxfs>\r"},
      // Table styles: a tableStyleElement with dxfId 0 refers to the first
      // dxf and keeps it; size 1 is the default.
      {"table style",
       "<tableStyles count=\"1\" defaultTableStyle=\"TableStyleMedium2\"><tableStyle name=\"T\" pivot=\"0\" "
       "count=\"2\"><tableStyleElement type=\"wholeTable\" dxfId=\"0\"/><tableStyleElement type=\"firstRowStripe\" "
       "size=\"1\"/></tableStyle></tableStyles>",
       "<tableStyles count=\"1\" defaultTableStyle=\"TableStyleMedium2\">\r<tableStyle name=\"T\" pivot=\"0\" "
       "count=\"2\">\r<tableStyleElement type=\"wholeTable\" dxfId=\"0\"/>\r"
       "<tableStyleElement type=\"firstRowStripe\"/>\r</tableStyle>\r</tableStyles>\r"},
      // The palette: every rgbColor carries its colour, black included; an
      // empty palette is not written.
      {"palette",
       "<colors><indexedColors><rgbColor rgb=\"00000000\"/><rgbColor rgb=\"00FFFFFF\"/></indexedColors><mruColors>"
       "<color rgb=\"FF123456\"/></mruColors></colors>",
       "<colors>\r<indexedColors>\r<rgbColor rgb=\"000000\"/>\r<rgbColor rgb=\"FFFFFF\"/>\r</indexedColors>\r"
       "<mruColors>\r<color rgb=\"FF123456\"/>\r</mruColors>\r</colors>\r"},
      {"empty palette", "<colors><indexedColors/><mruColors/></colors>", ""},
      // Counts are written as read, not computed from the lists; a count
      // with no items is an empty element.
      {"count as read", "<numFmts count=\"7\"><numFmt numFmtId=\"164\" formatCode=\"0.000\"/></numFmts><fonts count=\"3\"/>",
       "<numFmts count=\"7\">\r<numFmt numFmtId=\"164\" formatCode=\"0.000\"/>\r</numFmts>\r<fonts count=\"3\"/>\r"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string warnings;
    EXPECT_EQ(RewriteStyles(c.Input, &warnings), c.Output);
    EXPECT_EQ(warnings, "");
  }
}

TEST(StylesModel, ValuesAsTheConverterSeesThem) {
  TXPGDocXLSX doc;
  LoadPart(doc, "<styleSheet><fonts><font><b/><u/><color rgb=\"FF0000FF\"/></font><font><b val=\"0\"/></font></fonts>"
                "<cellXfs><xf><protection hidden=\"1\"/></xf><xf/></cellXfs></styleSheet>");
  TCT_Font* font = doc.StyleSheet()->Fonts()->FontXpgList()->Items(0);
  EXPECT_TRUE(font->B()->Val());
  EXPECT_TRUE(font->B()->Available());
  EXPECT_EQ(font->U()->Val(), stuvSingle);
  EXPECT_TRUE(font->Color()->HasRgb());
  EXPECT_EQ(static_cast<uint32_t>(font->Color()->Rgb()), 0xFF0000FFu);
  EXPECT_EQ(font->Color()->Indexed(), -1);
  EXPECT_EQ(font->Color()->Theme(), -1);
  EXPECT_FALSE(font->I()->Available());
  TCT_Font* second = doc.StyleSheet()->Fonts()->FontXpgList()->Items(1);
  EXPECT_FALSE(second->B()->Val());
  EXPECT_TRUE(second->B()->Available());
  EXPECT_EQ(second->U()->Val(), stuvNone);
  TCT_Xf* xf = doc.StyleSheet()->CellXfs()->XfXpgList()->Items(0);
  EXPECT_TRUE(xf->Protection()->Locked());
  EXPECT_TRUE(xf->Protection()->Hidden());
  EXPECT_TRUE(doc.StyleSheet()->CellXfs()->XfXpgList()->Items(1)->Protection()->Locked());
  EXPECT_FALSE(doc.StyleSheet()->CellXfs()->XfXpgList()->Items(1)->Protection()->Available());

  // Filled by hand: a single underline is written bare, an rgb set to 0 is
  // written, and Clear drops the colour's flag.
  TXPGDocXLSX out;
  TCT_Font* f = out.StyleSheet()->Fonts()->FontXpgList()->Add();
  f->U()->SetVal(stuvSingle);
  f->Color()->SetRgb(0);
  f->Sz()->SetVal(11);
  f->Name()->SetVal(u"Arial");
  EXPECT_EQ(Body(SavePart(out, TCT_Stylesheet::kDesc)),
            "<styleSheet>\r<fonts>\r<font>\r<name val=\"Arial\"/>\r<color rgb=\"000000\"/>\r<sz val=\"11\"/>\r<u/>\r"
            "</font>\r</fonts>\r</styleSheet>\r");
  f->Color()->Clear();
  EXPECT_FALSE(f->Color()->HasRgb());
  f->U()->Clear();
  EXPECT_EQ(Body(SavePart(out, TCT_Stylesheet::kDesc)),
            "<styleSheet>\r<fonts>\r<font>\r<name val=\"Arial\"/>\r<sz val=\"11\"/>\r</font>\r</fonts>\r"
            "</styleSheet>\r");
}

}  // namespace
}  // namespace xls
