#pragma once
// Borders of the rich-text document: one border line, a container of the
// four sides of a box, a list of such containers (the RTF reader fills one
// per four consecutive side keywords), and the borders of tables and cells.

#include <cstdint>
#include <memory>
#include <vector>

#include "workbook/richtext/RTDocProps.h"

namespace xls {

// The style of a border line: the basic line styles followed by the art
// borders of word-processing documents, in their schema order.
enum TST_Border {
  stbNil, stbNone, stbSingle, stbThick, stbDouble, stbDotted, stbDashed, stbDotDash, stbDotDotDash,
  stbTriple, stbThinThickSmallGap, stbThickThinSmallGap, stbThinThickThinSmallGap,
  stbThinThickMediumGap, stbThickThinMediumGap, stbThinThickThinMediumGap, stbThinThickLargeGap,
  stbThickThinLargeGap, stbThinThickThinLargeGap, stbWave, stbDoubleWave, stbDashSmallGap,
  stbDashDotStroked, stbThreeDEmboss, stbThreeDEngrave, stbOutset, stbInset, stbApples,
  stbArchedScallops, stbBabyPacifier, stbBabyRattle, stbBalloons3Colors, stbBalloonsHotAir,
  stbBasicBlackDashes, stbBasicBlackDots, stbBasicBlackSquares, stbBasicThinLines,
  stbBasicWhiteDashes, stbBasicWhiteDots, stbBasicWhiteSquares, stbBasicWideInline,
  stbBasicWideMidline, stbBasicWideOutline, stbBats, stbBirds, stbBirdsFlight, stbCabins,
  stbCakeSlice, stbCandyCorn, stbCelticKnotwork, stbCertificateBanner, stbChainLink,
  stbChampagneBottle, stbCheckedBarBlack, stbCheckedBarColor, stbCheckered, stbChristmasTree,
  stbCirclesLines, stbCirclesRectangles, stbClassicalWave, stbClocks, stbCompass, stbConfetti,
  stbConfettiGrays, stbConfettiOutline, stbConfettiStreamers, stbConfettiWhite, stbCornerTriangles,
  stbCouponCutoutDashes, stbCouponCutoutDots, stbCrazyMaze, stbCreaturesButterfly,
  stbCreaturesFish, stbCreaturesInsects, stbCreaturesLadyBug, stbCrossStitch, stbCup, stbDecoArch,
  stbDecoArchColor, stbDecoBlocks, stbDiamondsGray, stbDoubleD, stbDoubleDiamonds, stbEarth1,
  stbEarth2, stbEclipsingSquares1, stbEclipsingSquares2, stbEggsBlack, stbFans, stbFilm,
  stbFirecrackers, stbFlowersBlockPrint, stbFlowersDaisies, stbFlowersModern1, stbFlowersModern2,
  stbFlowersPansy, stbFlowersRedRose, stbFlowersRoses, stbFlowersTeacup, stbFlowersTiny, stbGems,
  stbGingerbreadMan, stbGradient, stbHandmade1, stbHandmade2, stbHeartBalloon, stbHeartGray,
  stbHearts, stbHeebieJeebies, stbHolly, stbHouseFunky, stbHypnotic, stbIceCreamCones,
  stbLightBulb, stbLightning1, stbLightning2, stbMapPins, stbMapleLeaf, stbMapleMuffins,
  stbMarquee, stbMarqueeToothed, stbMoons, stbMosaic, stbMusicNotes, stbNorthwest, stbOvals,
  stbPackages, stbPalmsBlack, stbPalmsColor, stbPaperClips, stbPapyrus, stbPartyFavor,
  stbPartyGlass, stbPencils, stbPeople, stbPeopleWaving, stbPeopleHats, stbPoinsettias,
  stbPostageStamp, stbPumpkin1, stbPushPinNote2, stbPushPinNote1, stbPyramids, stbPyramidsAbove,
  stbQuadrants, stbRings, stbSafari, stbSawtooth, stbSawtoothGray, stbScaredCat, stbSeattle,
  stbShadowedSquares, stbSharksTeeth, stbShorebirdTracks, stbSkyrocket, stbSnowflakeFancy,
  stbSnowflakes, stbSombrero, stbSouthwest, stbStars, stbStarsTop, stbStars3d, stbStarsBlack,
  stbStarsShadowed, stbSun, stbSwirligig, stbTornPaper, stbTornPaperBlack, stbTrees,
  stbTriangleParty, stbTriangles, stbTribal1, stbTribal2, stbTribal3, stbTribal4, stbTribal5,
  stbTribal6, stbTwistedLines1, stbTwistedLines2, stbVine, stbWaveline, stbWeavingAngles,
  stbWeavingBraid, stbWeavingRibbon, stbWeavingStrips, stbWhiteFlowers, stbWoodwork, stbXIllusions,
  stbZanyTriangles, stbZigZag, stbZigZagStitch
};

constexpr uint32_t kRTDocNoColor = 0xFF000000u;

// One border line; a new one is all zero (style nil, colour 0).
class TRTDocDocPropBorder : public TRTDocObject {
public:
  TRTDocDocPropBorder() = default;

