// The XML reader and the DOM on arbitrary bytes: never a crash, a hang or an
// exception other than EXLSException. Beyond that, invariants that must hold
// for any input:
// - the events (or the error) do not depend on where the input's reads end,
//   nor on stopping after every end tag and resuming;
// - a document the DOM loaded, saved and loaded again saves the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "workbook/core/XpgReadXML.h"
#include "workbook/core/XpgSimpleDOM.h"

namespace {

// Reads everything an event offers and folds it into a digest.
class TFuzzReader : public xls::TXpgReadXML {
public:
  uint64_t Hash = 1469598103934665603ull;
  bool StopEveryEnd = false;

protected:
  void BeginTag() override {
    Mix(QName());
    Mix(Tag());
    Mix(Namespace());
    Mix(QNameHashA() ^ QNameHashB() ^ QNameHashC() ^ QNameHashD());
    Mix(static_cast<uint32_t>(Row()));
    QNameP();
    QNameT();
    xls::TXpgXMLAttributeList& at = Attributes();
    for (int32_t i = 0; i < at.Count(); ++i) {
      Mix(at.Attributes(i));
      Mix(at.Values(i));
      Mix(at.GetHashA(i) ^ at.GetHashB(i) ^ at.GetHashC(i) ^ at.GetHashD(i));
      at.RawName(i);
      at.RawValue(i);
    }
    std::u16string value;
    at.Find(u"r", value);
    at.AsIntegerDef(u"s", 0);
    at.AsXmlText();
    Mix(Text());
  }
  void EndTag() override {
    Mix(QName());
    if (StopEveryEnd) SetStop(true);
  }
  void Comment() override { Mix(CommentText()); }

private:
  void Mix(uint32_t AValue) { Hash = (Hash ^ AValue) * 1099511628211ull; }
  void Mix(std::u16string_view AText) {
    for (const char16_t c : AText) Mix(static_cast<uint32_t>(c));
    Mix(0x10000u);
  }
};

// Reads end every AStep bytes.
class TSteppedStream : public xls::TPointerMemoryStream {
public:
  TSteppedStream(const void* AData, int64_t ASize, int64_t AStep) : TPointerMemoryStream(AData, ASize), FStep(AStep) {}
  int64_t Read(void* ABuffer, int64_t ACount) override {
    return TPointerMemoryStream::Read(ABuffer, ACount < FStep ? ACount : FStep);
  }

private:
  int64_t FStep;
};

std::string Outcome(const uint8_t* AData, size_t ASize, int64_t AStep, bool AStop) {
  TFuzzReader reader;
  reader.StopEveryEnd = AStop;
  TSteppedStream stream(AData, static_cast<int64_t>(ASize), AStep);
  try {
    reader.LoadFromStream(stream, false);
    for (int guard = 0; AStop && stream.Position() <= stream.Size() && guard < 1000000; ++guard) {
      const uint64_t before = reader.Hash;
      reader.LoadFromStream(stream, true);
      if (reader.Hash == before) break;  // the load ran to its end
    }
  } catch (const xls::EXLSException& e) {
    return std::string("error ") + e.what();
  }
  return std::to_string(reader.Hash);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize > (1u << 20)) return 0;
  uint32_t seed = 2166136261u;
  for (size_t i = 0; i < ASize; ++i) seed = (seed ^ AData[i]) * 16777619u;

  const std::string whole = Outcome(AData, ASize, INT64_MAX, false);
  const std::string chopped = Outcome(AData, ASize, 1 + seed % 61, (seed >> 8) & 1);
  if (whole != chopped) std::abort();

  {
    TFuzzReader html;
    html.SetHtmlRawMode((seed >> 9) & 1);
    xls::TPointerMemoryStream stream(AData, static_cast<int64_t>(ASize));
    try {
      html.LoadFromStreamHtml(stream);
    } catch (const xls::EXLSException&) {
    }
  }

  xls::TXpgSimpleDOM dom;
  dom.SetPreserveSpaces((seed >> 10) & 1);
  xls::TPointerMemoryStream stream(AData, static_cast<int64_t>(ASize));
  try {
    dom.LoadFromStream(stream, false);
  } catch (const xls::EXLSException&) {
    return 0;
  }
  if (dom.Empty()) return 0;  // fewer than 3 bytes: nothing to write back
  const std::u16string saved = dom.SaveToString();
  xls::TXpgSimpleDOM again;
  again.SetPreserveSpaces(dom.PreserveSpaces());
  again.LoadFromString(saved);  // what we write must read
  if (again.SaveToString() != saved) std::abort();
  return 0;
}
