// transfer-to-report TRANSFERFILE WORKFOLDER
//
// Imports one transfer file as the receiver does (with the prefix's regional
// settings) and writes its expense report file into WORKFOLDER's "Expense
// Reports" folder (made when missing). Prints the report file's host path.
//
// Both arguments are host paths, or platform paths such as
// "C:\Program Files\Tallystrand". Exit status: 0 written; 1 the import or
// the writing of the report failed (the message or the exception's report on
// standard error); 2 wrong usage.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/command_line.h"
#include "platform/encoding.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "receiver/core/app_exception.h"
#include "receiver/core/expense_document.h"
#include "receiver/core/file_exception.h"
#include "transfer/error_report.h"

namespace {

const plat::CliProgram kProgram{
    .name = "transfer-to-report",
    .synopsis = {"TRANSFERFILE WORKFOLDER"},
    .summary =
        "Imports one transfer file as the receiver does (with the prefix's regional\n"
        "settings) and writes its expense report file into WORKFOLDER's \"Expense\n"
        "Reports\" folder, made when missing; prints the report file's path. Both\n"
        "arguments are host paths or platform paths such as \"C:\\Reports\".",
    .minOperands = 2,
    .maxOperands = 2,
    .exitStatus =
        "0 when the report file is written, 1 when the import or the writing\n"
        "failed (the reason on standard error), 2 for a wrong command line.",
};

bool IsPlatformPath(std::string_view path) {
  return path.size() >= 3 && path[1] == ':' && path[2] == '\\' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// A command-line argument (UTF-8) as a platform path text.
std::string ToPlatformPath(std::string_view argument) {
  if (IsPlatformPath(argument)) return plat::Utf8ToCp1252(argument);
  return plat::PlatformPath(argument);
}

std::string_view FileNameOf(std::string_view path) {
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  plat::SetProgramName("transfer-to-report");
  const plat::CommandLine cli(kProgram, argc, argv);
  if (auto status = cli.Finished()) return *status;
  std::string transferPath = ToPlatformPath(cli.Operands()[0]);
  std::string workFolder = ToPlatformPath(cli.Operands()[1]);

  // Left for the process's end to take away: freeing a report's thousands
  // of items one by one costs more than the rest of the exit.
  static CExpenseDocument& document = *new CExpenseDocument;
  std::uint16_t status = document.ImportTransferFile(FileNameOf(transferPath), transferPath);
  if (status != 0) {
    auto message = ts::MainErrorText(static_cast<std::int16_t>(status), ts::ReceiverStringTable());
    std::cerr << plat::Cp1252ToUtf8(message.value_or("Import failed with code " + std::to_string(status))) << '\n';
    return plat::kExitFailure;
  }
  try {
    document.ProcessReport(workFolder);
  } catch (const CAppException& e) {
    std::cerr << plat::Cp1252ToUtf8(AppExceptionReportText(e));
    return plat::kExitFailure;
  } catch (const CFileException& e) {
    std::cerr << plat::Cp1252ToUtf8(e.what()) << '\n';
    return plat::kExitFailure;
  }
  std::cout << plat::HostPath(document.ReportFilePath()) << '\n';
  return plat::kExitOk;
}
