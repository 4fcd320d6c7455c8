/*
 * Reads a sheet's Escher drawing from BIFF records into a tree of shapes, writes it back, and
 * adds, copies, moves and deletes shapes in between. A short-lived reader walks the MSODRAWING
 * bytes and the OBJ, TXO and object records between them, filling the patriarch group of the
 * TEscherDrawing it is given. Shape ids come in blocks from the parent drawing group, so a drawing
 * must be registered there before it can number a shape; PrepareAdd sees to that. NOTE records
 * come separately: SetNoteData matches them to shapes already read, and SaveToStream writes them
 * after the shapes.
 */
#include "workbook/biff/escher/EscherDrawing.h"

#include <algorithm>
#include <cstdio>

#include "platform/JoinedMessage.h"
#include "platform/LittleEndian.h"
#include "platform/ScopeGuard.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/ShapeObjectChart.h"
#include "workbook/biff/escher/ShapeObjectControls.h"
#include "workbook/biff/escher/ShapeObjectText.h"

namespace xls {

namespace {

// AFormat must take exactly one long long (%lld, %llX); smaller integers are widened by the
// parameter. A message longer than 95 characters is cut by snprintf.
std::string Formatted(const char* AFormat, long long AValue) {
  char text[96];
  std::snprintf(text, sizeof text, AFormat, AValue);
  return text;
}

// Gives nullptr for a shape without an object as well as for one of another kind, so callers can
// test and fetch in one step.
TShapeOutsideMsoNote* NoteOf(const TMSOShape& AShape) {
  auto* obj = AShape.ShpInterface();
  return obj && obj->ShapeType() == mstNote ? dynamic_cast<TShapeOutsideMsoNote*>(obj) : nullptr;
}

bool IsChart(const TMSOShape& AShape) {
  return AShape.ShpInterface() && AShape.ShpInterface()->ShapeType() == mstChart;
}

// Calls AAction for every shape of the tree under AGroup.
template <typename F>
void ForEachShape(const TShapeGroup& AGroup, F&& AAction) {
  // Goes in pre-order: a group is handed to AAction before its children. AGroup itself is not
  // handed over, so callers that need the patriarch treat it on their own.
  for (int32_t i = 0; i < AGroup.Count(); ++i) {
    TMSOShape& shape = AGroup.Items(i);
    AAction(shape);
    if (shape.IsGroup()) ForEachShape(static_cast<const TShapeGroup&>(shape), AAction);
  }
}

// Shape ids are dealt out in blocks of 1024, so an id whose successor is a multiple of 1024 is the
// last of its block: 2047 ends the block 1024..2047.
constexpr uint32_t kSpIdBlockSize = 1024;

}  // namespace

// ---- Reading -----------------------------------------------------------------------

// Walks the drawing records. The stream's CONTINUE joining is off: the
// reader joins the MSODRAWING and CONTINUE records of the drawing itself,
// so that it knows where each record ends and the OBJ, TXO and chart
// records between them are read as records of their own.
class TEscherDrawingReader {
public:
  // The stream must stand on the first body byte of the first MSODRAWING record, its header
  // already read, because the end of the record is counted from the current position.
  TEscherDrawingReader(TEscherDrawing& ADrawing, TXLSStream& AStream, uint16_t ARecordLength)
      : FDrawing(ADrawing), FStream(AStream), FRecEnd(AStream.Pos() + ARecordLength) {}

  void Read();

private:
  bool AtRecordEnd() { return FStream.Pos() >= FRecEnd; }
  // The bound against which lengths from the file are checked before memory is reserved or the
  // stream is moved.
  int64_t StreamSize() const { return static_cast<int64_t>(FStream.Memory().size()); }
  // The next MSODRAWING or CONTINUE record of the drawing; IMDATA records
  // (and their CONTINUE records) between shapes are skipped.
  void NextDrawingRecord();
  void ReadBytes(uint8_t* ABuffer, int64_t ACount);
  TMSOHeader ReadHeader();
  std::vector<uint8_t> ReadBody(uint32_t ALength);
  // Reads the children of AGroup, ALength bytes of records.
  void ReadShapes(TShapeGroup& AGroup, int64_t ALength, int32_t ADepth);
  // One shape container of ALength bytes; AIsGroup for the container of a
  // group's own shape.
  std::unique_ptr<TMSOShape> ReadShape(int64_t ALength, bool AIsGroup);
  void ReadClientData(TMSOShape& AShape, int64_t& ARemaining);
  void ReadRawText(TMSOShape& AShape);
  void ReadOBJ(TMSOShape& AShape);
  void ReadPatriarch(int64_t ALength);

