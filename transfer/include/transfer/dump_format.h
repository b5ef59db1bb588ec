// Text form of what the transfer reader kept, for people inspecting a
// transfer file and for tests (the transfer-dump tool prints these lines).
// Texts are quoted, with \" \\ and \xNN for bytes outside printable ASCII.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "transfer/transfer_records.h"

namespace ts {

std::string QuoteText(std::string_view text);
std::string DumpHeader(const RecordFile& file);
std::string DumpUser(const UserRecord& user);
std::string DumpReport(const ReportHeaderRecord& report);
// Texts appear as name="..." or name=- when none was received.
std::string DumpExpense(std::int32_t position, const StoredExpense& expense);
// "result N" followed by the code's message text when it has one.
std::string DumpResult(ResultCode code);

}  // namespace ts
