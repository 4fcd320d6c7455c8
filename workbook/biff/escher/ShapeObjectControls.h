#pragma once
// Form controls without a text of their own: list box, drop-down (also the
// drop-down arrows of an autofilter) and scroll bar. Their whole state is in
// the OBJ record, which the object takes over from the shape and writes
// itself. A list box or drop-down read and not changed is written back with
// its sub-records exactly as read; a changed or new one is rebuilt from its
// fields, leaving out the parts it has not got (macro, cell link).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "workbook/biff/escher/ShapeObject.h"

namespace xls {

// Scroll data (ftSbs body, 20 bytes).
struct TObjSBS {
  uint32_t Reserved = 0;
  uint16_t ScrollPos = 0;
  uint16_t MinimumValue = 0;
  uint16_t MaximumValue = 0;
  uint16_t ScrollWhenArrowClicked = 0;
  uint16_t ScrollWhenBarClicked = 0;
  uint16_t Horizontal = 0;
  uint16_t Width = 0;
  uint16_t Options = 0;

  // From the first 20 bytes of ABody; EEscherError when it is shorter.
  static TObjSBS FromBytes(std::span<const uint8_t> ABody);
  std::vector<uint8_t> ToBytes() const;
};
inline constexpr int32_t kSBSSize = 20;

// List data (ftLbsData body): the source range, the entry count, the
// selection and, by kind, the selection bytes of a multiple-selection list
// box or the drop-down's own words.
class TObjLBS {
public:
  virtual ~TObjLBS() = default;

  // The body length: as read (AOrigSize) or as SaveToStream writes it.
  virtual int32_t Size(bool AOrigSize) const;
  // Reads the fields from a whole ftLbsData body, which is kept as read;
  // data shorter than it announces raises EEscherError.
  virtual void LoadFromBuf(std::span<const uint8_t> ABody);
  // The body rebuilt from the fields.
  virtual void SaveToStream(TXLSStream& AStream) const;

  const std::vector<uint8_t>& LBSOrig() const { return FLBSOrig; }
  // Token bytes of the source range; empty without one.
  const std::vector<uint8_t>& Formula() const { return FFormula; }
  void SetFormula(std::vector<uint8_t> AValue) { FFormula = std::move(AValue); }
  uint16_t EntryCount() const { return FEntryCount; }
  void SetEntryCount(uint16_t AValue) { FEntryCount = AValue; }
  uint16_t SelectedIndex() const { return FSelectedEntry; }
  void SetSelectedIndex(uint16_t AValue) { FSelectedEntry = AValue; }
  uint16_t Style() const { return FStyle; }
  void SetStyle(uint16_t AValue) { FStyle = AValue; }
  uint16_t LinkedEdit() const { return FLinkedEdit; }
  void SetLinkedEdit(uint16_t AValue) { FLinkedEdit = AValue; }

protected:
  // What follows the four words of the common part.
  virtual void LoadTail(std::span<const uint8_t> ABody, size_t& APos) { (void)ABody; (void)APos; }
  virtual void SaveTail(TXLSStream& AStream) const { (void)AStream; }
  virtual int32_t TailSize() const { return 0; }

  std::vector<uint8_t> FLBSOrig;
  uint32_t FUnknownFmlaData1 = 0;
  std::vector<uint8_t> FFormula;
  uint8_t FUnknownFmlaData2 = 0;
  uint16_t FEntryCount = 0;
  uint16_t FSelectedEntry = 0;
  uint16_t FStyle = 0;
  uint16_t FLinkedEdit = 0;
};

class TObjLBSListBox : public TObjLBS {
public:
  // Selection bytes follow when the style selects several entries.
  bool IsMultiSelect() const { return (FStyle & 0x0030) != 0; }

protected:
  void LoadTail(std::span<const uint8_t> ABody, size_t& APos) override;
  void SaveTail(TXLSStream& AStream) const override;
  int32_t TailSize() const override;

private:
  std::vector<uint8_t> FMultiselect;  // one per entry
};

class TObjLBSComboBox : public TObjLBS {
public:
  uint16_t LineCount() const { return FLineCount; }
  void SetLineCount(uint16_t AValue) { FLineCount = AValue; }
  uint16_t ComboStyle() const { return FComboStyle; }
  void SetComboStyle(uint16_t AValue) { FComboStyle = AValue; }

protected:
  void LoadTail(std::span<const uint8_t> ABody, size_t& APos) override;
  void SaveTail(TXLSStream& AStream) const override;
  int32_t TailSize() const override { return 6; }

private:
  uint16_t FLineCount = 0;
  uint16_t FComboStyle = 0;
  uint16_t FUnknown = 0;
};

class TShapeControl : public TShapeOutsideMso {
public:
  using TShapeOutsideMso::TShapeOutsideMso;
};

class TShapeControlListBox : public TShapeControl {
public:
  // A new list box, or with AIsComboBox a new drop-down.
  TShapeControlListBox(uint16_t AObjId, bool AIsComboBox = false);

