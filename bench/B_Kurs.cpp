// The course loader against Qt's reader on the same files, side by side, and
// the loader alone on hostile RLE files; a download chunk's base64 read
// beside Qt's decoder with the spelling checked by encoding again.
//
//   bench_kurs                      the benchmarks (files made in a temp dir)
//   bench_kurs --write DIR          writes the files into DIR
//   bench_kurs --load FILE          loads FILE once: time and peak memory growth
#include "U_Kurspaket.h"
#include "U_Spielfeld.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int Width = 2000;
constexpr int Height = 1500;

// A course of stripes and noise, so that neither reader meets only one colour.
QImage Course() {
    QImage img(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < Width; ++x)
            line[x] = qRgb((x / 7) % 200 + 20, (y / 5) % 200 + 20, ((x ^ y) & 63) + 40);
    }
    img.setPixel(0, 0, qRgb(100, 80, 50));
    img.setPixel(1234, 777, qRgb(0, 0, 0));
    return img;
}

void Put16(std::string& S, unsigned V) {
    S += char(V & 0xFF);
    S += char((V >> 8) & 0xFF);
}
void Put32(std::string& S, unsigned V) {
    Put16(S, V & 0xFFFF);
    Put16(S, V >> 16);
}

// An RLE8 file with a two-entry colour table around Stream.
std::string Rle8(int W, int H, const std::string& Stream) {
    std::string head;
    Put32(head, 40);
    Put32(head, unsigned(W));
    Put32(head, unsigned(H));
    Put16(head, 1);
    Put16(head, 8);
    Put32(head, 1); // RLE8
    Put32(head, unsigned(Stream.size()));
    Put32(head, 2835);
    Put32(head, 2835);
    Put32(head, 2);
    Put32(head, 0);
    head += std::string("\x30\xA0\x30\x00\x00\x00\x00\x00", 8);
    std::string file = "BM";
    Put32(file, unsigned(14 + head.size() + Stream.size()));
    Put32(file, 0);
    Put32(file, unsigned(14 + head.size()));
    return file + head + Stream;
}

// About 60 MB: 4096 rows, each of runs of 255 pixels far past the row end,
// then an end of line; the pixels the loader touches are a 4096 x 4096 image.
std::string LongRuns() {
    constexpr int side = 4096;
    const std::string run("\xFF\x01", 2);
    std::string row;
    for (int i = 0; i < 7300; ++i)
        row += run;
    row += std::string("\x00\x00", 2);
    std::string stream;
    stream.reserve(row.size() * side + 2);
    for (int y = 0; y < side; ++y)
        stream += row;
    stream += std::string("\x00\x01", 2);
    return Rle8(side, side, stream);
}

void WriteFile(const QString& Path, const std::string& Bytes) {
    std::ofstream(Path.toStdString(), std::ios::binary).write(Bytes.data(), std::streamsize(Bytes.size()));
}

void WriteFiles(const QString& Dir) {
    const QImage course = Course();
    course.save(Dir + "/course24.bmp", "BMP");
    // Qt's writer keeps an indexed image at 8 bits a pixel.
    course.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither).save(Dir + "/course8.bmp", "BMP");
    WriteFile(Dir + "/longruns.bmp", LongRuns());
    // 1 KB that claims 4096 x 4096: refused before anything is allocated.
    WriteFile(Dir + "/tinyhuge.bmp", Rle8(4096, 4096, std::string(1024, '\0')));
}

QString& Dir() {
    static QTemporaryDir dir;
    static bool written = false;
    if (!written) {
        WriteFiles(dir.path());
        written = true;
    }
    static QString path = dir.path();
    return path;
}

void BM_LoadCourse(benchmark::State& State, const char* Name) {
    const std::string path = (Dir() + "/" + Name).toStdString();
    for (auto _ : State) {
        TSpielfeld course;
        try {
            course.LoadCourse(path);
        } catch (const TCourseError&) {
        }
        benchmark::DoNotOptimize(course.GetStartPos());
    }
}

void BM_QImage(benchmark::State& State, const char* Name) {
    const QString path = Dir() + "/" + Name;
    for (auto _ : State) {
        QImage image(path);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Qt's reader to the image the course needs: one colour word a pixel.
void BM_QImageRgb32(benchmark::State& State, const char* Name) {
    const QString path = Dir() + "/" + Name;
    for (auto _ : State) {
        const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK_CAPTURE(BM_LoadCourse, 24bit, "course24.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QImage, 24bit, "course24.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QImageRgb32, 24bit, "course24.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadCourse, 8bit, "course8.bmp")->Unit(benchmark::kMillisecond);
// Qt keeps an 8-bit file at one byte a pixel (Format_Indexed8).
BENCHMARK_CAPTURE(BM_QImage, 8bit, "course8.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QImageRgb32, 8bit, "course8.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadCourse, rle_60MB_long_runs, "longruns.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadCourse, rle_1KB_claims_4096x4096, "tinyhuge.bmp")->Unit(benchmark::kMicrosecond);

// One chunk line's worth of packed (so incompressible) bytes, as base64.
const std::string& ChunkText() {
    static const std::string text = [] {
        std::string bytes(Kurspaket::ChunkBytes, '\0');
        unsigned x = 12345;
        for (char& c : bytes) {
            x = x * 1103515245u + 12345u;
            c = char(x >> 24);
        }
        return Kurspaket::ToBase64(bytes);
    }();
    return text;
}

void BM_FromBase64(benchmark::State& State) {
    for (auto _ : State)
        benchmark::DoNotOptimize(Kurspaket::FromBase64(ChunkText()));
    State.SetBytesProcessed(State.iterations() * std::int64_t(ChunkText().size()));
}

void BM_QtBase64EncodedAgain(benchmark::State& State) {
    const QByteArray text = QByteArray::fromRawData(ChunkText().data(), qsizetype(ChunkText().size()));
    for (auto _ : State) {
        auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        const bool same = decoded && decoded.decoded.toBase64() == text;
        benchmark::DoNotOptimize(same ? decoded.decoded.toStdString() : std::string());
    }
    State.SetBytesProcessed(State.iterations() * std::int64_t(ChunkText().size()));
}

BENCHMARK(BM_FromBase64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtBase64EncodedAgain)->Unit(benchmark::kMicrosecond);

long PeakKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    long kb = 0;
    char line[256];
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atol(line + 6);
    if (f)
        std::fclose(f);
    return kb;
}

int LoadOnce(const char* File) {
    const long before = PeakKb();
    QElapsedTimer timer;
    timer.start();
    TSpielfeld course;
    std::string outcome = "geladen";
    try {
        course.LoadCourse(File);
    } catch (const TCourseError& e) {
        outcome = e.what();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%s: %.1f ms, peak memory +%.1f MiB, image %d x %d (%.1f MiB decoded): %s\n", File, ms,
                double(PeakKb() - before) / 1024.0, course.Width(), course.Height(),
                4.0 * course.Width() * course.Height() / 1e6 * 1e6 / (1024.0 * 1024.0), outcome.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        WriteFiles(argv[2]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0)
        return LoadOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
