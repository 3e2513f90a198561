// The client window at its frame rate with 100 rolling balls, for the CPU
// figure: the window runs as in a game, its client is the in-process twin
// answered at once by a stand-in server whose balls move every 50 ms.
// Prints the process's CPU time over the run as a share of one core.
//
//   bench_fenster [seconds] [large|over]   (run it on a real display or under Xvfb)
//
// "large" plays a 2500x1600 course (the default one scaled up), written to a
// temporary folder first; the balls roll over the same share of it. "over"
// ends the round after a second with every third ball in the hole, for a
// look at the result table.
#include "U_Formular.h"
#include "U_Gui_Client.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int Balls = 100;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The server's side: one reply for each request.
class TStandIn {
public:
    std::string Course = "test.bmp";
    double Scale = 1.0;
    bool Over = false;
    TBallPos Hole;
    std::string Reply(const std::string& Line) const {
        if (Line.rfind("HELLO", 0) == 0 || Line == "START" || Line.rfind("SHOT", 0) == 0)
            return "00 OK";
        if (Line.rfind("JOIN", 0) == 0)
            return "01 clRed " + Course;
        if (Line == "ISSTARTED")
            return Over ? "55 NO" : "06 YES";
        if (Line == "ISFINISHED")
            return Over ? "06 YES" : "55 NO";
        if (Line == "CANSHOOT")
            return "55 NO";
        std::string out;
        const auto list = [&](const char* Code, const std::function<std::string(int)>& Entry) {
            out = Code;
            for (int i = 0; i < Balls; ++i)
                out += " " + Entry(i);
        };
        if (Line == "GETPLAYERS")
            list("04", [](int i) { return i == 0 ? std::string("Gast") : "P" + std::to_string(i); });
        else if (Line == "GETCOLORS")
            list("03", [](int i) { return std::string(i % 2 ? "clYellow" : "clBlue"); });
        else if (Line == "GETSHOTS")
            list("07", [](int i) { return std::to_string(i == 0 ? 5 : i % 10); });
        else if (Line == "GETPOSITIONS")
            list("05", [this](int i) {
                if (Over && i % 3 == 0)
                    return std::to_string(int(Hole.X)) + "," + std::to_string(int(Hole.Y));
                const double a = FStep * 0.05 + i;
                return std::to_string(int(Scale * (300 + 150 * std::cos(a)))) + "," +
                       std::to_string(int(Scale * (200 + 120 * std::sin(a))));
            });
        else
            out = "98 UNKNOWN-COMMAND";
        return out;
    }
    void Step() { ++FStep; }

private:
    long FStep = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Protokoll::LoadTranslations(app, QStringLiteral("Puttpartie"), Protokoll::UiLanguage());
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    TStandIn server;
    TPuttpartie* client = nullptr;
    std::string wire;
    TForm1::TOptions options;
    options.CourseFallbackDir = PUTT_COURSE_DIR;
    const bool large = argc > 2 && std::string(argv[2]) == "large";
    QTemporaryDir dir;
    if (large) {
        const QImage course(QString(PUTT_COURSE_DIR) + "/test.bmp");
        server.Scale = 2500.0 / course.width();
        if (!course.scaled(2500, 1600).save(dir.filePath("gross.bmp"), "BMP"))
            return 1;
        server.Course = "gross.bmp";
        options.CourseFallbackDir = dir.path().toStdString();
    }
    if (argc > 2 && std::string(argv[2]) == "over") {
        TSpielfeld course;
        course.LoadCourse(std::string(PUTT_COURSE_DIR) + "/test.bmp");
        double x = 0, y = 0, n = 0;
        for (int cy = 0; cy < course.Height(); ++cy)
            for (int cx = 0; cx < course.Width(); ++cx)
                if (course.IsHole(cx, cy)) {
                    x += cx;
                    y += cy;
                    ++n;
                }
        server.Hole = {x / std::max(1.0, n), y / std::max(1.0, n)};
        QTimer::singleShot(1000, [&] { server.Over = true; });
    }
    options.Factory = [&](const std::string&, std::uint16_t) {
        auto twin = std::make_unique<TPuttpartie>(TClient::TInProcess{}, [&](std::string_view Bytes) {
            wire.append(Bytes);
            // Answered on the next pass of the event loop, as over loopback.
            QTimer::singleShot(0, &app, [&] {
                std::string bytes;
                for (auto end = wire.find("\r\n"); end != std::string::npos; end = wire.find("\r\n")) {
                    bytes += server.Reply(wire.substr(0, end)) + "\r\n";
                    wire.erase(0, end + 2);
                }
                if (client && !bytes.empty())
                    client->Receive(bytes);
            });
        });
        client = twin.get();
        return twin;
    };
    TForm1 form(options);
    form.ShowMessage = [](const QString& Message) { std::fprintf(stderr, "%s\n", qPrintable(Message)); };
    form.show();
    QTimer motion;
    QObject::connect(&motion, &QTimer::timeout, [&] { server.Step(); });
    motion.start(50);
    form.B_AnmeldenClick();
    client->Establish();
    form.B_JoinClick();

    int frames = 0;
    QObject::connect(form.Ti_Frame, &QTimer::timeout, [&] { ++frames; });
    double cpuStart = 0;
    // One second to get into the game, then the measured run.
    QTimer::singleShot(1000, [&] {
        cpuStart = CpuSeconds();
        frames = 0;
        QTimer::singleShot(seconds * 1000, [&] {
            const double cpu = CpuSeconds() - cpuStart;
            std::printf(
                "balls=%d course=%dx%d window=%dx%d seconds=%d frames_per_s=%.1f cpu=%.1f%% of one core "
                "in_game=%d\n",
                Balls, form.Client() ? form.Client()->GetCourse().Width() : 0,
                form.Client() ? form.Client()->GetCourse().Height() : 0, form.width(), form.height(), seconds,
                frames / double(seconds), 100.0 * cpu / seconds, int(form.InGame()));
            app.quit();
        });
    });
    return app.exec();
}
