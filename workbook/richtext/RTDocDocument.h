#pragma once
// The rich-text document: a body of paragraphs and tables, each paragraph a
// list of character runs, tables of rows of cells that hold paragraph lists
// of their own, plus styles, hyperlinks and page settings. Every property set
// created inside a document falls back to the document's master set of its
// kind. Every list owns its items.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "workbook/richtext/RTDocBorders.h"
#include "workbook/richtext/RTDocProps.h"

namespace xls {

class TRTDocParaData;
class TRTDocLogParas;
class TRTDocCharRuns;
class TRTDocTable;
class TRTDocTableRow;
class TRTDocTableRows;
class TRTDocStyles;

// The document-wide master property sets (empty, without masters).
class TRTDocRootData {
public:
  TRTDocRootData();
  TRTDocCHP* MasterCHP() const { return FMasterCHP.get(); }
  TRTDocPAP* MasterPAP() const { return FMasterPAP.get(); }
  TRTDocTAP* MasterTAP() const { return FMasterTAP.get(); }

private:
  std::unique_ptr<TRTDocCHP> FMasterCHP;
  std::unique_ptr<TRTDocPAP> FMasterPAP;
  std::unique_ptr<TRTDocTAP> FMasterTAP;
};

// Section and page settings; all zero at creation. Margins are points.
class TRTDocSEP {
public:
  int32_t PageCode() const { return FPageCode; }
  void SetPageCode(int32_t AValue) { FPageCode = AValue; }
  double PageWidth() const { return FPageWidth; }
  void SetPageWidth(double AValue) { FPageWidth = AValue; }
  double PageHeight() const { return FPageHeight; }
  void SetPageHeight(double AValue) { FPageHeight = AValue; }
  double MargLeft() const { return FMargLeft; }
  void SetMargLeft(double AValue) { FMargLeft = AValue; }
  double MargTop() const { return FMargTop; }
  void SetMargTop(double AValue) { FMargTop = AValue; }
  double MargRight() const { return FMargRight; }
  void SetMargRight(double AValue) { FMargRight = AValue; }
  double MargBottom() const { return FMargBottom; }
  void SetMargBottom(double AValue) { FMargBottom = AValue; }
  double MargHeader() const { return FMargHeader; }
  void SetMargHeader(double AValue) { FMargHeader = AValue; }
  double MargFooter() const { return FMargFooter; }
  void SetMargFooter(double AValue) { FMargFooter = AValue; }
  double MargWeb() const { return FMargWeb; }
  void SetMargWeb(double AValue) { FMargWeb = AValue; }
  double Gutter() const { return FGutter; }
  void SetGutter(double AValue) { FGutter = AValue; }
  bool TitlePg() const { return FTitlePg; }
  void SetTitlePg(bool AValue) { FTitlePg = AValue; }
  // True when the page is lower than wide; setting swaps width and height
  // when the page is the other way round.
  bool Landscape() const;
  void SetLandscape(bool AValue);

private:
  int32_t FPageCode = 0;
  double FPageWidth = 0;
  double FPageHeight = 0;
  double FMargLeft = 0;
  double FMargTop = 0;
  double FMargRight = 0;
  double FMargBottom = 0;
  double FMargHeader = 0;
  double FMargFooter = 0;
  double FMargWeb = 0;
  double FGutter = 0;
  bool FTitlePg = false;
};

// ---- Hyperlinks ----

class TRTDocHyperlink {
public:
  explicit TRTDocHyperlink(std::u16string AURL = {}) : FURL(std::move(AURL)) {}
  const std::u16string& URL() const { return FURL; }
  void SetURL(const std::u16string& AValue) { FURL = AValue; }
  const std::u16string& Address() const { return FURL; }
  void SetAddress(const std::u16string& AValue) { FURL = AValue; }

private:
  std::u16string FURL;
};

class TRTDocHyperlinks {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TRTDocHyperlink* GetItems(int32_t AIndex) const;
  TRTDocHyperlink* Add(const std::u16string& AURL);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TRTDocHyperlink>> FItems;
};

// ---- Character runs ----

// A run of text with its own character properties (created on first need).
class TRTDocCharRun {
public:
  explicit TRTDocCharRun(TRTDocCharRuns* AParent) : FParent(AParent) {}
  virtual ~TRTDocCharRun() = default;
  TRTDocCharRun(const TRTDocCharRun&) = delete;
  TRTDocCharRun& operator=(const TRTDocCharRun&) = delete;

