// Fuzz target of the compound-file reader: any bytes either fail with our
// exception or give a tree that our writer serialises into a file that reads
// back as the same tree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/CompoundFile.h"
#include "platform/Exception.h"

namespace {

using xls::TCompoundEntry;

// Walks the tree and touches every stream's bytes.
size_t Walk(const TCompoundEntry& AEntry) {
  size_t sum = AEntry.Name().size() + AEntry.Data().size();
  for (unsigned char c : AEntry.Data()) sum += c;
  for (int32_t i = 0; i < AEntry.Count(); ++i) sum += Walk(*AEntry.Items(i));
  return sum;
}

// The same tree; children are matched by name, since a file written back
// lists them in the directory's order.
bool Same(const TCompoundEntry& A, const TCompoundEntry& B) {
  if (A.Name() != B.Name() || A.EntryType() != B.EntryType() || A.Data() != B.Data() || A.Clsid() != B.Clsid() ||
      A.StateBits() != B.StateBits() || A.CreationTime() != B.CreationTime() ||
      A.ModifiedTime() != B.ModifiedTime() || A.Count() != B.Count())
    return false;
  for (int32_t i = 0; i < A.Count(); ++i) {
    const TCompoundEntry* other = B.Find(A.Items(i)->Name());
    if (!other || !Same(*A.Items(i), *other)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::string_view bytes(reinterpret_cast<const char*>(AData), ASize);
  std::unique_ptr<xls::TCompoundFile> file;
  try {
    file = xls::TCompoundFile::FromBytes(bytes);
  } catch (const xls::EXLSException&) {
    return 0;
  }
  volatile size_t sink = Walk(file->Root());
  (void)sink;
  // What we read, we write, and read back unchanged.
  const std::string written = file->SaveToBytes();
  const auto again = xls::TCompoundFile::FromBytes(written);
  if (!Same(file->Root(), again->Root())) std::abort();
  return 0;
}
