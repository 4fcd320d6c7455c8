#pragma once
// The VBA project of a workbook. In an .xls file it is the storage
// "_VBA_PROJECT_CUR" of the compound file; in an .xlsm package it is the
// root storage of the part vbaProject.bin. Either holds the text stream
// "PROJECT", the name map "PROJECTwm" and the storage "VBA" with the
// compressed record stream "dir", the stream "_VBA_PROJECT" and one stream
// per module (a prefix, then the compressed source text).
//
// Reading keeps a copy of the whole project storage and decodes the modules
// from it. Writing copies that copy back unchanged unless the project was
// edited (EditVBA on and a module added, deleted, renamed, retyped or given
// new text); only then are "PROJECT", "PROJECTwm" and "VBA" rebuilt from the
// modules, keeping the records and lines the holder does not model. A
// rebuilt project carries no performance cache and no digital signature.
//
// Damaged project content never fails the workbook: the holder records a
// warning, drops the modules it had parsed and keeps the storage to write
// it back as it was read.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "workbook/biff/vba/VBACompression.h"
#include "workbook/model/XLSWarnings.h"

namespace xls {

class TCompoundEntry;
class TCompoundFile;
class TXLSVBA;

// The storage of an .xls file that holds its macro project.
inline constexpr std::u16string_view kVBAProjectStorage = u"_VBA_PROJECT_CUR";

enum TVBAReadResult : uint8_t {
  vbarrFailure = 0,   // no project found
  vbarrReadOnly = 1,  // kept and written back as read; its modules could not be read
  vbarrOk = 2         // kept, and its modules read: it can be edited
};

enum TVbaModuleType : uint8_t {
  vmtMacro = 0,    // procedural (standard) module
  vmtDocument = 1  // document, class or form module
};

// What "PROJECT" says a module is: procedural modules are standard; the
// others are document ("Document="), class ("Class=") or form
// ("BaseClass=") modules, class when "PROJECT" does not name them.
enum TVBAModuleKind : uint8_t { vmkStandard, vmkClass, vmkDocument, vmkForm };

// One record of "dir": its id and its data. The length is Data.size(),
// except for PROJECTVERSION (0x09), whose length field says 4 while 6 data
// bytes follow; it is kept with its 6 bytes.
struct TVBARecordData {
  uint16_t RecId = 0;
  std::vector<uint8_t> Data;
};

// An ordered, owning list of dir records (those of the project, or those of
// one module from its name record to its end record).
class TRecordStorageVBA {
public:
  TVBARecordData& AddRec(uint16_t AId, std::span<const uint8_t> AData);
  void Delete(int32_t AIndex);
  void Clear() { FItems.clear(); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TVBARecordData& Items(int32_t AIndex);
  const TVBARecordData& Items(int32_t AIndex) const;
  // The index of the first record of that id, -1 when none.
  int32_t IndexOf(uint16_t AId) const;

  // The data as 8-bit text in ACodePage, or as UTF-16 (Data.size() / 2
  // characters).
  std::u16string GetAsString(int32_t AIndex, uint16_t ACodePage) const;
  std::u16string GetAsWideString(int32_t AIndex) const;
  // Replace the data by the text's bytes; a text that does not read back
  // the same (a character the code page lacks) raises EVBAError
  // "Rename Error" and leaves the record as it was.
  void SetAsString(int32_t AIndex, std::u16string_view AValue, uint16_t ACodePage);
  void SetAsWideString(int32_t AIndex, std::u16string_view AValue);
  // Sets the module name records (0x19, 0x47) and the stream name records
  // (0x1A, 0x32) present in the list to AName.
  void RenameModule(std::u16string_view AName, uint16_t ACodePage);

  // Every record in order: id (u16), length (u32), data.
  void Write(std::vector<uint8_t>& AOut) const;

private:
  std::vector<std::unique_ptr<TVBARecordData>> FItems;
};

// One module of the project. Its text is the attribute lines ("Attribute
// VB_Name = ...") followed by the source lines. Changing a module requires
// its holder's EditVBA; without it every change raises EVBAError.
class TVBAModule {
public:
  TVBAModule(TXLSVBA& AOwner, std::u16string AName, TVbaModuleType AType);
  virtual ~TVBAModule();
  TVBAModule(const TVBAModule&) = delete;
  TVBAModule& operator=(const TVBAModule&) = delete;

