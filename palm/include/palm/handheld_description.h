// A handheld described in JSON (what make-handheld reads) and the folder of
// database files it becomes. The description format is in palm/README.md;
// palm/sample/sample-handheld.json is a complete example.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "palm/pdb.h"

namespace palm {

// Builds the databases of a description: the preferences database first,
// then one expense database per report, then any other databases, in the
// order described. Texts are converted from UTF-8 to Windows-1252. A bad
// description is refused: false, with `error` naming the field
// ("reports[1].expenses[4].amount: ...").
bool DescribeHandheld(std::string_view jsonText, std::vector<PdbDatabase>& out, std::string& error);

// Writes the databases into a handheld folder (a host path, created when
// missing) as db000.pdb, db001.pdb, ... in order; the file names never come
// from the database names, so any name can be stored. The folder's earlier
// .pdb files are removed first; other files (such as "faults") stay.
bool WriteHandheldFolder(const std::string& hostFolder, const std::vector<PdbDatabase>& databases, std::string& error);

// Reads every .pdb file of a handheld folder, in file-name order.
bool ReadHandheldFolder(const std::string& hostFolder, std::vector<PdbDatabase>& databases, std::string& error);

}  // namespace palm
