#include "receiver/core/expense_document.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/files.h"
#include "platform/testing/fault_plan.h"
#include "platform/testing/test_prefix.h"
#include "receiver/core/app_exception.h"
#include "receiver/core/file_exception.h"
#include "report_test_support.h"

namespace {

constexpr const char* kReports = "C:\\Rcvr\\Expense Reports";

// Counts the releases ProcessReport announces.
class Document : public CExpenseDocument {
 public:
  int released = 0;

 protected:
  void OnDataReleased() override { ++released; }
};

class ExpenseDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CUserInfo::m_PDAType;
    // The items made by Fill() keep category index 0, which resolves to Breakfast in this table.
    // An invalid selector would make the lookup throw.
    CUserInfo::m_PDAType = 2;
  }
  void TearDown() override { CUserInfo::m_PDAType = saved_; }

  // A report with the given title and items on the given dates, each
  // carrying its date's position in `dates` as its amount.
  void Fill(Text title, std::initializer_list<std::int32_t> dates) {
    doc_.m_pReport = std::make_unique<CExpenseReport>();
    doc_.m_pReport->Title = std::move(title);
    doc_.m_pUserInfo = std::make_unique<CUserInfo>();
    // Index 0 matches the currency index that a new CExpenseItem starts with, so the items resolve
    // unless a test changes Cur.
    doc_.m_pUserInfo->Currencies = {{0, "USD", "$", " ", 1.0}};
    doc_.m_ExpenseItems.clear();
    for (std::int32_t date : dates) {
      CExpenseItem item;
      item.Date = date;
      // Taken before the push, so the first item gets 0, the second 1 and so on.
      item.Amt = static_cast<double>(doc_.m_ExpenseItems.size());
      doc_.m_ExpenseItems.push_back(item);
    }
    // The TotalExpenses line is written from this field, so it has to agree with the number of
    // items.
    doc_.m_pReport->Expenses = static_cast<std::int16_t>(dates.size());
  }

  support::Prefix prefix_;
  std::int16_t saved_ = 0;
  Document doc_;
};

TEST_F(ExpenseDocument, SortIsStableByDate) {
  Fill("T", {300, 100, 300, 200, 100, 0});
  doc_.SortExpenses();
  std::vector<double> order;
  for (CExpenseItem* item : doc_.m_SortedItems) order.push_back(item->Amt);
  // Amounts are positions in the input: date 0 is at 5, the two 100s at 1 and 4, 200 at 3, the two
  // 300s at 0 and 2. Equal dates keep their input order.
  EXPECT_EQ(order, (std::vector<double>{5, 1, 4, 3, 0, 2}));
}

TEST_F(ExpenseDocument, MakesTheFolderAndReplacesAnEarlierReportOfTheSameName) {
  ASSERT_FALSE(plat::FolderExists(kReports));
  Fill("Trip: NY/Boston", {100, 200});
  doc_.ProcessReport(support::kWorkFolder);
  EXPECT_TRUE(plat::FolderExists(kReports));
  const std::string path = std::string(kReports) + "\\Trip NYBoston.txt";
  EXPECT_EQ(doc_.ReportFilePath(), path);
  EXPECT_FALSE(doc_.m_pReportFile);
  auto first = support::Lines(prefix_.Read(path));
  EXPECT_EQ(first[13], "TotalExpenses, 2");

  // The same report again, at a later import: its file is replaced.
  Document later;
  later.m_pReport = std::make_unique<CExpenseReport>();
  later.m_pReport->Title = "Trip NY/Boston";  // the same name once cleaned
  later.m_pUserInfo = std::make_unique<CUserInfo>();
  later.ProcessReport(support::kWorkFolder);
  EXPECT_EQ(later.ReportFilePath(), path);
  auto second = support::Lines(prefix_.Read(path));
  EXPECT_EQ(second[13], "TotalExpenses, 0");
}

// Different reports of one import whose titles clean to one name each keep
// a file of their own, and the title a script is given names it.
TEST_F(ExpenseDocument, TitlesOfOneImportThatCleanAlikeGetASuffixEach) {
  const struct {
    const char* title;
    const char* file;
  } cases[] = {
      {"Trip/A", "TripA"},     {"TripA", "TripA (2)"},  {".", "No title"},       {"..", "No title (2)"},
      {"...", "No title (3)"}, {"   ", "No title (4)"}, {"Trip:A", "TripA (3)"}, {"TripA (2)", "TripA (2) (2)"},
  };
  int expenses = 0;
  for (const auto& c : cases) {
    Fill(c.title, {});
    doc_.m_pReport->Expenses = static_cast<std::int16_t>(++expenses);
    doc_.ProcessReport(support::kWorkFolder);
    EXPECT_EQ(doc_.ReportFileTitle(), c.file) << c.title;
    EXPECT_EQ(doc_.ReportFilePath(), std::string(kReports) + "\\" + c.file + ".txt");
  }
  expenses = 0;
  for (const auto& c : cases) {
    const auto lines = support::Lines(prefix_.Read(std::string(kReports) + "\\" + c.file + ".txt"));
    ASSERT_GT(lines.size(), 13u) << c.file;
    EXPECT_EQ(lines[13], "TotalExpenses, " + std::to_string(++expenses)) << c.file;
  }
}

