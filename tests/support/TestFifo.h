// A FIFO where a program expects a file, and a rescue for a reader that
// blocks on it: after RescueMs a writer opens it and closes it again, so a
// test of a reader that should never have waited fails instead of hanging.
#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TFifo {
public:
    explicit TFifo(const QString& Path, int RescueMs = 3000) : FPath(Path.toStdString()) {
        FMade = ::mkfifo(FPath.c_str(), 0644) == 0;
        if (!FMade)
            return;
        FWatch = std::thread([this, RescueMs] {
            const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(RescueMs);
            while (!FStop) {
                if (std::chrono::steady_clock::now() >= due) {
                    // Succeeds only while a reader has the FIFO open or waits in open().
                    const int fd = ::open(FPath.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        FRescued = true;
                        ::close(fd);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~TFifo() {
        FStop = true;
        if (FWatch.joinable())
            FWatch.join();
        ::unlink(FPath.c_str());
    }
    TFifo(const TFifo&) = delete;
    TFifo& operator=(const TFifo&) = delete;

    bool Made() const { return FMade; }
    // A reader was found waiting on the FIFO and had to be let go.
    bool Rescued() const { return FRescued; }

private:
    std::string FPath;
    bool FMade = false;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FRescued{false};
    std::thread FWatch;
};
