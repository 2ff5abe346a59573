#pragma once

#include <functional>

namespace quorrel {

// Asked now and then during long work (a request, the scan of a page, an import); true asks the work
// to stop. An empty check never stops it.
using StopCheck = std::function<bool()>;

} // namespace quorrel
