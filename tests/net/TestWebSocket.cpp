// One web connection's bytes: HTTP answers, the upgrade, text messages as
// lines, and every way a browser's connection ends.
#include "TestWebClient.h"
#include "U_WebSite.h"
#include "U_WebSocket.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TWebSite Site() {
    TWebSite site;
    site.Add("/index.html", "<!doctype html>page");
    site.Add("/app.js", "go()");
    return site;
}

// Without a line end, find gives npos and the whole text is returned, so a missing answer shows up
// as an empty status.
std::string StatusOf(const std::string& Response) {
    return Response.substr(0, Response.find("\r\n"));
}

TEST(WebSocket, HttpRequestsAreAnsweredByTheirStatus) {
    struct TCase {
        const char* Name;
        std::string Request;
        const char* Status;
        bool Closes;
        const char* Body; // expected at the end of the response, when set
    };
    // Ten bytes past the bound and no blank line: the refusal has to come while the head is still
    // unfinished, or an endless head would be collected without limit.
    const std::string big(TWebSocket::MaxRequest + 10, 'a');
    // A 404 keeps the connection, since its request was read whole and the next one can follow.
    // Requests refused with 400, 405, 426 or 431 end it. The HEAD case expects the output to stop
    // right at the blank line.
    const TCase cases[] = {
        {"root is the index", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", false,
         "\r\n\r\n<!doctype html>page"},
        {"a query is cut off", "GET /app.js?v=3 HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", false, "\r\n\r\ngo()"},
        {"HEAD has no body", "HEAD /app.js HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", false, "\r\n\r\n"},
        {"missing file", "GET /etc/passwd HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", false, nullptr},
        {"no way up", "GET /../index.html HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", false, nullptr},
        {"HTTP/1.0 closes", "GET / HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", true, nullptr},
        {"Connection: close", "GET / HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK", true,
         nullptr},
        {"POST", "POST / HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", true, nullptr},
        {"a body", "GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", "HTTP/1.1 400 Bad Request", true,
         nullptr},
        {"garbage", "\x16\x03\x01\x02\x01 junk\r\n\r\n", "HTTP/1.1 400 Bad Request", true, nullptr},
        {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", "HTTP/1.1 400 Bad Request", true, nullptr},
        {"overlong head", "GET /" + big, "HTTP/1.1 431 Request Header Fields Too Large", true, nullptr},
        {"socket without upgrade", "GET /ws HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", true, nullptr},
        {"old socket version",
         "GET /ws HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: a\r\n"
         "Sec-WebSocket-Version: 8\r\n\r\n",
         "HTTP/1.1 426 Upgrade Required", true, nullptr},
    };
    const TWebSite site = Site();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Whole, and a byte at a time: the head may come in any pieces.
        for (const bool bytewise : {false, true}) {
            // A fresh connection for both ways of feeding, as the parser keeps state between
            // reads. The 8192 bounds a message's length, and false says the peer is not a proxy.
            TWebSocket web(site, 8192, false);
            std::string lines, out;
            if (bytewise) {
                for (const char ch : c.Request)
                    web.Read(std::string_view(&ch, 1), lines, out);
            } else {
                web.Read(c.Request, lines, out);
            }
            EXPECT_EQ(StatusOf(out), c.Status);
            EXPECT_EQ(web.Closing(), c.Closes);
            EXPECT_FALSE(web.Open());
            // HTTP text must never reach the game's line input; only messages after an upgrade
            // may.
            EXPECT_EQ(lines, "");
            if (c.Body) {
                EXPECT_TRUE(out.ends_with(c.Body)) << out;
            }
        }
    }
}

TEST(WebSocket, KeptAliveRequestsAreAnsweredInOrder) {
    const TWebSite site = Site();
    TWebSocket web(site, 8192, false);
    std::string lines, out;
    // The third request is cut in the middle of its first line, so the remainder has to be kept
    // until the next Read completes it.
    web.Read("GET /app.js HTTP/1.1\r\n\r\nGET /nope HTTP/1.1\r\n\r\nGET / HT", lines, out);
    web.Read("TP/1.1\r\n\r\n", lines, out);
    const auto first = out.find("200 OK"), second = out.find("404"), third = out.rfind("200 OK");
    // A missing 404 would give npos, the largest value, and the first comparison below would pass
    // by mistake.
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_TRUE(out.ends_with("page"));
    EXPECT_FALSE(web.Closing());
}

