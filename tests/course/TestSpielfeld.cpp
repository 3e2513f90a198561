/*
 * Checks how an image becomes a playable course: which pixel is the start, what counts as wall,
 * and what a refused file leaves behind. Most courses are made in memory by CourseFile, written to
 * a temporary folder by the fixture's Write and read back through LoadCourse; the image test hands
 * a TBitmap to LoadBitmap instead, and the last test loads the shipped file. The tests of repeated
 * and refused loads use one course object twice, because the start found by an earlier load must
 * survive.
 */
#include "BmpWriter.h"
#include "TestFifo.h"

#include "U_Kursbild.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Neither colour is black, so with the default walls only the listed points of CourseFile can
// become the start.
constexpr QRgb Wall = 0x806040;
constexpr QRgb Ground = 0x30A030;

// A 24-bit course of W x H pixels: a one-pixel border in WallColour, ground
// inside, and the given pixels pure black.
std::string CourseFile(int W, int H, const std::vector<QPoint>& Blacks, QRgb WallColour = Wall) {
    TBmpFixture f;
    f.Width = W;
    f.Height = H;
    f.Rows.assign(std::size_t(H), std::vector<std::uint32_t>(std::size_t(W), Ground));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (x == 0 || y == 0 || x == W - 1 || y == H - 1)
                f.Rows[std::size_t(y)][std::size_t(x)] = WallColour;
    // Set last, so a point on the border wins over the wall. The points index Rows directly and
    // must lie inside W x H.
    for (const QPoint& p : Blacks)
        f.Rows[std::size_t(p.y())][std::size_t(p.x())] = 0x000000;
    return WriteBmp(f);
}