  std::unique_ptr<TRTDocObject> Clone() const override;

  double Width() const { return FWidth; }
  void SetWidth(double AValue) { FWidth = AValue; }
  uint32_t Color() const { return FColor; }
  void SetColor(uint32_t AValue) { FColor = AValue; }
  TST_Border Style() const { return FStyle; }
  void SetStyle(TST_Border AValue) { FStyle = AValue; }
  double Space() const { return FSpace; }
  void SetSpace(double AValue) { FSpace = AValue; }

  void Assign(const TRTDocDocPropBorder& ABorder);
  // True when the style draws something (beyond stbNone).
  bool Assigned() const { return FStyle > stbNone; }
  // Width 0, no colour, style none, space 0.
  void Clear();
  void ColorRGB(uint8_t AR, uint8_t AG, uint8_t AB);
  bool Equal(const TRTDocDocPropBorder& ABorder) const;
  // Width plus space.
  double Margin() const { return FWidth + FSpace; }
  void SetVals(uint32_t AColor, TST_Border AStyle, double ASpace, double AWidth);

private:
  double FWidth = 0;
  uint32_t FColor = 0;
  TST_Border FStyle = stbNil;
  double FSpace = 0;
};

// The four sides of a box. With AOwnsBorders the sides are created with the
// container; with AOwnsBorders or ADestroyBorders the container frees the
// sides it holds; with neither it only refers to them.
class TRTDocDocPropBorders {
public:
  TRTDocDocPropBorders(bool AOwnsBorders, bool ADestroyBorders);
  ~TRTDocDocPropBorders();
  TRTDocDocPropBorders(const TRTDocDocPropBorders&) = delete;
  TRTDocDocPropBorders& operator=(const TRTDocDocPropBorders&) = delete;

  bool OwnsBorders() const { return FOwnsBr; }
  bool DestroyBorders() const { return FDestroyBr; }

  TRTDocDocPropBorder* Left() const { return FLeft; }
  TRTDocDocPropBorder* Top() const { return FTop; }
  TRTDocDocPropBorder* Right() const { return FRight; }
  TRTDocDocPropBorder* Bottom() const { return FBottom; }
  // Puts a side in place (a container that frees its sides takes it over and
  // frees the side it held before).
  void SetLeft(TRTDocDocPropBorder* ABorder);
  void SetTop(TRTDocDocPropBorder* ABorder);
  void SetRight(TRTDocDocPropBorder* ABorder);
  void SetBottom(TRTDocDocPropBorder* ABorder);

  // The side, created when missing.
  TRTDocDocPropBorder* AddLeft();
  TRTDocDocPropBorder* AddTop();
  TRTDocDocPropBorder* AddRight();
  TRTDocDocPropBorder* AddBottom();
  void AddAll();

  bool AllAssigned() const;
  bool Assigned() const;
  bool AllEqual() const;
  // Clears, then copies each present side of ABorders into a new side.
  void Assign(const TRTDocDocPropBorders& ABorders);
  // Frees the sides (when the container frees its sides) and forgets them.
  void Clear();
  // Frees and forgets each side of style nil.
  void DeleteNil();

private:
  bool Frees() const { return FOwnsBr || FDestroyBr; }
  void Put(TRTDocDocPropBorder*& ASide, TRTDocDocPropBorder* ABorder);
  TRTDocDocPropBorder* AddSide(TRTDocDocPropBorder*& ASide);

  bool FOwnsBr;
  bool FDestroyBr;
  TRTDocDocPropBorder* FLeft = nullptr;
  TRTDocDocPropBorder* FTop = nullptr;
  TRTDocDocPropBorder* FRight = nullptr;
  TRTDocDocPropBorder* FBottom = nullptr;
};

// A list of border containers (each freeing its sides); side additions fill
// the last container and start a new one once it has all four sides.
class TRTDocDocPropBordersList {
public:
  TRTDocDocPropBordersList() = default;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TRTDocDocPropBorders* GetItems(int32_t AIndex) const;
  // Appends an empty container.
  TRTDocDocPropBorders* Add();
  TRTDocDocPropBorder* AddLeft();
  TRTDocDocPropBorder* AddTop();
  TRTDocDocPropBorder* AddRight();
  TRTDocDocPropBorder* AddBottom();
  void Assign(const TRTDocDocPropBordersList& AList);
  // The last container or null.
  TRTDocDocPropBorders* Last() const;
  // True when there is a last container and it has all four sides.
  bool LastAllAssigned() const;
  // The side added most recently; when nothing was added yet, a container is
  // appended and its top side added.
  TRTDocDocPropBorder* LastAdded();
  void Clear();

private:
  TRTDocDocPropBorders* ForSide();

