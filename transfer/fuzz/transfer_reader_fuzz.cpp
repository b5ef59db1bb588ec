// Fuzz target for the receiver's transfer file reader.  The first input byte
// chooses how the rest is used, so inputs reach past the header:
//   0: the bytes are the whole file;
//   1: the bytes follow a valid header;
//   2: the bytes overwrite a valid three-expense file from a chosen offset;
//   3: like 1, with allocations failing from a chosen one on.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "platform/testing/fault_plan.h"
#include "transfer/transfer_records.h"

namespace {

std::string WorkPath(const char* name) {
  return (std::filesystem::temp_directory_path() / ("ts-transfer-fuzz-" + std::to_string(getpid()) + "-" + name))
      .string();
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A valid file from the writer, made once.
const std::string& ValidFile() {
  static const std::string bytes = [] {
    const std::string path = WorkPath("valid");
    ts::RecordFile writer;
    ts::BeginTransferFile(writer, path);
    ts::UserRecord user;
    std::strcpy(user.userName, "Fuzz");
    ts::WriteUserRecord(writer, user);
    ts::WriteReportHeaderRecord(writer, ts::ReportHeaderRecord{});
    std::array<std::string, ts::ExpenseTextCount> texts;
    texts[0] = "Lunch";
    texts[8] = "USD";
    for (std::int16_t i = 0; i < 3; ++i) ts::WriteExpense(writer, i, ts::ExpenseRecord{}, texts);
    ts::FinishTransferFile(writer);
    std::string content = ReadWhole(path);
    std::filesystem::remove(path);
    return content;
  }();
  return bytes;
}

// The input file, removed when the run ends.
struct InputFile {
  std::string path = WorkPath("input");
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const InputFile input;
  const std::string& path = input.path;
  static auto storage = std::make_unique<ts::TransferData>();
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string& valid = ValidFile();
  std::string image;
  switch (data[0] % 4) {
    case 0:
      image = rest;
      break;
    case 2: {
      image = valid;
      const std::size_t at = rest.empty() ? 0 : static_cast<unsigned char>(rest[0]) * 7 % valid.size();
      image.replace(at, std::min(rest.size(), image.size() - at), rest);
      break;
    }
    default:
      image = valid.substr(0, ts::FileHeaderSize) + rest;
      break;
  }
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
  }
  std::optional<plat::test::FaultPlan> failing;
  if (data[0] % 4 == 3) failing.emplace("alloc " + std::to_string(1 + (size > 1 ? data[1] % 16 : 0)) + "+");
  ts::RecordFile reader;
  const ts::ResultCode code = ts::ReadTransferFile(reader, path, *storage);
  failing.reset();
  if (code != 0 && (code < ts::ErrOpen || code > ts::ErrDelete)) std::abort();  // only engine codes may come back
  if (storage->expenseCount < 0 || storage->expenseCount > ts::MaxTransferExpenses) std::abort();
  ts::ReleaseTransferData(*storage);
  return 0;
}
