// A game server on a free loopback port, with a small course in a temp dir.
#pragma once

#include "TestCourse.h"
#include "U_Log.h"
#include "U_Puttzentrale.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
inline QImage SmallCourse() {
    return BorderedCourse(40, 30, qRgb(128, 128, 128), qRgb(0, 128, 0), {12, 7});
}

// The same with a hole at x 29 to 31, y 5 to 9: "SHOT 40 0" from the tee
// drops into it in the fifth step, at speed 3.
inline QImage HoleCourse() {
    QImage img = SmallCourse();
    for (int x = 29; x <= 31; ++x)
        for (int y = 5; y <= 9; ++y)
            img.setPixel(x, y, qRgb(255, 0, 255));
    return img;
}

struct TServerFixture {
    QTemporaryDir Dir;
    std::string CoursePath;
    TRecordingLog Log;
    std::int64_t Now = 0; // the server's clock in ms, moved by hand
    std::unique_ptr<TPuttzentrale> Server;

    explicit TServerFixture(bool Listen = true, std::int64_t RejoinGrace = TPuttzentrale::DefaultRejoinGrace,
                            const QImage& Course = SmallCourse()) {
        CoursePath = Dir.filePath("test.bmp").toStdString();
        Course.save(QString::fromStdString(CoursePath), "BMP");
        TPuttzentrale::TOptions options;
        options.Port = 0;
        options.CoursePath = CoursePath;
        options.Listen = Listen;
        options.RejoinGrace = RejoinGrace;
        options.Clock = [this] { return Now; };
        Server = std::make_unique<TPuttzentrale>(&Log, options);
    }
    std::uint16_t Port() const { return Server->ListeningPort(); }
    // Motion steps until no ball rolls (at most Limit).
    void MoveUntilRest(int Limit = 500) {
        for (int i = 0; i < Limit; ++i) {
            bool rolling = false;
            for (const TPlayer& p : Server->Players())
                rolling = rolling || (p.Occupied() && !p.CanShoot && !p.Holed && p.Speed > 0.0);
            if (!rolling)
                return;
            Server->MoveBalls();
        }
    }
};

// One in-process connection that keeps every reply line.
class TLine {
public:
    TLine(TPuttzentrale& Server, int Port, const std::string& Address = "127.0.0.1")
        : FServer(Server),
          FPeer(&Server.AttachPeer(Address, Port, [this](std::string_view b) { FOut.append(b); })) {}
    // Sends one request line; returns every reply line it produced, joined by "|".
    std::string Ask(const std::string& Line) {
        FOut.clear();
        FServer.Receive(*FPeer, Line + "\r\n");
        std::string replies;
        std::size_t at = 0;
        while (at < FOut.size()) {
            const std::size_t end = FOut.find("\r\n", at);
            if (end == std::string::npos)
                return replies + "<unterminated>";
            replies += (replies.empty() ? "" : "|") + FOut.substr(at, end - at);
            at = end + 2;
        }
        return replies.empty() ? "<none>" : replies;
    }
    void Drop() { FServer.DetachPeer(*FPeer); }
    TPeer& Peer() { return *FPeer; }

private:
    TPuttzentrale& FServer;
    TPeer* FPeer;
    std::string FOut;
};

struct TExchange {
    std::string Request;
    std::string Reply;
};

inline void Play(TLine& Line, const std::vector<TExchange>& Script) {
    for (const auto& [request, reply] : Script)
        EXPECT_EQ(Line.Ask(request), reply) << "request: " << request;
}
