#pragma once

#include <cstddef>
#include <string>

namespace tolmar::db {

// The longest prefix of `text` of at most `maxBytes` bytes that does not end in the
// middle of a character: UTF-8 sequences when the text is valid UTF-8, otherwise
// GB18030 double- and four-byte characters.
std::string CutText(const std::string& text, size_t maxBytes);

}  // namespace tolmar::db