  TEscherDrawing& FDrawing;
  TXLSStream& FStream;
  // Absolute stream position just past the current drawing record. It has to be set anew after
  // OBJ, TXO or object records have been read, since those lie between drawing records.
  int64_t FRecEnd;
  uint16_t FRecordId = kRecMSODRAWING;  // the drawing record being read
  // Shapes begun so far, nested ones included and the patriarch not; it serves the error message
  // of Read.
  int32_t FShapeCounter = 0;
};

void TEscherDrawingReader::NextDrawingRecord() {
  for (;;) {
    TBIFFHeader h;
    if (FStream.ReadHeader(h) < 4) throw EEscherError("Expected record missing: MSODRAWING");
    if (h.RecID == kRecMSODRAWING || h.RecID == kRecCONTINUE) {
      // The kind of record is remembered because ReadShapes stores it with each shape that begins
      // in it.
      FRecordId = h.RecID;
      FRecEnd = FStream.Pos() + h.Length;
      return;
    }
    if (h.RecID != kRecIMDATA) throw EEscherError("Expected record missing: MSODRAWING");
    // Skips one IMDATA record and whatever IMDATA or CONTINUE records come straight after it. A
    // CONTINUE in this place belongs to the image, so it must not reach the outer loop, which
    // would take it for drawing data.
    for (;;) {
      // Checked before the seek, as a length from the file may point past the end of the stream.
      if (FStream.Pos() + h.Length > StreamSize()) throw EEscherError("IMDATA record cut short");
      FStream.Seek(h.Length, 1);
      const uint16_t next = FStream.PeekHeader();
      if (next != kRecIMDATA && next != kRecCONTINUE) break;
      FStream.ReadHeader(h);
    }
  }
}

// Fills the buffer across record borders: with 20 bytes wanted and 8 left in the record, it reads
// 8, steps to the next drawing record and reads the other 12.
void TEscherDrawingReader::ReadBytes(uint8_t* ABuffer, int64_t ACount) {
  while (ACount > 0) {
    // The step to the next record is taken when more bytes are wanted, not when the last one is
    // used up. A read that ends exactly at the border thus leaves the stream before the following
    // header, which is where ReadClientData and ReadRawText expect an OBJ or TXO record.
    if (AtRecordEnd()) NextDrawingRecord();
    const auto n = static_cast<int32_t>(std::min<int64_t>(ACount, FRecEnd - FStream.Pos()));
    // An empty drawing record gives 0 bytes; the loop then goes on to the record after it.
    if (n <= 0) continue;
    FStream.Read(ABuffer, n);
    ABuffer += n;
    ACount -= n;
  }
}

TMSOHeader TEscherDrawingReader::ReadHeader() {
  uint8_t b[8];
  ReadBytes(b, 8);
  return MSOHeaderFromBytes(b);
}

// The length is held against the rest of the stream before the vector is made, so a damaged length
// raises an error instead of reserving up to 4 GB.
std::vector<uint8_t> TEscherDrawingReader::ReadBody(uint32_t ALength) {
  // Never more than the stream still holds.
  if (int64_t{ALength} > StreamSize() - FStream.Pos())
    throw EEscherError("Escher record is longer than the stream");
  std::vector<uint8_t> body(ALength);
  ReadBytes(body.data(), ALength);
  return body;
}

// Expects the drawing container to hold DG, an optional regroup record, the group container with
// the patriarch first, and then any further records. The counters for new ids are worked out at
// the end from what was read.
void TEscherDrawingReader::Read() {
  TEscherDrawing& d = FDrawing;
  // ReadOBJ raises this to the highest object id met, so it has to start from 0 before the first
  // shape.
  d.FMaxObjId = 0;
  const TMSOHeader dg = ReadHeader();
  if (dg.FBT != kFbtDgContainer) throw EEscherError("Expected record missing: DGCONTAINER");
  try {
    int64_t remaining = dg.Length;
    // Books bytes against the drawing container before they are read. A record that claims more
    // than is left raises, so remaining cannot drop below 0 and the loop at the end stops exactly
    // at 0.
    const auto take = [&remaining](int64_t ABytes) {
      if (ABytes > remaining) throw EEscherError("Escher record is longer than its drawing");
      remaining -= ABytes;
    };
    TMSOHeader h = ReadHeader();
    if (h.FBT != kFbtDg) throw EEscherError("Expected record missing: DG");
    if (h.Length != 8) throw EEscherError("DG record has a wrong length");
    // 8 bytes of DG header and 8 of body.
    take(16);
    const auto body = ReadBody(8);
    TBIFFByteReader dgFields(body);
    d.FDG.ShapeCount_ = dgFields.LongWord();
    d.FDG.CurSpId = dgFields.LongWord();
    // The drawing id is kept in the instance field of the DG header, not in its body. It is set
    // before AttachDrawing so that it is in place when the group is handed this drawing.
    d.FDgId = MSOInstance(h);
    if (d.FParent) d.FParent->AttachDrawing(&d);

    h = ReadHeader();
    if (h.FBT == kFbtRegroupItems) {
      // The instance field holds the number of pairs and each pair takes two 16-bit words, so 3
      // pairs need a length of 12.
      const uint32_t n = MSOInstance(h);
      if (h.Length != 4 * n) throw EEscherError("Regroup record has a wrong length");
      take(8 + int64_t{h.Length});
      const auto items = ReadBody(h.Length);
      TBIFFByteReader itemFields(items);
      for (uint32_t i = 0; i < n; ++i) {
        const uint16_t first = itemFields.Word();
        d.FFileReGroupItems.push_back({first, itemFields.Word()});
      }
      h = ReadHeader();
    }
    if (h.FBT != kFbtSpgrContainer) throw EEscherError("Expected record missing: SPGRCONTAINER");
    take(8 + int64_t{h.Length});
    // Kept aside because h is overwritten by the patriarch's header, while the length of the
    // children is still to be worked out from it.
    const int64_t groupLength = h.Length;
    h = ReadHeader();
    if (h.FBT != kFbtSpContainer) throw EEscherError("Expected record missing: SPCONTAINER");
    // Keeps the length passed to ReadShapes from going negative. For a group of 200 bytes with a
    // patriarch container of 40, the children have 200 - 40 - 8 = 152.
    if (int64_t{h.Length} + 8 > groupLength) throw EEscherError("Escher record is longer than its group");
    ReadPatriarch(h.Length);
    ReadShapes(d.FGroup, groupLength - h.Length - 8, 0);

    // What follows the shapes in the drawing container (the solver
    // container of connector rules) is kept as a flat list of records.
    while (remaining > 0) {
      h = ReadHeader();
      take(8);
      if (!d.FSolverContainer) d.FSolverContainer = std::make_unique<TMSORecords>();
      // Of a container only the 8 header bytes are booked and stored; its children then follow as
      // entries of their own. As the headers keep their lengths, writing the list in order gives
      // back the same nesting.
      if (MSOIsContainer(h)) {
        d.FSolverContainer->Add(h, {});
      } else {
        take(h.Length);
        d.FSolverContainer->Add(h, ReadBody(h.Length));
      }
    }
  } catch (const EXLSException& E) {
    // The number is that of the shape last begun, counted from 1; 0 means that reading failed
    // before the first shape below the patriarch.
    throw EEscherError(JoinedMessage(u"Error on reading shape #" + U16(std::to_string(FShapeCounter)), E.Message()));
  }
  // The file's current shape id is its last one: new shapes step past every
  // id in use.
  std::vector<uint32_t> ids;
  // The largest id in use is searched for instead of relying on FDG.CurSpId. The list includes the
  // patriarch and the shapes inside groups.
  d.UsedShapeIds(ids);
  uint32_t last = 0;
  for (uint32_t id : ids) last = std::max(last, id);
  // A last id of 2050 gives 2051 as the next one; a last id of 2047 ends its block and gives 0, on
  // which NextSpId asks the group for another block.
  d.FNextSpId = (last + 1) % kSpIdBlockSize == 0 ? 0 : last + 1;
  d.FMaxTextId = 0;
  ForEachShape(d.FGroup, [&d](const TMSOShape& AShape) {
    // Lets NewTextId go on after the highest text id in the file; a shape without the property
    // counts as 0.
    d.FMaxTextId = std::max(d.FMaxTextId, AShape.OPT().FindValue(kOptTxId, 0));
  });
  // SaveToStream compares against this to tell whether the shape count from the file may still be
  // written.
  d.FReadShapeCount = d.AllShapeCount();
}

// Fills the existing patriarch instead of making a shape. Clear has left it with a default record
// order, which is dropped first so that the order holds just the records of the file.
void TEscherDrawingReader::ReadPatriarch(int64_t ALength) {
  TShapeGroupClientAnchor& p = FDrawing.FGroup;
  p.RecordOrder().clear();
  p.SetHasOPTRecord(false);
  p.SetHasAnchorRecord(false);
  p.SetHasClientData(false);
  bool haveSp = false;
  while (ALength > 0) {
    if (ALength < 8) throw EEscherError("Error while reading Shape. Length <> 0");
    const TMSOHeader k = ReadHeader();
    // Checked before the subtraction, so ALength stays at 0 or above.
    if (int64_t{k.Length} > ALength - 8) throw EEscherError("Escher record is longer than its shape");
    ALength -= 8 + int64_t{k.Length};
    auto body = ReadBody(k.Length);
    // An SPGR or SP record of another length falls through to the unknown records, and the checks
    // after the loop then report it as missing.
    if (k.FBT == kFbtSpgr && k.Length == 16) {
      auto& spgr = p.SPGR();
      TBIFFByteReader r(body);
      spgr.X1 = r.Integer();
      spgr.Y1 = r.Integer();
      spgr.X2 = r.Integer();
      spgr.Y2 = r.Integer();
      p.RecordOrder().push_back(TShapeRecord::Spgr);
    } else if (k.FBT == kFbtSp && k.Length == 8) {
      TBIFFByteReader r(body);
      p.SetSpId(r.LongWord());
      p.SetOptions(r.LongWord());
      // The first shape of the outer group must carry the patriarch flag; a drawing whose first
      // shape is an ordinary one is refused.
      if ((p.Options() & kSpPatriarch) == 0) throw EEscherError("SP is not root");
      haveSp = true;
      p.RecordOrder().push_back(TShapeRecord::Sp);
    } else if (k.FBT == kFbtOPT) {
      p.OPT().LoadFromBuffer(body, MSOInstance(k));
      p.SetHasOPTRecord(true);
      p.RecordOrder().push_back(TShapeRecord::OPT);
    } else {
      // A record without a model is kept whole, and its entry in the record order marks its place
      // among the others.
      p.AddUnknown().Add(k, std::move(body));
      p.RecordOrder().push_back(TShapeRecord::Unknown);
    }
  }
  if (!haveSp) throw EEscherError("Expected record missing: SP");
  if (std::find(p.RecordOrder().begin(), p.RecordOrder().end(), TShapeRecord::Spgr) == p.RecordOrder().end())
    throw EEscherError("Expected record missing: SPGR");
}

// Calls itself for nested groups, with ALength as the bytes left in this group. Each shape is
// added to its group before its children are read.
void TEscherDrawingReader::ReadShapes(TShapeGroup& AGroup, int64_t ALength, int32_t ADepth) {
  if (ADepth >= TEscherDrawing::kMaxGroupDepth) throw EEscherError("Shape groups are nested too deep");
  while (ALength > 0) {
    // Counted before the checks, so that an error names the shape being read and not the one
    // before it.
    ++FShapeCounter;
    if (ALength < 8) throw EEscherError("Error while reading Shape. Group Length <> 0");
    // ReadHeader would step to the next record by itself, but then FRecordId would be picked up
    // too early and name the record of the previous shape.
    if (AtRecordEnd()) NextDrawingRecord();
    const uint16_t recordId = FRecordId;
    TMSOHeader h = ReadHeader();
    if (int64_t{h.Length} > ALength - 8) throw EEscherError("Escher record is longer than its group");
    // A nested group takes its container header and its whole body; its
    // own shape container comes first, its children after it.
    ALength -= 8 + int64_t{h.Length};
    // -1 marks a plain shape and 0 a group without children, so the tests below ask for >= 0 and
    // not > 0.
    int64_t childLength = -1;
    if (h.FBT == kFbtSpgrContainer) {
      const int64_t groupLength = h.Length;
      if (groupLength < 8) throw EEscherError("Expected record missing: SPCONTAINER");
      h = ReadHeader();
      if (int64_t{h.Length} + 8 > groupLength) throw EEscherError("Escher record is longer than its group");
      childLength = groupLength - h.Length - 8;
    }
    if (h.FBT != kFbtSpContainer) throw EEscherError("Expected record missing: SPCONTAINER");
    TMSOShape* shape = AGroup.Add(ReadShape(h.Length, childLength >= 0));
    shape->SetDrawingRecordId(recordId);
    // Runs when the shape is complete and in its group. For a group this is before its children
    // are read, so a handler sees it still empty.
    if (FDrawing.FOnReadShape) FDrawing.FOnReadShape(FDrawing, *shape);
    // The cast holds because ReadShape was told that this is a group and then makes one of the two
    // group classes. The depth grows by one for each level and is limited by kMaxGroupDepth.
    if (childLength >= 0) ReadShapes(static_cast<TShapeGroup&>(*shape), childLength, ADepth + 1);
  }
  if (ALength != 0) throw EEscherError("Error while reading Shape. Group Length <> 0");
}

// The class of the shape is known only once its SP record is read, so records that come earlier
// are held in locals and handed over when the shape is made. The result is owned by the caller.
std::unique_ptr<TMSOShape> TEscherDrawingReader::ReadShape(int64_t ALength, bool AIsGroup) {
  std::unique_ptr<TMSOShape> shape;
  // One entry for each record in the order met, given to the shape at the end so that its own
  // sequence is known when it is written.
  std::vector<TShapeRecord> order;
  TMSORecSPGR spgr;
  // Records met before SP, waiting for a shape to hold them.
  std::vector<TMSORecords::TItem> pending;
  bool haveSpgr = false, haveAnchor = false, haveOPT = false, haveTertiary = false, haveData = false;
  int64_t s = ALength;
  while (s > 0) {
    if (s < 8) throw EEscherError("Error while reading Shape. Length <> 0");
    const TMSOHeader k = ReadHeader();
    if (int64_t{k.Length} > s - 8) throw EEscherError("Escher record is longer than its shape");
    s -= 8 + int64_t{k.Length};
    // SPGR may stand before or after SP. If the shape exists the values go in at once, otherwise
    // they wait in spgr and are copied when SP makes the shape. A second one, or one of another
    // length, is handled as an unknown record.
    if (k.FBT == kFbtSpgr && AIsGroup && k.Length == 16 && !haveSpgr) {
      const auto body = ReadBody(16);
      TBIFFByteReader r(body);
      spgr.X1 = r.Integer();
      spgr.Y1 = r.Integer();
      spgr.X2 = r.Integer();
      spgr.Y2 = r.Integer();
      if (shape) static_cast<TShapeGroup&>(*shape).SPGR() = spgr;
      haveSpgr = true;
      order.push_back(TShapeRecord::Spgr);
      continue;
    }
    if (k.FBT == kFbtSp) {
      if (shape) throw EEscherError("Two SP records in one shape");
      if (k.Length != 8) throw EEscherError("SP record has a wrong length");
      const auto body = ReadBody(8);
      TBIFFByteReader r(body);
      const uint32_t spId = r.LongWord();
      const uint32_t flags = r.LongWord();
      // The container tells a group from a shape; the child flag tells
      // the anchor.
      const bool child = (flags & kSpChild) != 0;
      // Two choices give four classes: group or plain shape from the container, child or client
      // anchor from the flag. The anchor cases below rely on this choice, since a shape has just
      // the anchor its class provides.
      if (AIsGroup)
        shape = child ? std::unique_ptr<TMSOShape>(std::make_unique<TShapeGroupChildAnchor>(&FDrawing))
                      : std::make_unique<TShapeGroupClientAnchor>(&FDrawing);
      else
        shape = child ? std::unique_ptr<TMSOShape>(std::make_unique<TShapeChildAnchor>(&FDrawing))
                      : std::make_unique<TShapeClientAnchor>(&FDrawing);
      if (AIsGroup) static_cast<TShapeGroup&>(*shape).SPGR() = spgr;
      shape->SetSpId(spId);
      shape->SetOptions(flags);
      // The shape type is in the instance field of the SP header; the body holds the id and the
      // flags.
      shape->SetShapeType(MSOInstance(k));
      // Moved over before any later unknown record is added, so the n-th Unknown entry in the
      // order still stands for the n-th unknown record.
      for (auto& item : pending) shape->AddUnknown().Add(item.Header, std::move(item.Body));
      pending.clear();
      order.push_back(TShapeRecord::Sp);
      continue;
    }
    if (!shape) {
      // Nothing to attach it to yet: kept as read, in its place.
      pending.push_back({k, ReadBody(k.Length)});
      order.push_back(TShapeRecord::Unknown);
      continue;
    }
    switch (k.FBT) {
      case kFbtOPT:
      case kFbtTertiaryOPT: {
        auto body = ReadBody(k.Length);
        const bool tertiary = k.FBT == kFbtTertiaryOPT;
        if ((tertiary ? haveTertiary : haveOPT)) {
          // A second table of the same kind is kept as read.
          shape->AddUnknown().Add(k, std::move(body));
          order.push_back(TShapeRecord::Unknown);
          break;
        }
        (tertiary ? shape->TertiaryOPT() : shape->OPT()).LoadFromBuffer(body, MSOInstance(k));
        (tertiary ? haveTertiary : haveOPT) = true;
        order.push_back(tertiary ? TShapeRecord::TertiaryOPT : TShapeRecord::OPT);
        break;
      }
      case kFbtChildAnchor: {
        // The accessor gives nullptr when the SP flags called for a client anchor, so a record
        // that contradicts the flags is refused here.
        if (!shape->ChildAnchor()) throw EEscherError("CHILDANCHOR when shape not is ChildAnchor");
        auto body = ReadBody(k.Length);
        // A second anchor, or one of another size, is kept as raw bytes and does not disturb the
        // anchor already read.
        if (k.Length != 16 || haveAnchor) {
          shape->AddUnknown().Add(k, std::move(body));
          order.push_back(TShapeRecord::Unknown);
          break;
        }
        TBIFFByteReader r(body);
        auto* a = shape->ChildAnchor();
        a->X1 = r.Integer();
        a->Y1 = r.Integer();
        a->X2 = r.Integer();
        a->Y2 = r.Integer();
        haveAnchor = true;
        order.push_back(TShapeRecord::ChildAnchor);
        break;
      }
      case kFbtClientAnchor: {
        if (!shape->ClientAnchor()) throw EEscherError("CLIENTANCHOR when shape not is ClientAnchor");
        auto body = ReadBody(k.Length);
        // Same rule as for the child anchor: a body of unexpected size is stored raw instead of
        // being decoded.
        if (k.Length != TMSOObjCLIENTANCHOR::kBodySize || haveAnchor) {
          shape->AddUnknown().Add(k, std::move(body));
          order.push_back(TShapeRecord::Unknown);
          break;
        }
        shape->ClientAnchor()->LoadFromBytes(body);
        haveAnchor = true;
        order.push_back(TShapeRecord::ClientAnchor);
        break;
      }
      case kFbtClientData:
        // The record is an empty marker; the object data comes after it as a BIFF record of its
        // own.
        if (k.Length > 0) throw EEscherError("Size of CLIENTDATA > 0");
        if (haveData) throw EEscherError("Two CLIENTDATA records in one shape");
        haveData = true;
        order.push_back(TShapeRecord::ClientData);
        // The bytes left in the shape are passed by reference, because a text object also takes up
        // the ClientTextbox header that belongs to this container.
        ReadClientData(*shape, s);
        // The object has read that ClientTextbox record itself, so this loop will not meet it; its
        // place in the order is noted here.
        if (shape->HasTextInterface()) order.push_back(TShapeRecord::ClientTextbox);
        break;
      case kFbtClientTextbox:
        // The text may belong to an object or be kept raw, but not both, so a second text record
        // is an error in either case.
        if (shape->HasTextInterface() || shape->HasRawText()) throw EEscherError("Two text records in one shape");
        shape->SetClientTextbox(k, ReadBody(k.Length));
        order.push_back(TShapeRecord::ClientTextbox);
        ReadRawText(*shape);
        break;
      default:
        shape->AddUnknown().Add(k, ReadBody(k.Length));
        order.push_back(TShapeRecord::Unknown);
        break;
    }
  }
  if (s != 0) throw EEscherError("Error while reading Shape. Length <> 0");
  if (!shape) throw EEscherError("Expected record missing: SP");
  // These flags tell which records the file really had, apart from what the shape's tables and
  // anchor contain.
  shape->SetHasOPTRecord(haveOPT);
  shape->SetHasTertiaryOPTRecord(haveTertiary);
  shape->SetHasAnchorRecord(haveAnchor);
  shape->SetHasClientData(haveData);
  shape->RecordOrder() = std::move(order);
  return shape;
}

// Reads the OBJ record and, if a class exists for its type, lets that object read its own records
// from the stream. Without such a class the raw sub-records in OBJ() are what remains of the
// object.
void TEscherDrawingReader::ReadClientData(TMSOShape& AShape, int64_t& ARemaining) {
  // The OBJ record follows the MSODRAWING record that ends with ClientData.
  if (!AtRecordEnd()) throw EEscherError("Expected record missing: OBJ");
  ReadOBJ(AShape);
  const int32_t ot = AShape.ObjType();
  if (ot >= 0) {
    auto object =
        CreateShapeObject(static_cast<uint16_t>(ot), AShape.OPT().TxId() != 0,
                          static_cast<uint16_t>(AShape.ObjId()), FDrawing.ObjectContext());
    if (object) {
      // The raw sub-records are dropped only when the object reports that it has taken them over;
      // otherwise they stay beside it.
      if (object->ParseOBJ(AShape.OBJ())) AShape.OBJ().Clear();
      // A text object reads the MSODRAWING with the shape's ClientTextbox
      // record: that record belongs to the shape container.
      if (object->IsText()) {
        if (ARemaining < 8) throw EEscherError("Expected record missing: CLIENTTEXTBOX");
        // The 8 bytes are the header of a ClientTextbox record without a body. If they were not
        // taken off here, the shape's byte count would not come out at 0.
        ARemaining -= 8;
      }
      object->Read(FStream);
      AShape.SetInterface(std::move(object));
    }
  }
  // The stream now stands after the object's records, so the next drawing read must begin with a
  // new record header.
  FRecEnd = FStream.Pos();
}

void TEscherDrawingReader::ReadRawText(TMSOShape& AShape) {
  // A text the engine does not model: the TXO and its CONTINUE records
  // after the ClientTextbox record are kept as they are.
  if (!AtRecordEnd() || FStream.PeekHeader() != kRecTXO) return;
  // The TXO is taken together with the CONTINUE records after it; left in the stream, those would
  // be read as drawing data.
  do {
    TBIFFHeader h;
    FStream.ReadHeader(h);
    std::vector<uint8_t> body(h.Length);
    FStream.Read(body.data(), h.Length);
    AShape.TextRecords().AddRec(h, body.data());
  } while (FStream.PeekHeader() == kRecCONTINUE);
  FRecEnd = FStream.Pos();
}

// Splits the record into sub-records, each with a 4-byte header of type and length, and stores
// them raw on the shape. A record that ends exactly after a sub-record is accepted without ftEnd.
void TEscherDrawingReader::ReadOBJ(TMSOShape& AShape) {
  TBIFFHeader h;
  if (FStream.ReadHeader(h) < 4 || h.RecID != kRecOBJ) throw EEscherError("Expected record missing: OBJ");
  std::vector<uint8_t> body(h.Length);
  FStream.Read(body.data(), h.Length);
  TBaseRecordStorage& obj = AShape.OBJ();
  size_t pos = 0;
  // Stays -1 until ftCmo gives the type. The end marker added after list data depends on it, so
  // ftCmo has to come before ftLbsData for that.
  int32_t objType = -1;
  while (pos < body.size()) {
    if (body.size() - pos < 4) throw EEscherError("OBJ sub-record cut short");
    const uint16_t ft = ObjWord(body, pos), cb = ObjWord(body, pos + 2);
    pos += 4;
    if (ft == kFtLbsData) {
      // Its length is not reliable: the list data runs to the end of the
      // record, the closing ftEnd included.
      obj.AddRec({ft, static_cast<uint16_t>(body.size() - pos)}, body.data() + pos);
      if (objType == kObjListBox || objType == kObjDropDown) obj.AddRec({kFtEnd, 0}, nullptr);
      break;
    }
    if (ft != kFtEnd && (ft < kFtMacro || ft > kFtCmo))
      throw EEscherError(Formatted("Unknown OBJ record %.2llX", ft));
    if (ft == kFtEnd) {
      // Bytes after ftEnd are padding.
      obj.AddRec({kFtEnd, 0}, nullptr);
      break;
    }
    // The subtraction is on the right because pos never exceeds the size, so the unsigned
    // difference cannot wrap.
    if (cb > body.size() - pos) throw EEscherError("OBJ sub-record is longer than its record");
    if (ft == kFtCmo && cb >= 4) {
      objType = ObjWord(body, pos);
      // The object type is the first word of ftCmo and the object id the second. The highest id is
      // kept so that NextObjId hands out ids above it.
      FDrawing.FMaxObjId = std::max<int32_t>(FDrawing.FMaxObjId, ObjWord(body, pos + 2));
    }
    obj.AddRec({ft, cb}, body.data() + pos);
    pos += cb;
  }
}

// ---- The drawing --------------------------------------------------------------------

TEscherDrawing::TEscherDrawing(TEscherGroup* AParent, TXc12Fonts* AFonts, TInternalNames* AInternalNames)
    : FParent(AParent), FFonts(AFonts), FInternalNames(AInternalNames), FGroup(this) {
  // Puts a new drawing in the same state as an emptied one, with the patriarch's flags and default
  // record order set.
  Clear();
}

// The parent group has to be alive still, since a registered drawing takes itself out of it here.
TEscherDrawing::~TEscherDrawing() { Unregister(); }

// Zero in FDgId means not registered, and PrepareAdd registers the drawing again when it finds it;
// zero in FNextSpId means that no id is at hand. Both are reset even when the group raises.
void TEscherDrawing::Unregister() noexcept {
  if (FDgId != 0 && FParent) {
    try {
      FParent->DeleteDrawing(FDgId);
    } catch (const EXLSException&) {
      // The group no longer knows the drawing: nothing left to remove.
    }
  }
  FDgId = 0;
  FNextSpId = 0;
}

void TEscherDrawing::Clear() {
  FGroup.Clear();
  Unregister();
  FDG = {};
  FFileReGroupItems.clear();
  FSolverContainer.reset();
  FMaxObjId = 0;
  FMaxTextId = 0;
  FReadShapeCount = 0;
  // The set holds plain pointers to shapes that were destroyed above, so it must not outlive them.
  FNotesSet.clear();
  FGroup.SetSpId(0);
  FGroup.SetOptions(kSpGroup | kSpPatriarch);
  FGroup.SPGR() = {};
  FGroup.OPT().Clear();
  FGroup.SetHasOPTRecord(false);
  FGroup.SetHasAnchorRecord(false);
  FGroup.SetHasClientData(false);
  // The order for a patriarch made here; ReadPatriarch replaces it with that of the file.
  FGroup.RecordOrder() = {TShapeRecord::Spgr, TShapeRecord::Sp};
}

// Replaces whatever the drawing held. If reading fails, the error goes on to the caller after the
// stream mode is restored and the drawing is detached.
void TEscherDrawing::LoadFromStream(TXLSStream& AStream, const TBIFFHeader& AHeader) {
  Clear();
  const bool joined = AStream.ReadCONTINUEActive();
  if (joined) AStream.EndCONTINUERead();
  // Runs on success and on error alike, so the caller gets the stream back with CONTINUE joining
  // as it was.
  TScopeExit restore([&AStream, joined] {
    if (joined && !AStream.ReadCONTINUEActive()) AStream.BeginCONTINUERead();
  });
  // Detach and not Unregister: the group's clusters came from the file and must stay. With FDgId
  // then at 0, a later Clear or the destructor leaves them alone too.
  auto undo = OnScopeFailure([&] { Detach(); });
  TEscherDrawingReader(*this, AStream, AHeader.Length).Read();
}

void TEscherDrawing::Detach() noexcept {
  // The sheet keeps the drawing as read: its clusters stay in the group as
  // they are, only no longer tied to this object.
  if (FParent)
    for (auto& cluster : FParent->DGG().Clusters)
      if (cluster.Drawing == this) cluster.Drawing = nullptr;
  FDgId = 0;
  FNextSpId = 0;
}

// Appends to AIds without clearing it, so the ids of several drawings can be gathered in one list.
void TEscherDrawing::UsedShapeIds(std::vector<uint32_t>& AIds) const {
  // An empty, unregistered drawing has a patriarch id of 0 that is not in use, so it is left out.
  if (FGroup.SpId() != 0 || FDgId != 0) AIds.push_back(FGroup.SpId());
  ForEachShape(FGroup, [&AIds](const TMSOShape& AShape) { AIds.push_back(AShape.SpId()); });
}

uint32_t TEscherDrawing::AllShapeCount() const {
  // Starts at 1 for the patriarch, which ForEachShape does not visit. One plain shape and a group
  // of two give 1 + 1 + 1 + 2 = 5.
  uint32_t n = 1;
  ForEachShape(FGroup, [&n](const TMSOShape&) { ++n; });
  return n;
}

// ---- Writing ---------------------------------------------------------------------------

void TEscherDrawing::SaveToStream(TXLSStream& AStream) {
  // Bytes gather here until they are written as a drawing record. Shapes get it by reference, as
  // they have to write their OBJ and text records between pieces of the drawing.
  std::vector<uint8_t> record;
  // An 8-byte header and 4 bytes for each pair, so two pairs take 16 bytes; without pairs the
  // record is left out altogether.
  const int64_t regroup = FFileReGroupItems.empty() ? 0 : 8 + 4 * int64_t(FFileReGroupItems.size());
  const int64_t solver = FSolverContainer ? FSolverContainer->Size() : 0;
  // The 16 is the whole DG record, header and body. The container's own header is not part of its
  // length.
  const int64_t content = 16 + regroup + FGroup.Size() + solver;
  // The sum is held in 64 bits so that it can be checked before it goes into the 32-bit length
  // field.
  if (content > UINT32_MAX) throw EEscherError("Drawing is too large to be written");
  AppendMSOHeader(record, 0xF, 0, kFbtDgContainer, static_cast<uint32_t>(content));
  AppendMSOHeader(record, 0, FDgId, kFbtDg, 8);
  // A drawing read keeps the file's count while its shapes are the same
  // in number; otherwise every shape counts, the patriarch included.
  const uint32_t count = AllShapeCount();
  if (count != FReadShapeCount) FDG.ShapeCount_ = count;
  AppendLE32(record, FDG.ShapeCount_);
  AppendLE32(record, FDG.CurSpId);
  if (regroup > 0) {
    AppendMSOHeader(record, 0, static_cast<uint16_t>(FFileReGroupItems.size()), kFbtRegroupItems,
                    static_cast<uint32_t>(regroup - 8));
    for (const auto& item : FFileReGroupItems) {
      AppendLE16(record, item.fridNew);
      AppendLE16(record, item.fridOld);
    }
  }
  // The patriarch's records share the first MSODRAWING with the first shape.
  FGroup.AppendOwnRecords(record);
  for (int32_t i = 0; i < FGroup.Count(); ++i) FGroup.Items(i).WriteToStream(AStream, record);
  // Whatever the shapes have left in the buffer; for a drawing without shapes this is the
  // container start and the patriarch.
  if (!record.empty()) AStream.WriteCONTINUE(kRecMSODRAWING, record.data(), static_cast<int32_t>(record.size()));
  record.clear();
  if (FSolverContainer) {
    for (int32_t i = 0; i < FSolverContainer->Count(); ++i) {
      const auto& item = FSolverContainer->Items(i);
      // The headers go out with the version, instance and length they were read with, so container
      // lengths still fit as long as the list is unchanged.
      AppendLE16(record, item.Header.VerInst);
      AppendLE16(record, item.Header.FBT);
      AppendLE32(record, item.Header.Length);
      record.insert(record.end(), item.Body.begin(), item.Body.end());
    }
    AStream.WriteCONTINUE(kRecMSODRAWING, record.data(), static_cast<int32_t>(record.size()));
  }
  // NOTE records are written in a second pass, after the whole drawing, and carry the object id by
  // which SetNoteData finds the shape again.
  for (int32_t i = 0; i < FGroup.Count(); ++i) {
    const TMSOShape& shape = FGroup.Items(i);
    const TShapeOutsideMsoNote* note = NoteOf(shape);
    if (!note) continue;
    const std::vector<uint8_t> body = NoteRecordBody(*note, static_cast<uint16_t>(shape.ObjId()));
    // A note whose record would say what it said when read goes back with
    // the record's own bytes (its author's 8-bit form, a pad byte).
    const std::vector<uint8_t>& kept = body == note->ReadRecordMade() ? note->ReadRecord() : body;
    AStream.WriteCONTINUE(kRecNOTE, kept.data(), static_cast<int32_t>(kept.size()));
  }
}

// Row, column, options, object id and author length as 16-bit words, then a byte that is 1 for
// 16-bit characters, then the author. The author "Ann" gives 10 + 1 + 6 = 17 bytes, an empty one
// 11.
std::vector<uint8_t> TEscherDrawing::NoteRecordBody(const TShapeOutsideMsoNote& ANote, uint16_t AObjId) {
  const std::u16string& author = ANote.Author();
  if (author.size() > 0x7FFF) throw EEscherError("Note author is too long");
  std::vector<uint8_t> body;
  AppendLE16(body, static_cast<uint16_t>(ANote.CellRow()));
  AppendLE16(body, static_cast<uint16_t>(ANote.CellCol()));
  AppendLE16(body, ANote.Options());
  AppendLE16(body, AObjId);
  AppendLE16(body, static_cast<uint16_t>(author.size()));
  body.push_back(author.empty() ? 0 : 1);
  for (char16_t c : author) AppendLE16(body, c);
  return body;
}

// The shapes must be read first: the note is searched for by object id among the top-level shapes,
// and an id without a note raises.
void TEscherDrawing::SetNoteData(int32_t ACol, int32_t ARow, uint16_t AOptions, uint16_t AObjId,
                                 std::u16string_view AAuthor, std::span<const uint8_t> ARecord) {
  // Two notes of one object id (a damaged file) take their NOTE records in
  // turn, so that each keeps its own when written and read again.
  TMSOShape* found = nullptr;
  for (int32_t i = 0; i < FGroup.Count(); ++i) {
    TMSOShape& shape = FGroup.Items(i);
    if (!NoteOf(shape) || shape.ObjId() != AObjId) continue;
    // The first match is kept unless it already has its record and a later one has not. With notes
    // A and B of the same id, the first record goes to A, the second to B, and a third to A again.
    if (!found || (FNotesSet.count(found) && !FNotesSet.count(&shape))) found = &shape;
  }
  if (found) {
    TMSOShape& shape = *found;
    TShapeOutsideMsoNote* note = NoteOf(shape);
    FNotesSet.insert(&shape);
    note->SetCellCol(ACol);
    note->SetCellRow(ARow);
    note->SetOptions(AOptions);
    note->SetAuthor(AAuthor);
    // The comparison body is made after the fields are set, so that SaveToStream builds the same
    // bytes for an unchanged note and then writes the record as read.
    if (!ARecord.empty()) note->KeepReadRecord({ARecord.begin(), ARecord.end()}, NoteRecordBody(*note, AObjId));
    // Bit 0x0002 of the options says that the note is shown, and the shape's visibility is brought
    // in line with it.
    if (auto* client = dynamic_cast<TShapeClientAnchor*>(&shape)) client->SetVisible((AOptions & 0x0002) != 0);
    return;
  }
  throw EEscherError(Formatted("Can not find shape for note #%lld", AObjId));
}

// ---- Pictures ---------------------------------------------------------------------------

void TEscherDrawing::AssignBlipIds(const std::vector<int32_t>& ABlips) {
  // ABlips lists the old 0-based picture numbers in their new order, while properties count from
  // 1. With ABlips {0, 2, 5} a property of 3 looks for 2, finds it at position 1 and becomes 2. A
  // second run would map the new numbers once more, so call it once per list.
  ForEachShape(FGroup, [&ABlips](TMSOShape& AShape) {
    TOPT& opt = AShape.OPT();
    for (int32_t i = 0; i < opt.Count(); ++i) {
      const uint16_t id = opt.GetId(i);
      // A complex property has its data stored apart, so its value is no picture number.
      if ((id & kOptIsBlip) == 0 || (id & kOptIsComplex) != 0) continue;
      const int32_t b = opt.GetValue(i);
      if (b <= 0) continue;  // no picture
      const auto at = std::find(ABlips.begin(), ABlips.end(), b - 1);
      if (at == ABlips.end()) throw EEscherError(Formatted("Can not find Blip Id #%lld", b));
      opt.SetValue(i, static_cast<int32_t>(at - ABlips.begin()) + 1);
    }
  });
}

// Gives a count of 1 to pictures that shapes refer to but whose count is 0; other counts are left
// as they are. Without a parent group there are no pictures to go through.
void TEscherDrawing::SetBlipRefCount() {
  if (!FParent) return;
  TMSOPictures& pictures = FParent->Pictures();
  ForEachShape(FGroup, [&pictures](TMSOShape& AShape) {
    const TOPT& opt = AShape.OPT();
    for (int32_t i = 0; i < opt.Count(); ++i) {
      const uint16_t id = opt.GetId(i);
      if ((id & kOptIsBlip) == 0 || (id & kOptIsComplex) != 0) continue;
      const int32_t v = opt.GetValue(i);
      // Numbers count from 1, so a value equal to the count is the last picture and anything above
      // it refers to none.
      if (v > pictures.Count()) throw EEscherError("Unassigned picture in file.");
      if (v > 0 && pictures.Items(v - 1).RefCount() == 0) pictures.Items(v - 1).SetRefCount(1);
    }
  });
}

// ---- New shapes -----------------------------------------------------------------------------

void TEscherDrawing::PrepareAdd() {
  // Already registered: the group just has to learn that the drawing changed.
  if (FDgId != 0) {
    if (FParent) FParent->FlagDrawingChanged(FDgId);
    return;
  }
  if (!FParent) throw EEscherError("The drawing has no drawing group");
  uint16_t dgId = 0;
  uint32_t block = 0;
  // The group gives back the drawing id and the first shape id of a block for this drawing.
  FParent->AddDrawing(this, dgId, block);
  FDgId = dgId;
  FNextSpId = block;
  FGroup.SetOptions(kSpGroup | kSpPatriarch);
  // The patriarch takes the first id of the block: for a block at 1024 it gets 1024 and the first
  // shape 1025.
  FGroup.SetSpId(NextSpId());
}

uint32_t TEscherDrawing::NextSpId() {
  if (FNextSpId == 0) {
    // The drawing's block is full: another block of the group.
    if (!FParent) throw EEscherError("The drawing has no drawing group");
    // Needs a registered drawing, as the block is asked for under FDgId; callers therefore run
    // PrepareAdd first.
    FNextSpId = FParent->NextSpIdBlock(FDgId);
  }
  const uint32_t id = FNextSpId;
  // DG records the last id handed out, and this is what SaveToStream writes.
  FDG.CurSpId = id;
  FNextSpId = (id + 1) % kSpIdBlockSize == 0 ? 0 : id + 1;
  return id;
}

uint16_t TEscherDrawing::NextObjId() {
  // Object ids are 16-bit words in the file, so 65535 is the last one. Ids of deleted shapes are
  // not given out again while the drawing is in use.
  if (FMaxObjId >= 0xFFFF) throw EEscherError("No object id left on the sheet");
  return static_cast<uint16_t>(++FMaxObjId);
}

int32_t TEscherDrawing::NewTextId() {
  // Text ids are positive; after the last one the count starts again from
  // the first, where a clash only makes two shapes share an id.
  FMaxTextId = FMaxTextId >= 0x7FFFFFFF ? 1 : FMaxTextId + 1;
  return FMaxTextId;
}

// The common start of the Add methods: registers the drawing if needed, then makes a
// client-anchored shape with an id, a type and a cell range. Properties and object data are left
// to the caller. PrepareAdd has to come before NextSpId, which draws on the block it obtains.
TShapeClientAnchor* TEscherDrawing::NewShape(int32_t AShapeType, uint32_t ACol1, uint32_t ARow1, uint32_t ACol2,
                                             uint32_t ARow2) {
  PrepareAdd();
  auto shape = std::make_unique<TShapeClientAnchor>(this);
  shape->SetShapeType(AShapeType);
  shape->SetSpId(NextSpId());
  shape->SetOptions(kSpHaveAnchor | kSpHaveSpt);
  auto& a = shape->Anchor();
  a.SetCol1(ACol1);
  a.SetRow1(ARow1);
  a.SetCol2(ACol2);
  a.SetRow2(ARow2);
  return static_cast<TShapeClientAnchor*>(FGroup.Add(std::move(shape)));
}

// The ftCmo body is 18 bytes: type, id and options as words at 0, 2 and 4, the rest zero. Callers
// add it before the other sub-records and close the list with ftEnd.
void TEscherDrawing::AddObjCmo(TMSOShape& AShape, uint16_t AObjType, uint16_t AObjId, uint16_t AOptions) {
  uint8_t cmo[18] = {};
  StoreLE16(cmo, AObjType);
  StoreLE16(cmo + 2, AObjId);
  StoreLE16(cmo + 4, AOptions);
  AShape.OBJ().AddRec({kFtCmo, 18}, cmo);
}

namespace {

struct TDefaultProperty {
  uint16_t Id;
  int32_t Value;
};

// Adds the properties in the order given and brings the table's item count up to date once, after
// the last.
void AddProperties(TOPT& AOPT, std::initializer_list<TDefaultProperty> AProperties) {
  for (const auto& p : AProperties) AOPT.AddValue(p.Id, p.Value);
  AOPT.SetItemCount();
}

}  // namespace

TShapeClientAnchor* TEscherDrawing::AddTextBox() {
  TShapeClientAnchor* shape = NewShape(kSptTextBox, 1, 1, 3, 5);
  // The same id goes to the text object and to ftCmo, so that both name one object.
  const uint16_t objId = NextObjId();
  auto text = std::make_unique<TShapeOutsideMsoBaseText>(objId, mstTextBox);
  text->SetDefaultTxo();
  shape->SetInterface(std::move(text));
  AddProperties(shape->OPT(),
                {{kOptTxId, NewTextId()},
                 {kOptFontDirection, 2},
                 {kOptTextBooleans, 0x00080008},
                 {kOptFillColor, 0x08000041},
                 {kOptLineColor, 0x08000040}});
  AddObjCmo(*shape, kObjText, objId, 0x6011);
  shape->OBJ().AddRec({kFtEnd, 0}, nullptr);
  return shape;
}

// Sets up the box and its text only. The cell and the author belong to the note object, from which
// SaveToStream later makes the NOTE record.
TShapeClientAnchor* TEscherDrawing::AddNote() {
  TShapeClientAnchor* shape = NewShape(kSptTextBox, 1, 1, 3, 5);
  const uint16_t objId = NextObjId();
  auto note = std::make_unique<TShapeOutsideMsoNote>(objId);
  // The default runs start in font 0, the style sheet's default font.
  note->SetDefaultTxo();
  shape->SetInterface(std::move(note));
  AddProperties(shape->OPT(), {{kOptTxId, NewTextId()},
                               {kOptFontDirection, 2},
                               {kOptTextBooleans, 0x00080008},
                               {kOptConnectionSites, 0},
                               {kOptFillColor, 0x08000050},
                               {kOptFillBackColor, 0x08000050},
                               {kOptFillColorMod, 0x100000F4},
                               {kOptFillBooleans, 0x00100010},
                               {kOptLineColorMod, 0x100000F4},
                               {kOptShadowColor, 0},
                               {kOptShadowColorMod, 0x100000F4},
                               {kOptShadowBooleans, 0x00030003},
                               {kOptGroupBooleans, 0x00020002}});
  AddObjCmo(*shape, kObjNote, objId, 0x4011);
  const uint8_t nts[22] = {};
  shape->OBJ().AddRec({kFtNts, 22}, nts);
  shape->OBJ().AddRec({kFtEnd, 0}, nullptr);
  return shape;
}

// Starts as a line with no object attached: the raw ftCmo and ftEnd sub-records are its whole
// object data.
TShapeClientAnchor* TEscherDrawing::AddBasic() {
  TShapeClientAnchor* shape = NewShape(kSptLine, 1, 1, 3, 5);
  AddProperties(shape->OPT(), {{kOptTextBooleans, 0x00080008},
                               {kOptShapePath, 4},
                               {kOptGeometryBooleans, 0x00010000},
                               {kOptFillBooleans, 0x00100000},
                               {kOptLineColor, 0x08000040},
                               {kOptLineBooleans, 0x00100010}});
  AddObjCmo(*shape, kObjLine, NextObjId(), 0x6011);
  shape->OBJ().AddRec({kFtEnd, 0}, nullptr);
  return shape;
}

TShapeClientAnchor* TEscherDrawing::AddAutoShape() {
  TShapeClientAnchor* shape = NewShape(kSptSun, 1, 1, 2, 5);
  AddProperties(shape->OPT(),
                {{kOptTextBooleans, 0x00080008}, {kOptFillColor, 0x08000041}, {kOptLineColor, 0x08000040}});
  AddObjCmo(*shape, kObjShape, NextObjId(), 0x6011);
  shape->OBJ().AddRec({kFtEnd, 0}, nullptr);
  return shape;
}

TShapeClientAnchor* TEscherDrawing::AddPicture() {
  TShapeClientAnchor* shape = NewShape(kSptPictureFrame, 1, 1, 3, 7);
  // 0 stands for no picture yet. SetBlipRefCount and AssignBlipIds pass over it, so a frame
  // without a picture does not raise there.
  shape->OPT().AddValue(kOptPib, 0, true);
  shape->OPT().AddString(kOptPibName, u"[???]");
  shape->OPT().SetItemCount();
  AddObjCmo(*shape, kObjPicture, NextObjId(), 0x6011);
  const uint8_t cf[2] = {0xFF, 0xFF};
  shape->OBJ().AddRec({kFtCf, 2}, cf);
  const uint8_t pio[2] = {0, 0};
  shape->OBJ().AddRec({kFtPioGrbit, 2}, pio);
  shape->OBJ().AddRec({kFtEnd, 0}, nullptr);
  return shape;
}

// What list box and combo box have in common. The shape has neither an object nor OBJ sub-records
// yet; the caller must attach the control.
TShapeClientAnchor* TEscherDrawing::AddListComboBox() {
  TShapeClientAnchor* shape = NewShape(kSptHostControl, 3, 1, 5, 5);
  AddProperties(shape->OPT(),
                {{kOptProtection, 0x01040104},
                 {kOptTextBooleans, 0x00080008},
                 {kOptLineColor, 0x08000040},
                 {kOptLineBooleans, 0x00100010}});
  return shape;
}

TShapeClientAnchor* TEscherDrawing::AddChart() {
  TShapeClientAnchor* shape = NewShape(kSptHostControl, 2, 1, 8, 16);
  const uint16_t objId = NextObjId();
  // The chart object gets the drawing group and the fonts as plain pointers, so both have to live
  // at least as long as the shape.
  shape->SetInterface(std::make_unique<TShapeOutsideMsoChart>(objId, FParent, FFonts));
  AddProperties(shape->OPT(), {{kOptProtection, 0x01040104},
                               {kOptTextBooleans, 0x00080008},
                               {kOptFillColor, 0x0800004E},
                               {kOptFillBackColor, 0x0800004D},
                               {kOptFillBooleans, 0x00100010},
                               {kOptLineColor, 0x0800004D},
                               {kOptLineBooleans, 0x00100010},
                               {kOptShadowBooleans, 0x00020000}});
  AddObjCmo(*shape, kObjChart, objId, 0x6011);
  shape->OBJ().AddRec({kFtEnd, 0}, nullptr);
  return shape;
}

TShapeClientAnchor* TEscherDrawing::AddListBox() {
  TShapeClientAnchor* shape = AddListComboBox();
  shape->SetInterface(std::make_unique<TShapeControlListBox>(NextObjId()));
  return shape;
}

TShapeClientAnchor* TEscherDrawing::AddComboBox() {
  TShapeClientAnchor* shape = AddListComboBox();
  shape->SetInterface(std::make_unique<TShapeControlComboBox>(NextObjId()));
  // A combo box is one row high, so the five-row default is cut: from row 1 it now ends at row 2.
  shape->Anchor().SetRow2(shape->Anchor().Row1() + 1);
  return shape;
}

TShapeClientAnchor* TEscherDrawing::AddComboBoxAutoFilter() {
  TShapeClientAnchor* shape = AddComboBox();
  // The cast holds because AddComboBox has just attached an object of this class.
  static_cast<TShapeControlComboBox*>(shape->ShpInterface())->SetIsAutoFilter(true);
  return shape;
}

// Unlike the text box, a control gets no raw ftCmo here; its object id is carried by the control
// object alone.
TShapeClientAnchor* TEscherDrawing::AddButton() {
  TShapeClientAnchor* shape = NewShape(kSptHostControl, 3, 1, 4, 2);
  auto button = std::make_unique<TShapeControlButton>(NextObjId(), FInternalNames);
  button->SetDefaultTxo();
  button->SetText(u"Button");
  shape->SetInterface(std::move(button));
  AddProperties(shape->OPT(), {{kOptProtection, 0x01040104},
                               {kOptTxId, NewTextId()},
                               {kOptWrapText, 1},
                               {kOptFontDirection, 2},
                               {kOptTextBooleans, 0x001A0008},
                               {kOptFillColor, 0x08000043},
                               {kOptFillBackColor, 0x08000043},
                               {kOptFillBooleans, 0x00110011},
                               {kOptLineColor, 0x08000040},
                               {kOptGroupBooleans, 0x00080008}});
  return shape;
}

namespace {

// Shared by check box and radio button, which differ in their control class and default text but
// not in their properties.
void AddCheckProperties(TOPT& AOPT, int32_t ATxId) {
  AddProperties(AOPT, {{kOptProtection, 0x01000100},
                       {kOptTxId, ATxId},
                       {kOptWrapText, 1},
                       {kOptFontDirection, 2},
                       {kOptTextBooleans, 0x001A0008},
                       {kOptGeometryBooleans, 0x00290029},
                       {kOptFillColor, 0x08000041},
                       {kOptFillBooleans, 0x00100000},
                       {kOptLineColor, 0x08000040},
                       {kOptLineBooleans, 0x00080000}});
}

}  // namespace

TShapeClientAnchor* TEscherDrawing::AddCheckBox() {
  TShapeClientAnchor* shape = NewShape(kSptHostControl, 3, 1, 4, 2);
  auto box = std::make_unique<TShapeControlCheckBox>(NextObjId(), FInternalNames);
  box->SetDefaultTxo();
  box->SetText(u"CheckBox");
  shape->SetInterface(std::move(box));
  AddCheckProperties(shape->OPT(), NewTextId());
  return shape;
}

TShapeClientAnchor* TEscherDrawing::AddRadioButton() {
  TShapeClientAnchor* shape = NewShape(kSptHostControl, 3, 1, 4, 2);
  auto button = std::make_unique<TShapeControlRadioButton>(NextObjId(), FInternalNames);
  button->SetDefaultTxo();
  button->SetText(u"RadioButton");
  shape->SetInterface(std::move(button));
  AddCheckProperties(shape->OPT(), NewTextId());
  return shape;
}

// Registers the drawing with the group and gives the patriarch its id without adding a shape.
void TEscherDrawing::AddEmpty() { PrepareAdd(); }

// ---- Deleting, copying, moving ----------------------------------------------------------------

void TEscherDrawing::DeleteShape(uint32_t ASpId) {
  // An id that is not found is passed over silently, which lets DeleteList meet a shape that is
  // already gone.
  const int32_t i = FGroup.IndexOfSpId(ASpId);
  if (i < 0) return;
  // Has to come before the shape is destroyed: a later shape at the same address would otherwise
  // count as a note that already has its record.
  FNotesSet.erase(&FGroup.Items(i));
  FGroup.Delete(i);
  if (FGroup.Count() > 0) {
    if (FParent && FDgId != 0) FParent->FlagDrawingChanged(FDgId);
    return;
  }
  // The last shape gone: the drawing leaves the group, and a new shape
  // registers it again.
  Unregister();
  // The id came from a block that has been given back with the drawing, so it must no longer
  // appear in UsedShapeIds.
  FGroup.SetSpId(0);
  FDG = {};
}

// A note is placed by the cell it belongs to, not by where its box is drawn; other shapes go by
// their top left cell. False for a shape without a client anchor, which ShapesInArea then leaves
// out.
bool TEscherDrawing::ShapePosition(const TMSOShape& AShape, int32_t& ACol, int32_t& ARow) const {
  if (const auto* note = NoteOf(AShape)) {
    ACol = note->CellCol();
    ARow = note->CellRow();
    return true;
  }
  const auto* anchor = AShape.ClientAnchor();
  if (!anchor) return false;
  ACol = static_cast<int32_t>(anchor->Col1());
  ARow = static_cast<int32_t>(anchor->Row1());
  return true;
}

// Moves the top left cell and keeps the extent in cells. The checks come first, so a refused move
// changes nothing.
void TEscherDrawing::MoveShape(TMSOShape& AShape, int32_t ADestCol, int32_t ADestRow) {
  if (AShape.ChildAnchor()) throw EEscherError("Not implemented: Move shape child anchor");
  TMSOObjCLIENTANCHOR* a = AShape.ClientAnchor();
  if (!a) throw EEscherError("Dont know how to Move this shape");
  if (ADestCol < 0 || ADestRow < 0) throw EEscherError("Shape moved outside the sheet");
  // Col2 is set before Col1, as its width is taken from the old Col1. Columns 2..5 moved to 10
  // give 10 + 3 = 13, then Col1 becomes 10. The rows follow the same order.
  a->SetCol2(static_cast<uint32_t>(ADestCol) + (a->Col2() - a->Col1()));
  a->SetCol1(static_cast<uint32_t>(ADestCol));
  a->SetRow2(static_cast<uint32_t>(ADestRow) + (a->Row2() - a->Row1()));
  a->SetRow1(static_cast<uint32_t>(ADestRow));
  // The cell of a note moves as well; otherwise ShapePosition would go on reporting the old place.
  if (auto* note = NoteOf(AShape)) {
    note->SetCellCol(ADestCol);
    note->SetCellRow(ADestRow);
  }
  if (FParent && FDgId != 0) FParent->FlagDrawingChanged(FDgId);
}

void TEscherDrawing::Move(int32_t AIndex, int32_t ADestCol, int32_t ADestRow) {
  MoveShape(Shapes(AIndex), ADestCol, ADestRow);
}

// Adds a copy to this drawing and leaves its position as Assign set it. The source may belong to
// another drawing; the copy is owned by this one.
TMSOShape* TEscherDrawing::CopyShape(const TMSOShape& ASource) {
  auto copy = NewShapeLike(ASource, this);
  if (!copy) throw EEscherError("Dont know how to Copy this shape");
  PrepareAdd();
  if (IsChart(ASource)) {
    // A chart needs an object made with this drawing's context before Assign can fill it.
    copy->SetInterface(CreateShapeObject(kObjChart, false, 0, ObjectContext()));
    if (!copy->ShpInterface()) throw EEscherError("Can not assign this interface");
  }
  ASource.Assign(*copy);
  // New ids are set after Assign, so that any it carried over from the source are replaced. The
  // object id is renewed only for a shape that has one.
  copy->SetSpId(NextSpId());
  if (copy->ObjId() >= 0) copy->SetObjId(NextObjId());
  return FGroup.Add(std::move(copy));
}

void TEscherDrawing::Copy(int32_t AIndex, int32_t ADestCol, int32_t ADestRow) {
  TMSOShape* copy = CopyShape(Shapes(AIndex));
  // A child-anchored copy stays where it is, because MoveShape raises for such shapes.
  if (!copy->ChildAnchor()) MoveShape(*copy, ADestCol, ADestRow);
}

// Returns indexes and positions as they are now, with all four bounds included. Callers go through
// this list while they change the drawing, so a moved or added shape is not met twice.
std::vector<TEscherDrawing::TPlacedShape> TEscherDrawing::ShapesInArea(int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                                                       int32_t ARow2) const {
  std::vector<TPlacedShape> shapes;
  for (int32_t i = 0; i < ShapeCount(); ++i) {
    TPlacedShape p{i, 0, 0};
    if (ShapePosition(Shapes(i), p.Col, p.Row) && p.Col >= ACol1 && p.Col <= ACol2 && p.Row >= ARow1 &&
        p.Row <= ARow2)
      shapes.push_back(p);
  }
  return shapes;
}

// Each copy keeps its distance from the corner of the area: with ACol1 2 and ADestCol 10, a shape
// at column 4 is copied to 12. Charts are left out.
void TEscherDrawing::Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                          int32_t ADestRow) {
  // The shapes of the area as it stands: the copies are not copied again.
  for (const TPlacedShape& p : ShapesInArea(ACol1, ARow1, ACol2, ARow2))
    if (!IsChart(Shapes(p.Index))) Copy(p.Index, p.Col + (ADestCol - ACol1), p.Row + (ADestRow - ARow1));
}

