#include "workbook/biff/BIFFReadRules.h"

#include <array>

namespace xls {

namespace {

constexpr TBIFFReadRule kRules[] = {
    // BIFF2 cell and sheet records; 0x0000 is also an old DIMENSIONS id
    {0x0000, "DIMENSIONS", braDefault, brsBIFF8Drop},
    {0x0001, "BLANK", braModel, brsAll},
    {0x0002, "INTEGER", braModel, brsAll},
    {0x0003, "NUMBER", braModel, brsAll},
    {0x0004, "LABEL", braModel, brsAll},
    {0x0005, "BOOLERR", braModel, brsAll},
    {0x0006, "FORMULA", braModel, brsAll},
    // STRING, SHRFMLA and ARRAY met on their own (a formula takes those
    // that follow it). Files before BIFF8 keep their formulas as values, so
    // there these records have nothing left to belong to.
    {0x0007, "STRING", braRaw, brsBIFF8Drop},
    {0x0008, "ROW", braModel, brsAll},
    {0x0009, "BOF", braModel, brsAll},
    {0x000A, "EOF", braDefault, brsAll},
    {0x000C, "CALCCOUNT", braDefault, brsBIFF5},
    {0x000D, "CALCMODE", braDefault, brsBIFF5},
    {0x000E, "PRECISION", braDefault, brsBIFF5},
    {0x000F, "REFMODE", braDefault, brsBIFF5},
    {0x0010, "DELTA", braDefault, brsBIFF5},
    {0x0011, "ITERATION", braDefault, brsBIFF5},
    {0x0012, "PROTECT", braDefault, brsAll},
    {0x0013, "PASSWORD", braDefault, brsSheetKeep},
    {0x0014, "HEADER", braPlaceholder, brsBIFF5},
    {0x0015, "FOOTER", braPlaceholder, brsBIFF5},
    {0x0017, "EXTERNSHEET", braPlaceholder, brsBIFF8},
    {0x0018, "NAME", braModel, brsBIFF8Drop},
    // A sheet's own WINDOWPROTECT belongs to its protection block; only the
    // one in the globals says whether the workbook's windows are locked.
    {0x0019, "WINDOWPROTECT", braDefault, brsSheetRaw5},
    {0x001A, "VERTICALPAGEBREAKS", braPlaceholder, brsAll},
    {0x001B, "HORIZONTALPAGEBREAKS", braPlaceholder, brsAll},
    // Drawing and note records stay raw until their models come.
    {0x001C, "NOTE", braRaw, brsBIFF5Drop},
    {0x001D, "SELECTION", braModel, brsBIFF5Drop},
    {0x001E, "FORMAT", braModel, brsAll},
    {0x0021, "ARRAY", braRaw, brsBIFF8Drop},
    {0x0022, "DATEMODE", braDefault, brsBIFF5},
    {0x0023, "EXTERNNAME", braPlaceholder, brsBIFF8},
    {0x0024, "COLWIDTH", braModel, brsAll},
    {0x0026, "LEFTMARGIN", braPlaceholder, brsBIFF5Drop},
    {0x0027, "RIGHTMARGIN", braPlaceholder, brsBIFF5Drop},
    {0x0028, "TOPMARGIN", braPlaceholder, brsBIFF5Drop},
    {0x0029, "BOTTOMMARGIN", braPlaceholder, brsBIFF5Drop},
    {0x002A, "PRINTHEADERS", braDefault, brsBIFF5},
    {0x002B, "PRINTGRIDLINES", braDefault, brsBIFF5},
    {0x002F, "FILEPASS", braModel, brsAll},
    {0x0031, "FONT", braModel, brsAll},
    // The formulas of files before BIFF8 are kept as their values, so a data
    // table there has no formula to stay with.
    {0x0036, "TABLE", braModel, brsBIFF5Drop},
    {0x003C, "CONTINUE", braRaw, brsAll},
    // A stray one in a sheet is kept where it stands.
    {0x003D, "WINDOW1", braDefault, brsGlobals8},
    {0x0040, "BACKUP", braDefault, brsBIFF5},
    {0x0041, "PANE", braModel, brsAll},
    {0x0042, "CODEPAGE", braDefault, brsBIFF5},
    {0x0043, "XF", braModel, brsAll},
    {0x0044, "IXFE", braModel, brsAll},
    // BIFF2: the colour of the font before it.
    {0x0045, "EFONT", braModel, brsAll},
    {0x0055, "DEFCOLWIDTH", braDefault, brsBIFF5},
    {0x0059, "XCT", braModel, brsBIFF8},
    // Met on its own; after an XCT the XCT takes it.
    {0x005A, "CRN", braRaw, brsAll},
    {0x005B, "FILESHARING", braModel, brsAll},
    {0x005C, "WRITEACCESS", braDefault, brsBIFF5},
    // The reader looks at it to keep an embedded chart's substream with it.
    {0x005D, "OBJ", braRaw, brsBody},
    {0x005F, "SAVERECALC", braDefault, brsBIFF5},
    {0x0063, "OBJPROTECT", braRaw, brsAll},
    {0x007D, "COLINFO", braModel, brsAll},
    {0x007E, "RK", braModel, brsAll},
    {0x0080, "GUTS", braDefault, brsBIFF5},
    {0x0081, "WSBOOL", braDefault, brsSheet5},
    {0x0082, "GRIDSET", braDefault, brsBIFF5},
    {0x0083, "HCENTER", braDefault, brsBIFF5},
    {0x0084, "VCENTER", braDefault, brsBIFF5},
    {0x0085, "BOUNDSHEET", braPlaceholder, brsAll},
    {0x008C, "COUNTRY", braDefault, brsBIFF8Drop},
    {0x008D, "HIDEOBJ", braDefault, brsBIFF5},
    {0x0092, "PALETTE", braModel, brsAll},
    {0x009B, "FILTERMODE", braModel, brsBIFF8Drop},
    {0x009C, "FNGROUPCOUNT", braDefault, brsBIFF5},
    {0x009D, "AUTOFILTERINFO", braModel, brsBIFF8Drop},
    // Met on its own; after AUTOFILTERINFO the autofilter takes it.
    {0x009E, "AUTOFILTER", braRaw, brsAll},
    {0x00A1, "SETUP", braDefault, brsBIFF5},
    {0x00BC, "SHRFMLA", braRaw, brsBIFF8Drop},
    {0x00BD, "MULRK", braModel, brsAll},
    {0x00BE, "MULBLANK", braModel, brsAll},
    {0x00D3, "OBPROJ", braRaw, brsAll},
    {0x00D6, "RSTRING", braModel, brsAll},
    {0x00D7, "DBCELL", braDrop, brsAll},
    {0x00DA, "BOOKBOOL", braDefault, brsBIFF5},
    {0x00DD, "SCENPROTECT", braRaw, brsAll},
    {0x00E0, "XF", braModel, brsAll},
    {0x00E5, "MERGEDCELLS", braPlaceholder, brsAll},
    {0x00EB, "MSODRAWINGGROUP", braRaw, brsAll},
    {0x00EC, "MSODRAWING", braRaw, brsAll},
    {0x00ED, "MSODRAWINGSELECTION", braRaw, brsAll},
    {0x00FC, "SST", braModel, brsAll},
    {0x00FD, "LABELSST", braModel, brsAll},
    {0x00FF, "EXTSST", braDrop, brsAll},
    {0x0161, "DSF", braDefault, brsBIFF5},
    {0x01A9, "USERBVIEW", braRaw, brsAll},
    // A sheet's custom view: these records and every record between them
    // (the view's own window, selections and page setup, which are not the
    // sheet's) are kept raw, in file order.
    {0x01AA, "USERSVIEWBEGIN", braRaw, brsAll},
    {0x01AB, "USERSVIEWEND", braRaw, brsAll},
    {0x01AE, "SUPBOOK", braPlaceholder, brsBIFF8},
    {0x01AF, "PROT4REV", braDefault, brsBIFF5},
    {0x01B0, "CONDFMT", braModel, brsBIFF8},
    {0x01B1, "CF", braRaw, brsAll},
    // Read into the sheet's validations in every drawing mode.
    {0x01B2, "DVAL", braModel, brsBIFF8},
    {0x01B6, "TXO", braRaw, brsAll},
    {0x01B7, "REFRESHALL", braDefault, brsBIFF5},
    {0x01B8, "HLINK", braModel, brsBIFF8Drop},
    {0x01BE, "DV", braRaw, brsAll},
    {0x01C1, "RECALCID", braDefault, brsBIFF5},
    {0x0200, "DIMENSIONS", braDefault, brsBIFF5Drop},
    {0x0201, "BLANK", braModel, brsAll},
    {0x0203, "NUMBER", braModel, brsAll},
    {0x0204, "LABEL", braModel, brsAll},
    {0x0205, "BOOLERR", braModel, brsAll},
    {0x0206, "FORMULA", braModel, brsAll},
    {0x0207, "STRING", braRaw, brsBIFF8Drop},
    {0x0208, "ROW", braModel, brsAll},
    {0x0209, "BOF", braModel, brsAll},
    {0x020B, "INDEX", braDrop, brsAll},
    {0x0218, "NAME", braModel, brsBIFF8Drop},
    {0x0221, "ARRAY", braRaw, brsBIFF8Drop},
    {0x0223, "EXTERNNAME", braPlaceholder, brsBIFF8},
    {0x0225, "DEFAULTROWHEIGHT", braDefault, brsBIFF5},
    {0x0231, "FONT", braModel, brsAll},
    {0x0236, "TABLE", braModel, brsBIFF5Drop},
    {0x023E, "WINDOW2", braDefault, brsBIFF5Drop},
    {0x0243, "XF", braModel, brsAll},
    {0x027E, "RK", braModel, brsAll},
    // Read, and kept raw where it stands with the STYLEEXT that follows it.
    {0x0293, "STYLE", braModelKeep, brsAll},
    {0x0406, "FORMULA", braModel, brsAll},
    {0x0409, "BOF", braModel, brsAll},
    {0x041E, "FORMAT", braModel, brsAll},
    {0x0443, "XF", braModel, brsAll},
    {0x04BC, "SHRFMLA", braRaw, brsBIFF8Drop},
    {0x0800, "HLINKTOOLTIP", braRaw, brsAll},
    {0x0809, "BOF", braModel, brsAll},
    {0x0862, "SHEETEXT", braModelKeep, brsAll},
    {0x0863, "BOOKEXT", braRaw, brsAll},
    {0x0866, "HFPICTURE", braRaw, brsAll},
    // Sheet protection options are read into the model; other features stay raw.
    {0x0867, "FEATHEADR", braRaw, brsBody},
    // Extended formatting, themes and later settings stay raw. XFCRC is
    // kept as read: a consumer that finds the cell formats changed since it
    // was written ignores the XFEXT records, so a save that adds a cell
    // format stays sound; XFEXT names its cell format by index, which no
    // save renumbers.
    {0x087C, "XFCRC", braRaw, brsAll},
    {0x087D, "XFEXT", braRaw, brsAll},
    {0x088C, "COMPAT12", braRaw, brsAll},
    {0x088E, "TABLESTYLES", braRaw, brsAll},
    // Follows its STYLE, which is kept raw as well, so that it stays there.
    {0x0892, "STYLEEXT", braRaw, brsAll},
    {0x0896, "THEME", braRaw, brsAll},
    {0x089A, "MTRSETTINGS", braRaw, brsAll},
    {0x089B, "COMPRESSPICTURES", braRaw, brsAll},
    {0x08A3, "FORCEFULLCALCULATION", braRaw, brsAll},
};

constexpr bool SortedAndUnique() {
  for (size_t i = 1; i < std::size(kRules); ++i)
    if (kRules[i - 1].Id >= kRules[i].Id) return false;
  return true;
}
static_assert(SortedAndUnique(), "the read rules must be sorted by id, each id once");
static_assert(std::size(kRules) < 255, "rule positions are kept in one byte");

}  // namespace

std::span<const TBIFFReadRule> BIFFReadRules() { return kRules; }

const TBIFFReadRule* FindBIFFReadRule(uint16_t AId) {
  // One byte per id: the rule's position + 1, 0 for none. The reader asks
  // for every record, so the lookup is a plain index.
  static const std::array<uint8_t, 65536> index = [] {
    std::array<uint8_t, 65536> table{};
    for (size_t i = 0; i < std::size(kRules); ++i) table[kRules[i].Id] = static_cast<uint8_t>(i + 1);
    return table;
  }();
  const uint8_t at = index[AId];
  return at ? &kRules[at - 1] : nullptr;
}

TBIFFReadAction BIFFReadAction(uint16_t AId, int32_t ABIFF, bool AInSheet) {
  return BIFFReadAction(FindBIFFReadRule(AId), ABIFF, AInSheet);
}

TBIFFReadAction BIFFReadAction(const TBIFFReadRule* rule, int32_t ABIFF, bool AInSheet) {
  if (!rule) return braRaw;
  switch (rule->Scope) {
    case brsAll:
    case brsBody: return rule->Action;
    case brsBIFF8: return ABIFF >= 8 ? rule->Action : braRaw;
    case brsBIFF8Drop: return ABIFF >= 8 ? rule->Action : braDrop;
    case brsBIFF5: return ABIFF >= 5 ? rule->Action : braModel;
    case brsBIFF5Drop: return ABIFF >= 5 ? rule->Action : braDrop;
    case brsGlobals8: return AInSheet ? braRaw : ABIFF >= 8 ? rule->Action : braDrop;
    case brsSheet5: return ABIFF >= 5 && AInSheet ? rule->Action : braModelKeep;
    case brsSheetKeep: return AInSheet ? braModelKeep : rule->Action;
    case brsSheetRaw5: return ABIFF < 5 ? braModel : AInSheet ? braRaw : rule->Action;
  }
  return braRaw;
}

std::string_view BIFFReadActionName(TBIFFReadAction AAction) {
  switch (AAction) {
    case braRaw: return "raw";
    case braDrop: return "drop";
    case braDefault: return "default";
    case braPlaceholder: return "placeholder";
    case braModel: return "model";
    case braModelKeep: return "model+raw";
  }
  return "?";
}

}  // namespace xls