// A large body waits outside Out, and what follows it (the next response,
// the upgrade, frames) waits behind it, in order.
TEST(WebSocket, LargeBodiesWaitAndKeepTheOrder) {
    TWebSite site = Site();
    std::string big(300000, 'b');
    // A changed letter at each 997th byte makes a lost, repeated or swapped piece visible; a body
    // of equal bytes would hide it.
    for (std::size_t i = 0; i < big.size(); i += 997)
        big[i] = char('a' + i % 26);
    site.Add("/big.wasm", big);
    TWebSocket web(site, 8192, false);
    std::string lines, out;
    web.Read("GET /big.wasm HTTP/1.1\r\n\r\nGET /app.js HTTP/1.1\r\n\r\n" + UpgradeRequest(), lines, out);
    EXPECT_LT(out.size(), 1000u) << "only the first head went out";
    EXPECT_TRUE(web.Pending());
    // The upgrade is reported as soon as the request is read, although its 101 answer still waits
    // behind the large body.
    EXPECT_TRUE(web.TakeUpgrade());
    // Written while the body is pending, this frame has to queue as well; put straight into out,
    // it would land inside the HTTP response.
    web.Write("13 0", out);
    // More hands over the waiting bytes in portions of the given size, so a caller repeats it
    // until Pending turns false.
    while (web.Pending())
        web.More(out, 4096);
    const auto body = out.find("\r\n\r\n") + 4;
    EXPECT_EQ(out.substr(body, big.size()), big);
    const std::string rest = out.substr(body + big.size());
    const auto second = rest.find("go()"), upgrade = rest.find("101 Switching"), frame = rest.find("13 0");
    EXPECT_EQ(rest.rfind("HTTP/1.1 200 OK", 0), 0u);
    EXPECT_LT(second, upgrade);
    EXPECT_LT(upgrade, frame);
    // This check completes the chain above: with frame found and the order second < upgrade <
    // frame proven, none of the three can be npos.
    EXPECT_NE(frame, std::string::npos);
}

// The handshake answer of RFC 6455's own example, then messages each way.
TEST(WebSocket, UpgradeTurnsTextMessagesIntoLines) {
    const TWebSite site = Site();
    TWebSocket web(site, 8192, false);
    TWebFrames browser;
    std::string lines, out;
    // The first frames may come in the same chunk as the request.
    web.Read(UpgradeRequest() + browser.Message("HELLO 1.0"), lines, out);
    EXPECT_NE(out.find("HTTP/1.1 101 Switching Protocols\r\n"), std::string::npos);
    EXPECT_NE(out.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos) << out;
    // The upgrade is handed out once, so a caller can do its switch-over a single time; Open is
    // the lasting state.
    EXPECT_TRUE(web.TakeUpgrade());
    EXPECT_FALSE(web.TakeUpgrade());
    EXPECT_TRUE(web.Open());
    EXPECT_EQ(lines, "HELLO 1.0\n");

    // UTF-8 on the wire, Latin-1 for the game; beyond Latin-1 a '?'.
    lines.clear();
    // Two UTF-8 bytes become one Latin-1 byte: c3 bc turns into fc, c3 9f into df. The euro sign
    // has no place there and becomes '?'. An empty message still makes an empty line, so three
    // messages give three line ends.
    web.Read(browser.Message("CHAT gr\xc3\xbc\xc3\x9f \xe2\x82\xac") + browser.Message("") +
                 browser.Message("JOIN Anna"),
             lines, out);
    EXPECT_EQ(lines, "CHAT gr\xfc\xdf ?\n\nJOIN Anna\n");

    // A frame cut anywhere waits for its rest.
    lines.clear();
    const std::string frame = browser.Message("GETPLAYERS");
    for (const char ch : frame)
        web.Read(std::string_view(&ch, 1), lines, out);
    EXPECT_EQ(lines, "GETPLAYERS\n");

    out.clear();
    // Write takes a Latin-1 line without its line end and makes one text frame of it, so fc goes
    // out as c3 bc. The browser side lists frames as opcode, colon, payload, with 1 for text.
    web.Write("36 J\xfcrgen hallo", out);
    web.Write("04", out);
    EXPECT_EQ(browser.Read(out), (std::vector<std::string>{"1:36 J\xc3\xbcrgen hallo", "1:04"}));
}

TEST(WebSocket, PingIsAnsweredAndCloseEndsTheConnection) {
    const TWebSite site = Site();
    TWebSocket web(site, 8192, false);
    TWebFrames browser;
    std::string lines, out;
    web.Read(UpgradeRequest(), lines, out);
    out.clear();
    // Opcode 9 is a ping. Its answer is a pong, opcode 10, which must carry the same payload.
    web.Read(browser.Message("still there", 9), lines, out);
    EXPECT_EQ(browser.Read(out), (std::vector<std::string>{"10:still there"}));
    EXPECT_FALSE(web.Closing());
    out.clear();
    web.Read(browser.Message("", 8), lines, out);
    EXPECT_TRUE(web.Closing());
    // A close asked for by the browser is a normal end, so no failure text is left to report.
    EXPECT_EQ(web.Failure(), "");
    EXPECT_EQ(browser.Read(out).size(), 1u) << "the close is answered";
    out.clear();
    web.Write("00 OK", out);
    EXPECT_EQ(out, "") << "nothing after the close";
}

