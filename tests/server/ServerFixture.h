// A game server on a free loopback port, with a small course in a temp dir.
#pragma once

#include "TestCourse.h"
#include "U_Log.h"
#include "U_Puttzentrale.h"

#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

class TRecordingLog : public TLog {
public:
    void Add(std::string_view Line) override { Lines.emplace_back(Line); }
    bool Contains(const std::string& Line) const {
        for (const auto& l : Lines)
            if (l == Line)
                return true;
        return false;
    }
    std::vector<std::string> Lines;
};

// A 40 x 30 course: grey wall border, green ground, start at (12, 7).
inline QImage SmallCourse() { return BorderedCourse(40, 30, qRgb(128, 128, 128), qRgb(0, 128, 0), {12, 7}); }

struct TServerFixture {
    QTemporaryDir Dir;
    std::string CoursePath;
    TRecordingLog Log;
    std::unique_ptr<TPuttzentrale> Server;

    explicit TServerFixture(bool Listen = true) {
        CoursePath = Dir.filePath("test.bmp").toStdString();
        SmallCourse().save(QString::fromStdString(CoursePath), "BMP");
        TPuttzentrale::TOptions options;
        options.Port = 0;
        options.CoursePath = CoursePath;
        options.Listen = Listen;
        Server = std::make_unique<TPuttzentrale>(&Log, options);
    }
    std::uint16_t Port() const { return Server->ListeningPort(); }
};
