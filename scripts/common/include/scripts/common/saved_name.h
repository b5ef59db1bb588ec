// The name an unattended run saves its workbook under, without extension.
#pragma once

#include <string>

namespace script {

// The report title (the report file's name, with or without ".txt") without
// the characters a file name cannot hold, then " - " and the script name:
// "Boston trip - Monthly".
std::string SavedReportName(const std::string& reportFileName, const std::string& scriptName);

}  // namespace script