TEST_F(ExpenseDocument, NoTitleAndTheCurrentFolder) {
  Fill(std::nullopt, {});
  // ProcessReport() without an argument works from the current folder, so it must be set first.
  ASSERT_TRUE(plat::SetCurrentFolder(support::kWorkFolder));
  doc_.ProcessReport();
  EXPECT_TRUE(plat::FileExists(std::string(kReports) + "\\No title.txt"));
}

TEST_F(ExpenseDocument, WithoutTheFolderTheFileGoesToTheWorkingFolder) {
  // A file in the way: the folder cannot be made.
  plat::test::WriteHostFile(plat::HostPath(kReports), "x");
  Fill("R", {});
  doc_.ProcessReport(support::kWorkFolder);
  EXPECT_EQ(doc_.ReportFilePath(), "C:\\Rcvr\\R.txt");
  EXPECT_TRUE(plat::FileExists("C:\\Rcvr\\R.txt"));
}

// A report titled "Trip" of `items` expenses in US dollars.
void FillTrip(CExpenseDocument& doc, std::size_t items) {
  doc.m_pReport = std::make_unique<CExpenseReport>();
  doc.m_pReport->Title = "Trip";
  doc.m_pReport->Expenses = static_cast<std::int16_t>(items);
  doc.m_pUserInfo = std::make_unique<CUserInfo>();
  doc.m_pUserInfo->Currencies = {{0, "USD", "$", " ", 1.0}};
  doc.m_ExpenseItems.resize(items);
}

// The report of an earlier import of the same title stays whole when the
// new one fails part way, and no part of the new one is left anywhere.
TEST_F(ExpenseDocument, AFailureLeavesTheEarlierReportWholeAndReleasesTheData) {
  const std::int32_t jan1 = support::Local(2001, 1, 1, 9, 0, 0);
  const std::int32_t jan2 = support::Local(2001, 1, 2, 9, 0, 0);
  const std::string path = std::string(kReports) + "\\Trip.txt";
  const struct {
    const char* what;
    const char* faults;  // the fault plan while the new report is written
    bool badCurrency;
    int error;  // of the file exception; 0: the lookup's exception
  } cases[] = {
      {"an index the table lacks", "", true, 0},
      {"a full disk", "write 1", false, ENOSPC},
      {"a failing sync", "sync 1", false, EIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Document earlier;
    FillTrip(earlier, 2);
    earlier.ProcessReport(support::kWorkFolder);
    const std::string good = prefix_.Read(path);
    ASSERT_EQ(support::Lines(good)[13], "TotalExpenses, 2");

    Document doc;
    FillTrip(doc, 3);
    doc.m_ExpenseItems[0].Date = jan2;
    doc.m_ExpenseItems[1].Date = jan1;
    if (c.badCurrency) doc.m_ExpenseItems[0].Cur = 3;  // no such currency; written second
    {
      plat::test::FaultPlan plan(c.faults);
      try {
        doc.ProcessReport(support::kWorkFolder);
        ADD_FAILURE() << "no exception";
      } catch (const CAppException& e) {
        EXPECT_EQ(c.error, 0);
        EXPECT_EQ(e.GetMessageText(), "Expense received with no currency on file");
      } catch (const CFileException& e) {
        EXPECT_EQ(e.Error(), c.error);
        EXPECT_EQ(e.Path(), path);
      }
    }
    EXPECT_EQ(doc.released, 1);
    EXPECT_FALSE(doc.m_pReport || doc.m_pUserInfo || doc.m_pReportFile);
    EXPECT_TRUE(doc.m_ExpenseItems.empty() && doc.m_SortedItems.empty());

    EXPECT_EQ(prefix_.Read(path), good);
    std::vector<std::string> names;
    for (const plat::FoundEntry& e : plat::FindEntries(kReports, "*")) names.push_back(e.name);
    EXPECT_EQ(names, std::vector<std::string>{"Trip.txt"});
  }
}

TEST_F(ExpenseDocument, AReportFileThatCannotBeCreatedThrowsTheFileException) {
  Fill("R", {});
  try {
    // The report folder cannot be made below a missing folder, so the path falls back to the work
    // folder itself, where opening the file fails.
    doc_.ProcessReport("C:\\Nowhere");
    FAIL() << "no exception";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.Path(), "C:\\Nowhere\\R.txt");
    EXPECT_FALSE(e.Reason().empty());
  }
  EXPECT_EQ(doc_.released, 1);
  EXPECT_FALSE(doc_.m_pReport);
}

}  // namespace
