#pragma once

#include <string>
#include <string_view>

namespace zelvo::text {

// `bytes` read as UTF-8 for display: every byte sequence that is not valid
// UTF-8 (stray continuation bytes, truncated or overlong sequences,
// surrogates, code points beyond U+10FFFF) becomes U+FFFD; valid text is
// returned unchanged.
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace zelvo::text
