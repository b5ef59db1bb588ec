// Reads a report file item by item. Items are separated by commas and line
// ends alike (CR LF, CR or LF); blanks around an item are ignored. An item
// in double quotes is text (no escapes; it ends at the next quote), an item
// between "#" marks is a date text, anything else is taken as written with
// trailing blanks removed. Nothing between two separators is an empty item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace script {

enum class ItemKind { Empty, Bare, Quoted, Date };

struct Item {
  ItemKind kind = ItemKind::Empty;
  std::string text;  // without quotes or "#" marks
};

class ItemReader {
 public:
  explicit ItemReader(std::string content) : data_(std::move(content)) {}

  // True once everything has been read.
  bool AtEnd() const { return pos_ >= data_.size(); }
  // True when nothing but blanks and line ends is left.
  bool OnlyLineEndsLeft() const { return data_.find_first_not_of(" \t\r\n", pos_) == std::string::npos; }
  // The next item; nullopt when the file has ended. An item after a comma
  // that is the last character of the file is empty.
  std::optional<Item> Next();
  // Skips the rest of the current line and its line end; false at the end.
  bool SkipLine();
  // Whether at least `count` more items follow; the reader stays where it is.
  bool HasItems(std::size_t count);

 private:
  void SkipBlanks();
  void SkipToSeparator();   // after a closing quote or "#": rest up to the separator
  bool ConsumeSeparator();  // true when a comma was consumed

  std::string data_;
  std::size_t pos_ = 0;
  bool afterComma_ = false;
};

// Exact conversions of item texts, as the reader's fields need them.

// A decimal text ("-12.500000", "3", "1e3") as fixed point with four places,
// rounded to nearest, ties to even, from the exact decimal digits; nullopt
// when it is no number or does not fit in 64 bits.
std::optional<std::int64_t> ParseFixed4(const std::string& text);
// A double as fixed point with four places: the exact binary value rounded
// to nearest, ties to even; nullopt when it does not fit (or is not finite).
std::optional<std::int64_t> RoundToFixed4(double value);
// A fixed-point amount rounded to whole cents with halves going up (toward
// positive infinity), as a double.
double RoundCentsHalfUp(std::int64_t fixed4);

}  // namespace script
