#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Text from outside (a web reply, a page) made fit for a log line and a terminal: control
// characters (C0, DEL and the C1 range) and bytes that are not well-formed UTF-8 are shown
// as \xNN escapes, every other character as it is. At most the first `shown` bytes of
// `text` are shown, never a character cut in two, then "... (N bytes)" names the whole size.
std::string SafeText(std::string_view text, std::size_t shown = 200);

}  // namespace engine
