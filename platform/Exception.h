#pragma once
// The one exception hierarchy of the engine. Every fault the engine raises is
// an EXLSException (or derives from it), so callers catch one type. The
// message is kept as UTF-16, the engine's text form; what() gives UTF-8.

#include <exception>
#include <string>
#include <string_view>

namespace xls {

class EXLSException : public std::exception {
public:
  explicit EXLSException(std::u16string AMessage);
  explicit EXLSException(std::string_view AMessageUtf8);
  explicit EXLSException(const char* AMessageUtf8) : EXLSException(std::string_view(AMessageUtf8)) {}

  const std::u16string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FUtf8.c_str(); }

private:
  std::u16string FMessage;
  std::string FUtf8;
};

// An index outside the bounds of a list (the platform's list-index error).
class EListError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// An operation that a base class declares but only subclasses provide.
class EAbstractError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// Text that could not be converted (numbers, code pages).
class EConvertError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// Reading, writing or seeking a stream or a file failed.
class EStreamError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// Raises EListError with the platform's list-index text.
[[noreturn]] void RaiseListIndexError(long long AIndex);

}  // namespace xls
