#include "U_Datei.h"

#include "U_Kurstext.h"

#include <QtGlobal>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a file of this kind is not read; empty for a regular file.
std::string KindRefusal(mode_t Mode) {
    if (S_ISREG(Mode))
        return {};
    if (S_ISDIR(Mode))
        return Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "ist ein Verzeichnis"));
    return Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "ist keine gewöhnliche Datei (FIFO, Gerät oder Socket)"));
}

} // namespace

int OpenRegularFile(const std::string& Path, std::string& Error) {
    struct stat before {};
    // Looked at before opening: opening a device alone may already act on it.
    if (::stat(Path.c_str(), &before) != 0) {
        Error = errno == ENOENT || errno == ENOTDIR
                    ? Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Datei nicht gefunden"))
                    : Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Datei kann nicht geöffnet werden"));
        return -1;
    }
    if (Error = KindRefusal(before.st_mode); !Error.empty())
        return -1;
    // O_NONBLOCK: should a FIFO take the file's place meanwhile, open() still returns.
    const int fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        Error = errno == ENOENT
                    ? Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Datei nicht gefunden"))
                    : Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Datei kann nicht geöffnet werden"));
        return -1;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        ::close(fd);
        Error = Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Datei kann nicht geöffnet werden"));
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

namespace {

std::optional<std::string> Resolved(const std::string& Path) {
    char buf[PATH_MAX];
    if (!::realpath(Path.c_str(), buf))
        return std::nullopt;
    return std::string(buf);
}

} // namespace

std::optional<std::string> ResolveInside(const std::string& Folder, const std::string& Path) {
    const auto folder = Resolved(Folder);
    auto file = Resolved(Path);
    if (!folder || !file)
        return std::nullopt;
    const std::string prefix = *folder == "/" ? *folder : *folder + "/";
    if (file->size() <= prefix.size() || file->compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return file;
}