  virtual TRTDocCharRunType Type_() const { return acrtText; }

  TRTDocCharRuns* Parent() const { return FParent; }
  const std::u16string& Text() const { return FText; }
  void SetText(const std::u16string& AValue) { FText = AValue; }
  const std::u16string& RawText() const { return FText; }
  void SetRawText(const std::u16string& AValue) { FText = AValue; }
  // The run's own character properties, or null.
  TRTDocCHP* CHPX() const { return FCHPX.get(); }
  // The run's own character properties, created (master: the document's
  // master CHP) on first call.
  TRTDocCHP* AddCHPX();

protected:
  friend class TRTDocCharRuns;
  TRTDocCharRuns* FParent;
  std::u16string FText;
  std::unique_ptr<TRTDocCHP> FCHPX;
};

class TRTDocCharRunTab : public TRTDocCharRun {
public:
  using TRTDocCharRun::TRTDocCharRun;
  TRTDocCharRunType Type_() const override { return acrtTab; }
};

class TRTDocCharRunBreak : public TRTDocCharRun {
public:
  TRTDocCharRunBreak(TRTDocCharRuns* AParent, TXWCharRunBreakType ABreakType)
      : TRTDocCharRun(AParent), FBreakType(ABreakType) {}
  TRTDocCharRunType Type_() const override { return acrtBreak; }
  TXWCharRunBreakType BreakType() const { return FBreakType; }
  void SetBreakType(TXWCharRunBreakType AValue) { FBreakType = AValue; }

private:
  TXWCharRunBreakType FBreakType;
};

// A run of a hyperlink's text; the hyperlink lives in the document's list.
class TRTDocCharRunHyperlink : public TRTDocCharRun {
public:
  TRTDocCharRunHyperlink(TRTDocCharRuns* AParent, TRTDocHyperlink* AHyperlink)
      : TRTDocCharRun(AParent), FHyperlink(AHyperlink) {}
  TRTDocCharRunType Type_() const override { return acrtHyperlink; }
  TRTDocHyperlink* Hyperlink() const { return FHyperlink; }
  void SetHyperlink(TRTDocHyperlink* AValue) { FHyperlink = AValue; }

private:
  TRTDocHyperlink* FHyperlink;
};

class TRTDocCharRuns {
public:
  explicit TRTDocCharRuns(TRTDocRootData* ARootData) : FRootData(ARootData) {}

  TRTDocRootData* RootData() const { return FRootData; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TRTDocCharRun* GetItems(int32_t AIndex) const;
  // Appends a text run.
  TRTDocCharRun* Add(const std::u16string& AText = {});
  TRTDocCharRunTab* AddTab();
  TRTDocCharRunBreak* AddBreak(TXWCharRunBreakType ABreakType);
  // Appends a hyperlink run that takes ACHPX (may be null) as its own set.
  TRTDocCharRunHyperlink* AddHyperlink(std::unique_ptr<TRTDocCHP> ACHPX, TRTDocHyperlink* AHyperlink);
  // The first run or null.
  TRTDocCharRun* First() const;

private:
  TRTDocRootData* FRootData;
  std::vector<std::unique_ptr<TRTDocCharRun>> FItems;
};

// ---- Tab stops ----

class TRTDocTabStop {
public:
  double Position() const { return FPosition; }
  void SetPosition(double AValue) { FPosition = AValue; }
  TRTDocTabStopAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TRTDocTabStopAlignment AValue) { FAlignment = AValue; }
  TRTDocTabStopLeader Leader() const { return FLeader; }
  void SetLeader(TRTDocTabStopLeader AValue) { FLeader = AValue; }

private:
  double FPosition = 0;
  TRTDocTabStopAlignment FAlignment = atsaLeft;
  TRTDocTabStopLeader FLeader = atslNone;
};

class TRTDocTabStops {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TRTDocTabStop* GetItems(int32_t AIndex) const;
  TRTDocTabStop* Add(TRTDocTabStopAlignment AAlignment, double APosition);
  // The last tab stop or null.
  TRTDocTabStop* Last() const;

private:
  std::vector<std::unique_ptr<TRTDocTabStop>> FItems;
};

// ---- Paragraphs and paragraph lists ----

// An item of a paragraph list: a paragraph or a table.
class TRTDocLogParaItem {
public:
  explicit TRTDocLogParaItem(TRTDocLogParas* AParent) : FParent(AParent) {}
  virtual ~TRTDocLogParaItem() = default;
  TRTDocLogParaItem(const TRTDocLogParaItem&) = delete;
  TRTDocLogParaItem& operator=(const TRTDocLogParaItem&) = delete;

