// A report script for the tests of tallystrand-report, behaving after its
// program name ("<name>.exe", started from the Scripts folder with the report
// title as its argument):
//   Fail...   reports a failure as a script does unattended, exit status 1
//   Quiet...  ends well without saving anything
//   Empty...  ends well saying that its options select no expense
//   any other saves "<title> - <name>.xlsx" and ".pdf" in "Expense Reports",
//             each holding the title and the name
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/message_box.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string name = argv[0];
  name = name.substr(name.rfind('/') + 1);
  name = name.substr(0, name.size() - 4);
  plat::SetProgramName(name);
  const std::string title = argv[1];
  if (name.starts_with("Fail")) {
    plat::ShowMessageBox(nullptr, "Failed on purpose\r\nfor " + title, "Error sending to Excel", plat::MbIcon::Error);
    return 1;
  }
  if (name.starts_with("Quiet")) return 0;
  if (name.starts_with("Empty")) {
    plat::ShowMessageBox(nullptr,
                         "No expense of the report \"" + title +
                             "\" is selected by UseExpenses=ALL and UseExpenseType=PERSONAL-ALL (" + name +
                             ".dat): no workbook was made.",
                         name, plat::MbIcon::Information);
    return 0;
  }
  for (const char* extension : {".xlsx", ".pdf"}) {
    std::ofstream out("../Expense Reports/" + title + " - " + name + extension, std::ios::binary);
    out << title << " " << name;
    if (!out) return 3;
  }
  plat::SystemBeep();
  return 0;
}
