#include "U_Formular.h"
#include "U_Gui_Client.h"
#include "U_Kommandozeile.h"
#include "U_Kurs.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTranslator>

int main(int argc, char** argv) {
    // Qt's own options (-platform, -style, -reverse, ...) go to QApplication.
    const Protokoll::TKommandozeile arguments(Protokoll::TProgramm::Client,
                                              Protokoll::WithoutQtOptions(argc, argv));
    // The help is printed before there is an application to install a translator in.
    QTranslator english;
    const bool inEnglish = Protokoll::UiLanguage() != QLatin1String("de") &&
                           english.load(QStringLiteral(":/i18n/Puttpartie_en.qm"));
    const auto translate = [&](const char* German) {
        const QString text = inEnglish ? english.translate("Kommandozeile", German) : QString();
        return text.isEmpty() ? std::string(German) : text.toStdString();
    };
    if (const auto status = arguments.EarlyExit(translate))
        return *status;
    QApplication app(argc, argv);
    Protokoll::LoadTranslations(app, QStringLiteral("Puttpartie"), Protokoll::UiLanguage());
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.puttpartie.Puttpartie"));
    TForm1::TOptions options;
    // --port N: the port for an address that names none.
    options.Port = std::uint16_t(arguments.Number("--port"));
    // Started from a desktop menu, the working directory holds no course: an
    // installed program then finds the one installed with it.
    const std::string installed = InstalledCoursePath(QCoreApplication::applicationDirPath().toStdString());
    if (!installed.empty())
        options.CourseFallbackDir = QFileInfo(QString::fromStdString(installed)).path().toStdString();
    // Courses fetched from servers, by digest: $XDG_CACHE_HOME/puttpartie/kurse.
    options.CourseCacheDir = (QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                              QStringLiteral("/puttpartie/kurse"))
                                 .toStdString();
    options.Lobby = true;
    TForm1 form(options);
    // Windows placed side by side (./play) each keep to their part of the screen.
    if (const QRect area = TForm1::ParseArea(qEnvironmentVariable("PUTT_WINDOW_AREA")); !area.isNull())
        form.KeepTo(area);
    form.show();
    // "Puttpartie host:port" or a link the desktop hands over: straight to the game.
    if (!arguments.Target().empty())
        form.ConnectTo(arguments.Target());
    return app.exec();
}
