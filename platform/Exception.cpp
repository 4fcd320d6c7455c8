#include "platform/Exception.h"

#include "platform/Unicode.h"

namespace xls {

EXLSException::EXLSException(std::u16string AMessage)
    : FMessage(std::move(AMessage)), FUtf8(Utf16ToUtf8(FMessage)) {}

EXLSException::EXLSException(std::string_view AMessageUtf8)
    : FMessage(Utf8ToUtf16(AMessageUtf8)), FUtf8(Utf16ToUtf8(FMessage)) {}

void RaiseListIndexError(long long AIndex) {
  throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
}

}  // namespace xls
