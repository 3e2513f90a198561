#include "U_Kurs.h"

#include "U_Protokoll.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Both set by the build: the course's place relative to the installed
// program, and the build tree, inside which a program never counts as
// installed (a stale installed course must not hide a missing one).
constexpr const char* CourseFromProgram = PUTT_COURSE_FROM_BINDIR;
constexpr const char* BuildTree = PUTT_BUILD_TREE;

bool Inside(const QString& Dir, const QString& Tree) {
    const QString tree = QDir::cleanPath(Tree);
    return Dir == tree || Dir.startsWith(tree + QLatin1Char('/'));
}

} // namespace

std::string InstalledCoursePath(const std::string& ProgramDir) {
    const QString dir = QFileInfo(QString::fromStdString(ProgramDir)).canonicalFilePath();
    const QString tree = QFileInfo(QString::fromUtf8(BuildTree)).canonicalFilePath();
    if (dir.isEmpty() || (!tree.isEmpty() && Inside(dir, tree)))
        return {};
    const QString course =
        QDir::cleanPath(dir + QLatin1Char('/') + QString::fromUtf8(CourseFromProgram) + QLatin1Char('/') +
                        QLatin1String(Protokoll::CourseFile.data(), qsizetype(Protokoll::CourseFile.size())));
    return QFileInfo(course).isFile() ? course.toStdString() : std::string{};
}

std::string CoursePath() {
    const std::string local(Protokoll::CourseFile);
    if (QFileInfo::exists(QString::fromStdString(local)) || !QCoreApplication::instance())
        return local;
    const std::string installed = InstalledCoursePath(QCoreApplication::applicationDirPath().toStdString());
    return installed.empty() ? local : installed;
}
