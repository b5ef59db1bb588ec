// Report files written by the receiver's own writer, read back by the
// script runtime: header slot for slot, expense for expense, in both date
// orders.
#include <gtest/gtest.h>

#include "platform/regional.h"
#include "platform/registry.h"
#include "receiver/core/expense_document.h"
#include "receiver/core/user_info.h"
#include "script_fixture.h"
#include "scripts/common/report_reader.h"

namespace script::test {
namespace {

// Turns a local calendar time into the 32-bit time the receiver's items hold. The tm fields count
// years from 1900 and months from 0, so July 2000 goes in as 100 and 6. The cast holds until
// January 2038; the latest date in the tests, the end of 2037, still fits.
std::int32_t Local(int y, int mo, int d, int h, int mi) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  // A negative value leaves it to the time conversion to find whether daylight saving applies on
  // that day. A fixed 0 could move summer times by an hour.
  t.tm_isdst = -1;
  return static_cast<std::int32_t>(plat::MakeLocalTime(t));
}

// An item stores its category as a position in the built-in list, so names are looked up here. An
// unknown name fails the test but still returns 0, and the test runs on with the first category.
std::int16_t CategoryIndex(const std::string& name) {
  for (int i = 0; i < kCategoryCount20; ++i)
    if (name == BuiltInCategoryName20(i)) return static_cast<std::int16_t>(i);
  ADD_FAILURE() << "no built-in category " << name;
  return 0;
}

// An item with a rate of 1.0 that is marked as found, which the script side reads back as
// Selected. Cur is not set here, so callers choose the currency themselves.
CExpenseItem Item(std::int32_t date, const char* category, double amount) {
  CExpenseItem item;
  item.Date = date;
  item.Cat = CategoryIndex(category);
  item.XRate = 1.0;
  item.Amt = amount;
  item.Found = 1;
  item.Details = CExpenseDetails{};
  item.Mileage = CMileage{};
  return item;
}

// A report as an import leaves it in the receiver's document.
void FillDocument(CExpenseDocument& doc) {
  // A static member, shared by all documents and left set after the test, so it is assigned again
  // on each fill.
  CUserInfo::m_PDAType = 2;
  auto user = std::make_unique<CUserInfo>();
  user->Name = "Ann Smith";
  user->Company = "Acme";
  // Reads back as EmptyValue, while a text written as a pair of quotes reads back as an empty
  // string. The header check below relies on the difference.
  user->Department = std::nullopt;  // no text: nothing after the comma
  user->Division = "East";
  user->Address = "1 Main St";
  user->MailStop = "MS 7";
  user->City = "Springfield";
  user->Region = "IL";
  user->PostalCode = "62701";
  user->CompanyPhone = "555-0100";
  user->DirectPhone = "555-0101";
  user->EmpID = "E42";
  user->Email = "ann@acme.example";
  user->DistanceMultiplier = 1.0;
  user->DistanceLabel = "Miles";
  user->DistanceLabelShort = "mi";
  user->CityLabel = "City";
  user->RegionLabel = "State";
  user->PostalCodeLabel = "ZIP";
  user->ReimbursementRate = 0.31;
  // Matches the currency with index 5 below, so the home currency line names US Dollar. An index
  // that no currency has makes the receiver leave that line out.
  user->HomeCountryIndex = 5;
  user->ClassifyBy = "Project";
  for (int i = 0; i < kCategoryCount20; ++i) user->Categories.push_back({BuiltInCategoryName20(i), ""});
  user->MiscCategories.push_back({"Seminar", 1, "S1", 0.0});
  // The indexes 5 and 7 are not positions in the list; items refer to them through Cur. The euro
  // has a suffix but no symbol, which makes its label "EUR".
  user->Currencies = {{5, "US Dollar", "$", "", 1.0}, {7, "Euro", "", "EUR", 0.9}};
  doc.m_pUserInfo = std::move(user);

  auto report = std::make_unique<CExpenseReport>();
  // The title also becomes the name of the report file, "Boston trip.txt".
  report->Title = "Boston trip";
  report->Type = 0;
  report->Advances = 250.0;
  // A double quote would end the quoted item early for the reader, so the receiver writes these as
  // apostrophes and the line break as a semicolon. The text reads back as Back 'Bay';side.
  report->Location = "Back \"Bay\"\nside";
  report->Purpose = "Sales visit";
  report->Submitted = 0;
  report->Reimbursed = 1;
  report->NumberSelected = 4;
  report->EarliestDate = Local(2000, 7, 11, 8, 0);
  report->LatestDate = Local(2000, 7, 13, 20, 37);
  doc.m_pReport = std::move(report);

  CExpenseItem lunch = Item(Local(2000, 7, 12, 12, 30), "Lunch", 12.5);
  lunch.Cur = 5;
  lunch.Rcpt = 1;
  lunch.Details = CExpenseDetails{"Cafe", "Bob", "Talk"};
  lunch.Des = "Client lunch";
  lunch.Fldr = "None";
  // Dated a day before the lunch but placed after it in the list, so reading it first shows that
  // the file is in date order.
  CExpenseItem mileage = Item(Local(2000, 7, 11, 9, 0), "Mileage", 37.2);
  mileage.Cur = 5;
  mileage.Mileage = CMileage{120.0, 0.31, 1000.0, 1120.0};
  // The amount has a half cent and the rate is not 1, so this one item covers four-place storage,
  // conversion and rounding to cents. Bus reads back as CompanyPaid and Type 2 as "Personal".
  CExpenseItem euro = Item(Local(2000, 7, 13, 20, 37), "Dinner", 10.005);
  euro.Cur = 7;
  euro.XRate = 0.9;
  euro.Bus = 1;
  euro.Type = 2;
  euro.Paid = "Visa";
  CExpenseItem seminar = Item(Local(2000, 7, 12, 12, 30), "Lunch", 99.0);  // same date as the lunch
  // The built-in category of this item is Lunch, but the miscellaneous name takes its place in the
  // file, and "Seminar" is what reads back.
  seminar.Misc = CMiscCategory{"Seminar"};
  seminar.Cur = 5;
  seminar.Type = 1;
  seminar.Found = 0;
  doc.m_ExpenseItems = {lunch, mileage, euro, seminar};
  // The count must follow the list: the reader refuses a file that holds fewer expenses than its
  // header says. Tests that change the list set the count again.
  doc.m_pReport->Expenses = static_cast<std::int16_t>(doc.m_ExpenseItems.size());
}

// The parameter is the short date picture of the Windows regional settings.
class ReceiverReportTest : public ScriptFixture, public ::testing::WithParamInterface<const char*> {};

// The picture is set before the document is written, so writer and reader work under the same one.
// July 11 and 12 are valid dates with day and month swapped, so a disagreement between the two
// sides would show as a wrong date and not as a failed read.
TEST_P(ReceiverReportTest, ReadsBackWhatTheReceiverWrote) {
  ASSERT_TRUE(plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "sShortDate", GetParam()));
  CExpenseDocument doc;
  FillDocument(doc);
  // kInstallFolder ends in a backslash, as the joined paths show; ProcessReport is given the
  // folder without it.
  doc.ProcessReport(kInstallFolder.substr(0, kInstallFolder.size() - 1));
  ASSERT_EQ(doc.ReportFilePath(), kInstallFolder + "Expense Reports\\Boston trip.txt");