  virtual TRTDocLogParaType Type_() const = 0;
  virtual std::u16string PlainText() const = 0;
  TRTDocLogParas* Parent() const { return FParent; }

protected:
  TRTDocLogParas* FParent;
};

class TRTDocLogPara : public TRTDocLogParaItem {
public:
  explicit TRTDocLogPara(TRTDocLogParas* AParent);
  ~TRTDocLogPara() override;

  TRTDocLogParaType Type_() const override { return alptPara; }
  // The paragraph's own properties, or null.
  TRTDocPAP* PAPX() const { return FPAPX.get(); }
  // Created (master: the document's master PAP) on first call.
  TRTDocPAP* AddPAPX();
  TRTDocCharRuns* Runs() const { return FRuns.get(); }
  // The tab stops, or null.
  TRTDocTabStops* TabStops() const { return FTabs.get(); }
  TRTDocTabStops* AddTabStops();
  // Fills the resolved paragraph format: all zero without own properties.
  void SetupParaData(TRTDocParaData& AParaData) const;
  // The texts of the runs; tab and break runs add nothing.
  std::u16string PlainText() const override;

private:
  std::unique_ptr<TRTDocPAP> FPAPX;
  std::unique_ptr<TRTDocCharRuns> FRuns;
  std::unique_ptr<TRTDocTabStops> FTabs;
};

class TRTDocLogParas {
public:
  explicit TRTDocLogParas(TRTDocRootData* ARootData);
  ~TRTDocLogParas();
  TRTDocLogParas(const TRTDocLogParas&) = delete;
  TRTDocLogParas& operator=(const TRTDocLogParas&) = delete;

  TRTDocRootData* RootData() const { return FRootData; }
  TRTDocNumberingStyleType AutoNumbering() const { return FAutoNumbering; }
  void SetAutoNumbering(TRTDocNumberingStyleType AValue) { FAutoNumbering = AValue; }

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TRTDocLogParaItem* GetItems(int32_t AIndex) const;
  // Create a paragraph, append it and return it.
  TRTDocLogPara* _Add();
  TRTDocLogPara* AppendPara();
  // Creates a paragraph of this list without appending it.
  std::unique_ptr<TRTDocLogPara> CreatePara();
  TRTDocTable* AddTable();
  // Raises "Item is not para" for a table item.
  TRTDocLogPara* GetPara(int32_t AIndex) const;
  // Raises "Item is not table" for a paragraph item.
  TRTDocTable* GetTable(int32_t AIndex) const;
  // The last paragraph: the last item when a paragraph, else the last
  // paragraph of the last table; null for an empty list.
  TRTDocLogPara* Last() const;
  // The last item or null.
  TRTDocLogParaItem* _Last() const;
  void Clear();
  std::u16string PlainText() const;

private:
  TRTDocRootData* FRootData;
  TRTDocNumberingStyleType FAutoNumbering = anstNone;
  std::vector<std::unique_ptr<TRTDocLogParaItem>> FItems;
};

// ---- Tables ----

class TRTDocTableCell {
public:
  explicit TRTDocTableCell(TRTDocTableRow* ARow);
  ~TRTDocTableCell();
  TRTDocTableCell(const TRTDocTableCell&) = delete;
  TRTDocTableCell& operator=(const TRTDocTableCell&) = delete;

