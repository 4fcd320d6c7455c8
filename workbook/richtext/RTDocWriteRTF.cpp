/*
 * Saves a rich-text document to a stream as RTF text. SaveToStream works in two passes: the
 * Collect methods first walk the paragraphs, tables and styles to fill the font, colour and style
 * tables, then the Write methods emit the header and body, referring to those tables by number.
 * The order matters because RTF puts its tables ahead of the text and the numbers are positions in
 * them. Body output descends from WriteParas to WritePara or WriteTable, and table cells call
 * WriteParas again. Lengths held in points are written in twentieths of a point, font sizes in
 * half points.
 */
#include "workbook/richtext/RTDocWriteRTF.h"

#include <cmath>
#include <string>

#include "platform/CodePage.h"
#include "platform/FileUtils.h"

namespace xls {

namespace {

constexpr std::string_view kRTDocWriteRTFGenerator = "XLSSpreadsheet_6.01.10";

// Lengths become whole numbers rounded to nearest, ties to even; values far
// outside any page are clamped instead of overflowing.
long long RTDocWriteRTFRound(double AValue) {
  // NaN has to be caught first: it fails both comparisons below and would reach the integer cast,
  // whose result is then undefined.
  if (std::isnan(AValue)) return 0;
  if (AValue > 2147483647.0) return 2147483647;
  if (AValue < -2147483648.0) return -2147483648LL;
  // nearbyint follows the current rounding mode, which by default sends ties to the even
  // neighbour: 20.5 gives 20 and 21.5 gives 22.
  return static_cast<long long>(std::nearbyint(AValue));
}

// The \uN form of a character outside 7-bit text, with \'00 as the one
// character a reader that ignores \uN shows instead (we declare \uc1).
void RTDocWriteRTFUnicode(std::string& AOut, char16_t AChar) {
  AOut += "\\u";
  AOut += std::to_string(static_cast<unsigned>(AChar));
  AOut += " \\'00";
}

// RTF's three special characters get a backslash.
bool RTDocWriteRTFSpecial(char16_t AChar) { return AChar == u'\\' || AChar == u'{' || AChar == u'}'; }

// Nil and none return an empty string, so the caller's side keyword is followed by no style word.
// A style without a case here falls back to a single line.
const char* RTDocWriteRTFBorderStyle(TST_Border AStyle) {
  switch (AStyle) {
    case stbNil:
    case stbNone: return "";
    case stbSingle: return "\\brdrs";
    case stbThick: return "\\brdrth";
    case stbDouble: return "\\brdrdb";
    case stbDotted: return "\\brdrdot";
    case stbDashed: return "\\brdrdash";
    case stbDotDash: return "\\brdrdashd";
    case stbDotDotDash: return "\\brdrdashdd";
    case stbTriple: return "\\brdrtriple";
    case stbThinThickSmallGap: return "\\brdrthtnsg";
    case stbThickThinSmallGap: return "\\brdrtnthsg";
    case stbThinThickThinSmallGap: return "\\brdrtnthtnsg";
    case stbThinThickMediumGap: return "\\brdrthtnmg";
    case stbThickThinMediumGap: return "\\brdrtnthmg";
    case stbThinThickThinMediumGap: return "\\brdrtnthtnmg";
    case stbThinThickLargeGap: return "\\brdrthtnlg";
    case stbThickThinLargeGap: return "\\brdrtnthlg";
    case stbThinThickThinLargeGap: return "\\brdrtnthtnlg";
    case stbWave: return "\\brdrwavy";
    case stbDoubleWave: return "\\brdrwavydb";
    case stbDashSmallGap: return "\\brdrdashsm";
    case stbOutset: return "\\brdroutset";
    case stbInset: return "\\brdrinset";
    default: return "\\brdrs";
  }
}

// An underline kind without a case here returns an empty string, which leaves the run without an
// underline keyword.
const char* RTDocWriteRTFUnderline(TRTDocChpUnderline AUnderline) {
  switch (AUnderline) {
    case axcuSingle: return "\\ul";
    case axcuWords: return "\\ulw";
    case axcuDouble: return "\\uldb";
    case axcuThick: return "\\ulth";
    case axcuDotted: return "\\uld";
    case axcuDottedHeavy: return "\\ulthd";
    case axcuDash: return "\\uldash";
    case axcuDashedHeavy: return "\\ulthdash";
    case axcuDashLong: return "\\ulldash";
    case axcuDashLongHeavy: return "\\ulthldash";
    case axcuDotDash: return "\\uldashd";
    case axcuDashDotHeavy: return "\\ulthdashd";
    case axcuDotDotDash: return "\\uldashdd";
    case axcuDashDotDotHeavy: return "\\ulthdashdd";
    case axcuWave: return "\\ulwave";
    case axcuWavyHeavy: return "\\ulhwave";
    case axcuWavyDouble: return "\\ululdbwave";
    default: return "";
  }
}

}  // namespace

TRTDocWriteRTF::TRTDocWriteRTF(TRTDocLogDocEditor* ADoc) : FDoc(ADoc) {}

void TRTDocWriteRTF::SaveToFile(const std::u16string& AFileName) {
  TFileStream stream(PathFromText(AFileName), fmCreate);
  SaveToStream(stream);
}

// ---- Output ----

void TRTDocWriteRTF::Write(std::string_view AText) { FStream->WriteBytes(AText); }

// Line ends in RTF source are not text, so the break only lays out the output; it also ends a
// control word written just before it.
void TRTDocWriteRTF::WriteLine(std::string_view AText) {
  Write(AText);
  Write("\r\n");
}

// Writes no delimiter after the number. What follows must begin with a backslash, brace,
// semicolon, space or line end, because a digit would be read as part of the parameter.
void TRTDocWriteRTF::WriteNumber(std::string_view AKeyword, long long AValue) {
  std::string s = "\\";
  s += AKeyword;
  s += std::to_string(AValue);
  Write(s);
}

// Font and style names go out in Windows-1252; a character that code page
// lacks is written as \uN rather than lost as "?".
void TRTDocWriteRTF::WriteName(const std::u16string& AName) {
  std::string out;
  for (char16_t c : AName) {
    if (c < 128) {
      if (RTDocWriteRTFSpecial(c)) out += '\\';
      out += static_cast<char>(c);
      continue;
    }
    bool lossy = false;
    std::string bytes = Utf16ToCodePage(kCodePageWindows1252, std::u16string_view(&c, 1), &lossy);
    if (lossy || bytes.size() != 1)
      RTDocWriteRTFUnicode(out, c);
    else
      out += bytes;
  }
  Write(out);
}

// Run text is 7-bit: specials get a backslash, everything from 128 up is
// written as \uN. Tabs and line ends would be dropped by readers as raw
// characters, so they become \tab and \line.
void TRTDocWriteRTF::WriteText(const std::u16string& AText) {
  std::string out;
  for (size_t i = 0; i < AText.size(); ++i) {
    char16_t c = AText[i];
    if (RTDocWriteRTFSpecial(c)) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == u'\t') {
      // The space ends the keyword and is swallowed by the reader, so letters after the tab cannot
      // merge with it into another control word.
      out += "\\tab ";
    } else if (c == u'\r' || c == u'\n') {
      // CR LF counts as one line end: the LF is skipped here, so "a", CR, LF, "b" gives a\line b.
      // A lone CR or a lone LF gives one \line as well.
      if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
      out += "\\line ";
    } else if (c < 128) {
      out += static_cast<char>(c);
    } else {
      RTDocWriteRTFUnicode(out, c);
    }
  }
  Write(out);
}