  // The options must be set before expenses are read. With "ALL" for both, the personal euro
  // expense and the unselected seminar come through too.
  gState.ReportFileName = "Boston trip.txt";
  gState.UseExpenses = "ALL";
  gState.UseExpenseType = "ALL";
  gState.UseWhichCurrency = "HOME";
  OpenReportFile();
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(gState.FormatVersion, 3);

  const std::string s = "";
  // In file order, which is not the order of assignment in FillDocument: the mail stop, for one,
  // comes after the employee ID, in slot 23. Slots 9 to 11 hold the bare word Null, which is read
  // as text, and slot 12 holds the number of expenses.
  const std::vector<Value> header = {std::string("Expense"),
                                     250.0,
                                     std::string("Back 'Bay';side"),
                                     std::string("Sales visit"),
                                     0.0,
                                     1.0,
                                     4.0,
                                     ScriptDate{2000, 7, 11},
                                     ScriptDate{2000, 7, 13},
                                     std::string("Null"),
                                     std::string("Null"),
                                     std::string("Null"),
                                     4.0,
                                     std::string("Ann Smith"),
                                     std::string("Acme"),
                                     EmptyValue{},
                                     std::string("1 Main St"),
                                     std::string("Springfield"),
                                     std::string("IL"),
                                     std::string("62701"),
                                     std::string("555-0100"),
                                     std::string("555-0101"),
                                     std::string("E42"),
                                     std::string("MS 7"),
                                     std::string("ann@acme.example"),
                                     std::string("East"),
                                     s,
                                     s,
                                     s,
                                     s,
                                     1.0,
                                     std::string("Miles"),
                                     std::string("mi"),
                                     std::string("City"),
                                     std::string("State"),
                                     std::string("ZIP"),
                                     0.31,
                                     std::string("US Dollar"),
                                     std::string("Project")};
  // The slots are compared one by one and without stopping, so one run names each slot that
  // differs. The list above must have at least kHeaderSlots entries, as the indexing is not
  // checked.
  for (int slot = 0; slot < kHeaderSlots; ++slot) EXPECT_EQ(gState.HeaderValues[slot], header[slot]) << "slot " << slot;