class TSpielfeldTest : public ::testing::Test {
protected:
    // Returns the full path, so a call can stand inside LoadCourse; the file is local to this
    // method and closed by then. Writing the same name again truncates the file, which the loops
    // over cases rely on.
    std::string Write(const std::string& Name, const std::string& Bytes) {
        const QString path = FDir.filePath(QString::fromStdString(Name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes.data(), qint64(Bytes.size()));
        return path.toStdString();
    }

    QTemporaryDir FDir;
};

void ExpectStart(const TSpielfeld& Course, double X, double Y) {
    EXPECT_EQ(Course.GetStartPos().X, X);
    EXPECT_EQ(Course.GetStartPos().Y, Y);
}

TEST_F(TSpielfeldTest, StartIsTheLastBlackPixelColumnByColumn) {
    struct TCase {
        std::vector<QPoint> Blacks;
        QPoint Start;
    };
    // In the second case the scan by columns meets (2,20), then (5,2), then (5,9), which wins; a
    // scan by rows would end on (2,20). Without a black pixel the start stays at (0,0).
    const std::vector<TCase> cases = {
        {{{7, 3}}, {7, 3}},
        {{{5, 9}, {5, 2}, {2, 20}}, {5, 9}},
        {{}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Blacks.size());
        TSpielfeld course;
        course.LoadCourse(Write("start.bmp", CourseFile(30, 25, c.Blacks)));
        EXPECT_EQ(course.Width(), 30);
        EXPECT_EQ(course.Height(), 25);
        ExpectStart(course, c.Start.x(), c.Start.y());
    }
}

TEST_F(TSpielfeldTest, BlackWallsPutTheStartOnTheLastWallPixel) {
    TSpielfeld course;
    course.LoadCourse(Write("black.bmp", CourseFile(30, 25, {{4, 4}}, 0x000000)));
    EXPECT_EQ(course.WallColor(), TSpielfeld::Black);
    // The black border ends in the corner (29,24), the last pixel of a 30 x 25 scan, so the black
    // point at (4,4) is passed over.
    ExpectStart(course, 29, 24);
}

TEST_F(TSpielfeldTest, SecondLoadWithoutBlackKeepsTheStart) {
    TSpielfeld course;
    course.LoadCourse(Write("a.bmp", CourseFile(30, 25, {{7, 3}})));
    // The second course has no black pixel, so nothing replaces the start (7,3), though the size
    // does change.
    course.LoadCourse(Write("b.bmp", CourseFile(12, 10, {})));
    EXPECT_EQ(course.Width(), 12);
    ExpectStart(course, 7, 3);
}

// An image without a pixel is no course: it would start a game nobody can play.
TEST_F(TSpielfeldTest, ZeroByteFileIsRefused) {
    TSpielfeld course;
    course.LoadCourse(Write("a.bmp", CourseFile(30, 25, {{7, 3}})));
    EXPECT_THROW(course.LoadCourse(Write("empty.bmp", "")), TCourseError);
    EXPECT_EQ(course.Width(), 30) << "the course loaded before stays";
    ExpectStart(course, 7, 3);
}

TEST_F(TSpielfeldTest, FailedLoadChangesNothingAndNamesTheFile) {
    const std::string good = CourseFile(30, 25, {{7, 3}});
    QDir(FDir.path()).mkdir("folder.bmp");
    // Neither may block the loader: nothing ever writes to the FIFO.
    TFifo fifo(FDir.filePath("fifo.bmp"));
    ASSERT_TRUE(fifo.Made());
    // The two truncated files are cut from a good one, so their length alone is wrong. /dev/zero
    // can be read without end, so the kind of file has to be settled before its contents are read
    // in.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {FDir.filePath("missing.bmp").toStdString(), "nicht gefunden"},
        {FDir.filePath("folder.bmp").toStdString(), "Verzeichnis"},
        {FDir.filePath("fifo.bmp").toStdString(), "keine gewöhnliche Datei"},
        {"/dev/zero", "keine gewöhnliche Datei"},
        {Write("text.bmp", "Hallo, ich bin keine Bitmap.\n"), "keine Bitmap-Datei"},
        {Write("header.bmp", good.substr(0, 40)), "kürzer als die Bitmap-Köpfe"},
        {Write("pixels.bmp", good.substr(0, good.size() - 3)), "Bilddaten abgeschnitten"},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        TSpielfeld course;
        course.LoadCourse(Write("good.bmp", good));
        // Taken before the refused load and compared after it, so a bitmap replaced or cleared on
        // the way shows.
        const auto before = course.SharedBitmap();
        try {
            course.LoadCourse(file);
            ADD_FAILURE() << "no error";
        } catch (const TCourseError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(file), std::string::npos) << message;
            EXPECT_NE(message.find(reason), std::string::npos) << message;
        }
        EXPECT_EQ(course.SharedBitmap(), before);
        ExpectStart(course, 7, 3);

        // A course that never loaded anything must stay without a bitmap too, with its start at
        // (0,0).
        TSpielfeld fresh;
        EXPECT_THROW(fresh.LoadCourse(file), TCourseError);
        EXPECT_TRUE(fresh.GetBitmap().IsNull());
        ExpectStart(fresh, 0, 0);
    }
    EXPECT_FALSE(fifo.Rescued());
}

