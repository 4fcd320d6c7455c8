/*
 * Gives the writer's tests two ways of looking at a workbook: round trips through the library, and
 * views of the result taken from outside or straight from its bytes. A test first makes a copy
 * with the read-and-write helper, then reduces original and copy to text or lists of strings and
 * compares those. The file-based views run Python tools and turn a failed run into a marker line
 * instead of throwing. The stream-based views take the workbook stream as a string and walk its
 * records, each a four-byte little-endian header of id and length followed by the body. No state
 * is kept between calls.
 */
#include "XLSWriteTestSupport.h"

namespace xls::test {

void ReadAndWrite(const std::filesystem::path& AFrom, const std::filesystem::path& ATo,
                  const std::string& APassword) {
  TReadWorkbook wb;
  // The password has to be in place before ReadFile, which is where it is needed; an empty one
  // leaves the manager as it was.
  if (!APassword.empty()) wb.Manager.SetPassword(U16(APassword));
  wb.ReadFile(AFrom);
  wb.XLS->SetFilename(PathToText(ATo));
  wb.XLS->Write();
}

std::string BiffDiff(const std::filesystem::path& AOriginal, const std::filesystem::path& ACopy,
                     const std::string& ARegen, std::string* AAll) {
  const TCommandResult diff = RunCommand(ShellQuote(SystemPython()) + " " + ShellQuote((ToolsDir() / "biffdiff").string()) +
                                         " " + ShellQuote(AOriginal.string()) + " " + ShellQuote(ACopy.string()) +
                                         " --regen " + ARegen + " 2>&1");
  // The full output is handed over before the last line is picked, so a caller can print it when
  // the tool failed too.
  if (AAll) *AAll = diff.Output;
  const std::vector<std::string> lines = SplitLines(diff.Output);
  // Searched from the end to step over trailing blank lines. As stderr is joined to the output,
  // the line returned may be the last one of a Python error.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (!it->empty()) return *it;
  return "biffdiff failed";
}

std::vector<std::string> OtherStreams(const std::filesystem::path& AFile) {
  // Only a top-level workbook entry is skipped, whatever its case; one of the same name inside a
  // storage has a longer path and is listed.
  const TCommandResult r = RunPython(
      "import sys, hashlib, olefile\n"
      "o = olefile.OleFileIO(sys.argv[1])\n"
      "print('root', o.root.clsid)\n"
      "for e in o.listdir(streams=True, storages=True):\n"
      "    if len(e) == 1 and e[0].lower() in ('workbook', 'book'): continue\n"
      "    p = '/'.join(e)\n"
      "    if o.get_type(p) == olefile.STGTY_STREAM:\n"
      "        print('stream', p, hashlib.sha1(o.openstream(p).read()).hexdigest())\n"
      "    else:\n"
      "        print('storage', p, o.getclsid(p))\n",
      {AFile.string()});
  std::vector<std::string> lines = SplitLines(r.Output);
  std::erase(lines, std::string());
  std::sort(lines.begin(), lines.end());
  // Added after the sort, so the marker stays last behind whatever lines were printed before the
  // failure.
  if (r.ExitCode != 0) lines.push_back("olefile failed");
  return lines;
}

std::string WorkbookStreamOf(const std::filesystem::path& AFile) {
  const std::unique_ptr<TCompoundFile> file = TCompoundFile::FromFile(AFile);
  // The names are tried in this order and the first stream found wins.
  for (const char16_t* name : {u"Workbook", u"Book", u"WorkBook", u"WORKBOOK", u"BOOK"})
    if (const TCompoundEntry* entry = file->Root().OpenStream(name)) return std::string(entry->Data());
  return "";
}

std::vector<std::pair<uint16_t, std::string>> Records(const std::string& AStream) {
  std::vector<std::pair<uint16_t, std::string>> recs;
  size_t at = 0;
  while (at + 4 <= AStream.size()) {
    const uint16_t id = static_cast<uint16_t>(static_cast<uint8_t>(AStream[at]) | static_cast<uint8_t>(AStream[at + 1]) << 8);
    const uint16_t len = static_cast<uint16_t>(static_cast<uint8_t>(AStream[at + 2]) | static_cast<uint8_t>(AStream[at + 3]) << 8);
    // substr cuts a body that runs past the end of the stream, and the step after it then ends the
    // loop, so a truncated last record is returned short.
    recs.emplace_back(id, AStream.substr(at + 4, len));
    at += 4 + len;
  }
  return recs;
}

// Reads two bytes low byte first: 09 08 gives 0x0809. The caller must see to it that AOffs + 1
// lies inside the string.
uint16_t Word(const std::string& ABytes, size_t AOffs) {
  return static_cast<uint16_t>(static_cast<uint8_t>(ABytes[AOffs]) | static_cast<uint8_t>(ABytes[AOffs + 1]) << 8);
}

std::vector<std::string> ChartBytes(const std::string& AStream) {
  std::vector<std::string> charts;
  size_t at = 0, start = 0;
  bool open = false;
  while (at + 4 <= AStream.size()) {
    const uint16_t id = Word(AStream, at), length = Word(AStream, at + 2);
    // The kind is the second word of the BOF body, hence 4 header bytes plus 2. The BOF of a
    // worksheet has another kind and opens nothing, so a chart embedded in it starts at its own
    // BOF.
    if (id == kRecBOF && length >= 4 && Word(AStream, at + 6) == 0x0020) {
      start = at;
      open = true;
    }
    at += 4 + length;
    // Tested after the position has moved on, so that the slice takes in the EOF record itself.
    if (open && id == kRecEOF) {
      charts.push_back(AStream.substr(start, at - start));
      open = false;
    }
  }
  return charts;
}

// Walks the stream as a small state machine. depth is 0 between substreams, 1 in a sheet or the
// globals and more inside an embedded substream; the branches below are tried in order, and the
// first that fits decides whether the record is kept.
std::vector<std::vector<std::string>> KeptRawRecords(const std::string& AStream) {
  std::vector<std::vector<std::string>> subs;
  size_t at = 0;
  int32_t depth = 0;
  bool keepAll = false, keepPrev = false, inView = false;
  uint16_t follower = 0;
  auto word = [&](size_t AOffs) { return static_cast<uint16_t>(static_cast<uint8_t>(AStream[AOffs]) | (static_cast<uint8_t>(AStream[AOffs + 1]) << 8)); };
  static const char kHex[] = "0123456789abcdef";
  while (at + 4 <= AStream.size()) {
    const uint16_t id = word(at), len = word(at + 2);
    // Unlike Records, this walk drops a record whose body is cut short and stops there.
    if (at + 4 + len > AStream.size()) break;
    const std::string body = AStream.substr(at + 4, len);
    at += 4 + len;
    const bool bof = id == 0x0809;
    if (depth == 0) {
      if (!bof) continue;  // bytes after the last substream
      subs.emplace_back();
      keepAll = len >= 4 && word(at - len + 2) == 0x0020;  // a chart sheet
      depth = 1;
      keepPrev = inView = false;
      if (!keepAll) continue;
    }
    bool keep;
    // Without this case the chart sheet's own BOF would fall into the next branch and count as an
    // embedded substream, and its EOF would then not bring depth back to 0.
    if (depth == 1 && keepAll && bof && subs.back().empty()) {
      keep = true;  // the chart sheet's own BOF
    } else if (depth > 1 || (bof && subs.size() > 1)) {
      keep = true;  // an embedded substream
      // A chart in a worksheet takes depth from 1 to 2 and its EOF back to 1; both records are
      // kept, while the EOF at depth 1 is not.
      if (bof) ++depth;
      else if (id == 0x000A) --depth;
    } else if (id == 0x000A) {
      depth = 0;
      continue;
    } else if (keepAll) {
      keep = true;
    } else if (id == 0x003C) {
      // A continuation shares the fate of the record before it, and a chain of them passes that
      // on.
      keep = keepPrev;
    } else if (inView || id == 0x01AA) {
      keep = true;  // a custom view, whole
      inView = id != 0x01AB;
    } else if (follower != 0 && id == follower) {
      keep = false;  // read with the record that opens its group
    } else {
      const bool inSheet = subs.size() > 1;
      const TBIFFReadRule* rule = FindBIFFReadRule(id);
      const TBIFFReadAction action = BIFFReadAction(rule, 8, inSheet);
      // These ids are left out whatever the rule table says of them.
      const bool madeAnew = id == 0x0207 || id == 0x0221 || id == 0x04BC || id == 0x00BC || id == 0x0236 ||
                            id == 0x00D7 || id == 0x020B;
      // TABID is one of the globals' default records: written once, made anew.
      keep = !madeAnew && !(id == 0x013D && !inSheet) && (!rule || rule->Scope != brsBody) &&
             (action == braRaw || action == braModelKeep);
    }
    // A member of the group or a continuation leaves the group open, so after 0x01B2 a run of
    // 0x01BE of any length is left out. The next other id closes it or opens another.
    if (id != 0x003C && id != follower) {
      // Groups whose opening record takes the records of one id after it.
      follower = id == 0x01B2 ? 0x01BE : id == 0x01B0 ? 0x01B1 : id == 0x009D ? 0x009E : id == 0x01B8 ? 0x0800 : 0;
    }
    // Set before the skip below, so that the continuations of a dropped record are dropped as
    // well.
    keepPrev = keep;
    if (!keep) continue;
    std::string line = std::string(1, kHex[id >> 12]) + kHex[(id >> 8) & 15] + kHex[(id >> 4) & 15] + kHex[id & 15] + ":";
    for (unsigned char c : body) {
      line += kHex[c >> 4];
      line += kHex[c & 15];
    }
    subs.back().push_back(std::move(line));
  }
  return subs;
}

std::string FirstKeptDifference(const std::vector<std::vector<std::string>>& ACopy,
                                const std::vector<std::vector<std::string>>& AOriginal) {
  if (ACopy.size() != AOriginal.size())
    return std::to_string(ACopy.size()) + " substreams for " + std::to_string(AOriginal.size());
  for (size_t s = 0; s < ACopy.size(); ++s) {
    const auto& a = ACopy[s];
    const auto& b = AOriginal[s];
    // Running to the longer list lets a record missing at the end of either side show up as
    // "(none)".
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      // Only the first 80 characters are shown, but whole records are compared: the two texts
      // printed can look alike when the difference lies further on.
      const std::string x = i < a.size() ? a[i].substr(0, 80) : "(none)", y = i < b.size() ? b[i].substr(0, 80) : "(none)";
      if (i >= a.size() || i >= b.size() || a[i] != b[i])
        return "substream " + std::to_string(s) + ", kept record " + std::to_string(i) + ": copy " + x + ", original " + y;
    }
  }
  return "";
}

std::vector<std::string> SheetEntries(const std::string& AStream) {
  std::vector<std::string> entries;
  // A body of four bytes or fewer still adds an empty entry, so the list has one entry for each
  // record.
  for (const auto& [id, body] : Records(AStream))
    if (id == 0x0085) entries.push_back(body.size() > 4 ? body.substr(4) : std::string());
  return entries;
}

std::vector<std::string> SharedStrings(const std::filesystem::path& AFile) {
  // repr escapes line breaks within a string, which keeps every slot on one line of the output.
  const TCommandResult r = RunPython(
      "import sys, xlrd\n"
      "b = xlrd.open_workbook(sys.argv[1], on_demand=True)\n"
      "for s in b._sharedstrings: print(repr(s))\n",
      {AFile.string()});
  return r.ExitCode == 0 ? SplitLines(r.Output) : std::vector<std::string>{"xlrd failed"};
}

}  // namespace xls::test
