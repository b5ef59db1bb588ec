// tallystrand-report with the installed report scripts: the runs of a batch
// on one office (and on the offices that follow it) make the same
// workbooks and PDFs as the same scripts run alone, and an office that dies
// during a batch fails one run, not the rest.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/testing/test_prefix.h"
#include "report_builder.h"

namespace {

namespace fs = std::filesystem;
using script::test::ExpenseLine;
using script::test::ReportText;

const char* const kScripts[] = {"Heptora", "Monthly", "Odometer", "Personal", "Septora", "Tradeledger"};

// Two months of business and personal expenses: meals with details, fares,
// lodging, mileage, some paid by the company.
std::string Report(int seed) {
  ReportText report;
  const char* const kinds[] = {"Lunch", "Taxi", "Mileage", "Lodging", "Dinner", "Supplies", "Breakfast"};
  for (int i = 0; i < 40; ++i) {
    ExpenseLine e;
    const int day = i * 59 / 40;  // over March and April, in date order
    e.date = "#" + std::to_string(day < 31 ? 3 : 4) + "/" + std::to_string(day < 31 ? day + 1 : day - 30) +
             "/99 9:00:00 AM#";
    e.category = kinds[(i + seed) % 7];
    e.amount = std::to_string(3 + (i * 17 + seed) % 90) + ".250000";
    e.description = "Item " + std::to_string(i + 1);
    e.type = i % 3 == 2 ? "Personal" : "Business";
    if (e.category == "Lunch" || e.category == "Dinner") {
      e.location = "Place " + std::to_string(i % 4);
      e.name = "Guest " + std::to_string(i % 3);
    }
    if (e.category == "Dinner") e.companyPaid = "1";
    if (e.category == "Mileage") {
      e.miles = std::to_string(10 + i) + ".000000";
      e.od1 = std::to_string(1000 + 50 * i) + ".000000";
      e.od2 = std::to_string(1010 + 51 * i) + ".000000";
    }
    report.expenses.push_back(e.Build());
  }
  report.headerValues[12] = "40";
  return report.Build();
}

std::string Digest(const std::string& base) {
  const std::string command = "/usr/bin/python3 '" + std::string(TS_REPORT_TESTS_DIR) + "/workbook_digest.py' '" +
                              base + ".xlsx' '" + base + ".pdf' 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[65536];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

class OfficeBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = prefix_.Host("drive_c/Program Files/Tallystrand");
    scripts_ = install_ + "/Scripts";
    reports_ = install_ + "/Expense Reports";
    fs::create_directories(scripts_);
    fs::create_directories(reports_);
    for (const auto& entry : fs::directory_iterator(fs::path(TS_STAGE_DIR) / "Scripts"))
      fs::copy_file(entry.path(), fs::path(scripts_) / entry.path().filename());
    plat::test::WriteHostFile(reports_ + "/Spring trip.txt", Report(0));
    plat::test::WriteHostFile(reports_ + "/April fair.txt", Report(3));
  }

  // tallystrand-report with `arguments`; its standard error in `err`.
  int Batch(const std::string& arguments, std::string& out, std::string& err) {
    const std::string errFile = prefix_.Host("stderr.txt");
    const std::string command = "'" + std::string(REPORT_PROGRAM) + "' " + arguments + " 2>'" + errFile + "'";
    int status = -1;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
      const int s = pclose(p);
      status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    }
    err = plat::test::ReadHostFile(errFile);
    return status;
  }

  plat::test::TestPrefix prefix_;
  std::string install_, scripts_, reports_;
};

