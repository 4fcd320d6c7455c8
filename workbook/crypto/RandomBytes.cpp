#include "workbook/crypto/RandomBytes.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/Exception.h"

namespace xls {

void FillRandomBytes(void* ABuffer, size_t ACount) {
  auto* p = static_cast<uint8_t*>(ABuffer);
  while (ACount > 0) {
    const ssize_t n = getrandom(p, ACount, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EXLSException(std::string("No random bytes from the system: ") + std::strerror(errno));
    }
    p += n;
    ACount -= static_cast<size_t>(n);
  }
}

}  // namespace xls
