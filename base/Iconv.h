#pragma once

// A converter of iconv, closed with its handle.

#include <iconv.h>
#include <memory>
#include <type_traits>

namespace quorrel {

struct IconvCloser {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// A converter from one encoding to another. Opening one loads a module: keep it (per thread, as a
// converter holds state). Throws std::runtime_error when the system has no such conversion.
IconvHandle OpenIconv(const char* to, const char* from);

} // namespace quorrel