// ---- Collecting fonts, colours and styles ----

int32_t TRTDocWriteRTF::AddFont(const std::u16string& AName) {
  // A name already present keeps its number. The number is the position in FFontTable, which
  // WriteHeader writes as \fN, so entries must not be reordered or removed after they are added.
  auto it = FFontIndex.find(AName);
  if (it != FFontIndex.end()) return it->second;
  int32_t index = static_cast<int32_t>(FFontTable.size());
  FFontTable.push_back(AName);
  FFontIndex.emplace(AName, index);
  return index;
}

int32_t TRTDocWriteRTF::FontIndex(const std::u16string& AName) const {
  auto it = FFontIndex.find(AName);
  return it == FFontIndex.end() ? -1 : it->second;
}

void TRTDocWriteRTF::AddColor(uint32_t AColor) {
  // Colour 0 is not stored, since index 0 already stands for it. The lookup returning 0 for a
  // non-zero colour means it is not in the table yet, which keeps duplicates out.
  if (AColor != 0 && ColorIndex(AColor) == 0) FColorTable.push_back(AColor);
}

int32_t TRTDocWriteRTF::ColorIndex(uint32_t AColor) const {
  // Numbers start at 1 because WriteHeader opens the colour table with an empty entry that takes
  // number 0. The first stored colour is therefore 1, and a colour that was not collected comes
  // back as 0, the default.
  for (size_t i = 0; i < FColorTable.size(); ++i)
    if (FColorTable[i] == AColor) return static_cast<int32_t>(i) + 1;
  return 0;
}

