// transfer-dump FILE: reads a transfer file with the receiver's reader and
// prints what it kept, one line per part, ending with "result N".
//
//   header signature="TALLYSCND" first=1 second=0 byteorder=2 fourth=1 markers=1 swap=0
//   user mileageRate=... flag=... userName="..." ...
//   report title="..." ...
//   expense 0 second=... amount=... category="..." ... (texts: "-" when none received)
//   skipped type=2100 length=10
//   result 259 An error occurred, the file is corrupt.   (the receiver's message)
// Texts are quoted with \" \\ and \xNN for bytes outside printable ASCII.
// Exit status 0 when the result is 0, else 1.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "transfer/dump_format.h"
#include "transfer/transfer_records.h"

namespace {

const plat::CliProgram kProgram{
    .name = "transfer-dump",
    .synopsis = {"FILE"},
    .summary =
        "Reads the transfer file FILE with the receiver's reader and prints what it\n"
        "kept, one line per part (header, user, report, each expense, each skipped\n"
        "record), ending with \"result N\" and the receiver's message for N.",
    .minOperands = 1,
    .maxOperands = 1,
    .exitStatus =
        "0 when the file reads with result 0, 1 for any other result,\n"
        "2 for a wrong command line.",
};

// Passes every record to the receiver's handler and notes what was seen.
class Recorder : public ts::RecordHandler {
 public:
  explicit Recorder(ts::TransferData& data) : inner_(data) {}
  void Reset() override { inner_.Reset(); }
  ts::ResultCode Handle(ts::RecordFile& file, std::uint16_t type, std::uint16_t length) override {
    if (type == ts::UserRecordType)
      sawUser = true;
    else if (type == ts::ReportHeaderRecordType)
      sawReport = true;
    else if (type != ts::ExpenseRecordType && type != ts::ExpenseTextRecordType)
      skipped.push_back({type, length});
    return inner_.Handle(file, type, length);
  }

  bool sawUser = false;
  bool sawReport = false;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> skipped;

 private:
  ts::TransferRecordHandler inner_;
};

}  // namespace

int main(int argc, char** argv) {
  const plat::CommandLine cli(kProgram, argc, argv);
  if (auto status = cli.Finished()) return *status;
  ts::RecordFile file;
  auto data = std::make_unique<ts::TransferData>();
  Recorder recorder(*data);
  file.file.path = cli.Operands()[0];
  file.file.mode = ts::ModeReadBinary;
  const ts::ResultCode result = ts::ReadAllRecords(file, recorder);

  std::string out = ts::DumpHeader(file) + "\n";
  if (recorder.sawUser) out += ts::DumpUser(data->user) + "\n";
  if (recorder.sawReport) out += ts::DumpReport(data->report) + "\n";
  for (std::int32_t i = 0; i < data->expenseCount; ++i)
    out += ts::DumpExpense(i, *data->expenses[static_cast<std::size_t>(i)]) + "\n";
  for (const auto& [type, length] : recorder.skipped)
    out += "skipped type=" + std::to_string(type) + " length=" + std::to_string(length) + "\n";
  out += ts::DumpResult(result) + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);

  ts::ReleaseTransferData(*data);
  return result == ts::ErrNone ? plat::kExitOk : plat::kExitFailure;
}