  TRTDocTableRow* Row() const { return FRow; }
  TRTDocTableCellFlags Flags() const { return FFlags; }
  void SetFlags(TRTDocTableCellFlags AValue) { FFlags = AValue; }
  TRTDocLogParas* Paras() const { return FParas.get(); }
  // The cell's borders, fill and margins, or null.
  TRTDocTableCellProps* Props() const { return FProps.get(); }
  TRTDocTableCellProps* AddProps();
  TRTDocTableCellAlignVert AlignVert() const { return FAlignVert; }
  void SetAlignVert(TRTDocTableCellAlignVert AValue) { FAlignVert = AValue; }
  double Width() const { return FWidth; }
  void SetWidth(double AValue) { FWidth = AValue; }
  std::u16string PlainText() const;

private:
  TRTDocTableCellFlags FFlags;
  TRTDocTableRow* FRow;
  std::unique_ptr<TRTDocLogParas> FParas;
  std::unique_ptr<TRTDocTableCellProps> FProps;
  TRTDocTableCellAlignVert FAlignVert = atcavTop;
  double FWidth = 0;
};

class TRTDocTableRow {
public:
  explicit TRTDocTableRow(TRTDocTableRows* AParent) : FParent(AParent) {}

  TRTDocTableRows* Parent() const { return FParent; }
  TRTDocTable* Table() const;
  // Row height in points, 0 for automatic.
  double AHeight() const { return FAHeight; }
  void SetAHeight(double AValue) { FAHeight = AValue; }

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TRTDocTableCell* GetCells(int32_t AIndex) const;
  TRTDocTableCell* Add();
  // The last cell or null.
  TRTDocTableCell* Last() const;
  // The last paragraph of the last cell or null.
  TRTDocLogPara* LastPara() const;
  std::u16string PlainText() const;

private:
  TRTDocTableRows* FParent;
  double FAHeight = 0;
  std::vector<std::unique_ptr<TRTDocTableCell>> FItems;
};

class TRTDocTableRows {
public:
  explicit TRTDocTableRows(TRTDocTable* AParent) : FParent(AParent) {}

  TRTDocTable* Parent() const { return FParent; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TRTDocTableRow* GetItems(int32_t AIndex) const;
  TRTDocTableRow* Add();
  // The last row or null.
  TRTDocTableRow* Last() const;

private:
  TRTDocTable* FParent;
  std::vector<std::unique_ptr<TRTDocTableRow>> FItems;
};

class TRTDocTable : public TRTDocLogParaItem {
public:
  explicit TRTDocTable(TRTDocLogParas* AParent);
  ~TRTDocTable() override;

  TRTDocLogParaType Type_() const override { return alptTable; }
  TRTDocTAP* TAPX() const { return FTAPX.get(); }
  TRTDocTableRows* Rows() const { return FRows.get(); }
  // Appends a row.
  TRTDocTableRow* Add();
  int32_t Count() const;
  TRTDocTableRow* GetItems(int32_t AIndex) const;
  // The last cell of the last row, or null.
  TRTDocTableCell* LastCell() const;
  // The last paragraph of the last cell of the last row, or null.
  TRTDocLogPara* LastPara() const;
  std::u16string PlainText() const override;

private:
  std::unique_ptr<TRTDocTableRows> FRows;
  std::unique_ptr<TRTDocTAP> FTAPX;
};

// ---- Styles ----

// A named style; property sets refer to styles, the style list owns them.
class TRTDocStyle : public TRTDocObject {
public:
  explicit TRTDocStyle(TRTDocStyles* AStyles) : FStyles(AStyles) {}