void TRTDocWriteRTF::CollectBorderColor(const TRTDocDocPropBorder* ABorder) {
  if (ABorder != nullptr) AddColor(ABorder->Color());
}

void TRTDocWriteRTF::CollectPAP(const TRTDocPAP* APAP) {
  if (APAP == nullptr) return;
  AddColor(APAP->Color());
  CollectBorderColor(APAP->BorderLeft());
  CollectBorderColor(APAP->BorderTop());
  CollectBorderColor(APAP->BorderRight());
  CollectBorderColor(APAP->BorderBottom());
}

void TRTDocWriteRTF::CollectCHP(const TRTDocCHP* ACHP) {
  if (ACHP == nullptr) return;
  AddFont(ACHP->FontName());
  AddColor(ACHP->Color());
  AddColor(ACHP->UnderlineColor());
}

// Visits paragraphs, runs and table borders ahead of the writing pass. If a Write method starts to
// use a further colour or font property, it has to be collected here too, or its lookup will not
// find it.
void TRTDocWriteRTF::CollectParas(const TRTDocLogParas* AParas) {
  for (int32_t i = 0; i < AParas->Count(); ++i) {
    const TRTDocLogParaItem* item = AParas->GetItems(i);
    if (item->Type_() == alptPara) {
      const auto* para = static_cast<const TRTDocLogPara*>(item);
      CollectPAP(para->PAPX());
      for (int32_t r = 0; r < para->Runs()->Count(); ++r) CollectCHP(para->Runs()->GetItems(r)->CHPX());
      continue;
    }
    const auto* table = static_cast<const TRTDocTable*>(item);
    const TRTDocTAP* tap = table->TAPX();
    for (const TRTDocDocPropBorder* b : {tap->BorderLeft(), tap->BorderTop(), tap->BorderRight(), tap->BorderBottom(),
                                         tap->BorderInsideVert(), tap->BorderInsideHoriz()})
      CollectBorderColor(b);
    for (int32_t r = 0; r < table->Count(); ++r) {
      const TRTDocTableRow* row = table->GetItems(r);
      for (int32_t c = 0; c < row->Count(); ++c) {
        const TRTDocTableCell* cell = row->GetCells(c);
        if (const TRTDocTableCellProps* props = cell->Props()) {
          const TRTDocDocPropBorders* sides = props->Borders();
          for (const TRTDocDocPropBorder* b : {sides->Left(), sides->Top(), sides->Right(), sides->Bottom(),
                                               props->BorderInsideV(), props->BorderInsideH(), props->BorderTl2br(),
                                               props->BorderTr2bl()})
            CollectBorderColor(b);
        }
        // Recursion reaches the paragraphs in the cell and any tables nested among them.
        CollectParas(cell->Paras());
      }
    }
  }
}

