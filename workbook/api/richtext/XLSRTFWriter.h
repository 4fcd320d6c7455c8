#pragma once
// A formatted cell text as a small RTF document: one font-table and one
// colour-table entry per piece, then each piece with its font and colour.
// The output is 8-bit text in code page 1252 that is plain ASCII apart from
// font names; text characters beyond ASCII are written as RTF escapes, and
// so are the characters of a font name that code page 1252 cannot hold.

#include <string>

namespace xls {

class TStream;
class TXLSFormattedText;

class TXLSRTFWriter {
public:
  // AText is referenced and must outlive the writer.
  explicit TXLSRTFWriter(const TXLSFormattedText* AText) : FText(AText) {}

  // Builds the RTF text anew and answers it.
  const std::string& RTF();
  // Builds it and writes its bytes.
  void SaveToStream(TStream& AStream);
  // Creates (or replaces) the file and writes the RTF into it.
  void SaveToFile(const std::u16string& AFilename);

private:
  void Build();

  std::string FRTF;
  const TXLSFormattedText* FText;
};

// The RTF form of a text: tab, line feed, backslash and braces as control
// symbols, characters 160-255 as \'hh, others beyond ASCII (the control
// codes 128-159 among them) as \uN_ (N negative above 32767).
void AppendRTFEscapedText(std::string& AOut, std::u16string_view AText);

}  // namespace xls
