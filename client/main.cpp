#include "U_Gui_Client.h"
#include "U_Kurs.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TForm1::TOptions options;
    // --port N: reach a server that does not listen on the usual port (test runs).
    const QStringList arguments = app.arguments();
    const int portAt = int(arguments.indexOf("--port"));
    if (portAt >= 0) {
        bool ok = false;
        const uint value = portAt + 1 < arguments.size() ? arguments[portAt + 1].toUInt(&ok) : 0;
        if (!ok || value == 0 || value > 65535) {
            std::fprintf(stderr, "Puttpartie: --port braucht eine Portnummer von 1 bis 65535\n");
            return 2;
        }
        options.Port = std::uint16_t(value);
    }
    // Started from a desktop menu, the working directory holds no course: an
    // installed program then finds the one installed with it.
    const std::string installed = InstalledCoursePath(QCoreApplication::applicationDirPath().toStdString());
    if (!installed.empty())
        options.CourseFallbackDir = QFileInfo(QString::fromStdString(installed)).path().toStdString();
    TForm1 form(options);
    form.show();
    return app.exec();
}
