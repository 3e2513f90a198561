#include "U_Datei.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a file of this kind is not read; empty for a regular file.
std::string KindRefusal(mode_t Mode) {
    if (S_ISREG(Mode))
        return {};
    if (S_ISDIR(Mode))
        return "ist ein Verzeichnis";
    return "ist keine gew\u00f6hnliche Datei (FIFO, Ger\u00e4t oder Socket)";
}

} // namespace

int OpenRegularFile(const std::string& Path, std::string& Error) {
    struct stat before {};
    // Looked at before opening: opening a device alone may already act on it.
    if (::stat(Path.c_str(), &before) != 0) {
        Error = errno == ENOENT || errno == ENOTDIR ? "Datei nicht gefunden"
                                                    : "Datei kann nicht ge\u00f6ffnet werden";
        return -1;
    }
    if (Error = KindRefusal(before.st_mode); !Error.empty())
        return -1;
    // O_NONBLOCK: should a FIFO take the file's place meanwhile, open() still returns.
    const int fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        Error = errno == ENOENT ? "Datei nicht gefunden" : "Datei kann nicht ge\u00f6ffnet werden";
        return -1;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        ::close(fd);
        Error = "Datei kann nicht ge\u00f6ffnet werden";
        return -1;
    }
    if (Error = KindRefusal(opened.st_mode); !Error.empty()) {
        ::close(fd);
        return -1;
    }
    // A regular file never blocks; plain reads from here on.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}
