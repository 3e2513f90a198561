#include "U_Headless.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.contains("--headless")) {
        QCoreApplication app(argc, argv);
        return RunHeadless(arguments);
    }
    QCoreApplication app(argc, argv);
    return RunHeadless(arguments); // the window comes later
}
