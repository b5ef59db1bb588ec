// Texts of the expense data model: single-byte (Windows-1252) characters as
// they came from the handheld, held as an owned copy, or no text at all.
// Absent and empty differ: the report file writes an absent text as an empty
// field and an empty text as a pair of quotes.
#pragma once

#include <optional>
#include <string>

using Text = std::optional<std::string>;