// Appends pointers to the shapes themselves, not copies. The drawing still owns them, so the list
// must be used before any of them is deleted.
void TEscherDrawing::CopyList(std::vector<TMSOShape*>& AList, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                              int32_t ARow2) const {
  for (const TPlacedShape& p : ShapesInArea(ACol1, ARow1, ACol2, ARow2)) AList.push_back(&Shapes(p.Index));
}

void TEscherDrawing::InsertList(const std::vector<TMSOShape*>& AList, int32_t ADestCol, int32_t ADestRow) {
  (void)ADestCol;
  (void)ADestRow;
  for (TMSOShape* source : AList) {
    TMSOShape* copy = CopyShape(*source);
    // Copies are announced like shapes just read, so the handler that takes those can take these
    // as well.
    if (FOnReadShape) FOnReadShape(*this, *copy);
  }
}

void TEscherDrawing::DeleteList(const std::vector<TMSOShape*>& AList) {
  std::vector<uint32_t> ids;
  // The ids are gathered first because DeleteShape destroys the shapes the list points to.
  // Afterwards the pointers in AList must not be used.
  for (const TMSOShape* shape : AList) ids.push_back(shape->SpId());
  for (uint32_t id : ids) DeleteShape(id);
}

// Shifts the shapes by the distance between the two corners. In contrast to copying an area,
// charts are moved too.
void TEscherDrawing::Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                          int32_t ADestRow) {
  for (const TPlacedShape& p : ShapesInArea(ACol1, ARow1, ACol2, ARow2))
    Move(p.Index, p.Col + (ADestCol - ACol1), p.Row + (ADestRow - ARow1));
}

void TEscherDrawing::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  (void)ACol1;
  (void)ARow1;
  (void)ACol2;
  (void)ARow2;
}

}  // namespace xls
