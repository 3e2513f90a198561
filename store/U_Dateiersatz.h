// A file replaced whole: the text goes to "<Path>.neu", which is renamed
// over Path, so a reader (or a crash) finds the old file or the new one,
// never half of it. Missing folders on the way are made.
#pragma once

#include <string>

namespace Dateiersatz {

// False with the reason in Why.
bool Write(const std::string& Path, const std::string& Text, std::string& Why);

} // namespace Dateiersatz
