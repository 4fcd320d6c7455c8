#pragma once
// The Escher (drawing layer) enumerations and record heads.

#include <array>
#include <cstdint>
#include <string_view>

namespace xls {

enum TMSOShapeType : uint8_t {
  mstUnknown,
  mstCtrlLabel,
  mstCtrlButton,
  mstCtrlListBox,
  mstCtrlCheckBox,
  mstCtrlComboBox,
  mstCtrlRadioButton,
  mstCtrlGroupBox,
  mstCtrlScrollBar,
  mstTextBox,
  mstTextShape,
  mstNote,
  mstChart
};

enum TMSOBlipType : uint8_t {
  msoblipERROR,
  msoblipUNKNOWN,
  msoblipEMF,
  msoblipWMF,
  msoblipPICT,
  msoblipJPEG,
  msoblipPNG,
  msoblipDIB
};

inline constexpr std::array<std::u16string_view, 8> MSOBlipTypeNames{u"ERROR", u"UNKNOWN", u"EMF", u"WMF",
                                                                     u"PICT",  u"JPEG",    u"PNG", u"BMP"};

// The 8-byte header of an Escher record.
struct TMSOHeader {
  uint16_t VerInst = 0;  // version in bits 0-3, instance in bits 4-15
  uint16_t FBT = 0;      // record type
  uint32_t Length = 0;
};

struct TMSOFileReGroupItem {
  uint16_t fridNew = 0;
  uint16_t fridOld = 0;
};

struct TMSORecCHILDANCHOR {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TMSORecSPGR {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TMSORecDG {
  uint32_t ShapeCount_ = 0;
  uint32_t CurSpId = 0;
};

}  // namespace xls
