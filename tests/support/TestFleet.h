// Three headless servers of one fleet ("putt") on one database of a test's
// own PostgreSQL cluster, each on a free loopback port, run in one folder
// that holds the small course. The test program defines
// PUTTZENTRALE_HEADLESS_BIN.
#pragma once

#include "TestCourse.h"
#include "TestNet.h"
#include "TestPostgres.h"

#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <string>

struct TTestFleet {
    TTestFleet(const TTestPostgres& Cluster, const std::string& Database) {
        SmallCourse().save(Dir.filePath("test.bmp"), "BMP");
        for (std::size_t i = 0; i < Servers.size(); ++i) {
            Ports[i] = FreePort();
            Servers[i] = std::make_unique<QProcess>();
            Servers[i]->setWorkingDirectory(Dir.path());
            Servers[i]->start(PUTTZENTRALE_HEADLESS_BIN, {"--port", QString::number(Ports[i]), "--database",
                                                          QString::fromStdString(Cluster.Url(Database)),
                                                          "--fleet", "putt", "--fleet-host", "127.0.0.1"});
        }
    }
    // How the fleet names server I: "127.0.0.1:<port>".
    std::string Where(std::size_t I) const { return "127.0.0.1:" + std::to_string(Ports[I]); }

    QTemporaryDir Dir;
    std::array<quint16, 3> Ports{};
    std::array<std::unique_ptr<QProcess>, 3> Servers;
};
