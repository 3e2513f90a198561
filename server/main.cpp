#include "U_Formular.h"
#include "U_Gui_Server.h"
#include "U_Headless.h"
#include "U_Kommandozeile.h"
#include "U_Sprache.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTranslator>

int main(int argc, char** argv) {
    // Qt's own options (-platform, -style, -reverse, ...) go to QApplication.
    const Protokoll::TKommandozeile options(Protokoll::TProgramm::Server,
                                            Protokoll::WithoutQtOptions(argc, argv));
    // The help is printed before there is an application to install a translator in.
    QTranslator english; // the command line's texts, kept with the client's
    const bool inEnglish = Protokoll::UiLanguage() != QLatin1String("de") &&
                           english.load(QStringLiteral(":/i18n/Puttpartie_en.qm"));
    if (const auto status = options.EarlyExit(
            [&](const char* German) { return Protokoll::CommandLineText(english, inEnglish, German); }))
        return *status;
    if (options.Has("--headless")) {
        QCoreApplication app(argc, argv);
        Protokoll::LoadTranslations(app, QStringLiteral("Puttzentrale"),
                                    Protokoll::UiLanguage()); // the log lines
        return RunHeadless(options);
    }

    TForm1::TOptions formOptions;
    formOptions.Port = std::uint16_t(options.Number("--port"));
    formOptions.Log = LogLevel(options.Word("--log"));
    formOptions.CoursePath = options.Has("--course") ? options.Words("--course").front() : std::string();
    formOptions.RejoinGrace = options.Number("--rejoin-grace");
    formOptions.Rules = RoundRules(options);
    formOptions.Limits = ServerLimits(options);
    formOptions.Access = ServerAccess(options);
    formOptions.Announce = !options.Has("--no-announce");
    formOptions.Web = WebPortOptions(options);
    formOptions.Tables = ServerTables(options);
    QApplication app(argc, argv);
    Protokoll::LoadTranslations(app, QStringLiteral("Puttzentrale"), Protokoll::UiLanguage());
    QGuiApplication::setDesktopFileName(QStringLiteral("de.puttpartie.Puttzentrale"));
    std::unique_ptr<TAblage> store; // outlives the window: its last state goes there at the close
    TForm1 form(formOptions);
    // Kept as the server without a window keeps it; warnings go to the window's log.
    int exit = 0;
    store = OpenStore(options, form.Log(), exit);
    if (!store)
        return exit;
    form.SetStore(store.get());
    form.show();
    // "--start": as if the operator pressed Start (measurements, unattended servers).
    if (options.Has("--start"))
        QMetaObject::invokeMethod(
            &form, [&form] { form.B_StartServerClick(); }, Qt::QueuedConnection);
    return QApplication::exec();
}