  // "TShapeControlListBox: Assign not implemented".
  void Assign(TShapeOutsideMso& ADest) const override;
  void Read(TXLSStream& AStream) override { (void)AStream; }
  void Write(TXLSStream& AStream) override;
  bool ParseOBJ(TBaseRecordStorage& AOBJ) override;
  int32_t ObjType() const override { return FIsComboBox ? kObjDropDown : kObjListBox; }

  // The linked cell: "Unknown SBS formula." when there is no cell reference.
  void GetDestCell(int32_t& ACol, int32_t& ARow) const;
  // Links the control to a cell (also a new one without a link so far);
  // "Unknown SBS formula." for an autofilter's drop-down or a link that is
  // no cell reference.
  void SetDestCell(int32_t ACol, int32_t ARow);
  bool HasDestCell() const { return !FSBSFormula.empty(); }
  // The source range: "No source area assigned" without one, "Unknown LBS
  // formula." for anything but an area. ASheet is -1 for an area on the
  // control's own sheet.
  void GetSourceArea(int32_t& ASheet, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) const;
  // The range on the control's own sheet (ASheet -1), or on the sheet of
  // EXTERNSHEET entry ASheet.
  void SetSourceArea(int32_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  const std::vector<uint8_t>& GetSourceFmla() const { return FLBS->Formula(); }
  bool HasSourceArea() const { return !FLBS->Formula().empty(); }
  uint16_t SelectedIndex() const { return FLBS->SelectedIndex(); }
  void SetSelectedIndex(uint16_t AValue);
  // Defined names were inserted or deleted before the one the macro refers to.
  void NameIndexChanged(int32_t ADelta);
  bool IsComboBox() const { return FIsComboBox; }
  bool IsComboBoxAutoFilter() const { return FIsComboBoxAutoFilter; }
  bool Changed() const { return FChanged; }
  const TObjSBS& SBS() const { return FSBS; }
  const TObjLBS& LBS() const { return *FLBS; }
  const std::vector<uint8_t>& MacroFormula() const { return FMacroFormula; }

protected:
  bool FIsComboBox = false;
  bool FIsComboBoxAutoFilter = false;
  TObjSBS FSBS;
  std::vector<uint8_t> FSBSFormula;      // ptgRef, row, column, 0; empty without a cell link
  std::vector<uint8_t> FSBSFormulaOrig;  // the ftSbsFmla body as read
  std::unique_ptr<TObjLBS> FLBS;
  std::vector<uint8_t> FMacroFormula;
  bool FChanged = true;

private:
  struct TSubRec {
    uint16_t Ft = 0;
    std::vector<uint8_t> Body;
  };
  void WriteAsRead(TXLSStream& AStream) const;
  void WriteChanged(TXLSStream& AStream) const;

  // The sub-records as read, up to ftLbsData.
  std::vector<TSubRec> FSubRecs;
};

class TShapeControlComboBox : public TShapeControlListBox {
public:
  explicit TShapeControlComboBox(uint16_t AObjId) : TShapeControlListBox(AObjId, true) {}

  // An autofilter's drop-down: grbit 0x0100 and no cell link.
  bool IsAutoFilter() const;
  // True turns the drop-down into an autofilter's; an autofilter's
  // drop-down cannot be turned back.
  void SetIsAutoFilter(bool AValue);
};

class TShapeControlScrollBar : public TShapeOutsideMso {
public:
  explicit TShapeControlScrollBar(uint16_t AObjId);

  // ADest must be a scroll bar ("Wrong type of shape in Assign").
  void Assign(TShapeOutsideMso& ADest) const override;
  void Read(TXLSStream& AStream) override { (void)AStream; }
  void Write(TXLSStream& AStream) override;
  bool ParseOBJ(TBaseRecordStorage& AOBJ) override;
  int32_t ObjType() const override { return kObjScrollBar; }

  uint16_t Value() const { return SBSWord(4); }
  void SetValue(uint16_t AValue) { SetSBSWord(4, AValue); }
  uint16_t MinValue() const { return SBSWord(6); }
  void SetMinValue(uint16_t AValue) { SetSBSWord(6, AValue); }
  uint16_t MaxValue() const { return SBSWord(8); }
  void SetMaxValue(uint16_t AValue) { SetSBSWord(8, AValue); }
  uint16_t IncChange() const { return SBSWord(10); }
  void SetIncChange(uint16_t AValue) { SetSBSWord(10, AValue); }
  uint16_t PageChange() const { return SBSWord(12); }
  void SetPageChange(uint16_t AValue) { SetSBSWord(12, AValue); }
  void GetDestCell(int32_t& ACol, int32_t& ARow) const;
  bool HasDestCell() const { return !FSBSFormula.empty(); }

private:
  uint16_t SBSWord(size_t AOffset) const;
  void SetSBSWord(size_t AOffset, uint16_t AValue);

  std::vector<uint8_t> FSBS;
  std::vector<uint8_t> FSBSFormula;
  std::vector<uint8_t> FSBSFormulaOrig;
  std::vector<uint8_t> FMacroFormula;
};

}  // namespace xls
