#include "U_Kurs.h"

#include "U_Protokoll.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Set by the build: the course's place relative to the installed program.
constexpr const char* CourseFromProgram = PUTT_COURSE_FROM_BINDIR;

// Inside a build tree a stale installed course must not hide a missing one.
bool InBuildTree(QDir Dir) {
    do {
        if (Dir.exists(QStringLiteral("CMakeCache.txt")))
            return true;
    } while (Dir.cdUp());
    return false;
}

// Name in the installed data folder of a program in ProgramDir; "" when
// that program is not installed.
QString Installed(const std::string& ProgramDir, const QString& Name) {
    const QString dir = QFileInfo(QString::fromStdString(ProgramDir)).canonicalFilePath();
    if (dir.isEmpty() || InBuildTree(QDir(dir)))
        return {};
    return QDir::cleanPath(dir + QLatin1Char('/') + QString::fromUtf8(CourseFromProgram) + QLatin1Char('/') +
                           Name);
}

} // namespace

std::string InstalledCoursePath(const std::string& ProgramDir) {
    const QString course = Installed(
        ProgramDir, QLatin1String(Protokoll::CourseFile.data(), qsizetype(Protokoll::CourseFile.size())));
    return !course.isEmpty() && QFileInfo(course).isFile() ? course.toStdString() : std::string{};
}

std::string InstalledSetPath(const std::string& ProgramDir) {
    const QString set = Installed(ProgramDir, QString::fromUtf8(DefaultSetFolder));
    return !set.isEmpty() && QFileInfo(set).isDir() ? set.toStdString() : std::string{};
}

std::string CoursePath(const std::string& ProgramDir) {
    const std::string local(Protokoll::CourseFile);
    if (QFileInfo::exists(QString::fromStdString(local)))
        return local;
    if (std::string set = InstalledSetPath(ProgramDir); !set.empty())
        return set;
    const std::string installed = InstalledCoursePath(ProgramDir);
    return installed.empty() ? local : installed;
}

std::string CoursePath() {
    if (!QCoreApplication::instance())
        return std::string(Protokoll::CourseFile);
    return CoursePath(QCoreApplication::applicationDirPath().toStdString());
}
