// Under an English locale the server window and every program's --help are
// English: no German word left in them.
#include "TestWait.h"
#include "U_Gui_Server.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Words no English text of ours has, and the German letters.
QStringList GermanIn(const QString& Text) {
    // Umlauts and ß match anywhere, even inside a word, while the listed words match only whole:
    // "mit" is found, "limit" is not. Being static, the pattern is compiled once for all calls.
    static const QRegularExpression german(
        QStringLiteral("[äöüÄÖÜß]|\\b(der|die|das|und|oder|nicht|von|mit|ein|eine|wird|ist|Bahn|Kurs|Spiel|"
                       "Starte|Ereignisse|Aufruf|Sekunden|höchstens|Zuschauer|Verbindung\\w*|Spieler)\\b"));
    QStringList found;
    // Every hit is collected, not just the first, so a failure names all the words: "Kurs ist"
    // gives "Kurs" and "ist".
    for (auto m = german.globalMatch(Text); m.hasNext();)
        found << m.next().captured(0);
    return found;
}

TEST(Englisch, TheServerWindowInEnglish) {
    QTranslator english;
    ASSERT_TRUE(english.load(":/i18n/Puttzentrale_en.qm"));
    // Installed before any form is built, so that texts translated during construction are already
    // English. It stays in place for both rounds.
    QCoreApplication::installTranslator(&english);
    // A set of two holes whose names are English: the names are the course's, not ours.
    QTemporaryDir set, config;
    QImage hole(60, 40, QImage::Format_RGB32);
    hole.fill(qRgb(0, 128, 0));
    hole.setPixel(0, 0, qRgb(128, 128, 128));
    hole.setPixel(10, 10, qRgb(0, 0, 0));
    hole.setPixel(40, 20, qRgb(255, 0, 255));
    ASSERT_TRUE(hole.save(set.filePath("a.bmp"), "BMP"));
    ASSERT_TRUE(hole.save(set.filePath("b.bmp"), "BMP"));
    QFile list(set.filePath("bahnen.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Each line holds the image file, the par and the name of the hole. The first one returns
    // further down as "hole 1 of 2", "par 2" and "Straight".
    list.write("a.bmp 2 Straight\nb.bmp 3 Bend\n");
    list.close();
    // The stopped and the started window show different texts, so both are searched, each in a new
    // form.
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "started" : "stopped");
        TForm1::TOptions options;
        options.Port = 0;
        options.CoursePath = set.path().toStdString();
        options.SettingsFile = config.filePath("Puttzentrale.conf");
        TForm1 form(options);
        // A message from the form fails the test and shows its text, instead of going unnoticed.
        form.SetMessageSink([](const QString& Text) { ADD_FAILURE() << Text.toStdString(); });
        form.show();
        if (started) {
            QTest::mouseClick(form.B_StartServer, Qt::LeftButton);
            ASSERT_TRUE(WaitUntil([&] { return form.Server() != nullptr; }));
            QTest::qWait(300); // the hole's line is refreshed on a timer
        }
        // Gathers the visible texts, tool tips and accessible names into one list. Some are
        // collected twice, which does no harm to the search.
        QStringList texts{form.windowTitle()};
        for (const QAbstractButton* b : form.findChildren<QAbstractButton*>())
            texts << b->text() << b->accessibleName();
        for (const QLabel* l : form.findChildren<QLabel*>())
            texts << l->text() << l->toolTip();
        for (const QWidget* w : form.findChildren<QWidget*>())
            texts << w->accessibleName();
        for (const QString& text : texts)
            EXPECT_TRUE(GermanIn(text).isEmpty())
                << text.toStdString() << ": " << GermanIn(text).join(' ').toStdString();
        if (started) {
            // The whole label must match. The course is named after its directory, here the random
            // name of the temporary one, so it is filled in at run time.
            EXPECT_TRUE(texts.contains(
                QString::fromUtf8("Course \u201C%1\u201D \u00B7 hole 1 of 2 \u00B7 par 2 \u00B7 Straight")
                    .arg(QDir(set.path()).dirName())))
                << texts.join('|').toStdString();
        }
    }
    // The application is shared by the tests of this process, so the translator must not outlast
    // this one.
    QCoreApplication::removeTranslator(&english);
}

TEST(Englisch, EveryProgramsHelpInEnglish) {
    for (const char* program : {PUTTZENTRALE_BIN, PUTTZENTRALE_HEADLESS_BIN, PUTTPARTIE_BIN}) {
        SCOPED_TRACE(program);
        QProcess p;
        // Starts from the inherited environment, which the programs may need to find their
        // libraries, and overrides only the language.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PUTT_LANGUAGE", "en");
        p.setProcessEnvironment(environment);
        p.start(program, {"--help"});
        // The program has to print its help and exit by itself; one that went on to open a window
        // or serve would run into the 20 seconds.
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString help = QString::fromUtf8(p.readAllStandardOutput());
        // Also catches empty output, in which the search for German words would find nothing and
        // pass.
        EXPECT_TRUE(help.startsWith("Usage: ")) << help.toStdString();
        EXPECT_TRUE(GermanIn(help).isEmpty()) << GermanIn(help).join(' ').toStdString() << "\n"
                                              << help.toStdString();
    }
}

} // namespace