  const std::u16string& Name() const { return FName; }
  // Renames the module, its dir records and its VB_Name attribute. A name in
  // use by another module (any case), one the project's code page cannot
  // hold or one that cannot name a stream raises EVBAError.
  void SetName(std::u16string_view AName);
  TVbaModuleType ModuleType() const { return FModuleType; }
  // vmtMacro makes a standard module; vmtDocument makes a standard module a
  // document module and leaves the other kinds as they are.
  void SetModuleType(TVbaModuleType AValue);
  TVBAModuleKind Kind() const { return FKind; }
  // The attribute lines, each without its first word ("Attribute").
  const std::vector<std::u16string>& Attributes() const { return FAttributes; }
  // The module's dir records, from its name record to its end record.
  const TRecordStorageVBA& Dir() const { return FDir; }
  // Offset of the compressed source in the module stream: 16 once read or
  // rebuilt.
  uint32_t FileOffset() const { return FFileOffset; }
  // The name of the module's stream in "VBA".
  const std::u16string& StreamName() const { return FStreamName; }

protected:
  friend class TXLSVBA;

  // Follows a new name in the module's text (its VB_Name attribute).
  virtual void RenameInText(std::u16string_view /*AName*/) {}
  // The name in the code page: the bytes of its name record, which hold it
  // as the project wrote it.
  std::string AnsiName(uint16_t ACodePage) const;

  TXLSVBA& FOwner;
  std::u16string FName;
  std::u16string FStreamName;
  std::u16string FReadName;        // the name as read, empty for an added module
  std::u16string FReadStreamName;  // the stream name as read (names its form storage)
  std::string FDocumentSuffix = "/&H00000000";  // of its "Document=" line, in the code page
  uint32_t FFileOffset = 16;
  TVbaModuleType FModuleType;
  TVBAModuleKind FKind;
  std::vector<std::u16string> FAttributes;
  TRecordStorageVBA FDir;
};

class TVBAModuleSource : public TVBAModule {
public:
  using TVBAModule::TVBAModule;

  // The source lines after the attribute block.
  const std::vector<std::u16string>& Source() const { return FSource; }
  // Replaces the source lines (each written followed by CR LF); the
  // attributes stay.
  void SetSource(std::vector<std::u16string> ALines);
  // Replaces the text: split into lines at CR LF, CR or LF; leading lines
  // whose first word is "Attribute" (any case) become the attributes. A text
  // without such lines replaces the source alone and keeps the attributes.
  void SetSourceText(std::u16string_view AText);
  // Attributes and source as the module stream holds them.
  const std::u16string& Text() const { return FText; }

private:
  friend class TXLSVBA;

  void RenameInText(std::u16string_view AName) override;
  // Splits FText into attributes and source.
  void Parse();
  // Takes a text after checking that the project's code page holds it.
  void AssignText(std::u16string AText);

  std::u16string FText;
  size_t FSourceStart = 0;  // where the source begins in FText
  std::vector<std::u16string> FSource;
  std::string FRawText;  // the bytes as read, until the text changes (empty then)
};

class TXLSVBA {
public:
  TXLSVBA();
  ~TXLSVBA();
  TXLSVBA(const TXLSVBA&) = delete;
  TXLSVBA& operator=(const TXLSVBA&) = delete;

