#pragma once
// File helpers: the atomic save every writer of the engine goes through, and
// the conversion between engine text (UTF-16) and file-system paths.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace xls {

class TStream;

std::filesystem::path PathFromText(std::u16string_view AText);
std::u16string PathToText(const std::filesystem::path& APath);

// Writes a file so that it is either wholly replaced or left untouched: the
// content goes to a temporary file in the target's folder, is flushed to the
// disk, and is then renamed over the target. An existing target keeps its
// permission bits. A target that exists but is read-only is refused (the
// rename alone would replace it). Any failure (including an exception from
// AWriter) removes the temporary file, leaves the target as it was, and
// raises EStreamError naming the file. A symbolic link is followed: the file
// it points at is replaced and the link stays. The owner of an existing
// target is kept where the process may set it.
void AtomicSaveFile(const std::filesystem::path& APath, const std::function<void(TStream&)>& AWriter);
void AtomicSaveFile(const std::filesystem::path& APath, std::string_view ABytes);

// Reads a whole file (to its end, whatever size the system reports); a file
// larger than AMaxBytes raises EStreamError.
std::string ReadWholeFile(const std::filesystem::path& APath, int64_t AMaxBytes = INT64_MAX);

}  // namespace xls
