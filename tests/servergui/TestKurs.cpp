// Where the server finds its course: the working directory first, then the
// course installed beside an installed program, never a fallback in the build tree.
#include "TestCourse.h"
#include "U_Kurs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A fake installation: <root>/bin and, when WithCourse, the course where the build installs it.
struct TPrefix {
    explicit TPrefix(const QString& Template, bool WithCourse) : Root(Template) {
        QDir(Root.path()).mkpath("bin");
        Bin = QDir(Root.path()).filePath("bin");
        const QString dir = QDir::cleanPath(Bin + "/" + PUTT_COURSE_FROM_BINDIR);
        Course = dir + "/test.bmp";
        if (WithCourse) {
            QDir().mkpath(dir);
            QFile f(Course);
            f.open(QIODevice::WriteOnly);
        }
    }
    QTemporaryDir Root;
    QString Bin;
    QString Course;
};

TEST(Kurs, InstalledProgramFindsTheInstalledCourse) {
    TPrefix prefix(QDir::tempPath() + "/putt-prefix-XXXXXX", true);
    EXPECT_EQ(InstalledCoursePath(prefix.Bin.toStdString()),
              QFileInfo(prefix.Course).canonicalFilePath().toStdString());
}

TEST(Kurs, NoFallbackWithoutAnInstalledCourseOrInsideTheBuildTree) {
    TPrefix bare(QDir::tempPath() + "/putt-prefix-XXXXXX", false);
    EXPECT_EQ(InstalledCoursePath(bare.Bin.toStdString()), "");
    // A course left in the build tree must not hide a missing working-directory course.
    TPrefix inTree(PUTT_BUILD_TREE "/putt-prefix-XXXXXX", true);
    ASSERT_TRUE(QFile::exists(inTree.Course));
    EXPECT_EQ(InstalledCoursePath(inTree.Bin.toStdString()), "");
}

// The rule: a course in the working directory wins over the installed one.
TEST(Kurs, WorkingDirectoryComesFirstAndTheBuildTreeHasNoFallback) {
    QTemporaryDir work;
    TWorkingDir cd(work.path());
    ASSERT_TRUE(cd.Entered());
    EXPECT_EQ(CoursePath(), "test.bmp") << "the test program runs from the build tree";
    TPrefix prefix(QDir::tempPath() + "/putt-prefix-XXXXXX", true);
    EXPECT_EQ(CoursePath(prefix.Bin.toStdString()),
              QFileInfo(prefix.Course).canonicalFilePath().toStdString())
        << "no course in the working directory: the installed one";
    QFile f(work.filePath("test.bmp"));
    f.open(QIODevice::WriteOnly);
    f.close();
    EXPECT_EQ(CoursePath(prefix.Bin.toStdString()), "test.bmp") << "the working directory's course wins";
}

TEST(Kurs, AnInstalledSetComesBeforeTheInstalledCourse) {
    QTemporaryDir work;
    TWorkingDir cd(work.path());
    ASSERT_TRUE(cd.Entered());
    TPrefix prefix(QDir::tempPath() + "/putt-prefix-XXXXXX", true);
    const QString set = QFileInfo(prefix.Course).path() + "/" + DefaultSetFolder;
    ASSERT_TRUE(QDir().mkpath(set));
    EXPECT_EQ(CoursePath(prefix.Bin.toStdString()), QFileInfo(set).canonicalFilePath().toStdString());
}

} // namespace
