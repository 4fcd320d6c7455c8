#pragma once
// The workbook's drawing group (the Escher DggContainer of MSODRAWINGGROUP):
// drawing and shape-id bookkeeping (FDGG and its FIDCL clusters), the
// default shape properties, the colour lists, the pictures, and the group
// records the engine does not model, kept in file order.

#include <cstdint>
#include <memory>
#include <vector>

#include "workbook/biff/escher/EscherPictures.h"
#include "workbook/biff/escher/EscherRecords.h"

namespace xls {

class TXLSStream;

// What the group needs to know of a registered drawing when it is written:
// its drawing id and every shape id it uses (patriarch, groups and their
// children included).
class TEscherDrawingLink {
public:
  virtual ~TEscherDrawingLink() = default;
  virtual uint16_t DrawingId() const = 0;
  virtual void UsedShapeIds(std::vector<uint32_t>& AIds) const = 0;
};

struct TDGGRecFIDCL {
  uint32_t DgId = 0;
  uint32_t SpIdUsed = 0;
};

// One FIDCL: a block of 1,024 shape ids used by one drawing. A drawing with
// more shapes than a block holds owns several. The n-th FIDCL of the file
// (from 0) stands for the block starting at 1,024 x (n + 1), so the list is
// written in block order.
struct TDGGData {
  TDGGRecFIDCL FIDCL;
  TEscherDrawingLink* Drawing = nullptr;  // not owned
  bool NewDrawing = false;                // SpIdUsed recomputed at the next write
  uint32_t SpIdBlock = 0;                 // first shape id of the block; 0: not known yet
};

struct TDGG {
  uint32_t MaxSpId = 0;       // spidMax
  uint32_t SavedShapes = 0;   // cspSaved
  uint32_t SavedDrawings = 0; // cdgSaved
  std::vector<TDGGData> Clusters;
};

class TEscherGroup {
public:
  TEscherGroup();
  ~TEscherGroup();
  TEscherGroup(const TEscherGroup&) = delete;
  TEscherGroup& operator=(const TEscherGroup&) = delete;

  void Clear();
  // At an MSODRAWINGGROUP header, with the stream's CONTINUE reading on.
  void LoadFromStream(TXLSStream& AStream);
  // The MSODRAWINGGROUP record and its CONTINUE records: the split write is
  // begun and ended here. The FIDCLs, spidMax and the shape and drawing
  // counts are first recomputed from the shape ids of every registered
  // drawing; FIDCLs of drawings never registered are written as read.
  void WriteToStream(TXLSStream& AStream);
  // True when the property table holds a property: a group without one is
  // not written.
  bool HasData() const;

  TMSOPictures& Pictures() { return FPictures; }
  const TMSOPictures& Pictures() const { return FPictures; }
  TMSOPicture& GetMSOPicture(int32_t AIndex) { return FPictures.Items(AIndex); }
  TDGG& DGG() { return FDGG; }
  const TDGG& DGG() const { return FDGG; }
  TOPT& OPT() { return FOPT; }
  std::vector<uint32_t>& SplitMenuColors() { return FSplitMenuColors; }
  std::vector<uint32_t>& ColorMRU() { return FColorMRU; }
  TMSORecords& Unknown() { return FUnknown; }

  // A new drawing gets its drawing id (one above every id in use) and the
  // first shape id of a fresh block.
  void AddDrawing(TEscherDrawingLink* ADrawing, uint16_t& ADgId, uint32_t& ASpIdBlock);
  // A drawing read from a file, after its FDG record.
  void AttachDrawing(TEscherDrawingLink* ADrawing);
  // A drawing whose block is full gets another one (a new FIDCL).
  uint32_t NextSpIdBlock(uint16_t ADgId);
  void FlagDrawingChanged(uint16_t ADgId);
  // Removes every FIDCL of the drawing.
  void DeleteDrawing(uint16_t ADgId);

private:
  void ReadBlipStore(TXLSStream& AStream, int32_t ALength);
  void ReadDGG(TXLSStream& AStream, const TMSOHeader& AHeader);
  // The clusters rebuilt in block order from the registered drawings.
  void UpdateDGG();
  void WriteDGG(TXLSStream& AStream) const;
  // Start of a block above every shape id in use or handed out.
  uint32_t NewSpIdBlock();

  TDGG FDGG;
  TOPT FOPT;
  std::vector<uint32_t> FSplitMenuColors;
  std::vector<uint32_t> FColorMRU;
  TMSORecords FUnknown;
  uint32_t FCurrSpIdBlock = 0;
  TMSOPictures FPictures;
};

}  // namespace xls
