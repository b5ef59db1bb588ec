// Builds transfer files for tests with the conduit's writer.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"
#include "transfer/transfer_records.h"

namespace fixture {

// Zeroes the whole field and then copies at most N - 1 characters, so the text always ends in a
// zero byte and a longer one is cut.
template <std::size_t N>
void SetText(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

struct Expense {
  ts::ExpenseRecord record;
  std::array<std::string, ts::ExpenseTextCount> texts;  // codes 1000..1009

  // `code` must lie in the range given above: subtraction turns it into an index, and no check is
  // made.
  std::string& Text(std::int16_t code) { return texts[static_cast<std::size_t>(code - ts::FirstTextCode)]; }
};

// An expense on the given local date and time, business, in `currency`.
inline Expense MakeExpense(std::string_view category, int year, int month, int day, int hour = 12, int minute = 0,
                           int second = 0, std::string_view currency = "USD") {
  Expense e;
  e.record.year = static_cast<std::int16_t>(year);
  e.record.month = static_cast<std::int16_t>(month);
  e.record.day = static_cast<std::int16_t>(day);
  e.record.hour = static_cast<std::int16_t>(hour);
  e.record.minute = static_cast<std::int16_t>(minute);
  e.record.second = static_cast<std::int16_t>(second);
  e.Text(ts::TextCategory) = std::string(category);
  e.Text(ts::TextCurrencyName) = std::string(currency);
  return e;
}

struct Transfer {
  ts::UserRecord user;
  ts::ReportHeaderRecord header;
  std::vector<Expense> expenses;

  // The home currency has the name that MakeExpense uses by default, so such an expense counts as
  // one in the home currency.
  Transfer() {
    SetText(user.userName, "Pat Doe");
    SetText(user.homeCurrencyName, "USD");
    SetText(user.homeCurrencyPrefix, "$");
  }
};

// Writes `transfer` to the platform path `path` (its folder must exist).
// Returns the writer's result code.
inline ts::ResultCode WriteTransfer(const Transfer& transfer, std::string_view path) {
  ts::RecordFile file;
  ts::ResultCode rc = ts::BeginTransferFile(file, plat::HostPath(path));
  // Each step runs only while the result is 0, so the first failure ends the writing and its code
  // is kept.
  if (rc == 0) rc = ts::WriteUserRecord(file, transfer.user);
  if (rc == 0) rc = ts::WriteReportHeaderRecord(file, transfer.header);
  for (std::size_t i = 0; rc == 0 && i < transfer.expenses.size(); ++i)
    rc = ts::WriteExpense(file, static_cast<std::int16_t>(i), transfer.expenses[i].record, transfer.expenses[i].texts);
  // Finishing runs after a failure too, but its own code is returned only if everything before it
  // succeeded.
  ts::ResultCode finish = ts::FinishTransferFile(file);
  return rc != 0 ? rc : finish;
}

}  // namespace fixture
