/*
 * Starts a private D-Bus daemon and an avahi-daemon on it, both configured from files in one
 * temporary directory, and ends them again on destruction. The constructor writes the
 * configuration, points DBUS_SYSTEM_BUS_ADDRESS at the new socket, waits for the bus and then
 * hands over to StartAvahi. Failures throw nothing: they leave a text in FError, which is what
 * Running tests. StopAvahi and StartAvahi can be used in turn while the bus stays up.
 */
#include "Responder.h"

#include "TestWait.h"

#include <QFile>
#include <QLocalSocket>

#include <cstdlib>

namespace {

// True only if the whole text was taken; the file closes on return, before a daemon is started to
// read it.
bool Write(const QString& Path, const QByteArray& Text) {
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Text) == Text.size();
}

// Everyone may own and call anything: the bus serves this test only.
QByteArray BusConfig(const QString& Socket) {
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=)" +
           Socket.toUtf8() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";
}

// Loopback only; no wide area, no reflector, nothing of the host published.
constexpr const char* AvahiConfig = R"([server]
allow-interfaces=lo
use-ipv4=yes
use-ipv6=yes
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
enable-reflector=no
[rlimits]
)";

} // namespace

TResponder::TResponder() {
    const QString socket = FDir.filePath("bus");
    if (!FDir.isValid() || !Write(FDir.filePath("bus.conf"), BusConfig(socket)) ||
        !Write(FDir.filePath("avahi.conf"), AvahiConfig)) {
        FError = "cannot write the daemons' configuration in " + FDir.path().toStdString();
        return;
    }
    FOldAddress = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    const QByteArray address = "unix:path=" + socket.toUtf8();
    // Set in this process, so children started later inherit the address too.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    FBus.setProcessChannelMode(QProcess::MergedChannels);
    // With --nofork the daemon stays the direct child, so the destructor can terminate it through
    // FBus.
    FBus.start("dbus-daemon", {"--config-file=" + FDir.filePath("bus.conf"), "--nofork", "--nopidfile"});
    // A started process need not be listening yet; the socket file's appearance is the sign to go
    // on.
    if (!FBus.waitForStarted(5000) || !WaitUntil([&] { return QFile::exists(socket); }, 10000)) {
        FError = "dbus-daemon did not start (package dbus-daemon): " + FBus.readAll().toStdString();
        return;
    }
    StartAvahi();
}

bool TResponder::StartAvahi() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + FDir.filePath("bus"));
    FAvahi.setProcessEnvironment(env);
    FAvahi.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList daemon{"avahi-daemon",   "-f",          FDir.filePath("avahi.conf"),
                             "--no-drop-root", "--no-chroot", "--no-rlimits",
                             "--no-proc-title"};
    // Its pid file and socket have a fixed place (/run/avahi-daemon): in a
    // mount namespace of its own they do not meet another run's, nor a
    // system daemon's. Where namespaces are not allowed it runs as it is.
    const QStringList isolated = QStringList{"--mount",
                                             "--propagation",
                                             "private",
                                             "sh",
                                             "-c",
                                             "mkdir -p /run/avahi-daemon && mount -t tmpfs -o size=1m tmpfs "
                                             "/run/avahi-daemon && exec \"$@\"",
                                             "sh"} +
                                 daemon;
    // The first pass uses the namespace, the second starts the daemon directly.
    for (const bool inNamespace : {true, false}) {
        if (inNamespace)
            FAvahi.start("unshare", isolated);
        else
            FAvahi.start(daemon.front(), daemon.mid(1));
        const bool up = FAvahi.waitForStarted(5000) &&
                        WaitUntil(
                            [&] {
                                FAvahi.waitForReadyRead(50);
                                // An early exit also ends the wait, hence the second state check
                                // below. peek leaves the output buffered, so a failure can still
                                // quote it.
                                return FAvahi.state() != QProcess::Running ||
                                       FAvahi.peek(1 << 16).contains("Server startup complete");
                            },
                            15000);
        if (up && FAvahi.state() == QProcess::Running) {
            // Drops the message of a failed first pass or an earlier call.
            FError.clear();
            return true;
        }
        const QByteArray said = FAvahi.readAll();
        FAvahi.waitForFinished(2000);
        // Output naming unshare or mount goes straight to the second pass. A missing unshare
        // program sets FError but also goes on; any other failure in the namespace returns false
        // at once.
        if (!inNamespace || !(said.contains("unshare") || said.contains("mount")) ||
            FAvahi.error() == QProcess::FailedToStart) {
            FError = "avahi-daemon did not start (package avahi-daemon; it runs as root here, for its pid "
                     "file): " +
                     said.toStdString();
            if (!inNamespace || FAvahi.error() != QProcess::FailedToStart)
                return false;
        }
    }
    return false;
}

void TResponder::StopAvahi() {
    if (FAvahi.state() == QProcess::NotRunning)
        return;
    // The signal reaches the daemon even in the namespace, since unshare and the shell each
    // replace themselves by exec.
    FAvahi.terminate();
    if (!FAvahi.waitForFinished(5000))
        FAvahi.kill();
    FAvahi.waitForFinished(2000);
}

TResponder::~TResponder() {
    // Avahi goes first, while its bus still runs.
    StopAvahi();
    if (FBus.state() != QProcess::NotRunning) {
        FBus.terminate();
        if (!FBus.waitForFinished(5000))
            FBus.kill();
        FBus.waitForFinished(2000);
    }
    // A variable that was unset or empty before ends up unset.
    if (FOldAddress.isEmpty())
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    else
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", FOldAddress);
}
