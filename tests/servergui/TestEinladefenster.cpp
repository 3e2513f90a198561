// The server window's invitation: which addresses it offers and their links.
#include "U_Einladefenster.h"
#include "U_Einladung.h"
#include "U_Gui_Server.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "TestCourse.h"
#include "TestNet.h"
#include "TestWait.h"

#include <gtest/gtest.h>

namespace {

// Checks which addresses an invitation offers and that its links lead to the running server.
// ReachableAddresses is fed a fixed interface list, while the window tests start a server through
// TForm1, open the dialog with a mouse click and read its links back. The server must be started
// before that click, since the button is disabled until then. Ports are requested as 0, so the
// links are compared with the number the transport reports.
TEST(Einladefenster, OffersReachableAddressesOnceEachLoopbackLast) {
    // A link-local address works only together with an interface name, so this one must not be
    // offered.
    QHostAddress scoped("fe80::1");
    scoped.setScopeId("eth0");
    // This address carries an interface name too, but is global: it stays in the result, with the
    // name stripped.
    QHostAddress global("2001:db8::5");
    global.setScopeId("eth0");
    const QList<QHostAddress> interfaces{QHostAddress("127.0.0.1"),
                                         QHostAddress("192.168.1.5"),
                                         scoped,
                                         global,
                                         QHostAddress("::1"),
                                         QHostAddress("169.254.1.1"),
                                         QHostAddress("192.168.1.5"),
                                         QHostAddress("10.0.0.7")};
    EXPECT_EQ(ReachableAddresses(interfaces),
              (std::vector<std::string>{"192.168.1.5", "10.0.0.7", "2001:db8::5", "127.0.0.1", "::1"}));
}

// Einladen works while the server runs: one link a reachable address, each
// naming the port in use and reaching the server, the copy button fills the
// clipboard.
TEST(Einladefenster, RunningServerOffersALinkForEachAddress) {
    QTemporaryDir dir;
    const QString course = dir.filePath("test.bmp");
    ASSERT_TRUE(QFile::copy(ShippedCourse(), course));
    TForm1::TOptions options;
    options.Port = 0;
    options.CoursePath = course.toStdString();
    // Settings go into the temporary directory, so the test neither reads nor changes those of the
    // user.
    options.SettingsFile = dir.filePath("Puttzentrale.conf");
    TForm1 form(options);
    EXPECT_FALSE(form.B_Einladen->isEnabled());
    form.B_StartServerClick();
    ASSERT_NE(form.Server(), nullptr);
    ASSERT_TRUE(form.B_Einladen->isEnabled());
    const std::uint16_t port = form.Server()->Transport().ListeningPort();
    QTest::mouseClick(form.B_Einladen, Qt::LeftButton);
    // The dialog is looked up after the click has returned, so it must open without a blocking
    // exec().
    auto* dialog = form.findChild<TEinladefenster*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(dialog->Links().isEmpty());
    bool loopback = false;
    for (const QString& link : dialog->Links()) {
        const Einladung::TLink read = Einladung::ParseLink(link.toStdString(), 1);
        EXPECT_EQ(read.Error, Einladung::TFehler::None) << link.toStdString();
        EXPECT_EQ(read.Port, port) << link.toStdString();
        // Only the loopback link is tried with a real connection. The flag makes sure that this
        // branch ran at all.
        if (read.Host == "127.0.0.1") {
            loopback = true;
            TTestConnection friendly(port);
            EXPECT_EQ(friendly.Ask("HELLO 1.0"), "00 OK");
        }
    }
    EXPECT_TRUE(loopback);
    // value(0) yields null on an empty list instead of failing. The first push button found must
    // belong to the first link, so placing another one before it in the dialog breaks this test.
    auto* copy = dialog->findChildren<QPushButton*>(Qt::FindChildrenRecursively).value(0);
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dialog->Links().front());
    form.B_ResetServerClick();
    EXPECT_FALSE(form.B_Einladen->isEnabled());
}

// With a web port each address also has the page's link, and the window's
// server answers it.
TEST(Einladefenster, WebPortAddsABrowsersLinkForEachAddress) {
    QTemporaryDir dir;
    const QString course = dir.filePath("test.bmp");
    ASSERT_TRUE(QFile::copy(ShippedCourse(), course));
    QDir(dir.path()).mkdir("web");
    QFile index(dir.filePath("web/index.html"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("<!doctype html><title>Putt</title>");
    // Closing flushes the page to disk before the server is started on the directory.
    index.close();
    TForm1::TOptions options;
    options.Port = 0;
    options.CoursePath = course.toStdString();
    options.SettingsFile = dir.filePath("Puttzentrale.conf");
    options.Web = {true, 0, dir.filePath("web").toStdString(), {}};
    TForm1 form(options);
    form.B_StartServerClick();
    ASSERT_NE(form.Server(), nullptr);
    const std::uint16_t web = form.Server()->Transport().WebPort();
    ASSERT_NE(web, 0);
    QTest::mouseClick(form.B_Einladen, Qt::LeftButton);
    auto* dialog = form.findChild<TEinladefenster*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->WebLinks().size(), dialog->Links().size());
    const QString loopback = QString("http://127.0.0.1:%1/").arg(web);
    EXPECT_TRUE(dialog->WebLinks().contains(loopback)) << dialog->WebLinks().join(" ").toStdString();
    // The hosts depend on the machine's interfaces, so only the scheme and the port are compared.
    for (const QString& link : dialog->WebLinks())
        EXPECT_TRUE(link.startsWith("http://") && link.endsWith(QString(":%1/").arg(web)))
            << link.toStdString();
    QTcpSocket page;
    page.connectToHost(QHostAddress::LocalHost, web);
    ASSERT_TRUE(page.waitForConnected(15000));
    // An HTTP/1.0 request does not ask to keep the connection, so the server closes it after the
    // page. That close ends the reading loop below.
    page.write("GET / HTTP/1.0\r\n\r\n");
    std::string got;
    WaitUntil([&] {
        page.waitForReadyRead(20);
        got += page.readAll().toStdString();
        return page.state() == QAbstractSocket::UnconnectedState;
    });
    EXPECT_EQ(got.substr(0, got.find("\r\n")), "HTTP/1.1 200 OK");
    EXPECT_TRUE(got.ends_with("<title>Putt</title>"));
    // An IPv6 address needs brackets in a URL, otherwise 3080 would read as one more group of the
    // address.
    EXPECT_EQ(WebLink("::1", 3080), "http://[::1]:3080/");
}

} // namespace
