#pragma once
// The font indexes of a BIFF workbook both ways: which model font a font
// index of the file names, and which index the writer gives a model font.
// Every font reference of the BIFF side (cell formats, note and text box
// runs, chart fonts) follows the same numbering, the one the writer writes
// the FONT records in.

#include <cstdint>
#include <unordered_map>

namespace xls {

class TBIFF5;
class TXc12Font;
class TXc12Fonts;

class TBIFFFontNumbers {
public:
  // The numbering of ABIFF's fonts as they stand now.
  explicit TBIFFFontNumbers(const TBIFF5& ABIFF);

  // The model font of a file's font index; nullptr for an index that names
  // no font.
  TXc12Font* ModelFont(uint16_t AFileIndex) const;
  // The file's font index the writer gives AFont; 0 for a font it does not
  // write.
  uint16_t FileIndex(const TXc12Font* AFont) const;

private:
  TXc12Fonts& FFonts;
  std::unordered_map<int32_t, uint16_t> FToFile;
  std::unordered_map<uint16_t, int32_t> FToModel;
};

}  // namespace xls
