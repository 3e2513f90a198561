// A DNS-SD responder of the test's own: a system bus (dbus-daemon with its
// own configuration and socket) and avahi-daemon on it, confined to the
// loopback interface (allow-interfaces=lo), so no multicast leaves the
// machine. The programs under test reach it through DBUS_SYSTEM_BUS_ADDRESS,
// which libdbus reads once a process: one responder a test program.
#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <string>

class TResponder {
public:
    TResponder();
    ~TResponder();
    // Both daemons run and Avahi has its name on the bus; otherwise Error says why.
    bool Running() const { return FError.empty(); }
    const std::string& Error() const { return FError; }
    // Stops Avahi only (the bus stays): the responder goes away under the programs.
    void StopAvahi();
    bool StartAvahi();

private:
    QTemporaryDir FDir;
    QProcess FBus;
    QProcess FAvahi;
    std::string FError;
    QByteArray FOldAddress;
};
