#include "U_Headless.h"
#include "U_gui.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

namespace {

// "--port N" lets a second server run beside the first; none: port 3000.
bool ReadPort(const QStringList& Arguments, std::uint16_t& Port) {
    const int at = Arguments.indexOf("--port");
    if (at < 0)
        return true;
    bool ok = false;
    const uint value = at + 1 < Arguments.size() ? Arguments[at + 1].toUInt(&ok) : 0;
    if (!ok || value > 65535)
        return false;
    Port = std::uint16_t(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.contains("--headless")) {
        QCoreApplication app(argc, argv);
        return RunHeadless(arguments);
    }

    TForm1::TOptions options;
    if (!ReadPort(arguments, options.Port)) {
        std::fprintf(stderr, "Puttzentrale: --port braucht eine Portnummer von 0 bis 65535\n");
        return 2;
    }
    QApplication app(argc, argv);
    TForm1 form(options);
    form.show();
    // "--start": as if the operator pressed Start (measurements, unattended servers).
    if (arguments.contains("--start"))
        QMetaObject::invokeMethod(&form, [&form] { form.B_StartServerClick(); }, Qt::QueuedConnection);
    return QApplication::exec();
}
