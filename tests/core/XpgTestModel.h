#pragma once
// The model side of the maps of the synthetic test model: enumerations in an
// order of their own and a settings class with accessors, as the workbook
// model has them.

#include <cstdint>
#include <string>

namespace xls::xpgtest {

// The ordinal order of TST_Colour, with one value more.
enum TTestColour : uint8_t { tcRed, tcGreen, tcBlue, tcDarkBlue, tcBlack };
// An order other than that of TST_Shape, without its "two-cell".
enum TTestShape : uint8_t { tshNone, tshSquare, tshCircle };

class TTestSheetProps {
public:
  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string AValue) { FName = std::move(AValue); }
  int32_t Rows() const { return FRows; }
  void SetRows(int32_t AValue) { FRows = AValue; }
  uint32_t Size() const { return FSize; }
  void SetSize(uint32_t AValue) { FSize = AValue; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue) { FVisible = AValue; }
  double Weight() const { return FWeight; }
  void SetWeight(double AValue) { FWeight = AValue; }
  TTestColour Colour() const { return FColour; }
  void SetColour(TTestColour AValue) { FColour = AValue; }
  TTestShape Shape() const { return FShape; }
  void SetShape(TTestShape AValue) { FShape = AValue; }

private:
  std::u16string FName;
  int32_t FRows = 0;
  uint32_t FSize = 0;
  bool FVisible = false;
  double FWeight = 0;
  TTestColour FColour = tcRed;
  TTestShape FShape = tshNone;
};

}  // namespace xls::xpgtest