// Outside the image there is no colour: neither black nor wall, even on black walls.
TEST_F(TSpielfeldTest, OutsideTheImageIsNoColour) {
    TSpielfeld course;
    course.LoadCourse(Write("black.bmp", CourseFile(30, 25, {}, 0x000000)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For 30 x 25 pixels, column 30 and row 25 are the first past the edge; the extreme ints catch
    // index arithmetic done before the range check.
    const std::vector<QPoint> outside = {{30, 5}, {5, -1}, {-1, 0}, {0, 25}, {INT_MIN, INT_MAX}};
    for (const QPoint& p : outside) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        EXPECT_EQ(course.Pixel(p.x(), p.y()), TSpielfeld::NoColor);
        EXPECT_NE(course.Pixel(p.x(), p.y()), TSpielfeld::Black);
        EXPECT_NE(course.Pixel(p.x(), p.y()), course.WallColor());
        EXPECT_FALSE(course.IsWallAt(p.x(), p.y()));
    }
    // NaN and 1e300 have no int value, and converting them is undefined in C++, so the range must
    // be tested on the doubles first.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {30.0, 0.0}, {0.0, -1.0}, {nan, 1.0}, {1e300, 1.0}, {1.0, -1e300}})
        EXPECT_EQ(course.PixelAt(x, y), TSpielfeld::NoColor) << x << "," << y;
    // Truncation toward zero: -0.5 still lies in column 0.
    EXPECT_TRUE(course.IsWallAt(-0.5, 10.0));
}

// The drawing side's image shares the course's pixels, outlives the course
// that gave it, and detaches when painted on instead of changing the course.
TEST(CourseImage, SharesThePixelsAndKeepsThemAlive) {
    QImage image;
    const std::uint32_t* pixels = nullptr;
    {
        TSpielfeld course;
        course.LoadBitmap(TBitmap(3, 2, 0x123456));
        pixels = course.GetBitmap().Pixels.data();
        image = CourseImage(course);
        // constBits() does not detach the image, so equal addresses prove that the pixels were not
        // copied.
        EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(image.constBits()), pixels);
        EXPECT_EQ(course.Pixel(2, 1), 0x123456u); // made opaque, read without the alpha
        EXPECT_EQ(image.pixel(2, 1), 0xFF123456u);

        QImage painted = image;
        painted.setPixel(0, 0, 0xFFFF0000u);
        EXPECT_EQ(course.Pixel(0, 0), 0x123456u);
        EXPECT_NE(reinterpret_cast<const std::uint32_t*>(painted.constBits()), pixels);
    }
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(0, 0), 0xFF123456u); // the course is gone, its pixels are not

    TSpielfeld empty;
    EXPECT_TRUE(CourseImage(empty).isNull());
    // With one pixel removed, five are left for a size of 3 x 2, which needs six.
    TBitmap cut(3, 2);
    cut.Pixels.pop_back();
    EXPECT_THROW(empty.LoadBitmap(cut), std::invalid_argument);
}

// The shipped course: walls all round, one start point on open ground.
TEST(DefaultCourse, IsPlayable) {
    TSpielfeld course;
    ASSERT_NO_THROW(course.LoadCourse(PUTT_COURSES_DIR "/test.bmp"));
    EXPECT_GE(course.Width(), 500);
    EXPECT_GE(course.Height(), 300);
    const TColor wall = course.WallColor();
    EXPECT_NE(wall, TSpielfeld::Black);
    int blacks = 0;
    for (int y = 0; y < course.Height(); ++y)
        for (int x = 0; x < course.Width(); ++x) {
            const bool border = x == 0 || y == 0 || x == course.Width() - 1 || y == course.Height() - 1;
            if (border) {
                ASSERT_EQ(course.Pixel(x, y), wall) << x << "," << y;
            }
            blacks += course.Pixel(x, y) == TSpielfeld::Black;
        }
    EXPECT_EQ(blacks, 1);
    const TBallPos start = course.GetStartPos();
    ASSERT_EQ(course.Pixel(int(start.X), int(start.Y)), TSpielfeld::Black);
    // Tests a cross of three pixels each way from the start, not the corners between its arms.
    for (int d = -3; d <= 3; ++d) {
        EXPECT_FALSE(course.IsWallAt(start.X + d, start.Y));
        EXPECT_FALSE(course.IsWallAt(start.X, start.Y + d));
    }
    // A valid file: Qt's reader must see the same picture.
    QImage qt(PUTT_COURSES_DIR "/test.bmp");
    // Images of different formats do not compare equal, so Qt's image is converted first.
    EXPECT_EQ(qt.convertToFormat(QImage::Format_RGB32), CourseImage(course));
}

} // namespace
