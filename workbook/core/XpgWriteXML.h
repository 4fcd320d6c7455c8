#pragma once
// Writes XML as UTF-8 to a stream without building a tree. The output is
// gathered in one buffer and handed to the stream in large pieces, and
// whenever no element is open, so a document or a node written whole is in
// the stream when its last tag returns; what a write that failed halfway
// left buffered is dropped with the writer. The output has a fixed shape: a
// standalone declaration, no indentation, one carriage return (byte 13)
// after every tag, and each attribute as one blank and name="value": no
// blank before a tag's ">" or "/>".
//
// Escaping, for attribute values and element text alike: & < > " ' as the
// five entities; a '_' that starts "_xHHHH" as "_x005F_", so that a text
// holding a literal escape reads back as written; the characters XML cannot
// hold (controls, lone surrogates, U+FFFE, U+FFFF) as "_xHHHH_". A carriage
// return is written "&#13;" (a reader would turn a raw one into a line
// feed); in attribute values tab and line feed are "&#9;" and "&#10;" too,
// since readers turn raw ones into blanks. Text passes tab and line feed as
// they are: they are XML characters, and other readers would show an escape
// of them literally. So reading what is written gives back every
// text of UTF-16 code units exactly.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Stream.h"

namespace xls {

// Appends AText escaped for element content (AAttribute false) or for an
// attribute value, as UTF-8.
void XmlEscapeToUtf8(std::u16string_view AText, bool AAttribute, std::string& AOut);
// The same escaping, as UTF-16 text.
std::u16string XmlEscapeText(std::u16string_view AText, bool AAttribute);

// The names of the open elements, kept as their UTF-8 bytes one after the
// other in one buffer: a tag costs no string of its own.
class TXpgStrStack {
public:
  void Push(std::string_view AValue);
  // The last name pushed; raises "Empty stack" when empty.
  std::string_view Top() const;
  // Removes the last name (Top first, which checks).
  void Drop();
  int32_t Count() const { return static_cast<int32_t>(FEnds.size()); }

private:
  std::string FNames;
  std::vector<size_t> FEnds;  // where each name ends in FNames
};

// A growing byte buffer written through a pointer: room is reserved for the
// most a piece can take, the piece is written, and the end committed. The
// room is never filled beforehand, so every byte is written once.
class TXpgByteBuffer {
public:
  // Room for ACount more bytes; answers where they go.
  char* Reserve(size_t ACount) {
    if (ACount > FCapacity - FSize) Grow(ACount);
    return FData.get() + FSize;
  }
  // AEnd: one past the last byte written after Reserve.
  void Commit(const char* AEnd) { FSize = static_cast<size_t>(AEnd - FData.get()); }
  void Append(std::string_view ABytes) {
    // Inline, so that the short fixed pieces of markup become plain stores.
    char* out = Reserve(ABytes.size());
    if (!ABytes.empty()) std::memcpy(out, ABytes.data(), ABytes.size());
    Commit(out + ABytes.size());
  }
  std::string_view View() const { return {FData.get(), FSize}; }
  size_t Size() const { return FSize; }
  bool Empty() const { return FSize == 0; }
  void Clear() { FSize = 0; }

private:
  void Grow(size_t ACount);

  std::unique_ptr<char[]> FData;
  size_t FSize = 0;
  size_t FCapacity = 0;
};

// XmlEscapeToUtf8 into a byte buffer.
void XmlEscapeAppend(std::u16string_view AText, bool AAttribute, TXpgByteBuffer& AOut);

class TXpgWriteXML {
public:
  TXpgWriteXML() = default;
  TXpgWriteXML(const TXpgWriteXML&) = delete;
  TXpgWriteXML& operator=(const TXpgWriteXML&) = delete;
  ~TXpgWriteXML();

  // Sets the target and writes the declaration.
  void SaveToStream(TStream& AStream);
  // When no stream is set yet: creates the file (owned by the writer) and
  // calls SaveToStream.
  void SaveToFile(const std::filesystem::path& AFileName);

  // <?xml version="1.0" encoding="UTF-8" standalone="yes"?> and CR.
  void Declaration();
  // Queues a blank and AName="escaped value" for the next tag.
  void AddAttribute(std::u16string_view AName, std::u16string_view AValue);
  // "<name" + queued attributes + ">", CR; pushes the name.
  void BeginTag(std::u16string_view AName);
  // "<name ...>" and the escaped text AText that comes before the element's
  // first child; pushes the name.
  void BeginTag(std::u16string_view AName, std::u16string_view AText);
  // The pending Text (escaped) when not empty, then "</name>" CR for the name
  // popped from the stack ("Empty stack" without an open element).
  void EndTag();
  // With a pending Text: SimpleTextTag(AName, Text) and Text is emptied;
  // else "<name" + queued attributes + "/>", CR.
  void SimpleTag(std::u16string_view AName);
  // Start tag (with the queued attributes), escaped text, end tag, CR.
  void SimpleTextTag(std::u16string_view AName, std::u16string_view AText);
  // "<name/>" CR; queued attributes stay for the next tag.
  void EmptyTag(std::u16string_view AName);

  // The text of the next SimpleTag or EndTag.
  const std::u16string& Text() const { return FText; }
  void SetText(std::u16string AValue) { FText = std::move(AValue); }
  // Appends ready-made attribute text to the queue unchanged (as UTF-8):
  // each attribute led by the white space that parts it from the one before.
  void SetAttributes(std::u16string_view AText);
  // Markup that a caller formats itself (the rows of a worksheet, the bulk
  // of a workbook, skip the element model): appended to RawOut as it stands,
  // UTF-8, between the tags of the open element, every element it opens
  // closed again; then RawDone, which hands a full buffer to the stream.
  // No attributes may be queued meanwhile.
  TXpgByteBuffer& RawOut() { return FOut; }
  void RawDone() { TagDone(); }
  // Kept for the models; no indentation is ever written.
  bool WriteIndent() const { return FWriteIndent; }
  void SetWriteIndent(bool AValue) { FWriteIndent = AValue; }

private:
  // "<name" and the queued attributes; answers the name as written (valid
  // until the buffer grows).
  std::string_view OpenTag(std::u16string_view AName);
  // Ends a tag's output: flushes when no element is open or the buffer is full.
  void TagDone();
  void Flush();  // hands what is buffered to the stream

  TStream* FStream = nullptr;
  std::unique_ptr<TStream> FOwnedStream;
  std::u16string FText;
  TXpgByteBuffer FAttributes;  // queued attribute text, UTF-8
  TXpgByteBuffer FOut;         // written, not yet handed to the stream
  TXpgStrStack FStack;
  bool FWriteIndent = true;
};

}  // namespace xls
