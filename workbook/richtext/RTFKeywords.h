#pragma once
// The control words the RTF reader knows: what each one is (a character, a
// destination, a property or a special action) and its default parameter.
// Control words not in the table are ignored, or skip their group when "\*"
// comes before them.

#include <cstdint>
#include <string_view>

namespace xls {

enum TRtfKWD : uint8_t { kwdChar, kwdDest, kwdProp, kwdSpec };

// Destinations a control word can start (or, for the skipped ones, idestSkip).
enum TRtfIDEST : uint8_t {
  idestNil, idestSkip, idestFontTbl, idestColorTbl, idestPict, idestShpPict, idestNonShpPict, idestBlipUid,
  idestNestTableProps, idestNoNestTables, idestField, idestFieldInstr, idestFieldResult, idestStylesheet,
  idestAnnotation, idestAnnStart, idestAnnEnd, idestAnnRef, idestAnnTime, idestAnnDate, idestAnnAuthor,
  idestAnnInitials, idestAnnParent, idestAnnIcon, idestGenerator, idestBullet
};

// Property keywords: several words share one action and differ by their
// default (the underline kinds, the border styles, the alignments, ...).
enum TRtfIPROP : uint8_t {
  // character properties
  ipropPlain, ipropBold, ipropItalic, ipropUnderline, ipropUnderlineNone, ipropUnderlineColor,
  ipropUnderlineKind, ipropStrike, ipropFontSize, ipropColor, ipropCharFill, ipropCharBorder, ipropSub,
  ipropSuper, ipropNoSuperSub, ipropRaise, ipropLower, ipropFont, ipropCharStyle,
  // paragraph properties
  ipropPard, ipropPar, ipropJust, ipropLeftInd, ipropRightInd, ipropFirstInd, ipropSpaceBefore,
  ipropSpaceAfter, ipropLineSpacing, ipropParaShading, ipropInTable, ipropTableNesting, ipropParaStyle,
  ipropListOverride, ipropListLevel, ipropRtlPar, ipropLtrPar, ipropTab, ipropLine, ipropPage, ipropTabPos,
  ipropTabRight, ipropTabCenter, ipropTabDecimal, ipropLeaderDot, ipropLeaderHyphen, ipropLeaderUnderline,
  ipropLeaderHeavy,
  // borders
  ipropBorderTop, ipropBorderBottom, ipropBorderLeft, ipropBorderRight, ipropBorderBetween, ipropBorderBar,
  ipropBox, ipropBorderWidth, ipropBorderColor, ipropBorderSpace, ipropBorderNil, ipropBorderTable,
  ipropBorderStyle,
  // tables
  ipropRowDefaults, ipropCellX, ipropCell, ipropNestCell, ipropRow, ipropNestRow, ipropLastRow,
  ipropRowHeight, ipropRowPadLeft, ipropRowPadTop, ipropRowPadRight, ipropRowPadBottom, ipropRowBorderLeft,
  ipropRowBorderTop, ipropRowBorderRight, ipropRowBorderBottom, ipropRowBorderHoriz, ipropRowBorderVert,
  ipropCellBorderLeft, ipropCellBorderTop, ipropCellBorderRight, ipropCellBorderBottom, ipropCellShading,
  ipropCellShadingNil, ipropCellVertAlign,
  // section and document
  ipropCols, ipropSectBreak, ipropPgnX, ipropPgnY, ipropPgnFormat, ipropPaperWidth, ipropPaperHeight,
  ipropMarginLeft, ipropMarginRight, ipropMarginTop, ipropMarginBottom, ipropPgnStart, ipropFacingPages,
  ipropLandscape,
  // pictures
  ipropPictType, ipropPictWidth, ipropPictHeight, ipropPictGoalWidth, ipropPictGoalHeight, ipropPictScaleX,
  ipropPictScaleY, ipropPictCropTop, ipropPictCropBottom, ipropPictCropLeft, ipropPictCropRight,
  ipropBlipTag,
  // colour and font tables
  ipropRed, ipropGreen, ipropBlue, ipropFontCharset,
  // Unicode
  ipropUnicode, ipropUnicodeSkip,
  // others
  ipropRtf, ipropRtlChar, ipropLtrChar, ipropBookmarkColFirst, ipropBookmarkColLast, ipropTableStyle,
  ipropSectStyle, ipropDataField
};

// Special actions.
enum TRtfIPFN : uint8_t { ipfnBin, ipfnHex, ipfnSkipDest };

struct TSYM {
  std::string_view Keyword;
  int32_t dflt;
  TRtfKWD KWD;
  int32_t idx;  // character code, TRtfIDEST, TRtfIPROP or TRtfIPFN
};

// The table, in its fixed order (an entry's position is its index).
int32_t RtfKeywordCount();
const TSYM& RtfKeyword(int32_t AIndex);
// The index of a control word (given in lower case) in the table, or -1.
int32_t RtfFindKeyword(std::string_view AKeyword);

}  // namespace xls