  ASSERT_EQ(gState.Currencies.size(), 2u);
  EXPECT_EQ(gState.Currencies[0].index, 5);
  EXPECT_EQ(gState.Currencies[1].name, "Euro");
  EXPECT_EQ(gState.Currencies[1].defaultRate, 0.9);
  EXPECT_EQ(CurrencyLabel("Euro"), "EUR");

  // In date order; equal dates in import order.
  ASSERT_TRUE(ReadNextSelectedExpense());
  // Refers to the shared expense in gState, which the next read fills again, so the same name
  // serves for the later expenses.
  const Expense& e = gState.expense;
  EXPECT_EQ(e.ExpenseDate, (ScriptDate{2000, 7, 11}));
  EXPECT_EQ(e.Category, "Mileage");
  EXPECT_EQ(e.Miles, 120.0);
  EXPECT_EQ(e.RatePerMile, 0.31);
  EXPECT_EQ(e.OdometerStart, 1000.0);
  EXPECT_EQ(e.OdometerEnd, 1120.0);
  // 120 miles at 0.31 make 37.2. In a version 3 file the mileage figures and the amount are taken
  // as written.
  EXPECT_EQ(ExpenseAmount(), 37.2);

  ASSERT_TRUE(ReadNextSelectedExpense());
  EXPECT_EQ(e.ExpenseDate, (ScriptDate{2000, 7, 12}));
  EXPECT_EQ(e.Category, "Lunch");
  EXPECT_EQ(e.Currency, "US Dollar");
  // Amounts are kept as whole units of 1/10000, so 12.5 is 125000.
  EXPECT_EQ(e.Amount, 125000);
  EXPECT_EQ(e.Description, "Client lunch");
  EXPECT_TRUE(e.HasReceipt);
  EXPECT_EQ(e.Folder, "");  // "None"
  EXPECT_EQ(e.ExpenseType, "Business");
  EXPECT_TRUE(e.Selected);
  EXPECT_EQ(e.DetailLocation, "Cafe");
  EXPECT_EQ(e.DetailName, "Bob");
  EXPECT_EQ(e.DetailDescription, "Talk");
  EXPECT_TRUE(IsEntertainmentDetail());

  ASSERT_TRUE(ReadNextSelectedExpense());
  EXPECT_EQ(e.ExpenseDate, (ScriptDate{2000, 7, 12}));
  EXPECT_EQ(e.Category, "Seminar");
  EXPECT_EQ(e.ExpenseType, "Deductible");
  EXPECT_FALSE(e.Selected);
  EXPECT_EQ(ExpenseAmount(), 99.0);

  ASSERT_TRUE(ReadNextSelectedExpense());
  EXPECT_EQ(e.ExpenseDate, (ScriptDate{2000, 7, 13}));
  EXPECT_EQ(e.Currency, "Euro");
  EXPECT_EQ(e.ExchangeRate, 0.9);
  EXPECT_EQ(e.Amount, 100050);
  EXPECT_EQ(e.PaymentType, "Visa");
  EXPECT_TRUE(e.CompanyPaid);
  EXPECT_EQ(e.ExpenseType, "Personal");
  EXPECT_EQ(ExpenseAmount(), 11.12);  // 10.005 / 0.9 = 11.1167
  // ExpenseAmount works from the current expense each time it is asked, so changing the option is
  // enough to get the amount as entered, with no division by the rate and no rounding to cents.
  gState.UseWhichCurrency = "FOREIGN";
  EXPECT_EQ(ExpenseAmount(), 10.005);

  // Asking past the last expense sets ReadFailed without a message; here it is the ordinary end of
  // the file.
  EXPECT_FALSE(ReadNextSelectedExpense());
  EXPECT_TRUE(gState.ReadFailed);
  EXPECT_TRUE(MessageTexts().empty());
}

// Test names may not contain the slashes, dots and dashes of the pictures, so the cases are named
// by position, from order0 to order3.
INSTANTIATE_TEST_SUITE_P(DateOrders, ReceiverReportTest,
                         ::testing::Values("M/d/yy", "dd/MM/yyyy", "yyyy-MM-dd", "d.M.yy"),
                         [](const auto& info) { return "order" + std::to_string(info.index); });