  // Empties the holder; EditVBA, DisableVBA and HighCompression stay.
  void Clear();
  // The project of a workbook: the storage "_VBA_PROJECT_CUR" of its root
  // storage. vbarrFailure when there is none (or it has no "VBA" with a
  // "dir"); otherwise the storage is kept. With DisableVBA, or when the
  // project's content is damaged (see Warnings), no module is read and the
  // answer is vbarrReadOnly. Each read starts from an empty holder.
  TVBAReadResult Read(TCompoundEntry& ARoot);
  // The same for the root storage of an .xlsm package's vbaProject.bin.
  TVBAReadResult ReadXLSM(TCompoundEntry& ARoot);
  // Fills AStorage, the project storage the caller created: the kept copy
  // as read, or the rebuilt project when Modified().
  void Write(TCompoundEntry& AStorage);
  // Removes the streams of a VBA digital signature from AStorage: an edited
  // project is no longer signed.
  static void RemoveVBASignatures(TCompoundEntry& AStorage);

  // A new module named AName; a standard module, or a document module with
  // the attributes of a worksheet's module. Its source is empty.
  TVBAModuleSource& AddModule(std::u16string_view AName, TVbaModuleType AType);
  // By whole name, without regard to case; the first hit.
  TVBAModuleSource* ModuleByName(std::u16string_view AName) const;
  int32_t ModuleIndexByName(std::u16string_view AName) const;
  void DeleteModule(std::u16string_view AName);
  int32_t Count() const { return static_cast<int32_t>(FModules.size()); }
  TVBAModuleSource& Modules(int32_t AIndex) const;

  // A kept copy or at least one module.
  bool HasData() const;
  // EditVBA on, and a module added, deleted, renamed, retyped or given new
  // text since the read. Turning EditVBA off again writes the project as it
  // was read.
  bool Modified() const { return FEditVBA && FModified; }
  // The code page of the project's texts (PROJECTCODEPAGE); 1252 for a new
  // project.
  uint16_t CodePage() const { return FCodePage; }

  bool EditVBA() const { return FEditVBA; }
  void SetEditVBA(bool AValue) { FEditVBA = AValue; }
  // Reads no module (the project is only kept); setting it turns EditVBA
  // off.
  bool DisableVBA() const { return FDisableVBA; }
  void SetDisableVBA(bool AValue);
  bool HighCompression() const { return FHighCompression; }
  void SetHighCompression(bool AValue) { FHighCompression = AValue; }

  // The copy of the project storage kept by the last read; nullptr when
  // none.
  const TCompoundFile* SavedStorage() const { return FSavedStorage.get(); }
  // What the last read found damaged, one clear text each, for the caller's
  // error manager.
  const std::vector<std::u16string>& Warnings() const { return FWarnings; }

private:
  friend class TVBAModule;
  friend class TVBAModuleSource;

  TVBAReadResult ReadProject(TCompoundEntry& AProject);
  // What "PROJECT" says the document modules are (vmkDocument, vmkClass,
  // vmkForm), with the suffix of their "Document=" lines.
  void ReadModuleKinds();
  // Raises EVBAError unless modules may be changed now.
  void CheckEditable() const;
  // Raises EVBAError unless AName can name a module other than AExcept.
  void CheckModuleName(std::u16string_view AName, const TVBAModule* AExcept) const;
  // Raises EVBAError when the project's code page cannot hold AText.
  void CheckEncodable(std::u16string_view AText) const;
  void MarkModified() { FModified = true; }

  void Rebuild(TCompoundEntry& AStorage);
  std::vector<uint8_t> BuildDir() const;
  std::string BuildProject() const;
  std::string BuildProjectwm() const;

  std::vector<std::unique_ptr<TVBAModuleSource>> FModules;
  TRecordStorageVBA FDir;                 // project-level records of "dir"
  std::vector<std::string> FProject;      // lines of "PROJECT" as read (bytes)
  std::unordered_set<std::u16string> FReadNames;  // every module and stream name read, upper-cased
  std::unique_ptr<TCompoundFile> FSavedStorage;
  std::vector<std::u16string> FWarnings;
  uint16_t FCodePage = 1252;
  bool FModulesRead = true;  // the modules stand for the kept copy (false: read only)
  bool FModified = false;
  bool FEditVBA = false;
  bool FDisableVBA = false;
  bool FHighCompression = true;
};

}  // namespace xls
