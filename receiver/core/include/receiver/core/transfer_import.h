// Import of one transfer file into the expense data model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regional.h"
#include "receiver/core/expense_item.h"
#include "receiver/core/expense_report.h"
#include "receiver/core/labels.h"
#include "receiver/core/user_info.h"
#include "transfer/error_report.h"
#include "transfer/transfer_records.h"

// Result code: the file holds no expense record (or could not be opened).
inline constexpr std::uint16_t kErrNoExpenseData = static_cast<std::uint16_t>(ts::ErrNoExpenseData);

// Reads the transfer file at `fullPath` (a platform path; `fileName` is its
// name without folder) and builds the user information, the expense items
// (file order) and the report. Returns 0 and replaces the three
// out-parameters; or 301 when the file holds no expense record, or the
// record file code (257, 258, 259) when reading failed after one -- the
// out-parameters are then left alone. Running out of memory while building
// throws std::bad_alloc, with nothing stored.
std::uint16_t ImportTransferFile(std::string_view fileName, std::string_view fullPath,
                                 std::unique_ptr<CUserInfo>& userInfo, std::vector<CExpenseItem>& items,
                                 std::unique_ptr<CExpenseReport>& report);

// The builders ImportTransferFile runs over what it read; each returns a new
// object. They are public so that their rules can be checked one by one.
std::unique_ptr<CUserInfo> BuildUserInfo(const ts::TransferData& data);
void BuildCurrencies(const ts::TransferData& data, CUserInfo& userInfo);
void BuildMiscCategories(const ts::TransferData& data, CUserInfo& userInfo);
// The dates are converted in `zone` (by default the zone as TZ names it
// at the call).
std::vector<CExpenseItem> BuildExpenseItems(const ts::TransferData& data, const CUserInfo& userInfo,
                                            const plat::LocalZone& zone = plat::LocalZone());
std::unique_ptr<CExpenseReport> BuildExpenseReport(const ts::TransferData& data, std::string_view fileName,
                                                   const plat::LocalZone& zone = plat::LocalZone());
// Position of the first currency named exactly `name`; 0 when none is.
std::int16_t FindCurrencyIndex(const CUserInfo& userInfo, std::string_view name);

// Values derived from one expense record.
double ExpenseRate(const ts::ExpenseRecord& record);    // exchange rate
double ExpenseAmount(const ts::ExpenseRecord& record);  // amount
// The handheld's local date and time as seconds since 1970 UTC, converted in
// the host's time zone; -1 (no date) when it does not fit 32 bits.
std::int32_t ExpenseTime(const ts::ExpenseRecord& record);
std::int32_t ExpenseTime(const ts::ExpenseRecord& record, const plat::LocalZone& zone);