// The receiver writes two-digit years; each reads back as the year it was,
// over the whole range of the system's times. An undated expense (time 0)
// is left out, with a message naming it.
TEST_F(ScriptFixture, DatesAcrossTheCenturiesReadBackAsWritten) {
  // The pairs stand on both sides of the century and of 2029, where a fixed window of 1930 to 2029
  // would turn "30" into 1930. January 2 keeps the first time above 0 in any time zone, since 0
  // means undated.
  const ScriptDate dates[] = {{1970, 1, 2}, {1999, 12, 31}, {2000, 1, 1}, {2029, 12, 31}, {2030, 1, 1}, {2037, 12, 31}};
  CExpenseDocument doc;
  FillDocument(doc);
  doc.m_ExpenseItems.clear();
  for (const ScriptDate& d : dates) doc.m_ExpenseItems.push_back(Item(Local(d.year, d.month, d.day, 10, 0), "Taxi", 5));
  // Added last, yet the message below calls it expense 1: time 0 sorts ahead of the dated items.
  doc.m_ExpenseItems.push_back(Item(0, "Parking", 2));
  for (CExpenseItem& item : doc.m_ExpenseItems) item.Cur = 5;
  doc.m_pReport->EarliestDate = Local(1970, 1, 2, 10, 0);
  doc.m_pReport->LatestDate = Local(2037, 12, 31, 10, 0);
  // The undated item counts as well, since its line is written to the file and it is the reader
  // that leaves it out.
  doc.m_pReport->Expenses = static_cast<std::int16_t>(doc.m_ExpenseItems.size());
  doc.ProcessReport(kInstallFolder.substr(0, kInstallFolder.size() - 1));

  gState.ReportFileName = "Boston trip.txt";
  gState.UseExpenses = "ALL";
  gState.UseExpenseType = "ALL";
  OpenReportFile();
  EXPECT_EQ(gState.HeaderValues[7], Value(ScriptDate{1970, 1, 2}));
  EXPECT_EQ(gState.HeaderValues[8], Value(ScriptDate{2037, 12, 31}));
  for (const ScriptDate& d : dates) {
    // The first call passes over the undated expense by itself. A failed read ends the test here,
    // as the later dates would be compared with stale data.
    ASSERT_TRUE(ReadNextSelectedExpense()) << d.year;
    EXPECT_EQ(gState.expense.ExpenseDate, d);
  }
  EXPECT_FALSE(ReadNextSelectedExpense());
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Expense 1 (Parking, \"\") has no date and is left out of the workbook."}));
}

// Empty category and expense blocks are still valid. The last header slot and both currencies must
// come through in place, and the first read then finds the end of the file.
TEST_F(ScriptFixture, EmptyReportFromTheReceiver) {
  CExpenseDocument doc;
  FillDocument(doc);
  doc.m_ExpenseItems.clear();
  doc.m_pReport->Expenses = 0;
  doc.m_pUserInfo->Categories.clear();
  doc.m_pUserInfo->MiscCategories.clear();
  doc.ProcessReport(kInstallFolder.substr(0, kInstallFolder.size() - 1));
  gState.ReportFileName = "Boston trip.txt";
  OpenReportFile();
  EXPECT_EQ(gState.HeaderValues[38], Value(std::string("Project")));
  EXPECT_EQ(gState.Currencies.size(), 2u);
  EXPECT_FALSE(ReadNextSelectedExpense());
  EXPECT_TRUE(gState.ReadFailed);
  EXPECT_TRUE(MessageTexts().empty());
}

// Without a home currency the receiver leaves its line out; the header is
// read by position, so the blocks after it no longer line up.
TEST_F(ScriptFixture, ReportWithoutHomeCurrencyLineCannotBeRead) {
  CExpenseDocument doc;
  FillDocument(doc);
  doc.m_ExpenseItems.clear();
  doc.m_pReport->Expenses = 0;
  // Neither currency has this index, so the receiver finds no home currency to name. The
  // ClassifyBy line then stands where the reader expects the home currency.
  doc.m_pUserInfo->HomeCountryIndex = 99;
  doc.ProcessReport(kInstallFolder.substr(0, kInstallFolder.size() - 1));
  gState.ReportFileName = "Boston trip.txt";
  // The failure appears as one message box, after which ScriptEnd leaves the script.
  EXPECT_THROW(OpenReportFile(), ScriptEnd);
  const auto boxes = plat::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error opening Expense Report file: ");
}

}  // namespace
}  // namespace script::test
