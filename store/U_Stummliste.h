// Mutes as they outlast a restart: in the store where it keeps records,
// else in a file beside the bans file. One mute a line, tab separated:
// scope (a table's name, empty for everywhere), address key, until (wall
// clock ms since 1970, 0: until UNMUTE), who. Pure but for Load and Save.
#pragma once

#include "U_Ablage.h"

#include <string>
#include <string_view>
#include <vector>

namespace Stummliste {

// A mute this server could have made: a table's name or none, an address
// key, a time not before 1970, who without a tab or line break. Anything
// else read back (a file, a database row) is dropped.
bool Valid(const TStumm& Mute);

std::string Encode(const std::vector<TStumm>& Mutes);
// Lines that are not Valid are skipped; Skipped counts them.
std::vector<TStumm> Decode(std::string_view Text, int* Skipped = nullptr);

// A missing file is no mute; false for one that cannot be read. Save
// writes a new file and renames it over the old one; false with the reason
// in Why.
bool Load(const std::string& Path, std::vector<TStumm>& Mutes, int* Skipped = nullptr);
bool Save(const std::string& Path, const std::vector<TStumm>& Mutes, std::string& Why);

} // namespace Stummliste
