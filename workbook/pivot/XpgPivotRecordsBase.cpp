/*
 * Moves finished record elements out of the element tree into FStore and writes them back from
 * there. While reading, HandleElement notes where unknown elements fall and EndChild hands over
 * the record that has just ended; CheckAssigned does the same for records put into the list by
 * hand. Write rebuilds the XML from the store and weaves the kept elements back in by record
 * count. CheckAssigned has to run before Write, because Write skips the list field.
 */
#include "workbook/pivot/XpgPivotRecordsBase.h"

#include <utility>

#include "gen/workbook/pivot/XpgPivotCacheSource.h"
#include "platform/NumberText.h"
#include "workbook/core/XpgValues.h"

namespace xls::pivot {

namespace {

// The element holds its value and nothing else: no flag, caption, tuple,
// member property, attribute of another namespace or unknown child.
template <class T>
bool Plain(const T& AElement) {
  // False makes the caller keep the element itself beside its value, so content not tested for
  // here would be lost on writing.
  if (AElement.KeptElementCount() > 0 || AElement.ForeignAttributes()) return false;
  // The element types differ in their members, so a requires test compiles its group of checks in
  // just for types that have the first one; a type with HasU must therefore have HasF, HasC and
  // HasCp as well.
  if constexpr (requires { AElement.HasU(); })
    if (AElement.HasU() || AElement.HasF() || AElement.HasC() || AElement.HasCp()) return false;
  if constexpr (requires { AElement.HasIn_(); })
    if (AElement.HasIn_() || AElement.HasBc() || AElement.HasFc() || AElement.HasI() || AElement.HasUn() ||
        AElement.HasSt() || AElement.HasB())
      return false;
  if constexpr (requires { AElement.TplsXpgList(); })
    if (AElement.TplsXpgList() && AElement.TplsXpgList()->Count() > 0) return false;
  if constexpr (requires { AElement.Tpls(); })
    if (AElement.Tpls()) return false;
  if constexpr (requires { AElement.XXpgList(); })
    if (AElement.XXpgList() && AElement.XXpgList()->Count() > 0) return false;
  return true;
}

// The value of item AIndex of a record's value list.
TPivotRecordValue ElementValue(const TXPGChoiceList& AValues, int32_t AIndex) {
  TPivotRecordValue v;
  const TXPGBase& element = *AValues.GetItems(AIndex);
  bool plain = true;
  switch (AValues.Kind(AIndex)) {
    case TCT_Record::kValues_M:
      v.Kind = TPivotRecordKind::Missing;
      plain = Plain(static_cast<const TCT_Missing&>(element));
      break;
    case TCT_Record::kValues_N: {
      const auto& n = static_cast<const TCT_Number&>(element);
      v.Kind = TPivotRecordKind::Number;
      v.Number = n.V();
      plain = Plain(n);
      break;
    }
    case TCT_Record::kValues_B: {
      const auto& b = static_cast<const TCT_Boolean&>(element);
      v.Kind = TPivotRecordKind::Boolean;
      v.Boolean = b.V();
      plain = Plain(b);
      break;
    }
    case TCT_Record::kValues_E: {
      const auto& e = static_cast<const TCT_Error&>(element);
      v.Kind = TPivotRecordKind::Error;
      v.Text = e.V();
      plain = Plain(e);
      break;
    }
    case TCT_Record::kValues_S: {
      const auto& s = static_cast<const TCT_String&>(element);
      v.Kind = TPivotRecordKind::String;
      v.Text = s.V();
      plain = Plain(s);
      break;
    }
    case TCT_Record::kValues_D: {
      const auto& d = static_cast<const TCT_DateTime&>(element);
      v.Kind = TPivotRecordKind::Date;
      // A date shares the Number field with plain numbers; Kind alone tells the two apart.
      v.Number = d.V();
      plain = Plain(d);
      break;
    }
    // Any kind without a case of its own is cast to TCT_Index, so a new choice kind needs its own
    // case.
    default: {
      const auto& x = static_cast<const TCT_Index&>(element);
      v.Kind = TPivotRecordKind::Index;
      v.Index = x.V();
      plain = Plain(x);
      break;
    }
  }
  // The pointer refers into the record's value list, so the value must reach the store before the
  // records are cleared.
  if (!plain) v.Element = &element;
  return v;
}

// The element names of the kinds, in the order of TPivotRecordKind.
constexpr std::u16string_view kValueNames[] = {u"m", u"n", u"b", u"e", u"s", u"d", u"x"};

// The record list's field among the element's children.
int32_t RecordField(const TXpgClassDesc& ADesc) {
  // The first list child is taken as the record field; -1 means that there is none.
  for (size_t i = 0; i < ADesc.Children.size(); ++i)
    if (ADesc.Children[i].Node == xnkList) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

TXPGPivotRecordsBase::TXPGPivotRecordsBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc)
    : TXPGBase(AOwner, ADesc), FStore(std::make_unique<TXLSPivotRecordStore>(AOwner)) {}

TXPGPivotRecordsBase::~TXPGPivotRecordsBase() = default;

TXPGBase* TXPGPivotRecordsBase::HandleElement(TXPGReader& AReader) {
  // HandleChild may add kept elements; comparing the count before and after finds the new ones.
  const int32_t kept = KeptElementCount();
  TXPGBase* child = HandleChild(AReader);
  const int32_t field = RecordField(Desc());
  for (int32_t k = kept; k < KeptElementCount(); ++k) {
    int32_t after = -1, count = 0;
    KeptElementPlace(k, after, count);
    // Finished records are already in the store, so its count is the number of records before this
    // element: one that follows two records is noted with Records 2.
    if (after == field) FKeptPlaces.push_back({k, FStore->Count()});
  }
  return child;
}

void TXPGPivotRecordsBase::EndChild(TXPGReader& AReader) {
  // The base has to finish the child first, since the hand-over empties the list that holds it.
  TXPGBase::EndChild(AReader);
  TakeListedRecords();
}

void TXPGPivotRecordsBase::TakeListedRecords() {
  TCT_RecordXpgList* list = static_cast<TCT_PivotCacheRecords&>(*this).RXpgList();
  if (!list || list->Count() == 0) return;
  std::vector<TPivotRecordValue> values;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const TCT_Record& record = *list->Items(i);
    const TXPGChoiceList& choices = *record.Values();
    values.clear();
    for (int32_t k = 0; k < choices.Count(); ++k) values.push_back(ElementValue(choices, k));
    // A record with unknown children or attributes of another namespace
    // is kept whole, so that they are written back at their place.
    const bool whole = record.KeptElementCount() > 0 || record.ForeignAttributes();
    FStore->Add(values, whole ? &record : nullptr);
  }
  // Emptying the list keeps the next call from adding the same records twice.
  list->Clear();
}

int32_t TXPGPivotRecordsBase::CheckAssigned() {
  // Listed records go over first, so that the store's count below includes them.
  TakeListedRecords();
  const int32_t held = TXPGBase::CheckAssigned();
  FStore->ForEachKept([](TXPGBase& AElement) { AElement.CheckAssigned(); });
  if (FStore->Count() == 0) return held;
  // The list is empty by now, so the flag for child elements and the record count are supplied
  // here: 2 from the base and 3 records give 5.
  TXpgAssigneds flags = Assigneds();
  flags.Include(xaElements);
  SetAssigneds(flags);
  return held + FStore->Count();
}

void TXPGPivotRecordsBase::WriteKeptBetween(TXpgWriteXML& AWriter, int32_t ARecords) const {
  // Those after the last record go after it, however many records there
  // were when they were read (the list may have changed since).
  const bool last = ARecords == FStore->Count();
  // An element noted after 5 records, in a store that now holds 3, is written when ARecords is 3.
  // After ClearRecords the count is 0 and the entries go out together.
  for (const TKeptPlace& p : FKeptPlaces)
    if (p.Records == ARecords || (last && p.Records > ARecords))
      if (p.Kept < KeptElementCount()) KeptElement(p.Kept)->Write(AWriter);
}

void TXPGPivotRecordsBase::WriteRecord(TXpgWriteXML& AWriter, int32_t ARecord,
                                       std::vector<TPivotRecordValue>& AValues) {
  // A record kept whole is written by its own element, values included, so its stored values are
  // not read.
  if (const TXPGBase* record = FStore->RecordElement(ARecord)) {
    WriteChildElement(AWriter, const_cast<TXPGBase*>(record), u"r", true);
    return;
  }
  FStore->Values(ARecord, AValues);
  // A record without values is still written, as an empty r, so that later records keep their
  // position.
  if (AValues.empty()) {
    AWriter.SimpleTag(u"r");
    return;
  }
  AWriter.BeginTag(u"r");
  for (const TPivotRecordValue& v : AValues) {
    // The enum value is the index, so kValueNames and TPivotRecordKind must keep the same order.
    const std::u16string_view name = kValueNames[static_cast<size_t>(v.Kind)];
    if (v.Element) {
      WriteChildElement(AWriter, const_cast<TXPGBase*>(v.Element), name, true);
      continue;
    }
    // The texts the value elements write.
    switch (v.Kind) {
      case TPivotRecordKind::Missing: break;
      case TPivotRecordKind::Number: AWriter.AddAttribute(u"v", XmlFloatToStr(v.Number)); break;
      case TPivotRecordKind::Boolean: AWriter.AddAttribute(u"v", XmlBoolToStr(v.Boolean)); break;
      case TPivotRecordKind::Error:
      case TPivotRecordKind::String: AWriter.AddAttribute(u"v", v.Text); break;
      case TPivotRecordKind::Date: AWriter.AddAttribute(u"v", XmlDateTimeToStr(v.Number)); break;
      case TPivotRecordKind::Index: AWriter.AddAttribute(u"v", IntToText(v.Index)); break;
    }
    // The attribute is handed over before the tag: the number 3 gives an n with v 3, a missing
    // value an m without attributes.
    AWriter.SimpleTag(name);
  }
  AWriter.EndTag();
}

void TXPGPivotRecordsBase::Write(TXpgWriteXML& AWriter) {
  const int32_t field = RecordField(Desc());
  WriteKeptAfter(AWriter, -1);
  std::vector<TPivotRecordValue> values;
  for (int32_t i = 0; i < FStore->Count(); ++i) {
    // Index i is also the number of records written so far, which is what the noted places count.
    if (!FKeptPlaces.empty()) WriteKeptBetween(AWriter, i);
    WriteRecord(AWriter, i, values);
  }
  if (!FKeptPlaces.empty()) WriteKeptBetween(AWriter, FStore->Count());
  // The record field is left out, as its content has just been written from the store.
  for (int32_t f = 0; f < ElementCount(); ++f)
    if (f != field) WriteField(AWriter, f);
}

void TXPGPivotRecordsBase::Clear() {
  TXPGBase::Clear();
  FStore->Clear();
  // The places index kept elements of the old content, so they must go with it.
  FKeptPlaces.clear();
}

void TXPGPivotRecordsBase::Assign(const TXPGBase& ASource) {
  // The sizes before the copy become the offsets for the source's places: with 1 kept element and
  // 4 records here, the place {0, 2} becomes {1, 6}.
  const int32_t kept = KeptElementCount(), records = FStore->Count();
  TXPGBase::Assign(ASource);
  const auto& source = static_cast<const TXPGPivotRecordsBase&>(ASource);
  // Without this return the loop below would append to the vector it is iterating over.
  if (&source == this) return;
  FStore->Assign(*source.FStore);
  for (const TKeptPlace& p : source.FKeptPlaces) FKeptPlaces.push_back({kept + p.Kept, records + p.Records});
}

}  // namespace xls::pivot