// Matches by object identity, not by name. The result is the position in FStyles, the same number
// WriteHeader gives the style as \csN.
int32_t TRTDocWriteRTF::StyleIndex(const TRTDocStyle* AStyle) const {
  for (size_t i = 0; i < FStyles.size(); ++i)
    if (FStyles[i].second == AStyle) return static_cast<int32_t>(i);
  return -1;
}

// ---- Writing ----

void TRTDocWriteRTF::SaveToStream(TStream& AStream) {
  FStream = &AStream;
  // The master font goes in first so that on a fresh writer it takes number 0, the font \deff0 in
  // the header names as default.
  AddFont(FDoc->MasterCHP()->FontName());
  CollectParas(FDoc->Paras());
  FDoc->Styles()->GetAllStyles(FStyles);
  // WriteHeader writes character styles with their own font and colour numbers, so these must be
  // in the tables even if no run uses the style.
  for (const auto& [id, style] : FStyles) {
    if (const auto* para = dynamic_cast<const TRTDocParaStyle*>(style))
      CollectPAP(para->PAPX());
    else if (const auto* chars = dynamic_cast<const TRTDocCharStyle*>(style))
      CollectCHP(chars->CHPX());
  }

  // Must follow the collecting above, as it writes the tables out. It leaves the outermost RTF
  // group open; the closing brace after WriteParas ends it.
  WriteHeader();
  Write("{\\*\\generator ");
  Write(kRTDocWriteRTFGenerator);
  Write("}{\\generator ");
  Write(kRTDocWriteRTFGenerator);
  Write(";}");
  WriteParas(FDoc->Paras(), false);
  Write("}");
  FStream = nullptr;
}

void TRTDocWriteRTF::WriteHeader() {
  WriteLine("{\\rtf1\\fbidis\\ansi\\ansicpg0\\uc1\\deff0\\fet2");
  Write("{\\*\\ftnsep\\pard\\plain\\chftnsep }");
  Write("{\\*\\ftnsepc\\pard\\plain\\chftnsepc}");
  WriteLine("{\\fonttbl");
  for (size_t i = 0; i < FFontTable.size(); ++i) {
    Write("{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ");
    WriteName(FFontTable[i]);
    WriteLine(";}");
  }
  WriteLine("}");
  if (!FColorTable.empty()) {
    Write("{\\colortbl;");
    for (uint32_t color : FColorTable) {
      // Colours are held as 0xRRGGBB: 0x1F4E79 is written as \red31\green78\blue121.
      WriteNumber("red", (color >> 16) & 0xFF);
      WriteNumber("green", (color >> 8) & 0xFF);
      WriteNumber("blue", color & 0xFF);
      WriteLine(";");
    }
    WriteLine("}");
  }
  if (!FStyles.empty()) {
    Write("{\\stylesheet\r\n");
    // The index counts styles of every kind, although only character styles are written. With a
    // paragraph style at 0 and a character style at 1, the sheet holds just \cs1, which agrees
    // with StyleIndex.
    for (size_t i = 0; i < FStyles.size(); ++i) {
      const auto* style = dynamic_cast<const TRTDocCharStyle*>(FStyles[i].second);
      if (style == nullptr) continue;
      Write("{\\*\\cs" + std::to_string(i) + " ");
      // No paragraph properties are passed, so the style's values are laid over the master's
      // alone.
      WriteCHP(nullptr, style->CHPX());
      Write(" ");
      WriteName(style->Name());
      Write(";}\r\n");
    }
    Write("}");
  }
}

void TRTDocWriteRTF::WriteParas(const TRTDocLogParas* AParas, bool AInTable) {
  for (int32_t i = 0; i < AParas->Count(); ++i) {
    const TRTDocLogParaItem* item = AParas->GetItems(i);
    if (item->Type_() == alptTable) {
      WriteTable(static_cast<const TRTDocTable*>(item));
      continue;
    }
    WritePara(static_cast<const TRTDocLogPara*>(item), AInTable);
    // The last paragraph of a cell gets no \par, because the \cell that WriteTable writes next
    // ends it; a \par there would add an empty paragraph.
    if (!(AInTable && i == AParas->Count() - 1)) Write("\\par");
  }
}

