/*
 * Makes a private PostgreSQL cluster with initdb in a temporary folder, starts and stops it with
 * pg_ctl, and creates databases in it through Qt's SQL driver. The constructor takes its steps in
 * order, and the first that fails leaves its reason in FWhy and FReady false. Server programs go
 * through Run, which bounds the wait and lets As change the user when the test runs as root.
 * FUser, FPort and the folder path are settled before the first start, since Start, Url and Create
 * must agree on them.
 */
#include "TestPostgres.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <pwd.h>
#include <unistd.h>

namespace {

QString FindBin() {
    // Debian keeps the server's programs in a folder per major version.
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // The names are sorted as text and walked backwards: with 15 and 16 installed, 16 is tried
    // first. A folder without an executable pg_ctl is passed over.
    for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
        const QString bin = lib.filePath(*it + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable())
            return bin;
    }
    return {};
}

} // namespace

TTestPostgres::TTestPostgres() {
    FBin = FindBin();
    if (FBin.isEmpty()) {
        FWhy = "no PostgreSQL server programs in /usr/lib/postgresql (package postgresql)";
        return;
    }
    if (!FDir.isValid()) {
        FWhy = "no temporary folder";
        return;
    }
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam("postgres");
        if (!pw) {
            FWhy = "running as root without a user postgres";
            return;
        }
        FUser = QStringLiteral("postgres");
        // QTemporaryDir opens its folder to the owner alone, so without the new owner the user
        // postgres could not even enter it.
        if (::chown(FDir.path().toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0) {
            FWhy = "cannot hand the temporary folder to postgres";
            return;
        }
    } else {
        FUser = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    }
    // The socket is the only way in, so the port only names it: no clash with another cluster.
    FPort = 50000 + int(::getpid() % 10000);
    // Trust lets FUser in without a password, which is why Url and Create give none.
    if (!Run({FBin + "/initdb", "-D", FDir.filePath("data"), "-U", FUser, "--auth=trust", "-E", "UTF8",
              "--no-sync"})) {
        FWhy = "initdb failed";
        return;
    }
    FReady = Start();
    if (!FReady)
        FWhy = "pg_ctl start failed";
}

TTestPostgres::~TTestPostgres() {
    // An immediate stop skips the orderly shutdown, as the data is thrown away anyway. It runs
    // before FDir's own destructor deletes the folder under the server.
    if (FReady)
        Run({FBin + "/pg_ctl", "-D", FDir.filePath("data"), "-m", "immediate", "-w", "stop"});
}

QStringList TTestPostgres::As(const QStringList& Command) const {
    if (::geteuid() != 0)
        return Command;
    return QStringList{"runuser", "-u", FUser, "--"} + Command;
}

bool TTestPostgres::Run(const QStringList& Command, int TimeoutMs) {
    const QStringList full = As(Command);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(full.front(), full.mid(1));
    // False here means a time-out or a program that could not be started; FWhy then stays as it
    // was.
    if (!p.waitForFinished(TimeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        FWhy = p.readAll().toStdString();
    return ok;
}

bool TTestPostgres::Start() {
    const QString options =
        QStringLiteral("-c listen_addresses='' -k %1 -p %2 -c fsync=off").arg(FDir.path()).arg(FPort);
    // With -w pg_ctl returns only once the server is up, so clients may connect right after a true
    // result.
    return Run({FBin + "/pg_ctl", "-D", FDir.filePath("data"), "-o", options, "-l", FDir.filePath("log"),
                "-w", "start"});
}

bool TTestPostgres::Stop() {
    // A fast stop cuts off connected clients but shuts down in order, so Start finds the committed
    // data again.
    return Run({FBin + "/pg_ctl", "-D", FDir.filePath("data"), "-m", "fast", "-w", "stop"});
}

std::string TTestPostgres::Url(const std::string& Database) const {
    // The socket folder is a path with slashes, so it goes into the query part as host and the
    // place after "@" stays empty.
    return "postgresql://" + FUser.toStdString() + "@/" + Database + "?host=" + FDir.path().toStdString() +
           "&port=" + std::to_string(FPort);
}

bool TTestPostgres::Create(const std::string& Database) {
    bool ok = false;
    {
        // The inner block ends the life of db and its query before removeDatabase, which must not
        // find the connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test-postgres"));
        db.setHostName(FDir.path());
        db.setPort(FPort);
        db.setUserName(FUser);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            // The name goes in unquoted and PostgreSQL folds it to lower case, so Database must be
            // a plain lower-case identifier to match what Url writes.
            ok = q.exec(QString::fromStdString("CREATE DATABASE " + Database));
            if (!ok)
                FWhy = q.lastError().text().toStdString();
        } else {
            FWhy = db.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-postgres"));
    return ok;
}
