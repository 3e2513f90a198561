// The web port on the real server: a browser's connection is one like any
// other (tables, limits, time-outs, log), and the files come from the same port.
#include "TestNet.h"
#include "TestServer.h"
#include "TestWebClient.h"
#include "U_WebSite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::shared_ptr<TWebSite> Site(const std::vector<std::string>& Proxies = {}) {
    auto site = std::make_shared<TWebSite>();
    site->Add("/index.html", "<!doctype html><title>Putt</title>");
    site->SetTrustedProxies(Proxies);
    return site;
}

std::uint16_t OpenWeb(TServerFixture& F, std::shared_ptr<TWebSite> S = Site()) {
    F.Server->Transport().ListenWeb(0, {"127.0.0.1"}, std::move(S));
    return F.Server->Transport().WebPort();
}

std::string Get(std::uint16_t Port, const std::string& Request) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, Port);
    if (!s.waitForConnected(15000))
        return "<no connection>";
    s.write(Request.data(), qint64(Request.size()));
    std::string got;
    WaitUntil([&] {
        s.waitForReadyRead(20);
        got += s.readAll().toStdString();
        return s.state() == QAbstractSocket::UnconnectedState;
    });
    return got;
}

TEST(WebPort, ABrowserPlaysAtTheTableBesideADesktopClient) {
    TServerFixture f;
    const std::uint16_t web = OpenWeb(f);
    EXPECT_NE(web, f.Port());
    EXPECT_NE(f.Server->Transport().ListenReport().find(":" + std::to_string(web) + " (Web)"),
              std::string::npos);

    const std::string page = Get(web, "GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(page.substr(0, page.find("\r\n")), "HTTP/1.1 200 OK");
    EXPECT_TRUE(page.ends_with("<title>Putt</title>"));

    TWebTestConnection browser(web);
    ASSERT_TRUE(browser.Upgraded()) << browser.Response();
    TTestConnection desk(f.Port());
    EXPECT_EQ(browser.Ask("HELLO 1.0"), "00 OK");
    // UTF-8 in the browser, Latin-1 for the game and the desktop.
    EXPECT_EQ(browser.Ask("JOIN J\xc3\xbcrgen"), "01 clBlue test.bmp");
    EXPECT_EQ(desk.Ask("JOIN Desk"), "01 clYellow test.bmp");
    EXPECT_EQ(browser.Ask("GETPLAYERS"), "04 J\xc3\xbcrgen Desk");
    EXPECT_EQ(desk.Ask("GETPLAYERS"), "04 J\xfcrgen Desk");
    // The log writes UTF-8 and knows the browser by its address and port.
    EXPECT_TRUE(f.Log.Contains("JOIN J\xc3\xbcrgen from 127.0.0.1:" + std::to_string(browser.LocalPort())));

    // Pushed lines reach it as messages of their own.
    EXPECT_EQ(browser.Ask("SUBSCRIBE").substr(0, 3), "13 ");
    EXPECT_EQ(desk.Ask("CHAT moin"), "00 OK");
    std::string line;
    bool chat = false;
    while (!chat && browser.NextLine(line)) {
        chat = line == "36 Desk moin";
    }
    EXPECT_TRUE(chat);

    // A browser that goes frees its slot.
    browser.SendRaw(TWebFrames().Message("", 8));
    EXPECT_TRUE(browser.WaitClosed());
    EXPECT_TRUE(WaitUntil([&] { return desk.Ask("GETPLAYERS") == "04 Desk"; }));
}

// Files far over a peer's cap of unsent replies come whole: they are fed to
// the socket as it takes them.
TEST(WebPort, AFileLargerThanTheReplyCapComesWhole) {
    TServerFixture f;
    auto site = Site();
    std::string big(40 * f.Server->Transport().Limits().MaxUnsent + 12345, 'x');
    for (std::size_t i = 0; i < big.size(); i += 101)
        big[i] = char('0' + i % 10);
    site->Add("/motion.wasm", big);
    const std::uint16_t web = OpenWeb(f, site);
    const std::string got =
        Get(web, "GET /motion.wasm HTTP/1.1\r\n\r\nGET / HTTP/1.1\r\nConnection: close\r\n\r\n");
    const auto body = got.find("\r\n\r\n") + 4;
    ASSERT_GE(got.size(), body + big.size());
    EXPECT_EQ(got.substr(body, big.size()), big);
    EXPECT_TRUE(got.ends_with("<title>Putt</title>")) << "the next response after it";
    EXPECT_EQ(f.Server->Transport().UnsentTotal(), 0u);
}

TEST(WebPort, ATrustedProxyNamesTheClientAndItsAddressIsLimited) {
    TServerFixture::TOptions options;
    options.Limits.MaxConnectionsPerAddress = 1; // holds for every address but loopback
    TServerFixture f(options);
    const std::uint16_t web = OpenWeb(f, Site({"127.0.0.1"}));

    TWebTestConnection first(web, "X-Forwarded-For: 10.9.9.9, 203.0.113.9\r\n");
    ASSERT_TRUE(first.Upgraded());
    EXPECT_EQ(first.Ask("JOIN Anna"), "01 clBlue test.bmp");
    EXPECT_TRUE(f.Log.Contains("JOIN Anna from 203.0.113.9:" + std::to_string(first.LocalPort())));

    // The proxy's second client from that address is one too many; another address is not.
    TWebTestConnection second(web, "X-Forwarded-For: 203.0.113.9\r\n");
    EXPECT_TRUE(second.WaitClosed());
    TWebTestConnection other(web, "X-Forwarded-For: 198.51.100.4\r\n");
    EXPECT_EQ(other.Ask("JOIN Bea"), "01 clYellow test.bmp");

    // From anyone but the proxy the header is only a header.
    TWebTestConnection stranger(web, "X-Forwarded-For: 203.0.113.9\r\n", "127.0.0.2");
    EXPECT_EQ(stranger.Ask("JOIN Cem"), "01 clLime test.bmp");
    EXPECT_TRUE(f.Log.Contains("JOIN Cem from 127.0.0.2:" + std::to_string(stranger.LocalPort())));

    // An IPv6 host counts by its /64: another address in it is the same host, another /64 is not.
    TWebTestConnection six(web, "X-Forwarded-For: 2001:db8:0:1::1\r\n");
    EXPECT_EQ(six.Ask("JOIN Dora").substr(0, 3), "01 ");
    TWebTestConnection sameHost(web, "X-Forwarded-For: 2001:db8:0:1:ffff::2\r\n");
    EXPECT_TRUE(sameHost.WaitClosed());
    TWebTestConnection neighbour(web, "X-Forwarded-For: 2001:db8:0:2::1\r\n");
    EXPECT_EQ(neighbour.Ask("JOIN Emil").substr(0, 3), "01 ");
}

TEST(WebPort, TimeOutsCloseBrowsersAsTheyCloseEveryone) {
    TServerFixture::TOptions options;
    options.Limits.JoinTimeoutMs = 3000;
    TServerFixture f(options);
    const std::uint16_t web = OpenWeb(f);
    TWebTestConnection idle(web);
    ASSERT_TRUE(idle.Upgraded());
    const std::string idleId = "127.0.0.1:" + std::to_string(idle.LocalPort());
    EXPECT_EQ(idle.Ask("HELLO 1.0"), "00 OK");
    TWebTestConnection player(web);
    EXPECT_EQ(player.Ask("JOIN Anna"), "01 clBlue test.bmp");
    // A page fetch kept alive is a connection that never joins either.
    QTcpSocket fetch;
    fetch.connectToHost(QHostAddress::LocalHost, web);
    ASSERT_TRUE(fetch.waitForConnected(15000));
    ASSERT_TRUE(WaitUntil([&] { return f.Server->Transport().ConnectionCount() == 3; }));

    f.Now = 3000;
    f.Server->Transport().Sweep();
    EXPECT_TRUE(idle.WaitClosed());
    EXPECT_TRUE(f.Log.HasErrorFor(idleId, "nicht beigetreten"));
    EXPECT_TRUE(WaitUntil([&] {
        fetch.waitForReadyRead(20);
        return fetch.state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_EQ(player.Ask("GETPLAYERS"), "04 Anna");
    EXPECT_EQ(f.Server->Transport().ConnectionCount(), 1u);
}

} // namespace