void TRTDocWriteRTF::WritePara(const TRTDocLogPara* APara, bool AInTable) {
  WriteLine("\\pard");
  // After \pard, which resets the paragraph to the body: before it, the
  // paragraph would leave the table for readers.
  if (AInTable) Write("\\intbl");
  WriteParaProps(APara);
  const TRTDocPAP* pap = APara->PAPX();
  // True while a hyperlink field's result group is open. It stays open across consecutive
  // hyperlink runs and is closed before the properties of the next other run, so that these fall
  // outside the field.
  bool fieldOpen = false;
  const TRTDocCharRuns* runs = APara->Runs();
  for (int32_t i = 0; i < runs->Count(); ++i) {
    const TRTDocCharRun* run = runs->GetItems(i);
    TRTDocCharRunType type = run->Type_();
    if (type == acrtHyperlink) {
      if (!fieldOpen) {
        const TRTDocHyperlink* link = static_cast<const TRTDocCharRunHyperlink*>(run)->Hyperlink();
        Write("{\\field{\\*\\fldinst HYPERLINK ");
        if (link != nullptr) WriteText(link->Address());
        Write("}{\\fldrslt ");
        fieldOpen = true;
      }
    } else if (fieldOpen) {
      Write("}}");
      fieldOpen = false;
    }
    // WriteCHP switches properties such as \b on but does not write their off forms. Without this
    // reset, bold from one text run would carry over into the next.
    if (type == acrtText || type == acrtHyperlink || type == acrtSimpleField) Write("\\plain");
    WriteCHP(pap, run->CHPX());
    switch (type) {
      case acrtText:
      case acrtHyperlink:
        // Ends the last control word of WriteCHP. Without the space, the text "12" after \f0 would
        // be read as font 12 followed by a further digit-free gap.
        Write(" ");
        WriteText(run->Text());
        break;
      case acrtTab: Write("\\tab"); break;
      case acrtBreak:
        switch (static_cast<const TRTDocCharRunBreak*>(run)->BreakType()) {
          case acrbtLineBreak: Write("\\line"); break;
          case acrbtPageBreak: Write("\\page"); break;
          case acrbtColumn: Write("\\column"); break;
          default: break;
        }
        break;
      default: break;
    }
  }
  // A link at the end of the paragraph is closed here, which balances the braces and keeps the
  // following \par or \cell outside the field.
  if (fieldOpen) Write("}}");
}

