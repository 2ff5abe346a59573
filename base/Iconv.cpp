/*
 * Opens an iconv converter and hands it to an IconvHandle, which closes it; a conversion the
 * system lacks becomes an exception.
 */
#include "base/Iconv.h"

#include <stdexcept>
#include <string>

namespace quorrel {

IconvHandle OpenIconv(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    // iconv_open reports failure as (iconv_t)-1, not as a null handle.
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("The character conversion from ") + from + " to " + to +
                                 " is not available on this system.");
    return IconvHandle(cd);
}

} // namespace quorrel
