#pragma once
// The debugging aids of a sheet's cell store, kept apart from storing and
// iteration: the integrity walk over its blocks, and the journal of edits.
//
// The journal: while DebugSave is on, every store, row header and delete
// adds a line ("Float:col:row:xf:value", "Blank:col:row:xf", ...). A saved
// journal replayed by LoadDebug (which turns DebugSave off first) repeats
// the edits; malformed lines raise "Invalid debug data: " and the word or
// line.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/StringList.h"

namespace xls {

class TXLSCellMMU;

class TXLSCellMMUDebug {
public:
  // ACells is the store this serves; ADebugList receives the diagnostic
  // listings (may be nullptr).
  TXLSCellMMUDebug(TXLSCellMMU& ACells, TStringList* ADebugList) : FCells(ACells), FDebugList(ADebugList) {}
  TXLSCellMMUDebug(const TXLSCellMMUDebug&) = delete;
  TXLSCellMMUDebug& operator=(const TXLSCellMMUDebug&) = delete;

  // Walks every block; false (with the faults in AList) or, without a list,
  // EXLSMMUError on the first fault.
  bool CheckIntegrity(TStringList* AList);
  // "walkvectors" (any case) runs CheckIntegrity; anything else is reported
  // to AList (or the store's debug list).
  void DebugTest(const std::u16string& ATest, TStringList* AList);

  bool DebugSave() const { return FDebugSave; }
  void SetDebugSave(bool AValue) { FDebugSave = AValue; }
  TStringList& DebugData() { return FDebugData; }
  // Adds the line "AWord:field:field...", then ":" and each of ATail.
  void Journal(std::string_view AWord, std::initializer_list<int64_t> AFields,
               std::initializer_list<std::string_view> ATail = {});
  void SaveDebug(const std::filesystem::path& APath) const;
  void LoadDebug(const std::filesystem::path& APath);
  void ReplayDebug(const TStringList& ALines);

private:
  TXLSCellMMU& FCells;
  TStringList* FDebugList;
  bool FDebugSave = false;
  TStringList FDebugData;
};

}  // namespace xls
