#include "workbook/xlsx/XLSXStringsHooks.h"

#include "gen/workbook/xlsx/XpgXLSXStrings.h"

namespace xls::xlsx {

// ---------------------------------------------------------------------------
// TCT_Sst

TXPGBase* TCT_Sst::HandleElement(TXPGReader& AReader) {
  if (!AReader.QNameIs("si")) return HandleChild(AReader);
  Si()->Clear();
  Si()->SetAssigneds(TXpgAssigneds{xaRead});
  return Si();
}

void TCT_Sst::EndChild(TXPGReader& /*AReader*/) {
  if (!Si()->Assigned()) return;  // another child ended
  if (OnReadSi()) OnReadSi()(Si());
  Si()->SetAssigneds({});
}

// The reused item is no data of the part: the part holds something when it
// has counts or an extension list, and then writes its items through the
// write handler.
int32_t TCT_Sst::CheckAssigned() {
  TXpgAssigneds flags;
  const int32_t attributes = (Count_() != 0 ? 1 : 0) + (UniqueCount() != 0 ? 1 : 0);
  const int32_t elements = ExtLst()->CheckAssigned();
  if (attributes > 0) flags.Include(xaAttributes);
  if (elements > 0 || (attributes > 0 && OnWriteSi())) flags.Include(xaElements);
  SetAssigneds(flags);
  return attributes + elements;
}

void TCT_Sst::Write(TXpgWriteXML& AWriter) {
  if (OnWriteSi()) {
    for (;;) {
      Si()->Clear();
      bool write = false;
      OnWriteSi()(Si(), write);
      if (!write) break;
      Si()->CheckAssigned();
      AWriter.BeginTag(u"si");  // even an empty string: <si><t/></si>
      Si()->Write(AWriter);
      AWriter.EndTag();
    }
    Si()->Clear();
  }
  WriteChildElement(AWriter, ExtLst(), u"extLst", false);
}

// ---------------------------------------------------------------------------
// TCT_CommentList

TXPGBase* TCT_CommentList::HandleElement(TXPGReader& AReader) {
  if (!AReader.QNameIs("comment")) return HandleChild(AReader);
  Comment()->Clear();
  Comment()->SetAssigneds(TXpgAssigneds{xaRead});
  return Comment();
}

void TCT_CommentList::EndChild(TXPGReader& /*AReader*/) {
  if (!Comment()->Assigned()) return;
  if (OnReadComment()) OnReadComment()(Comment());
  Comment()->SetAssigneds({});
}

// The list holds no data of its own (the comments exist only while they are
// written); with a write handler it is written with a start and an end tag.
int32_t TCT_CommentList::CheckAssigned() {
  SetAssigneds(OnWriteComment() ? TXpgAssigneds{xaElements} : TXpgAssigneds{});
  return 0;
}

void TCT_CommentList::Write(TXpgWriteXML& AWriter) {
  if (!OnWriteComment()) return;
  for (;;) {
    Comment()->Clear();
    bool write = false;
    OnWriteComment()(Comment(), write);
    if (!write) break;
    // A comment that holds nothing is skipped; one whose text holds nothing
    // is an empty element with its attributes.
    if (Comment()->CheckAssigned() > 0) WriteChildElement(AWriter, Comment(), u"comment", false);
  }
  Comment()->Clear();
}

}  // namespace xls::xlsx
