/*
 * Writes a text to a temporary file beside its target and renames it into place only once the
 * flush has succeeded.
 */
#include "U_Dateiersatz.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace Dateiersatz {

bool Write(const std::string& Path, const std::string& Text, std::string& Why) {
    std::error_code ec;
    const std::filesystem::path path(Path);
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    // In the same folder as Path, so that the rename stays within one file system.
    const std::string temp = Path + ".neu";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << Text;
        out.flush();
        if (!out) {
            Why = std::strerror(errno);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    Why = ec ? ec.message() : std::string();
    return !ec;
}

} // namespace Dateiersatz
