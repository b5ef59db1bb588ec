// The benchmarks' reports: `count` expenses over March and April 1999, as
// the receiver writes them.
#pragma once

#include <string>

#include "report_builder.h"

namespace bench {

// A report of `count` expenses over March and April 1999: meals with and
// without details, travel, lodging, supplies, some paid by the company; all
// of the expense type `type` (the Personal list takes only personal ones),
// or with `type` "Mixed" every other one business, the rest personal.
inline std::string MakeReport(int count, const std::string& type) {
  script::test::ReportText report;
  report.categories = {"0, \"Breakfast\", \"\"", "1, \"Lunch\", \"\"", "2, \"Dinner\", \"\""};
  const int days = 61;
  for (int i = 0; i < count; ++i) {
    const int day = i * days / count;  // ascending, as the receiver writes them
    const int month = day < 31 ? 3 : 4, dom = day < 31 ? day + 1 : day - 30;
    script::test::ExpenseLine e;
    e.date =
        "#" + std::to_string(month) + "/" + std::to_string(dom) + "/99 " + std::to_string(8 + i % 4) + ":15:00 AM#";
    static const char* const kKinds[] = {"Lunch",  "Taxi",  "Mileage", "Lodging",   "Supplies",
                                         "Dinner", "Fares", "Phone",   "Breakfast", "Parking"};
    e.category = kKinds[i % 10];
    e.amount = std::to_string(5 + (i * 37) % 200) + ".250000";
    e.description = "Expense " + std::to_string(i + 1);
    e.type = type != "Mixed" ? type : i % 2 ? "Personal" : "Business";
    if (e.category == "Lunch" || e.category == "Dinner") {
      e.location = "Restaurant " + std::to_string(i % 17);
      e.name = "Guest " + std::to_string(i % 5);
      e.detail = "Project review";
    }
    if (e.category == "Dinner") e.companyPaid = "1";
    if (e.category == "Mileage") e.miles = std::to_string(10 + i % 90) + ".000000";
    if (e.category == "Supplies") e.folder = "Office";
    report.expenses.push_back(e.Build());
  }
  return report.Build();
}

}  // namespace bench
