// The entries of the Scripts menu: one plain item per script list entry, the
// selected one with a check mark beside it and the others with none. (A check
// item of this toolkit draws an empty box beside every unchecked entry.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class wxMenu;
class wxMenuItem;

namespace rcvr {

// Appends one entry per name, command numbers from kIdFirstScript on; the
// entry `marked` gets the mark.
void AppendScriptEntries(wxMenu* menu, const std::vector<std::string>& names, std::int32_t marked);
// Moves the mark from entry `from` to entry `to` (indexes into the names).
void MoveScriptMark(wxMenu* menu, const std::vector<std::string>& names, std::int32_t from, std::int32_t to);
// Whether the entry shows the mark.
bool HasScriptMark(const wxMenuItem* item);

}  // namespace rcvr
