// Import of one transfer file into the expense data model.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "receiver/core/expense_item.h"
#include "receiver/core/expense_report.h"
#include "receiver/core/user_info.h"

// Result code: the file holds no expense record (or could not be opened).
inline constexpr std::uint16_t kErrNoExpenseData = 301;

// Reads the transfer file at `fullPath` (a platform path; `fileName` is its
// name without folder) and builds the user information, the expense items
// (file order) and the report. Returns 0 and replaces the three
// out-parameters; or 301 when the file holds no expense record, or the
// record file code (257, 258, 259) when reading failed after one -- the
// out-parameters are then left alone. Running out of memory while building
// throws std::bad_alloc, with nothing stored.
std::uint16_t ImportTransferFile(std::string_view fileName,
                                 std::string_view fullPath,
                                 std::unique_ptr<CUserInfo>& userInfo,
                                 std::vector<CExpenseItem>& items,
                                 std::unique_ptr<CExpenseReport>& report);

// A label of the receiver's string table (950-959), or its built-in text
// when the string cannot be loaded.
std::string LoadLabel(unsigned id);
