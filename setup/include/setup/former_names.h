// Options files kept from an earlier installation may place the header by
// names the weekly forms used to carry; the forms now have plain cells.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace setup {

// The options file's text with each header value that is one of the former
// names of its form (letters compared without regard to case) replaced by
// the cell's address; every other byte, line ends and comments included,
// as it was. Nothing when there is nothing to replace.
std::optional<std::string> WithFormerNamesReplaced(std::string_view optionsFileName, std::string_view text);

}  // namespace setup
