/*
 * Turns the OBJ record of list boxes, drop-downs and scroll bars into fields and back. For the
 * first two, ParseOBJ keeps the sub-records next to the decoded fields and resets FChanged; a
 * setter that really alters something sets it, and Write then rebuilds the record instead of
 * repeating the sub-records. The scroll bar has no such flag: its setters edit the ftSbs bytes in
 * place and Write puts out the stored bodies. Lengths are computed before anything is written, so
 * each size calculation has to agree with the writing code beside it.
 */
#include "workbook/biff/escher/ShapeObjectControls.h"


#include "platform/LittleEndian.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/model/BIFFTokens.h"

namespace xls {

namespace {

// Bit of FOptions that marks an autofilter's drop-down. ParseOBJ drops the decoded cell link when
// it is set.
constexpr uint16_t kAutoFilterGrbit = 0x0100;

// The cell link of an ftSbsFmla body: the 6 token bytes after the token
// length (5) and 4 unused bytes; empty for any other formula.
std::vector<uint8_t> CellLinkOf(std::span<const uint8_t> ABody) {
  // The slice ends at 2 + 4 + 6 = 12, so a shorter body gives an empty link instead of a read past
  // its end.
  if (ABody.size() < 12 || ObjWord(ABody, 0) != 5) return {};
  return {ABody.begin() + 6, ABody.begin() + 12};
}

// Takes the stripped link that CellLinkOf returns: token, row word, column word. Token bytes 4, 0,
// 2, 0 after the ptgRef give row 4, column 2, both counted from 0. An empty link raises the error
// as well.
void GetLinkCell(const std::vector<uint8_t>& ALink, int32_t& ACol, int32_t& ARow) {
  if (ALink.size() < 5 || ALink[0] != xptg97Ref) throw EEscherError("Unknown SBS formula.");
  ARow = ObjWord(ALink, 1);
  ACol = ObjWord(ALink, 3);
}

}  // namespace

// ---- Scroll and list data -----------------------------------------------------

TObjSBS TObjSBS::FromBytes(std::span<const uint8_t> ABody) {
  if (ABody.size() < static_cast<size_t>(kSBSSize)) throw EEscherError("ftSbs shorter than 20 bytes");
  TObjSBS r;
  // Low word first: words 1 and 2 give 0x00020001.
  r.Reserved = static_cast<uint32_t>(ObjWord(ABody, 0) | (ObjWord(ABody, 2) << 16));
  uint16_t* const words[] = {&r.ScrollPos,  &r.MinimumValue, &r.MaximumValue, &r.ScrollWhenArrowClicked,
                             &r.ScrollWhenBarClicked, &r.Horizontal, &r.Width, &r.Options};
  // The table is in file order. Word i sits at 4 + 2 * i, so the last one, Options, is at 18 and
  // ends the 20 bytes. ToBytes has to list the fields in the same order.
  for (size_t i = 0; i < std::size(words); ++i) *words[i] = ObjWord(ABody, 4 + 2 * i);
  return r;
}

std::vector<uint8_t> TObjSBS::ToBytes() const {
  std::vector<uint8_t> b;
  AppendLE16(b, static_cast<uint16_t>(Reserved));
  AppendLE16(b, static_cast<uint16_t>(Reserved >> 16));
  for (uint16_t w : {ScrollPos, MinimumValue, MaximumValue, ScrollWhenArrowClicked, ScrollWhenBarClicked, Horizontal,
                     Width, Options})
    AppendLE16(b, w);
  return b;
}

// Without a formula the fixed part is the zero length word and four words, 2 + 8 = 10. With n
// token bytes it is 2 + 2 + 4 + n + 1 + 8 = n + 17, so a 9-byte area takes 26. WriteChanged puts
// this into the record length, so it must match SaveToStream.
int32_t TObjLBS::Size(bool AOrigSize) const {
  if (AOrigSize) return static_cast<int32_t>(FLBSOrig.size());
  return (FFormula.empty() ? 10 : static_cast<int32_t>(FFormula.size()) + 17) + TailSize();
}

void TObjLBS::LoadFromBuf(std::span<const uint8_t> ABody) {
  size_t pos = 0;
  const auto need = [&](size_t ACount) {
    // Checked before each access, because the lengths come from the data itself.
    if (pos + ACount > ABody.size()) throw EEscherError("List data (ftLbsData) shorter than it announces");
  };
  const auto word = [&] {
    need(2);
    const uint16_t w = ObjWord(ABody, pos);
    pos += 2;
    return w;
  };
  const uint16_t cbFmla = word();
  uint32_t unknown1 = 0;
  std::vector<uint8_t> formula;
  uint8_t unknown2 = 0;
  if (cbFmla != 0) {
    const uint16_t tokens = word();
    // The field holds the token length (2), an unknown dword (4), the tokens and one more byte: 9
    // token bytes need a cbFmla of at least 16.
    if (cbFmla < tokens + 7) throw EEscherError("List data (ftLbsData) formula longer than its field");
    unknown1 = word();
    unknown1 |= static_cast<uint32_t>(word()) << 16;
    need(tokens + 1u);
    formula.assign(ABody.begin() + pos, ABody.begin() + pos + tokens);
    unknown2 = ABody[pos + tokens];
    // cbFmla counts from behind its own word, so 16 leads to offset 18. Surplus bytes in the field
    // are skipped this way, and a field that runs past the body is caught by the next need.
    pos = 2 + static_cast<size_t>(cbFmla);
  }
  need(8);
  // These go straight into the members because LoadTail depends on FStyle and FEntryCount. The
  // formula and the kept body are replaced only after the tail has been read.
  FEntryCount = word();
  FSelectedEntry = word();
  FStyle = word();
  FLinkedEdit = word();
  LoadTail(ABody, pos);
  FUnknownFmlaData1 = unknown1;
  FFormula = std::move(formula);
  FUnknownFmlaData2 = unknown2;
  FLBSOrig.assign(ABody.begin(), ABody.end());
}

void TObjLBS::SaveToStream(TXLSStream& AStream) const {
  // A lone zero word stands for no formula, which LoadFromBuf reads back as cbFmla 0.
  if (FFormula.empty()) {
    AStream.WWord(0);
  } else {
    AStream.WWord(static_cast<uint16_t>(FFormula.size() + 7));
    AStream.WWord(static_cast<uint16_t>(FFormula.size()));
    AStream.WLWord(FUnknownFmlaData1);
    AStream.Write(FFormula.data(), static_cast<int32_t>(FFormula.size()));
    AStream.WByte(FUnknownFmlaData2);
  }
  for (uint16_t w : {FEntryCount, FSelectedEntry, FStyle, FLinkedEdit}) AStream.WWord(w);
  SaveTail(AStream);
}

void TObjLBSListBox::LoadTail(std::span<const uint8_t> ABody, size_t& APos) {
  FMultiselect.clear();
  // The style decides whether selection bytes exist at all, so FStyle must be loaded before this
  // is called.
  if (!IsMultiSelect()) return;
  if (APos + FEntryCount > ABody.size()) throw EEscherError("List data (ftLbsData) shorter than it announces");
  FMultiselect.assign(ABody.begin() + APos, ABody.begin() + APos + FEntryCount);
  APos += FEntryCount;
}

void TObjLBSListBox::SaveTail(TXLSStream& AStream) const {
  if (!IsMultiSelect()) return;
  // The entry count or the style may have been set since the bytes were read. Missing entries are
  // written as 0, so that exactly TailSize bytes go out.
  for (uint16_t i = 0; i < FEntryCount; ++i) AStream.WByte(i < FMultiselect.size() ? FMultiselect[i] : 0);
}

int32_t TObjLBSListBox::TailSize() const { return IsMultiSelect() ? FEntryCount : 0; }

void TObjLBSComboBox::LoadTail(std::span<const uint8_t> ABody, size_t& APos) {
  // Three words are required, the same 6 bytes that TailSize reports.
  if (APos + 6 > ABody.size()) throw EEscherError("List data (ftLbsData) shorter than it announces");
  FComboStyle = ObjWord(ABody, APos);
  FLineCount = ObjWord(ABody, APos + 2);
  FUnknown = ObjWord(ABody, APos + 4);
  APos += 6;
}

void TObjLBSComboBox::SaveTail(TXLSStream& AStream) const {
  AStream.WWord(FComboStyle);
  AStream.WWord(FLineCount);
  AStream.WWord(FUnknown);
}

// ---- List box and drop-down ---------------------------------------------------

TShapeControlListBox::TShapeControlListBox(uint16_t AObjId, bool AIsComboBox)
    : TShapeControl(AObjId, AIsComboBox ? mstCtrlComboBox : mstCtrlListBox), FIsComboBox(AIsComboBox) {
  // FChanged stays at its initial true, so a new control goes through WriteChanged; it has no
  // sub-records to repeat.
  FOptions = 0x2011;
  FOwnsObjData = true;
  FSBS.MaximumValue = 4;
  FSBS.ScrollWhenArrowClicked = 1;
  FSBS.ScrollWhenBarClicked = 5;
  FSBS.Width = 16;
  FSBS.Options = 1;
  // The kind of list data is settled here for the life of the control. SetIsAutoFilter relies on
  // it when it casts FLBS without a check.
  if (AIsComboBox) {
    auto combo = std::make_unique<TObjLBSComboBox>();
    combo->SetLineCount(10);
    FLBS = std::move(combo);
  } else {
    FLBS = std::make_unique<TObjLBSListBox>();
  }
  FLBS->SetEntryCount(10);
  FLBS->SetSelectedIndex(1);
  FLBS->SetStyle(8);
}

void TShapeControlListBox::Assign(TShapeOutsideMso& ADest) const {
  (void)ADest;
  throw EEscherError("TShapeControlListBox: Assign not implemented");
}

bool TShapeControlListBox::ParseOBJ(TBaseRecordStorage& AOBJ) {
  std::vector<TSubRec> subRecs;
  std::vector<uint8_t> macro, link, linkOrig;
  // Starts from the present values, so a record without ftSbs keeps them.
  TObjSBS sbs = FSBS;
  for (int32_t i = 0; i < AOBJ.Count(); ++i) {
    const TRecordData& sub = *AOBJ[i];
    // Kept before it is decoded, so the ftLbsData that ends the loop is among the sub-records
    // written back.
    subRecs.push_back({sub.RecId, sub.Data});
    if (sub.RecId == kFtMacro) {
      macro = sub.Data;
    } else if (sub.RecId == kFtSbs) {
      sbs = TObjSBS::FromBytes(sub.Data);
    } else if (sub.RecId == kFtSbsFmla) {
      linkOrig = sub.Data;
      link = CellLinkOf(sub.Data);
    } else if (sub.RecId == kFtCmo) {
      ReadCmo(sub.Data);
    } else if (sub.RecId == kFtLbsData) {
      // The list data runs to the end of the record: nothing after it came
      // from the file.
      FLBS->LoadFromBuf(sub.Data);
      break;
    } else if (sub.RecId != kFtEnd) {
      RaiseUnknownSubRec("Unknown record %.4X in OBJ LBS", sub.RecId);
    }
  }
  // Tested after the loop, once the ftCmo sub-record has been through ReadCmo.
  FIsComboBoxAutoFilter = FIsComboBox && (FOptions & kAutoFilterGrbit) != 0;
  // Only the decoded link is dropped. The ftSbsFmla body remains in the kept sub-records, so an
  // unchanged control still writes it.
  if (FOptions & kAutoFilterGrbit) link.clear();
  FSBS = sbs;
  FMacroFormula = std::move(macro);
  FSBSFormula = std::move(link);
  FSBSFormulaOrig = std::move(linkOrig);
  FSubRecs = std::move(subRecs);
  FOwnsObjData = true;
  FChanged = false;
  return true;
}

void TShapeControlListBox::Write(TXLSStream& AStream) {
  if (FChanged)
    WriteChanged(AStream);
  else
    WriteAsRead(AStream);
}

void TShapeControlListBox::WriteAsRead(TXLSStream& AStream) const {
  const auto ot = static_cast<uint16_t>(ObjType());
  int32_t len = 0;
  // Must add up to what the second loop writes. ftCmo is written by WriteCmo rather than copied
  // and so counts with CmoSize; the others have 4 bytes of id and length before their body.
  for (const TSubRec& s : FSubRecs) len += s.Ft == kFtCmo ? CmoSize() : 4 + static_cast<int32_t>(s.Body.size());
  AStream.WriteHeader(kRecOBJ, static_cast<uint16_t>(len));
  for (const TSubRec& s : FSubRecs) {
    if (s.Ft == kFtCmo) {
      WriteCmo(AStream, ot);
      continue;
    }
    AStream.WWord(s.Ft);
    // The length word of ftLbsData is a fixed value, not the size of its body. The real size
    // counts only in the length of the OBJ record.
    AStream.WWord(s.Ft == kFtLbsData ? kLbsDataCb : static_cast<uint16_t>(s.Body.size()));
    if (!s.Body.empty()) AStream.Write(s.Body.data(), static_cast<int32_t>(s.Body.size()));
  }
}

void TShapeControlListBox::WriteChanged(TXLSStream& AStream) const {
  // Id and length (4), token length (2), unused dword (4) and the link itself: a 6-byte link takes
  // 16 bytes.
  const int32_t linkSize = FSBSFormula.empty() ? 0 : static_cast<int32_t>(FSBSFormula.size()) + 10;
  // Size(false) is needed here, as the list data is rebuilt and may differ in length from the body
  // read. The last 4 bytes are the closing zeros that only a drop-down gets.
  const int32_t len = CmoSize() + 4 + kSBSSize + SubRecSize(FMacroFormula) + linkSize + 4 + FLBS->Size(false) +
                      (FIsComboBox ? 4 : 0);
  AStream.WriteHeader(kRecOBJ, static_cast<uint16_t>(len));
  WriteCmo(AStream, static_cast<uint16_t>(ObjType()));
  WriteSubRec(AStream, kFtSbs, FSBS.ToBytes());
  WriteSubRec(AStream, kFtMacro, FMacroFormula);
  if (!FSBSFormula.empty()) {
    AStream.WWord(kFtSbsFmla);
    // For the 6-byte link the field length is 12 and the token length 5, since the last byte is
    // padding and no token. CellLinkOf accepts just this form.
    AStream.WWord(static_cast<uint16_t>(FSBSFormula.size() + 6));
    AStream.WWord(static_cast<uint16_t>(FSBSFormula.size() - 1));
    AStream.WLWord(0);
    AStream.Write(FSBSFormula.data(), static_cast<int32_t>(FSBSFormula.size()));
  }
  AStream.WWord(kFtLbsData);
  AStream.WWord(kLbsDataCb);
  FLBS->SaveToStream(AStream);
  if (FIsComboBox) AStream.WLWord(0);
}

void TShapeControlListBox::GetDestCell(int32_t& ACol, int32_t& ARow) const { GetLinkCell(FSBSFormula, ACol, ARow); }

void TShapeControlListBox::SetDestCell(int32_t ACol, int32_t ARow) {
  // A new control may get its first link; an autofilter's drop-down has none.
  if (FIsComboBoxAutoFilter || (!FSBSFormula.empty() && (FSBSFormula.size() != 6 || FSBSFormula[0] != xptg97Ref)))
    throw EEscherError("Unknown SBS formula.");
  // Row 4 and column 2 become the token followed by 4, 0, 2, 0, 0. Both values are cut to 16 bits.
  std::vector<uint8_t> link{xptg97Ref};
  AppendLE16(link, static_cast<uint16_t>(ARow));
  AppendLE16(link, static_cast<uint16_t>(ACol));
  link.push_back(0);
  // Setting the same cell again leaves FChanged alone, so a control as read keeps its original
  // bytes.
  if (link == FSBSFormula) return;
  FSBSFormula = std::move(link);
  FChanged = true;
}

void TShapeControlListBox::GetSourceArea(int32_t& ASheet, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2,
                                         int32_t& ARow2) const {
  const std::vector<uint8_t>& t = FLBS->Formula();
  if (t.empty()) throw EEscherError("No source area assigned");
  // Any reference class of ptgArea or ptgArea3d.
  const uint8_t ptg = t[0] & 0x1F;
  // Offset of the first row word: 1 behind the token, or 3 when a sheet index comes between.
  // Masked with 0x1F, the area tokens 0x25, 0x45 and 0x65 all give 5.
  size_t at = 1;
  if (t.size() == 9 && ptg == (xptg97Area & 0x1F)) {
    ASheet = -1;
  } else if (t.size() == 11 && ptg == (xptg97Area3d & 0x1F)) {
    ASheet = ObjWord(t, 1);
    at = 3;
  } else {
    throw EEscherError("Unknown LBS formula.");
  }
  ARow1 = ObjWord(t, at);
  ARow2 = ObjWord(t, at + 2);
  // The top two bits of a column word flag relative references and are no part of the number:
  // 0xC002 is column 2.
  ACol1 = ObjWord(t, at + 4) & 0x3FFF;
  ACol2 = ObjWord(t, at + 6) & 0x3FFF;
}

void TShapeControlListBox::SetSourceArea(int32_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  // ptgArea, or ptgArea3d with its EXTERNSHEET index: a range on another
  // sheet keeps that sheet.
  std::vector<uint8_t> tokens{static_cast<uint8_t>(ASheet >= 0 ? 0x3B : 0x25)};
  if (ASheet >= 0) AppendLE16(tokens, static_cast<uint16_t>(ASheet));
  // Both rows come before both columns, the order GetSourceArea reads. Rows 0 to 9 of column 1 on
  // the control's own sheet give 0x25 and the words 0, 9, 1, 1, which is 9 bytes.
  for (int32_t v : {ARow1, ARow2, ACol1, ACol2}) AppendLE16(tokens, static_cast<uint16_t>(v));
  if (tokens == FLBS->Formula()) return;
  FLBS->SetFormula(std::move(tokens));
  FChanged = true;
}

void TShapeControlListBox::SetSelectedIndex(uint16_t AValue) {
  if (AValue == FLBS->SelectedIndex()) return;
  FLBS->SetSelectedIndex(AValue);
  FChanged = true;
}

void TShapeControlListBox::NameIndexChanged(int32_t ADelta) {
  // The token is at offset 6, the EXTERNSHEET index at 7 and the name number at 9, so 11 bytes are
  // the least that can be patched. Other formulas are left alone.
  if (FMacroFormula.size() < 11 || FMacroFormula[6] != xptg97NameX) return;
  // A delta of -1 turns name number 5 into 4. FChanged is not set; patching the kept sub-records
  // instead lets the control still be written as read.
  SetObjWord(FMacroFormula, 9, static_cast<uint16_t>(ObjWord(FMacroFormula, 9) + ADelta));
  // The sub-records kept for writing back follow.
  for (TSubRec& s : FSubRecs)
    if (s.Ft == kFtMacro) s.Body = FMacroFormula;
}

bool TShapeControlComboBox::IsAutoFilter() const {
  return (FOptions & kAutoFilterGrbit) != 0 && FSBSFormula.empty();
}

void TShapeControlComboBox::SetIsAutoFilter(bool AValue) {
  if (AValue == IsAutoFilter()) return;
  // Reached only for an autofilter, since false on a normal drop-down has returned above.
  if (!AValue) throw EEscherError("An autofilter combo box can not be changed to a normal.");
  FOptions = 0x2101;
  FLBS->SetStyle(0x0301);
  // The cast holds because the constructor of this class asks for a combo box.
  auto& combo = static_cast<TObjLBSComboBox&>(*FLBS);
  combo.SetComboStyle(10);
  combo.SetLineCount(8);
  // IsAutoFilter requires an empty link, and the flag set next makes SetDestCell refuse a new one.
  FSBSFormula.clear();
  FIsComboBoxAutoFilter = true;
  FChanged = true;
}

// ---- Scroll bar ---------------------------------------------------------------

TShapeControlScrollBar::TShapeControlScrollBar(uint16_t AObjId)
    : TShapeOutsideMso(AObjId, mstCtrlScrollBar), FSBS(kSBSSize, 0) {
  FOptions = 0x6011;
  FOwnsObjData = true;
}

void TShapeControlScrollBar::Assign(TShapeOutsideMso& ADest) const {
  auto* dest = dynamic_cast<TShapeControlScrollBar*>(&ADest);
  if (!dest) throw EEscherError("Wrong type of shape in Assign");
  dest->FOptions = FOptions;
  dest->FCmoReserved = FCmoReserved;
  dest->FSBS = FSBS;
  dest->FSBSFormula = FSBSFormula;
  dest->FSBSFormulaOrig = FSBSFormulaOrig;
  dest->FMacroFormula = FMacroFormula;
}

bool TShapeControlScrollBar::ParseOBJ(TBaseRecordStorage& AOBJ) {
  std::vector<uint8_t> sbs, macro, linkOrig;
  // The callback tells ParseSubRecs whether it took the sub-record. If one occurs twice, the later
  // body replaces the earlier.
  ParseSubRecs(AOBJ, "Unknown record %.4X in OBJ CBLS", [&](const TRecordData& ASub) {
    std::vector<uint8_t>* target = ASub.RecId == kFtMacro     ? &macro
                                   : ASub.RecId == kFtSbs     ? &sbs
                                   : ASub.RecId == kFtSbsFmla ? &linkOrig
                                                              : nullptr;
    if (target) *target = ASub.Data;
    return target != nullptr;
  });
  // Empty when the record had no ftSbs; SBSWord then returns 0 for each value.
  FSBS = std::move(sbs);
  FMacroFormula = std::move(macro);
  // Has to come before linkOrig is moved away.
  FSBSFormula = CellLinkOf(linkOrig);
  FSBSFormulaOrig = std::move(linkOrig);
  FOwnsObjData = true;
  return true;
}

void TShapeControlScrollBar::Write(TXLSStream& AStream) {
  // The link is written from the body as read, not from the decoded FSBSFormula, which only
  // GetDestCell and HasDestCell use. The final 4 bytes are the closing ftEnd.
  const int32_t len = CmoSize() + SubRecSize(FSBS) + SubRecSize(FMacroFormula) + SubRecSize(FSBSFormulaOrig) + 4;
  AStream.WriteHeader(kRecOBJ, static_cast<uint16_t>(len));
  WriteCmo(AStream, static_cast<uint16_t>(ObjType()));
  WriteSubRec(AStream, kFtSbs, FSBS);
  WriteSubRec(AStream, kFtMacro, FMacroFormula);
  WriteSubRec(AStream, kFtSbsFmla, FSBSFormulaOrig);
  AStream.WLWord(0);
}

void TShapeControlScrollBar::GetDestCell(int32_t& ACol, int32_t& ARow) const { GetLinkCell(FSBSFormula, ACol, ARow); }

uint16_t TShapeControlScrollBar::SBSWord(size_t AOffset) const {
  return AOffset + 2 <= FSBS.size() ? ObjWord(FSBS, AOffset) : 0;
}

void TShapeControlScrollBar::SetSBSWord(size_t AOffset, uint16_t AValue) {
  // A missing or short body is filled up with zeros, which makes room for the highest offset the
  // setters use, 12.
  if (FSBS.size() < static_cast<size_t>(kSBSSize)) FSBS.resize(kSBSSize, 0);
  SetObjWord(FSBS, AOffset, AValue);
}

}  // namespace xls
