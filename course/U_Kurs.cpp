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

} // namespace

std::string InstalledCoursePath(const std::string& ProgramDir) {
    const QString dir = QFileInfo(QString::fromStdString(ProgramDir)).canonicalFilePath();
    if (dir.isEmpty() || InBuildTree(QDir(dir)))
        return {};
    const QString course =
        QDir::cleanPath(dir + QLatin1Char('/') + QString::fromUtf8(CourseFromProgram) + QLatin1Char('/') +
                        QLatin1String(Protokoll::CourseFile.data(), qsizetype(Protokoll::CourseFile.size())));
    return QFileInfo(course).isFile() ? course.toStdString() : std::string{};
}

std::string CoursePath(const std::string& ProgramDir) {
    const std::string local(Protokoll::CourseFile);
    if (QFileInfo::exists(QString::fromStdString(local)))
        return local;
    const std::string installed = InstalledCoursePath(ProgramDir);
    return installed.empty() ? local : installed;
}

std::string CoursePath() {
    if (!QCoreApplication::instance())
        return std::string(Protokoll::CourseFile);
    return CoursePath(QCoreApplication::applicationDirPath().toStdString());
}
