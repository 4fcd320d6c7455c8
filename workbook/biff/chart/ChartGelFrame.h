#pragma once
// The fill effects of a chart frame: a GELFRAME record, whose body is a
// list of Escher records led by a property table (OPT) holding the fill
// (gradient, texture or picture). The table is read when the object is
// bound; the body is kept as read, the way it was split into records
// included, until the fill is changed through the object: only then is it
// rebuilt from the table (the Escher records after the table are kept as
// they were), when the tree is written.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Stream.h"
#include "workbook/biff/chart/ChartFormats.h"
#include "workbook/biff/escher/BIFFEscher.h"
#include "workbook/biff/escher/EscherRecords.h"

namespace xls {

class TGelFrame : public TRecordObject {
public:
  // The body must begin with an OPT record, else EXLSException "First MSO
  // record in Gelframe is not OPT"; a table or record that does not fit
  // the body raises EEscherError.
  void AssignRecord(TChartRecord* ARecord) override;
  // Binds the new (empty) GELFRAME ARecord and gives it the default fill: a
  // two-colour horizontal gradient.
  void AssignDefault(TChartRecord& ARecord);

  // The fill's property table.
  const TOPT& OPT() const;

  // A gradient from palette colour AColor1 to AColor2.
  void FillEffectGradient(TXc12IndexColor AColor1, TXc12IndexColor AColor2, TGradientFillStyle AStyle);
  // A picture stretched over the frame, from the bytes of AStream (JPEG or
  // PNG) or a file whose extension gives its type.
  void FillEffectPicture(TStream& AStream, TMSOBlipType APictType);
  void FillEffectPicture(const std::filesystem::path& AFileName);
  // A picture tiled over the frame.
  void FillEffectTexture(TStream& AStream, TMSOBlipType APictType);
  void FillEffectTexture(const std::filesystem::path& AFileName);

  // The type of the fill picture; msoblipERROR without a picture property.
  TMSOBlipType PictureType() const;
  // Writes the fill picture's bytes.
  void SavePictToStream(TStream& AStream) const;
  // When AAutoExt, the picture type's extension is appended to the name.
  void SavePictToFile(const std::filesystem::path& AFileName, bool AAutoExt) const;

  // The picture bytes a fill may hold at most.
  static constexpr int64_t kMaxPicture = 64 * 1024 * 1024;

private:
  // The table and the Escher records that follow it in the body; shared
  // with the update event of the record, which may outlive the binding.
  struct TState {
    TOPT Opt;
    std::vector<uint8_t> Rest;
  };

  TState& State() const;
  // Sets a simple property, adding it when the table has none.
  void SetProp(uint16_t AId, int32_t AValue);
  // The body is rebuilt from the table: at once for a plain record, when
  // written for an update record.
  void Changed();
  void LoadPicture(TStream& AStream, TMSOBlipType APictType);
  // The PICF child of the GELFRAME, made when AMake; nullptr without one.
  void RemovePicF();
  void MakePicF();

  std::shared_ptr<TState> FState;
};

}  // namespace xls