void TRTDocWriteRTF::WriteParaProps(const TRTDocLogPara* APara) {
  TRTDocParaData data;
  APara->SetupParaData(data);
  static const char* const kAlign[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
  // An alignment outside the four known values writes nothing, leaving the default that \pard has
  // just set. The array order must match the enum's values.
  int align = static_cast<int>(data.Alignment());
  if (align >= 0 && align < 4) Write(kAlign[align]);
  WriteNumber("cbpat", ColorIndex(data.Color()));
  // Zero values are left out here and below because \pard has already reset them. Points times 20
  // gives twips: an indent of 36 points is \li720.
  if (data.IndentLeft() != 0) WriteNumber("li", RTDocWriteRTFRound(data.IndentLeft() * 20));
  if (data.IndentRight() != 0) WriteNumber("ri", RTDocWriteRTFRound(data.IndentRight() * 20));
  if (data.IndentFirstLine() != 0) WriteNumber("fi", RTDocWriteRTFRound(data.IndentFirstLine() * 20));
  // RTF expresses a hanging indent as a negative first-line indent, so 18 points becomes \fi-360.
  if (data.IndentHanging() != 0) WriteNumber("fi", RTDocWriteRTFRound(-(data.IndentHanging() * 20)));
  if (data.LineSpacing() != 0) {
    // With \slmult1 the value counts 240ths of a single line, so a spacing of 1.5 is written as
    // \sl360.
    WriteNumber("sl", RTDocWriteRTFRound(data.LineSpacing() * 240));
    WriteNumber("slmult", 1);
  }
  if (data.SpaceBefore() != 0) WriteNumber("sb", RTDocWriteRTFRound(data.SpaceBefore() * 20));
  if (data.SpaceAfter() != 0) WriteNumber("sa", RTDocWriteRTFRound(data.SpaceAfter() * 20));
  const TRTDocDocPropBorders* b = data.Borders();
  const std::pair<const char*, const TRTDocDocPropBorder*> sides[] = {
      {"\\brdrl", b->Left()}, {"\\brdrt", b->Top()}, {"\\brdrr", b->Right()}, {"\\brdrb", b->Bottom()}};
  for (const auto& [keyword, border] : sides) {
    if (border == nullptr) continue;
    Write(keyword);
    WriteBorderDef(border);
  }
}

// RTF applies these words to the side named last, so the caller must write the side keyword, such
// as \brdrl or \clbrdrl, immediately before. A width of 0.5 points gives \brdrw10.
void TRTDocWriteRTF::WriteBorderDef(const TRTDocDocPropBorder* ABorder) {
  Write(RTDocWriteRTFBorderStyle(ABorder->Style()));
  WriteNumber("brdrw", RTDocWriteRTFRound(ABorder->Width() * 20));
  WriteNumber("brsp", RTDocWriteRTFRound(ABorder->Space() * 20));
  WriteNumber("brdrcf", ColorIndex(ABorder->Color()));
}

void TRTDocWriteRTF::WriteCHP(const TRTDocPAP* APAP, const TRTDocCHP* ACHP) {
  const TRTDocCHP* master = FDoc->MasterCHP();
  TRTDocStyle* paraStyle = APAP ? APAP->Style() : nullptr;
  // With neither run properties nor a paragraph style there is nothing to layer, so the master's
  // font and size are enough.
  if (ACHP == nullptr && paraStyle == nullptr) {
    WriteNumber("f", FontIndex(master->FontName()));
    WriteNumber("fs", RTDocWriteRTFRound(master->Size() * 2));
    return;
  }
  TRTDocFontDataDoc font;
  // Later layers override earlier ones: master, then paragraph style, then the run's own
  // properties. Changing the order would let a style override direct formatting.
  font.Clear();
  font.Apply(*master);
  if (paraStyle != nullptr) font.Apply(paraStyle);
  if (ACHP != nullptr) font.Apply(*ACHP);
  if (font.Bold()) Write("\\b");
  if (font.Italic()) Write("\\i");
  if (font.StrikeOut()) Write("\\strike");
  WriteNumber("cf", ColorIndex(font.Color()));
  Write(RTDocWriteRTFUnderline(font.Underline()));
  WriteNumber("ulc", ColorIndex(font.ULColor()));
  if (font.SubSuperscript() == axcssSubscript) Write("\\sub");
  if (font.SubSuperscript() == axcssSuperscript) Write("\\super");
  // The size the run is set in, in half points: a reader shrinks sub- and
  // superscript itself, and a half-point size (10.5) must come back as it
  // was.
  const double size = font.SubSuperscript() != axcssNone ? font.Size() / 0.65 : font.Size();
  // A superscript run with a size of 6.5 gives 6.5 / 0.65 = 10 and is written as \fs20; a normal
  // run of 10.5 is written as \fs21.
  WriteNumber("fs", RTDocWriteRTFRound(size * 2));
  if (ACHP != nullptr && ACHP->Style() != nullptr) WriteNumber("cs", StyleIndex(ACHP->Style()));
  WriteNumber("f", FontIndex(font.Name()));
}

void TRTDocWriteRTF::WriteCellBorder(std::string_view AKeyword, const TRTDocDocPropBorder* ACellBorder,
                                     const TRTDocDocPropBorder* ATableBorder) {
  Write(AKeyword);
  // The cell's own border takes precedence; the table's border is the fallback when the cell has
  // none.
  const TRTDocDocPropBorder* border = ACellBorder ? ACellBorder : ATableBorder;
  if (border == nullptr) {
    Write("\\brdrs");
    return;
  }
  if (border->Style() == stbNone) return;
  Write("\\brdrs");
  WriteBorderDef(border);
}

void TRTDocWriteRTF::WriteTable(const TRTDocTable* ATable) {
  const TRTDocTAP* tap = ATable->TAPX();
  const int32_t rowCount = ATable->Count();
  for (int32_t r = 0; r < rowCount; ++r) {
    const TRTDocTableRow* row = ATable->GetItems(r);
    // Every row is a group of its own: first the definitions of all its cells, then their
    // contents, then \row. Readers need the cell edges before the text that goes into them.
    Write("{\\pard\\intbl\\trowd\\trftsWidth3");
    if (row->AHeight() > 0) WriteNumber("trrh", RTDocWriteRTFRound(row->AHeight() * 20));
    double sum = 0;
    const int32_t cellCount = row->Count();
    for (int32_t c = 0; c < cellCount; ++c) {
      const TRTDocTableCell* cell = row->GetCells(c);
      const TRTDocTableCellProps* props = cell->Props();
      const TRTDocDocPropBorders* own = props ? props->Borders() : nullptr;
      const bool firstCell = c == 0;
      const bool lastCell = c == cellCount - 1;
      // The left edge is written for the first cell alone. An edge between two cells is written as
      // the right border of the cell on its left, from the inside-vertical border, and the last
      // cell takes the outer right border.
      auto sideBorders = [&]() {
        if (firstCell) WriteCellBorder("\\clbrdrl", own ? own->Left() : nullptr, tap->BorderLeft());
        if (lastCell) WriteCellBorder("\\clbrdrr", own ? own->Right() : nullptr, tap->BorderRight());
        if (!lastCell)
          WriteCellBorder("\\clbrdrr", props ? props->BorderInsideV() : nullptr, tap->BorderInsideVert());
      };
      // Top and bottom edges depend on the row. In a table of three rows, row 0 gets the outer top
      // and an inner bottom, row 1 an inner bottom, and row 2 the outer bottom. A single row takes
      // both outer edges.
      if (r == 0) {
        sideBorders();
        WriteCellBorder("\\clbrdrt", own ? own->Top() : nullptr, tap->BorderTop());
      }
      if (r == rowCount - 1) {
        sideBorders();
        WriteCellBorder("\\clbrdrb", own ? own->Bottom() : nullptr, tap->BorderBottom());
      }
      if (r != rowCount - 1) {
        sideBorders();
        WriteCellBorder("\\clbrdrb", props ? props->BorderInsideH() : nullptr, tap->BorderInsideHoriz());
      }
      TRTDocTableCellFlags flags = cell->Flags();
      // Vertically merged cells are still defined and still get a \cell; the first is marked as
      // the start and the others as continuing it, so the column count stays the same in each of
      // these rows.
      if (flags.Contains(atcfMergedRoot))
        Write("\\clvmgf");
      else if (flags.Contains(atcfMerged) || flags.Contains(atcfMergedLast))
        Write("\\clvmrg");
      Write("\\clftsWidth3");
      WriteNumber("clwWidth", RTDocWriteRTFRound(cell->Width() * 20));
      sum += cell->Width();
      // \cellx gives the cell's right edge, not its width, and closes its definition, so borders,
      // merge marks and width must come before it. Widths of 100 and 50 points give \cellx2000 and
      // \cellx3000.
      WriteNumber("cellx", RTDocWriteRTFRound(sum) * 20);
    }
    // Contents follow in the same order as the definitions, with one \cell for each \cellx, which
    // is how a reader pairs them. An empty cell still writes its \cell.
    for (int32_t c = 0; c < cellCount; ++c) {
      WriteParas(row->GetCells(c)->Paras(), true);
      Write("\\cell");
    }
    Write("\\row\r\n}");
  }
}

}  // namespace xls