TEST(WebSocket, BadMessagesCloseWithTheirCode) {
    struct TCase {
        const char* Name;
        std::string Payload;
        int Opcode;
        const char* Failure;
        std::uint16_t Code;
    };
    // The UTF-8 cases fail for different reasons: c0 af is a two-byte form of '/', c3 lacks its
    // second byte, and ed a0 80 encodes a surrogate. A line end inside a message is refused
    // because one message stands for one line; otherwise GETMAP and START would arrive as two
    // commands.
    const TCase cases[] = {
        {"binary", "JOIN Anna", 2, "WebSocket: Binärnachricht", 1003},
        {"not UTF-8", "CHAT \xff", 1, "WebSocket: Nachricht ist kein UTF-8", 1007},
        {"overlong UTF-8", "CHAT \xc0\xaf", 1, "WebSocket: Nachricht ist kein UTF-8", 1007},
        {"cut UTF-8", "CHAT \xc3", 1, "WebSocket: Nachricht ist kein UTF-8", 1007},
        {"a surrogate", "CHAT \xed\xa0\x80", 1, "WebSocket: Nachricht ist kein UTF-8", 1007},
        {"two lines in one", "GETMAP\nSTART", 1, "WebSocket: Nachricht mit Zeilenende", 1008},
        {"longer than the bound", std::string(200, 'x'), 1, "WebSocket: Nachricht länger als 100 Bytes",
         1009},
    };
    const TWebSite site = Site();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWebSocket web(site, 100, false);
        TWebFrames browser;
        std::string lines, out;
        web.Read(UpgradeRequest(), lines, out);
        out.clear();
        // The good message comes in the same chunk, so this also shows that reading stops at the
        // bad one and not merely at the next Read.
        web.Read(browser.Message(c.Payload, c.Opcode) + browser.Message("GETMAP"), lines, out);
        EXPECT_EQ(lines, "") << "nothing after the bad message is read";
        EXPECT_TRUE(web.Closing());
        EXPECT_EQ(web.Failure(), c.Failure);
        const auto got = browser.Read(out);
        ASSERT_EQ(got.size(), 1u);
        // "8:" and the two code bytes make four characters, needed before they are indexed below.
        ASSERT_GE(got[0].size(), 4u);
        EXPECT_EQ(got[0].substr(0, 2), "8:");
        // The close code has its high byte first: 1003 arrives as 03 eb, and 3 * 256 + 235 = 1003.
        // The casts keep eb from turning negative where char is signed.
        EXPECT_EQ((std::uint16_t(std::uint8_t(got[0][2])) << 8) | std::uint8_t(got[0][3]), c.Code);
    }
}

TEST(WebSocket, ForwardedAddressComesOnlyFromATrustedProxy) {
    struct TCase {
        const char* Name;
        bool FromProxy;
        std::string Header;
        const char* Forwarded; // nullptr: refused with 400
    };
    // A proxy appends the address it saw, so the last entry counts and earlier ones are merely
    // what the sender claimed. Addresses come out normalised: 2001:DB8::0:1 as 2001:db8::1, a
    // mapped one as plain IPv4. A missing header gives an empty string, an unreadable one ends the
    // connection.
    const TCase cases[] = {
        {"proxy, one entry", true, "X-Forwarded-For: 203.0.113.7\r\n", "203.0.113.7"},
        {"proxy, the last entry is its own", true, "X-Forwarded-For: 10.1.1.1, 2001:DB8::0:1\r\n",
         "2001:db8::1"},
        {"proxy, mapped IPv4", true, "x-forwarded-for: ::ffff:198.51.100.2\r\n", "198.51.100.2"},
        {"proxy without the header", true, "", ""},
        {"proxy, unreadable", true, "X-Forwarded-For: somewhere\r\n", nullptr},
        {"anyone else is not believed", false, "X-Forwarded-For: 203.0.113.7\r\n", ""},
    };
    const TWebSite site = Site();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWebSocket web(site, 8192, c.FromProxy);
        std::string lines, out;
        web.Read(UpgradeRequest(c.Header), lines, out);
        if (!c.Forwarded) {
            EXPECT_EQ(StatusOf(out), "HTTP/1.1 400 Bad Request");
            EXPECT_TRUE(web.Closing());
            continue;
        }
        EXPECT_TRUE(web.Open());
        EXPECT_EQ(web.Forwarded(), c.Forwarded);
    }
}

TEST(WebSite, TrustsOnlyTheAddressesGivenInAnySpelling) {
    TWebSite site;
    // Brackets and the mapped form are reduced when the list is set, so Trusts can be asked with
    // the plain address.
    site.SetTrustedProxies({"127.0.0.1", "[::1]", "::ffff:10.0.0.9"});
    EXPECT_TRUE(site.Trusts("127.0.0.1"));
    EXPECT_TRUE(site.Trusts("::1"));
    EXPECT_TRUE(site.Trusts("10.0.0.9"));
    EXPECT_FALSE(site.Trusts("127.0.0.2"));
    // A host name is refused with an exception, so a wrong setting shows at once instead of never
    // matching.
    EXPECT_THROW(site.SetTrustedProxies({"proxy.example"}), std::runtime_error);
}

} // namespace
