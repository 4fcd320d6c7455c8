#pragma once
// The plain event of the engine: something happened to its sender, with
// nothing more to tell.

#include <functional>

namespace xls {

using TNotifyEvent = std::function<void(void* ASender)>;

}  // namespace xls