TEST_F(OfficeBatchTest, ABatchOnSharedOfficesMakesWhatRunsAloneMake) {
  // Each script alone, as the receiver starts it: an office of its own.
  const std::string alone = prefix_.Host("alone");
  fs::create_directories(alone);
  for (const char* title : {"Spring trip", "April fair"}) {
    for (const char* name : kScripts) {
      const plat::ProgramRun run = plat::RunProgram(plat::PlatformPath(scripts_ + "/" + name + ".exe"), {title},
                                                    plat::PlatformPath(scripts_), 600);
      ASSERT_EQ(run.exitStatus, 0) << name << " on " << title << ": " << run.errorOutput;
      for (const char* extension : {".xlsx", ".pdf"}) {
        const std::string file = std::string(title) + " - " + name + extension;
        fs::rename(reports_ + "/" + file, alone + "/" + file);
      }
    }
  }

  // The same twelve runs as one batch, a new office after every five; each
  // script's office layer says whether it attached to the batch's office.
  setenv("TALLYSTRAND_RUNS_PER_OFFICE", "5", 1);
  const std::string statsFile = prefix_.Host("office-stats.txt");
  setenv("TALLYSTRAND_OFFICE_STATS", statsFile.c_str(), 1);
  std::string out, err;
  const std::string batch = prefix_.Host("batch");
  const int status = Batch("--all-scripts --out '" + batch + "' 'Spring trip' 'April fair'", out, err);
  unsetenv("TALLYSTRAND_RUNS_PER_OFFICE");
  unsetenv("TALLYSTRAND_OFFICE_STATS");
  ASSERT_EQ(status, 0) << out << err;
  const std::string stats = plat::test::ReadHostFile(statsFile);
  int attached = 0;
  for (std::size_t at = 0; (at = stats.find(" attached=1", at)) != std::string::npos; ++at) ++attached;
  EXPECT_EQ(attached, 12) << stats;
  EXPECT_EQ(stats.find(" attached=0"), std::string::npos) << stats;
  EXPECT_NE(err.find("run 12 of 12: Tradeledger on \"April fair\""), std::string::npos) << err;
  EXPECT_NE(err.find("12 runs, 12 saved, on 3 offices"), std::string::npos) << err;

  for (const char* title : {"Spring trip", "April fair"}) {
    for (const char* name : kScripts) {
      const std::string file = std::string(title) + " - " + name;
      const std::string expected = Digest(alone + "/" + file);
      // Something to compare: sheets with cells, and a PDF with pages.
      ASSERT_NE(expected.find("\"pdf_pages\": "), std::string::npos) << file << ": " << expected;
      EXPECT_EQ(expected.find("\"pdf_pages\": 0"), std::string::npos) << file;
      EXPECT_NE(expected.find("\"cells\": {\n"), std::string::npos) << file;
      EXPECT_EQ(Digest(batch + "/" + file), expected) << file;
    }
  }
  // Every office of the batch has ended with it, its user installation gone.
  for (const auto& entry : fs::directory_iterator(prefix_.Host("office")))
    ADD_FAILURE() << "left behind: " << entry.path();
}

TEST_F(OfficeBatchTest, AnOfficeKilledDuringABatchFailsThatRunAndTheNextGetsANewOne) {
  // A script whose run kills the batch's office (named in the environment)
  // just as it starts, then goes on as Monthly.
  const std::string killer = scripts_ + "/OfficeKiller.exe";
  plat::test::WriteHostFile(killer,
                            "#!/bin/sh\n"
                            "kill -KILL \"${TALLYSTRAND_SHARED_OFFICE%% *}\"\n"
                            "exec ./Monthly.exe \"$1\"\n");
  fs::permissions(killer, fs::perms::owner_all);
  std::string out, err;
  const int status = Batch("--script Monthly --script OfficeKiller --script Odometer 'Spring trip'", out, err);
  EXPECT_EQ(status, 1) << out << err;
  EXPECT_NE(out.find("Monthly on \"Spring trip\": saved Spring trip - Monthly.xlsx and .pdf"), std::string::npos)
      << out;
  EXPECT_NE(out.find("OfficeKiller on \"Spring trip\": failed: ended with exit status 1"), std::string::npos) << out;
  EXPECT_NE(out.find("Odometer on \"Spring trip\": saved Spring trip - Odometer.xlsx and .pdf"), std::string::npos)
      << out;
  EXPECT_NE(err.find("3 runs, 2 saved, on 2 offices"), std::string::npos) << err;
}

}  // namespace
