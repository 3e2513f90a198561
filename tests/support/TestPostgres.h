// A PostgreSQL cluster of the test's own: initdb and pg_ctl in a temporary
// folder, reached only through a socket in that folder, removed at the end.
// As root the cluster runs as the user postgres, which initdb insists on.
#pragma once

#include <QTemporaryDir>

#include <memory>
#include <string>

class TTestPostgres {
public:
    // Starts the cluster; Ready() says whether it did, Why() why not.
    TTestPostgres();
    ~TTestPostgres();
    TTestPostgres(const TTestPostgres&) = delete;
    TTestPostgres& operator=(const TTestPostgres&) = delete;

    bool Ready() const { return FReady; }
    const std::string& Why() const { return FWhy; }
    // postgresql://…/<Database>?host=<socket folder>&port=…
    std::string Url(const std::string& Database = "postgres") const;
    // A fresh, empty database; false when it could not be made.
    bool Create(const std::string& Database);
    // Stops or starts the server, keeping its data: a lost database and its return.
    bool Stop();
    bool Start();

private:
    bool Run(const QStringList& Command, int TimeoutMs = 60000);
    QStringList As(const QStringList& Command) const;

    QTemporaryDir FDir;
    QString FBin;
    QString FUser;
    int FPort = 54329;
    bool FReady = false;
    std::string FWhy;
};
