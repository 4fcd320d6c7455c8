/*
 * Turns a stream of RTF bytes into the paragraphs, runs and tables of a document. Parse takes one
 * byte at a time and routes it to group handling, a control word or a character; characters end in
 * the current destination or in the pending text FText. FCHP and FPAP hold the formatting in
 * force, which PushGroup and PopGroup save and restore with the reading state. FlushText makes a
 * run of the pending text and must come before the formatting changes, since the run takes the
 * settings of that moment. CurrentPara and the table methods choose the paragraph list that
 * receives it.
 */
#include "workbook/richtext/RTDocReadRTF.h"

#include <cstdio>
#include <filesystem>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "platform/Unicode.h"
#include "workbook/richtext/RTFDestinations.h"

namespace xls {

namespace {

constexpr size_t kRtfReadChunk = 64 * 1024;
// Letters beyond this count are read from the input but not stored, so a very long word cannot
// grow the string without limit.
constexpr int32_t kRtfMaxKeywordLength = 32;

bool RtfIsLetter(int AByte) { return (AByte >= 'a' && AByte <= 'z') || (AByte >= 'A' && AByte <= 'Z'); }
bool RtfIsDigit(int AByte) { return AByte >= '0' && AByte <= '9'; }

// Answers -1 for a byte that is no hex digit, which Parse turns into error 4.
int RtfHexValue(int AByte) {
  if (AByte >= '0' && AByte <= '9') return AByte - '0';
  if (AByte >= 'a' && AByte <= 'f') return AByte - 'a' + 10;
  if (AByte >= 'A' && AByte <= 'F') return AByte - 'A' + 10;
  return -1;
}

// Only for these code pages does ParseByte hold a byte back as the possible first half of a
// two-byte character.
bool RtfIsDoubleByteCodePage(int32_t ACodePage) {
  return ACodePage == 932 || ACodePage == 936 || ACodePage == 949 || ACodePage == 950 || ACodePage == 1361;
}

}  // namespace

// The working sets are built on the editor's master sets, so a property the RTF never names falls
// back to the master's value. Code page 1252 stands until \ansicpg names another.
TRTDocReadRTF::TRTDocReadRTF(TRTDocLogDocEditor* AEditor)
    : FDoc(AEditor),
      FStack(std::make_unique<TRTFStack>()),
      FTableStack(std::make_unique<TRtfTableStack>()),
      FCHP(std::make_unique<TRTDocCHP>(AEditor->MasterCHP())),
      FPAP(std::make_unique<TRtfPAP>(AEditor->MasterPAP())),
      FFontTable(std::make_unique<TRtfDestFontTable>(this)),
      FColorTable(std::make_unique<TRtfDestColorTable>(this)) {
  SetCodePage(1252);
}

TRTDocReadRTF::~TRTDocReadRTF() {
  // Destinations on the stack may refer to the tables: free them first.
  FStack->Clear();
}

// Always throws. The codes used here are 1 for a closing brace without a group, 2 for groups or
// tables nested too deeply, 3 for input that ends inside a group, 4 for a bad hex digit, 7 for
// input that ends inside a control word and 8 for a number out of range.
void TRTDocReadRTF::Fail(int32_t ACode) {
  char text[64];
  std::snprintf(text, sizeof(text), "Error while reading RTF document (%d)", static_cast<int>(ACode));
  // What was read stays in the document, the pending text included.
  try {
    // A second failure while saving the pending text is swallowed, so the caller gets the code of
    // the first one.
    FlushLeadByte();
    FlushText();
  } catch (const EXLSException&) {
  }
  throw EXLSException(std::string_view(text));
}

// Pending text is not flushed here. Text still in FText would become part of the new link, so the
// caller has to call this when FText is empty, as it is right after a group opens or closes.
void TRTDocReadRTF::SetCurrHyperlink(TRTDocHyperlink* AHyperlink) {
  FCurrHyperlink = AHyperlink;
  FCharRunType = AHyperlink ? acrtHyperlink : acrtText;
}

void TRTDocReadRTF::LoadFromFile(const std::u16string& AFileName) {
  TFileStream stream(std::filesystem::path(AFileName), fmOpenRead);
  LoadFromStream(stream);
}

void TRTDocReadRTF::LoadFromStream(TStream& AStream) {
  // The document is emptied first, and every pointer into it is then reset, because the tables,
  // rows and cells of an earlier load no longer exist.
  FDoc->Clear();
  FText.clear();
  // The previous load's places in the document are gone with its paragraphs.
  FStack->Clear();
  FTableStack->Clear();
  FTableStack->ClearRow();
  FCurrPara = nullptr;
  FCurrTable = nullptr;
  FCurrRow = nullptr;
  FCurrCell = nullptr;
  FRowDefBorder = nullptr;
  FCurrHyperlink = nullptr;
  FCharRunType = acrtText;
  cGroup = 0;
  FRDS = rdsNorm;
  FRIS = risNorm;
  fSkipDestIfUnk = false;
  cbBin = 0;
  FHexDigits = 0;
  FUnicodeSkip = 1;
  FFallbackLeft = 0;
  FLeadByte = -1;
  SetCodePage(1252);

  FInput = &AStream;
  FBuffer.resize(kRtfReadChunk);
  FBufPos = FBufLen = 0;
  FUnget = -1;
  // The stream belongs to the caller, so the pointer to it is dropped on every way out, including
  // an exception from Parse.
  auto detach = OnScopeExit([&] { FInput = nullptr; });
  Parse();
}

// Answers the next byte as 0 to 255, or -1 at the end of the input. A byte that was put back comes
// first; there is room for one only, so two bytes cannot be put back in a row.
int TRTDocReadRTF::NextByte() {
  if (FUnget >= 0) {
    const int b = FUnget;
    FUnget = -1;
    return b;
  }
  if (FBufPos >= FBufLen) {
    const int64_t n = FInput->Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
    // A failed read that reports a negative count is treated like the end of the stream.
    if (n <= 0) return -1;
    FBufLen = static_cast<size_t>(n);
    FBufPos = 0;
  }
  return FBuffer[FBufPos++];
}

void TRTDocReadRTF::Parse() {
  for (;;) {
    const int c = NextByte();
    if (c < 0) break;
    // Binary bytes are tested before anything else, so a brace or backslash among them is data.
    // They skip the code page and go on as values 0 to 255, and they are counted even when
    // ParseChar drops them.
    if (FRIS == risBin) {
      ParseChar(static_cast<char16_t>(c));
      if (--cbBin <= 0) FRIS = risNorm;
      continue;
    }
    if (FRIS == risHex) {
      const int v = RtfHexValue(c);
      if (v < 0) Fail(4);
      FHexValue = FHexValue * 16 + v;
      if (++FHexDigits == 2) {
        FRIS = risNorm;
        ParseByte(static_cast<uint8_t>(FHexValue));
      }
      continue;
    }
    switch (c) {
      case '{': PushGroup(); break;
      case '}': PopGroup(); break;
      case '\\': ParseKeyword(); break;
      // Line ends in the RTF source carry no text; a paragraph ends by a control word.
      case '\r':
      case '\n': break;
      case ';': {
        TRtfDestination* dest = FStack->CurrDest();
        if (FRDS == rdsSkip) break;
        // In document text a semicolon is an ordinary character. In a destination such as the font
        // or colour table it closes one entry.
        if (!dest || dest->HasDocText()) {
          ParseByte(';');
        } else {
          FlushLeadByte();
          FFallbackLeft = 0;
          dest->EndComposedValue();
        }
        break;
      }
      default: ParseByte(static_cast<uint8_t>(c)); break;
    }
  }
  FlushLeadByte();
  if (cGroup > 0) Fail(3);
}

// ---- Groups ----

void TRTDocReadRTF::PushGroup() {
  // The text before the brace belongs to the outer group, so it is flushed before the state is
  // saved and can change.
  FlushLeadByte();
  FlushText();
  // The limit is checked before anything is pushed, so the stack and cGroup still agree when this
  // fails.
  if (cGroup >= kMaxGroupDepth) Fail(2);
  FFallbackLeft = 0;
  TRTFStackItem& item = FStack->Push();
  item.FRDS = FRDS;
  item.FRIS = FRIS;
  item.FUnicodeSkip = FUnicodeSkip;
  // Empty sets are the common case of deep nesting: no copy for them.
  if (FCHP->Count() > 0) {
    item.FCHP = std::make_unique<TRTDocCHP>(FCHP->Master());
    item.FCHP->Assign(*FCHP);
  }
  // Unlike the character set, the paragraph state is saved even when it holds no properties,
  // because it also carries fields such as FInTable, FTblNesting and FBorderTarget.
  item.FPAP = std::make_unique<TRtfPAP>(FPAP->Master());
  item.FPAP->AssignAll(*FPAP);
  FRIS = risNorm;
  ++cGroup;
  if (TRtfDestination* dest = FStack->CurrDest()) dest->BeginGroup();
}

void TRTDocReadRTF::PopGroup() {
  // The group's text has to become a run while the group's own formatting is still in FCHP and
  // FPAP; after the restore below it would take the outer formatting.
  FlushLeadByte();
  FlushText();
  FFallbackLeft = 0;
  if (FStack->Count() == 0) Fail(1);
  // EndGroup is sent while the item is still on the stack. EndDest comes last, for a destination
  // set in this very group, when the outer state is back in force.
  if (TRtfDestination* dest = FStack->CurrDest()) dest->EndGroup();
  std::unique_ptr<TRTFStackItem> item = FStack->Pop();
  FRDS = item->FRDS;
  FRIS = item->FRIS;
  FUnicodeSkip = item->FUnicodeSkip;
  // No saved set means that the set was empty when the group opened, so it is emptied again.
  if (item->FCHP)
    FCHP->Assign(*item->FCHP);
  else
    FCHP->Clear();
  FPAP->AssignAll(*item->FPAP);
  --cGroup;
  if (item->FDest) item->FDest->EndDest();
  // item (with a destination it owns) is freed here.
}

// ---- Control words ----

void TRTDocReadRTF::ParseKeyword() {
  int c = NextByte();
  if (c < 0) Fail(7);
  std::string word;
  int32_t param = 0;
  bool hasParam = false;
  // A control symbol is one non-letter, such as \* or \', and takes neither a number nor a space
  // after it, so that space remains text.
  if (!RtfIsLetter(c)) {
    word.assign(1, static_cast<char>(c));
  } else {
    bool tooLong = false;
    while (c >= 0 && RtfIsLetter(c)) {
      if (static_cast<int32_t>(word.size()) < kRtfMaxKeywordLength)
        word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      else
        tooLong = true;
      c = NextByte();
    }
    // A word longer than any known one matches none.
    if (tooLong) word += '#';
    bool negative = false;
    if (c == '-') {
      negative = true;
      c = NextByte();
      if (c < 0) Fail(7);
    }
    if (c >= 0 && RtfIsDigit(c)) {
      int64_t value = 0;
      while (c >= 0 && RtfIsDigit(c)) {
        value = value * 10 + (c - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however many digits
        // follow. 2147483648 passes only with a minus sign, as -2147483648 fits 32 bits and the
        // positive number does not.
        if (value > 2147483648LL || (!negative && value > 2147483647LL)) Fail(8);
        c = NextByte();
      }
      param = static_cast<int32_t>(negative ? -value : value);
      hasParam = true;
    }
    // One space ends the word and is consumed as part of it. Any other byte belongs to what
    // follows and is put back.
    if (c >= 0 && c != ' ') UngetByte(c);
  }
  TranslateKeyword(word, param, hasParam);
}

// Carries out one control word: the code page and fallback cases are settled first, then the
// keyword table says whether it is a character, a destination, a property or a special action.
// AHasParam tells a missing number from an explicit 0.
void TRTDocReadRTF::TranslateKeyword(const std::string& AWord, int32_t AParam, bool AHasParam) {
  // A double-byte character may come as two \'hh escapes.
  if (AWord != "'") FlushLeadByte();
  // The fallback of a \uN: a control word counts as one character (a \'hh
  // is counted when its byte comes).
  if (FFallbackLeft > 0 && AWord != "'") {
    --FFallbackLeft;
    fSkipDestIfUnk = false;
    return;
  }
  if (AWord == "ansicpg") {
    fSkipDestIfUnk = false;
    if (AHasParam) SetCodePage(AParam);
    return;
  }
  const int32_t index = RtfFindKeyword(AWord);
  if (index < 0) {
    // After \* an unknown word makes the rest of the group skipped, until PopGroup restores FRDS.
    // Without \* only the word itself is ignored and the group's text is kept.
    if (fSkipDestIfUnk) FRDS = rdsSkip;
    fSkipDestIfUnk = false;
    return;
  }
  fSkipDestIfUnk = false;
  const TSYM& sym = RtfKeyword(index);
  switch (sym.KWD) {
    case kwdChar: ParseChar(static_cast<char16_t>(sym.idx)); break;
    case kwdDest:
      if (FRDS != rdsSkip) ChangeDest(static_cast<TRtfIDEST>(sym.idx));
      break;
    // A word without a number takes the default of its table entry.
    case kwdProp: ApplyProperty(sym, AHasParam ? AParam : sym.dflt, AHasParam); break;
    case kwdSpec:
      switch (sym.idx) {
        case ipfnBin:
          // Binary data is consumed even in a skipped group.
          if (AHasParam && AParam > 0) {
            FRIS = risBin;
            cbBin = AParam;
          }
          break;
        case ipfnHex:
          if (FRDS != rdsSkip) {
            FRIS = risHex;
            FHexValue = 0;
            FHexDigits = 0;
          }
          break;
        case ipfnSkipDest:
          if (FRDS != rdsSkip) fSkipDestIfUnk = true;
          break;
        default: break;
      }
      break;
  }
}

// Gives the group on top of the stack a new destination. Words outside any group are ignored, and
// an unwanted destination switches the group to skipping.
void TRTDocReadRTF::ChangeDest(TRtfIDEST ADest) {
  if (FStack->Count() == 0) return;
  TRtfDestination* curr = FStack->CurrDest();
  std::unique_ptr<TRtfDestination> dest;
  switch (ADest) {
    case idestFontTbl:
      // The font and colour tables belong to the reader and outlive their group, because later
      // text looks up fonts and colours in them; the stack therefore gets the pointer without
      // ownership.
      FStack->SetTOSDest(FFontTable.get(), nullptr);
      FFontTable->BeginDest();
      return;
    case idestColorTbl:
      FStack->SetTOSDest(FColorTable.get(), nullptr);
      FColorTable->BeginDest();
      return;
    case idestPict: dest = std::make_unique<TRtfDestPict>(this); break;
    case idestField: dest = std::make_unique<TRtfDestField>(this); break;
    case idestFieldInstr:
    case idestFieldResult: {
      // A field's parts share one destination, held by the enclosing group, which moves from field
      // to instruction to result. A part that comes out of that order is skipped.
      TRTFStackItem* below = FStack->PeekL2();
      const TRtfIDEST need = ADest == idestFieldInstr ? idestField : idestFieldInstr;
      if (below && below->FDest && below->FDest->Type_() == need)
        below->FDest->ChangeType(ADest);
      else
        FRDS = rdsSkip;
      return;
    }
    case idestStylesheet: dest = std::make_unique<TRtfDestStylesheet>(this); break;
    case idestAnnotation:
    case idestAnnStart:
    case idestAnnEnd: dest = std::make_unique<TRtfDestComment>(this, ADest); break;
    case idestAnnRef:
      if (!curr || curr->Type_() != idestAnnotation) return;
      dest = std::make_unique<TRtfDestStringParam>(this, ADest);
      dest->SetParentDest(curr);
      break;
    case idestAnnTime:
    case idestAnnDate:
    case idestAnnAuthor:
    case idestAnnInitials:
    case idestGenerator: dest = std::make_unique<TRtfDestStringParam>(this, ADest); break;
    // These words set no destination of their own, so the contents of the group are read as if the
    // word were absent.
    case idestShpPict:
    case idestNestTableProps: return;
    default: FRDS = rdsSkip; return;
  }
  // A second destination word in one group ends the first destination.
  if (TRtfDestination* previous = FStack->Top()->FDest) previous->EndDest();
  // The plain pointer is taken first because the move hands ownership to the stack.
  TRtfDestination* raw = dest.get();
  FStack->SetTOSDest(raw, std::move(dest));
  raw->BeginDest();
}

// ---- Properties ----

void TRTDocReadRTF::ApplyProperty(const TSYM& ASym, int32_t AParam, bool AHasParam) {
  const auto prop = static_cast<TRtfIPROP>(ASym.idx);
  // Unicode characters and their skip count are character-level, wherever
  // they stand (a font name or a field instruction may hold them too).
  if (prop == ipropUnicode) {
    // \u without a number names no character.
    if (FRDS == rdsSkip || !AHasParam) return;
    ParseChar(static_cast<char16_t>(AParam & 0xFFFF));
    FFallbackLeft = FUnicodeSkip;
    return;
  }
  if (prop == ipropUnicodeSkip) {
    if (AParam >= 0) FUnicodeSkip = AParam;
    return;
  }
  TRtfDestination* dest = FStack->CurrDest();
  // A destination without document text interprets property words itself, so they do not touch the
  // document's formatting.
  if (dest && !dest->HasDocText()) {
    if (FRDS != rdsSkip) dest->ApplyKeyword(ASym, AParam, AHasParam);
    return;
  }
  // The text before the end of a cell belongs to that cell, also where no
  // \intbl said so.
  if ((prop == ipropCell || prop == ipropNestCell) && FRDS != rdsSkip) FPAP->FInTable = true;
  // Flushed before any property is changed, so the pending text keeps the old formatting. It also
  // keeps tabs and breaks, which are added straight to the paragraph, behind the text that
  // precedes them.
  FlushText();
  if (FRDS == rdsSkip) return;
  // Each step answers whether it knew the property, and the last one takes all that remain.
  if (ApplyParaProperty(prop, AParam)) return;
  if (ApplyCharProperty(prop, AParam)) return;
  ApplyReaderProperty(prop, AParam);
}

// RTF lengths are twentieths of a point, so 720 becomes 36 points. Line spacing is divided by 240
// and becomes a factor: 360 gives 1.5.
bool TRTDocReadRTF::ApplyParaProperty(TRtfIPROP AProp, int32_t AParam) {
  switch (AProp) {
    case ipropLeftInd: FPAP->SetIndentLeft(AParam / 20.0); return true;
    case ipropRightInd: FPAP->SetIndentRight(AParam / 20.0); return true;
    case ipropFirstInd:
      if (AParam > 0)
        FPAP->SetIndentFirstLine(AParam / 20.0);
      else
        FPAP->SetIndentHanging(-AParam / 20.0);
      return true;
    case ipropJust:
      if (AParam >= axptaLeft && AParam <= axptaJustify) FPAP->SetAlignment(static_cast<TRTDocPapTextAlign>(AParam));
      return true;
    case ipropSpaceBefore: FPAP->SetSpaceBefore(AParam / 20.0); return true;
    case ipropSpaceAfter: FPAP->SetSpaceAfter(AParam / 20.0); return true;
    case ipropLineSpacing: FPAP->SetLineSpacing(AParam / 240.0); return true;
    case ipropParaShading: FPAP->SetColor(FColorTable->Color(AParam, FPAP->Color())); return true;
    default: return false;
  }
}

bool TRTDocReadRTF::ApplyCharProperty(TRtfIPROP AProp, int32_t AParam) {
  TRTDocCHP* master = FDoc->MasterCHP();
  switch (AProp) {
    case ipropBold: FCHP->SetBold(AParam == 1); return true;
    case ipropItalic: FCHP->SetItalic(AParam == 1); return true;
    case ipropUnderline: FCHP->SetUnderline(AParam == 1 ? axcuSingle : axcuNone); return true;
    case ipropUnderlineNone: FCHP->SetUnderline(axcuNone); return true;
    case ipropUnderlineColor: FCHP->SetUnderlineColor(FColorTable->Color(AParam, master->UnderlineColor())); return true;
    case ipropUnderlineKind: {
      // Only the low seven bits name the kind. Kinds 1 to 16 map to the enumeration one place
      // higher, from axcuWords (2) to axcuWavyDouble (17); other values leave the underline as it
      // is.
      const int32_t kind = AParam & 0x7F;
      if (kind >= 1 && kind <= 16) FCHP->SetUnderline(static_cast<TRTDocChpUnderline>(kind + 1));
      return true;
    }
    // Font sizes come in half points, so 24 is 12 points.
    case ipropFontSize: FCHP->SetSize(AParam / 2.0); return true;
    case ipropCharFill: FCHP->SetFillColor(FColorTable->Color(AParam, master->FillColor())); return true;
    case ipropSub: FCHP->SetSubSuperscript(axcssSubscript); return true;
    case ipropSuper: FCHP->SetSubSuperscript(axcssSuperscript); return true;
    case ipropNoSuperSub: FCHP->SetSubSuperscript(axcssNone); return true;
    case ipropRaise: FCHP->SetSubSuperscript(AParam > 0 ? axcssSuperscript : axcssNone); return true;
    case ipropLower: FCHP->SetSubSuperscript(AParam > 0 ? axcssSubscript : axcssNone); return true;
    case ipropStrike: FCHP->SetStrikeTrough(AParam == 1); return true;
    case ipropColor: FCHP->SetColor(FColorTable->Color(AParam, master->Color())); return true;
    case ipropFont: FCHP->SetFontName(FFontTable->GetFont(AParam).FName); return true;
    default: return false;
  }
}

// The border that the last border word selected, which style, width, space and colour words then
// refine. It can be null, when nothing is selected or the row definition has no border, so callers
// test it.
TRTDocDocPropBorder* TRTDocReadRTF::CurrBorder() {
  switch (FPAP->FBorderTarget) {
    case rbtChar: return FCHP->AddBorder();
    case rbtParaTop: return FPAP->AddBorderTop();
    case rbtParaBottom: return FPAP->AddBorderBottom();
    case rbtParaLeft: return FPAP->AddBorderLeft();
    case rbtParaRight: return FPAP->AddBorderRight();
    case rbtRowDef: return FRowDefBorder;
    default: return nullptr;
  }
}

void TRTDocReadRTF::ApplyReaderProperty(TRtfIPROP AProp, int32_t AParam) {
  TRtfTableStackItem& rowDef = FTableStack->CurrItem();
  switch (AProp) {
    case ipropCharBorder:
      FCHP->AddBorder();
      FPAP->FBorderTarget = rbtChar;
      break;
    case ipropBorderTop:
      FPAP->AddBorderTop();
      FPAP->FBorderTarget = rbtParaTop;
      break;
    case ipropBorderBottom:
      FPAP->AddBorderBottom();
      FPAP->FBorderTarget = rbtParaBottom;
      break;
    case ipropBorderLeft:
      FPAP->AddBorderLeft();
      FPAP->FBorderTarget = rbtParaLeft;
      break;
    case ipropBorderRight:
      FPAP->AddBorderRight();
      FPAP->FBorderTarget = rbtParaRight;
      break;
    case ipropBorderStyle:
      // A number given to a style word (\brdrs466) names no style.
      if (AParam < stbNil || AParam > stbZigZagStitch) break;
      if (TRTDocDocPropBorder* border = CurrBorder()) border->SetStyle(static_cast<TST_Border>(AParam));
      break;
    case ipropBorderWidth:
      if (TRTDocDocPropBorder* border = CurrBorder()) border->SetWidth(AParam / 20.0);
      break;
    case ipropBorderSpace:
      if (TRTDocDocPropBorder* border = CurrBorder()) border->SetSpace(AParam / 20.0);
      break;
    case ipropBorderColor:
      if (TRTDocDocPropBorder* border = CurrBorder()) border->SetColor(FColorTable->Color(AParam, border->Color()));
      break;
    case ipropTabPos: {
      // Alignment and leader words come before the position and only wait in fields. The position
      // creates the stop from them and resets both, so the next stop starts plain.
      TRTDocLogPara* para = CurrentPara();
      TRTDocTabStop* tab = para->AddTabStops()->Add(FTabAlignment, AParam / 20.0);
      tab->SetLeader(FTabLeader);
      FTabAlignment = atsaLeft;
      FTabLeader = atslNone;
      break;
    }
    case ipropTabRight: FTabAlignment = atsaRight; break;
    case ipropTabCenter: FTabAlignment = atsaCenter; break;
    case ipropTabDecimal: FTabAlignment = atsaDecimal; break;
    case ipropLeaderDot: FTabLeader = atslDot; break;
    case ipropLeaderHyphen: FTabLeader = atslHyphen; break;
    case ipropLeaderUnderline: FTabLeader = atslUnderscore; break;
    case ipropLeaderHeavy: FTabLeader = atslHeavy; break;
    case ipropMarginLeft: FDoc->SEP()->SetMargLeft(AParam / 20.0); break;
    case ipropMarginRight: FDoc->SEP()->SetMargRight(AParam / 20.0); break;
    // The paragraph mark travels as a character in the pending text. The next property word
    // flushes it before changing anything, so it is stored under the settings in force here.
    case ipropPar: FText += u'\r'; break;
    case ipropPard:
      FPAP->ClearAll();
      FDoc->Paras()->SetAutoNumbering(anstNone);
      FInheritPara = false;
      break;
    case ipropPlain: FCHP->Clear(); break;
    case ipropInTable: FPAP->FInTable = true; break;
    case ipropTableNesting:
      // Bounds the loop in MatchTableNesting, which creates one table per missing level.
      if (AParam > kMaxTableNesting) Fail(2);
      FPAP->FTblNesting = AParam;
      if (AParam > 0) FPAP->FInTable = true;
      break;
    case ipropRowDefaults:
      FTableStack->ClearRow();
      // The pointer refers to a border in the definition just cleared, so it and the target that
      // leads to it are reset together.
      FRowDefBorder = nullptr;
      if (FPAP->FBorderTarget == rbtRowDef) FPAP->FBorderTarget = rbtNone;
      break;
    case ipropCellX: rowDef.FCellX.Add(AParam); break;
    case ipropCellShading: rowDef.FCellColor.Add(AParam); break;
    // The -1 holds the place of an uncoloured cell, so later colours still match their cells by
    // index.
    case ipropCellShadingNil: rowDef.FCellColor.Add(-1); break;
    case ipropCellBorderLeft:
      FRowDefBorder = rowDef.FBorders.AddLeft();
      FPAP->FBorderTarget = rbtRowDef;
      break;
    case ipropCellBorderTop:
      FRowDefBorder = rowDef.FBorders.AddTop();
      FPAP->FBorderTarget = rbtRowDef;
      break;
    case ipropCellBorderRight:
      FRowDefBorder = rowDef.FBorders.AddRight();
      FPAP->FBorderTarget = rbtRowDef;
      break;
    case ipropCellBorderBottom:
      FRowDefBorder = rowDef.FBorders.AddBottom();
      FPAP->FBorderTarget = rbtRowDef;
      break;
    case ipropRowHeight: rowDef.FRowHeight = AParam / 20.0; break;
    case ipropRowPadLeft:
      if (FCurrTable) FCurrTable->TAPX()->SetCellMargLeft(AParam / 20.0);
      break;
    case ipropRowPadTop:
      if (FCurrTable) FCurrTable->TAPX()->SetCellMargTop(AParam / 20.0);
      break;
    case ipropRowPadRight:
      if (FCurrTable) FCurrTable->TAPX()->SetCellMargRight(AParam / 20.0);
      break;
    case ipropRowPadBottom:
      if (FCurrTable) FCurrTable->TAPX()->SetCellMargBottom(AParam / 20.0);
      break;
    case ipropCellVertAlign:
      if (FCurrCell && AParam >= atcavTop && AParam <= atcavBottom)
        FCurrCell->SetAlignVert(static_cast<TRTDocTableCellAlignVert>(AParam));
      break;
    case ipropCell:
    case ipropNestCell:
      // Makes sure that the cell exists even when it had no text. Clearing FCurrCell then lets the
      // next text or cell word open a new one in the same row, so "a\cell\cell\row" gives a row of
      // two cells, the second empty.
      MatchTableNesting();
      EnsureRowAndCell();
      FCurrCell = nullptr;
      break;
    case ipropRow:
    case ipropNestRow:
      // The definition is applied only now, when the row has all its cells. It is not cleared
      // here.
      if (FCurrRow) ApplyRowDefinition(FCurrRow);
      FCurrRow = nullptr;
      FCurrCell = nullptr;
      break;
    case ipropTab: CurrentPara()->Runs()->AddTab(); break;
    case ipropLine: CurrentPara()->Runs()->AddBreak(acrbtLineBreak); break;
    case ipropPage: CurrentPara()->Runs()->AddBreak(acrbtPageBreak); break;
    case ipropListOverride: FDoc->Paras()->SetAutoNumbering(anstBullet); break;
    case ipropCharStyle: {
      const auto it = FStyles.find(AParam);
      if (it != FStyles.end() && it->second->Type_() == astCharRun) FCHP->SetStyle(it->second);
      break;
    }
    default: break;  // read and not kept
  }
}

// ---- Characters ----

void TRTDocReadRTF::SetCodePage(int32_t ACodePage) {
  // An unknown or unsupported number leaves the previous code page in force.
  if (ACodePage <= 0 || ACodePage > 65535 || !CodePageSupported(static_cast<uint16_t>(ACodePage))) return;
  if (ACodePage == kCodePageUtf8) return;  // RTF text is 8-bit; UTF-8 comes as \uN
  if (ACodePage == FCodePage && FByteTable.size() == 256) return;
  FCodePage = ACodePage;
  FDoubleByte = RtfIsDoubleByteCodePage(ACodePage);
  // Each byte is converted once and kept. U+FFFD marks a byte that gives no single character
  // alone, which in a double-byte code page is how ParseByte recognises a lead byte.
  FByteTable.assign(256, u'\uFFFD');
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    const std::u16string s = CodePageToUtf16(static_cast<uint16_t>(ACodePage), std::string_view(&byte, 1));
    FByteTable[static_cast<size_t>(b)] = s.size() == 1 ? s[0] : u'\uFFFD';
  }
}

void TRTDocReadRTF::ParseByte(uint8_t AByte) {
  if (FFallbackLeft > 0) {
    --FFallbackLeft;
    return;
  }
  // Tested before the ASCII case below, because a second byte may be under 0x80: in code page 932
  // the bytes 0x83 0x41 form one katakana letter.
  if (FLeadByte >= 0) {
    const char pair[2] = {static_cast<char>(FLeadByte), static_cast<char>(AByte)};
    FLeadByte = -1;
    const std::u16string s = CodePageToUtf16(static_cast<uint16_t>(FCodePage), std::string_view(pair, 2));
    for (char16_t ch : s) ParseChar(ch);
    return;
  }
  if (AByte < 0x80) {
    ParseChar(AByte);
    return;
  }
  const char16_t ch = FByteTable[AByte];
  if (ch == u'\uFFFD' && FDoubleByte) {
    FLeadByte = AByte;
    return;
  }
  ParseChar(ch);
}

// Called wherever the second byte can no longer come. The lone first byte then shows as U+FFFD
// instead of joining with an unrelated later byte.
void TRTDocReadRTF::FlushLeadByte() {
  if (FLeadByte < 0) return;
  FLeadByte = -1;
  ParseChar(u'\uFFFD');
}

// The single gate for characters: dropped in a skipped group, given to a destination that collects
// its own text, or else added to the pending document text.
void TRTDocReadRTF::ParseChar(char16_t AChar) {
  if (FRDS == rdsSkip) return;
  TRtfDestination* dest = FStack->CurrDest();
  if (dest && !dest->HasDocText()) {
    dest->ParseChar(AChar);
    return;
  }
  FText += AChar;
}

void TRTDocReadRTF::FlushText() {
  if (FText.empty()) return;
  TRTDocLogPara* para = CurrentPara();
  TRTDocCharRun* run;
  if (FCharRunType == acrtHyperlink && FCurrHyperlink) {
    // A link's run is handed its own property set at creation, even an empty one, while an
    // ordinary run gets one only when FCHP holds something.
    auto chpx = std::make_unique<TRTDocCHP>(FDoc->MasterCHP());
    chpx->Assign(*FCHP);
    run = para->Runs()->AddHyperlink(std::move(chpx), FCurrHyperlink);
  } else {
    run = para->Runs()->Add();
    if (FCHP->Count() > 0) run->AddCHPX()->Assign(*FCHP);
  }
  run->SetText(FText);
  FText.clear();
}

// ---- Where text goes ----

TRTDocLogParas* TRTDocReadRTF::LastCellParas(TRTDocTable* ATable) const {
  // Falls back to the document's own list when there is no table or it has no cell yet.
  TRTDocTableCell* cell = ATable ? ATable->LastCell() : nullptr;
  return cell ? cell->Paras() : FDoc->Paras();
}

TRTDocLogPara* TRTDocReadRTF::CurrentPara() {
  TRTDocLogParas* target;
  if (FPAP->FInTable) {
    MatchTableNesting();
    target = FCurrCell->Paras();
  } else {
    target = FDoc->Paras();
    // Text outside a table closes all open tables, so table text that follows starts a new table
    // instead of continuing the old one.
    FTableStack->Clear();
    FCurrTable = nullptr;
    FCurrRow = nullptr;
    FCurrCell = nullptr;
  }
  // The list is asked again for its last item because paragraphs may have been appended since the
  // last call. When that item is a table or the list is empty, a new paragraph is added.
  TRTDocLogParaItem* last = target->_Last();
  if (FCurrPara && last && last->Type_() == alptPara) {
    FCurrPara = static_cast<TRTDocLogPara*>(last);
    return FCurrPara;
  }
  FCurrPara = target->AppendPara();
  FInheritPara = true;
  if (FPAP->Count() > 0) FCurrPara->AddPAPX()->Assign(*FPAP);
  return FCurrPara;
}

void TRTDocReadRTF::MatchTableNesting() {
  // The stack holds one entry per open table, so its count is the current depth. Depth 0 in a
  // table paragraph counts as 1.
  const int32_t nesting = FPAP->FTblNesting < 1 ? 1 : FPAP->FTblNesting;
  TRTDocLogParas* list = FCurrTable ? LastCellParas(FCurrTable) : FDoc->Paras();
  while (FTableStack->Count() < nesting) {
    StartTable(list);
    list = FCurrCell->Paras();
  }
  while (FTableStack->Count() > nesting) {
    // Each entry is the cell that encloses the table being left, and its row and table follow from
    // it. Going from depth 2 back to 1 thus resumes in the outer cell.
    FCurrCell = FTableStack->Pop();
    FCurrRow = FCurrCell ? FCurrCell->Row() : nullptr;
    FCurrTable = FCurrRow ? FCurrRow->Table() : nullptr;
    FRowDefBorder = nullptr;
  }
  if (!FCurrTable) StartTable(list);
  // A finished cell or row has left its pointer null; here the next one is opened, so callers can
  // rely on FCurrCell.
  EnsureRowAndCell();
}

void TRTDocReadRTF::EnsureRowAndCell() {
  if (!FCurrTable) return;
  if (!FCurrRow) {
    FCurrRow = FCurrTable->Add();
    FCurrCell = nullptr;
  }
  if (!FCurrCell) FCurrCell = FCurrRow->Add();
}

void TRTDocReadRTF::StartTable(TRTDocLogParas* AList) {
  // A nested table needs a cell to stand in, so one is opened first. That cell is pushed for the
  // way back; for an outermost table the entry is null.
  EnsureRowAndCell();
  FTableStack->Push(FCurrCell);
  // The row definition in use may change with the stack, so a border pointer from the previous one
  // is dropped.
  FRowDefBorder = nullptr;
  if (FCurrTable) AList = LastCellParas(FCurrTable);
  TRTDocTable* table = AList->AddTable();
  FCurrTable = table;
  table->TAPX()->SetDefaultBorders();
  FCurrRow = table->Add();
  FCurrCell = FCurrRow->Add();
}

// Copies the collected definition to the cells by index. Each loop stops at the shorter of the two
// counts, so surplus definitions are ignored and surplus cells keep what they have.
void TRTDocReadRTF::ApplyRowDefinition(TRTDocTableRow* ARow) {
  const TRtfTableStackItem& def = FTableStack->CurrItem();
  const int32_t cells = ARow->Count();
  int32_t left = 0;
  for (int32_t i = 0; i < cells && i < def.FCellX.Count(); ++i) {
    const int32_t right = def.FCellX.GetItems(i);
    // The definition gives right edges, so a width is the distance from the previous edge: 1440
    // and 4320 make cells of 72 and 144 points. Subtracting as double avoids integer overflow with
    // extreme values.
    ARow->GetCells(i)->SetWidth((static_cast<double>(right) - left) / 20.0);
    left = right;
  }
  for (int32_t i = 0; i < cells && i < def.FCellColor.Count(); ++i) {
    const int32_t color = def.FCellColor.GetItems(i);
    if (color >= 0) ARow->GetCells(i)->AddProps()->SetFillColor(FColorTable->Color(color, kRTDocNoColor));
  }
  for (int32_t i = 0; i < cells && i < def.FBorders.Count(); ++i) {
    const TRTDocDocPropBorders* sides = def.FBorders.GetItems(i);
    // Cells without any border are passed over before AddProps, so they get no property set for
    // nothing.
    if (!sides->Assigned()) continue;
    TRTDocTableCellProps* props = ARow->GetCells(i)->AddProps();
    if (sides->Left()) props->AddBorderLeft()->Assign(*sides->Left());
    if (sides->Top()) props->AddBorderTop()->Assign(*sides->Top());
    if (sides->Right()) props->AddBorderRight()->Assign(*sides->Right());
    if (sides->Bottom()) props->AddBorderBottom()->Assign(*sides->Bottom());
  }
  // A height of zero or less is not passed on, and the row keeps its own.
  if (def.FRowHeight > 0) ARow->SetAHeight(def.FRowHeight);
}

}  // namespace xls