  virtual TRTDocStyleType Type_() const = 0;
  TRTDocStyles* Styles() const { return FStyles; }
  const std::u16string& Id() const { return FId; }
  void SetId(const std::u16string& AValue) { FId = AValue; }
  const std::u16string& Name() const { return FName; }
  void SetName(const std::u16string& AValue) { FName = AValue; }
  TRTDocStyle* BasedOn() const { return FBasedOn; }
  void SetBasedOn(TRTDocStyle* AValue) { FBasedOn = AValue; }

protected:
  TRTDocStyles* FStyles;
  std::u16string FId;
  std::u16string FName;
  TRTDocStyle* FBasedOn = nullptr;
};

class TRTDocCharStyle : public TRTDocStyle {
public:
  explicit TRTDocCharStyle(TRTDocStyles* AStyles);
  TRTDocStyleType Type_() const override { return astCharRun; }
  TRTDocCHP* CHPX() const { return FCHPX.get(); }

private:
  std::unique_ptr<TRTDocCHP> FCHPX;
};

class TRTDocParaStyle : public TRTDocStyle {
public:
  explicit TRTDocParaStyle(TRTDocStyles* AStyles);
  TRTDocStyleType Type_() const override { return astPara; }
  TRTDocPAP* PAPX() const { return FPAPX.get(); }

private:
  std::unique_ptr<TRTDocPAP> FPAPX;
};

// The styles of a document by id. Style objects live as long as the list,
// also after Clear, because property sets may still refer to them.
class TRTDocStyles {
public:
  explicit TRTDocStyles(TRTDocRootData* ARootData) : FRootData(ARootData) {}
  ~TRTDocStyles();
  TRTDocStyles(const TRTDocStyles&) = delete;
  TRTDocStyles& operator=(const TRTDocStyles&) = delete;

  TRTDocRootData* RootData() const { return FRootData; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TRTDocStyle* GetItems(int32_t AIndex) const;
  // The id of the style at that position.
  const std::u16string& GetIds(int32_t AIndex) const;
  // Index of the id, -1 when absent.
  int32_t IndexOfId(const std::u16string& AId) const;
  // A new style named AName under a new id: the name, or the name with a
  // counter appended while the id is taken; raises "Can not create style id"
  // after 1000 attempts.
  TRTDocCharStyle* AddChar(const std::u16string& AName);
  TRTDocParaStyle* AddPara(const std::u16string& AName);
  // The first style of that type whose name equals AName ignoring case.
  TRTDocStyle* FindByName(const std::u16string& AName, TRTDocStyleType AType) const;
  // Appends the ids with their styles, in list order.
  void GetAllStyles(std::vector<std::pair<std::u16string, TRTDocStyle*>>& AList) const;
  // Empties the id list.
  void Clear();

private:
  std::u16string NewId(const std::u16string& AName) const;
  void Put(std::unique_ptr<TRTDocStyle> AStyle);

  TRTDocRootData* FRootData;
  std::vector<std::pair<std::u16string, TRTDocStyle*>> FItems;
  std::unordered_map<std::u16string, int32_t> FIndex;
  std::vector<std::unique_ptr<TRTDocStyle>> FObjects;
};

// ---- The document ----

class TRTDocLogDocEditor {
public:
  TRTDocLogDocEditor();
  ~TRTDocLogDocEditor();
  TRTDocLogDocEditor(const TRTDocLogDocEditor&) = delete;
  TRTDocLogDocEditor& operator=(const TRTDocLogDocEditor&) = delete;

  TRTDocRootData* RootData() const { return FRootData.get(); }
  TRTDocCHP* MasterCHP() const { return FRootData->MasterCHP(); }
  TRTDocPAP* MasterPAP() const { return FRootData->MasterPAP(); }
  TRTDocTAP* MasterTAP() const { return FRootData->MasterTAP(); }
  TRTDocSEP* SEP() const { return FSEP.get(); }
  TRTDocStyles* Styles() const { return FStyles.get(); }
  TRTDocHyperlinks* Hyperlinks() const { return FHyperlinks.get(); }
  TRTDocLogParas* Paras() const { return FParas.get(); }
  std::u16string PlainText() const;
  // Empties the body only; styles, hyperlinks and page settings stay.
  void Clear();

private:
  std::unique_ptr<TRTDocRootData> FRootData;
  std::unique_ptr<TRTDocSEP> FSEP;
  std::unique_ptr<TRTDocStyles> FStyles;
  std::unique_ptr<TRTDocHyperlinks> FHyperlinks;
  std::unique_ptr<TRTDocLogParas> FParas;
};

}  // namespace xls