  std::vector<std::unique_ptr<TRTDocDocPropBorders>> FItems;
  TRTDocDocPropBorder* FLastAdded = nullptr;
};

// The borders of a table: four outer sides and the inside horizontal and
// vertical lines, all freed with the object.
class TRTDocTableBorderProps {
public:
  TRTDocTableBorderProps();
  virtual ~TRTDocTableBorderProps();
  TRTDocTableBorderProps(const TRTDocTableBorderProps&) = delete;
  TRTDocTableBorderProps& operator=(const TRTDocTableBorderProps&) = delete;

  TRTDocDocPropBorders* Borders() const { return FBorders.get(); }
  TRTDocDocPropBorder* BorderInsideH() const { return FBorderInsideH.get(); }
  TRTDocDocPropBorder* BorderInsideV() const { return FBorderInsideV.get(); }

  TRTDocDocPropBorder* AddBorderLeft();
  TRTDocDocPropBorder* AddBorderTop();
  TRTDocDocPropBorder* AddBorderRight();
  TRTDocDocPropBorder* AddBorderBottom();
  TRTDocDocPropBorder* AddBorderLeft(uint32_t AColor, TST_Border AStyle, double ASpace, double AWidth);
  TRTDocDocPropBorder* AddBorderTop(uint32_t AColor, TST_Border AStyle, double ASpace, double AWidth);
  TRTDocDocPropBorder* AddBorderRight(uint32_t AColor, TST_Border AStyle, double ASpace, double AWidth);
  TRTDocDocPropBorder* AddBorderBottom(uint32_t AColor, TST_Border AStyle, double ASpace, double AWidth);
  TRTDocDocPropBorder* AddBorderInsideH();
  TRTDocDocPropBorder* AddBorderInsideV();
  // The four outer sides with these values.
  void AddBorders(uint32_t AColor, TST_Border AStyle, double ASpace, double AWidth);
  // Copies each present side into a new or the existing side.
  void Assign(const TRTDocTableBorderProps& AProps);

protected:
  // The container refers to the four sides; this object frees them.
  std::unique_ptr<TRTDocDocPropBorders> FBorders;
  std::unique_ptr<TRTDocDocPropBorder> FBorderInsideH;
  std::unique_ptr<TRTDocDocPropBorder> FBorderInsideV;
};

// The borders, diagonals, fill and margins of one table cell.
class TRTDocTableCellProps : public TRTDocTableBorderProps {
public:
  TRTDocTableCellProps() = default;

  TRTDocDocPropBorder* BorderTl2br() const { return FBorderTl2br.get(); }
  TRTDocDocPropBorder* BorderTr2bl() const { return FBorderTr2bl.get(); }
  uint32_t FillColor() const { return FFillColor; }
  void SetFillColor(uint32_t AValue) { FFillColor = AValue; }
  double MargLeft() const { return FMargLeft; }
  void SetMargLeft(double AValue) { FMargLeft = AValue; }
  double MargTop() const { return FMargTop; }
  void SetMargTop(double AValue) { FMargTop = AValue; }
  double MargRight() const { return FMargRight; }
  void SetMargRight(double AValue) { FMargRight = AValue; }
  double MargBottom() const { return FMargBottom; }
  void SetMargBottom(double AValue) { FMargBottom = AValue; }

  TRTDocDocPropBorder* AddBorderTl2br();
  TRTDocDocPropBorder* AddBorderTr2bl();
  void Assign(const TRTDocTableCellProps& AProps);
  // Any outer side present.
  bool HasBorders() const;
  // Any margin not zero.
  bool HasMargs() const;

private:
  std::unique_ptr<TRTDocDocPropBorder> FBorderTl2br;
  std::unique_ptr<TRTDocDocPropBorder> FBorderTr2bl;
  uint32_t FFillColor = kRTDocNoColor;
  double FMargLeft = 0;
  double FMargTop = 0;
  double FMargRight = 0;
  double FMargBottom = 0;
};

}  // namespace xls
