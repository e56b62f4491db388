// Addresses as a browser parses them: what is valid, what it becomes, and what
// a site owner is told when it is not.

#include "core/web/weburl.h"
#include "printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace headwise::web;

namespace {

TEST(WebUrl, ParsesAsBrowsersDo) {
    const WebUrl base = parseWebUrl(u"https://rugs.example/dir/page");
    ASSERT_TRUE(base.valid);
    const struct {
        const char* input;
        bool relative;     // against base
        const char* href;  // empty: not valid
        const char* error; // a piece of the message when not valid
    } cases[] = {
        {"https://example.com/a b|{%/100%", false, "https://example.com/a%20b|%7B%/100%", ""},
        {"HTTPS://EXAMPLE.com:443/./x/../y?q#f", false, "https://example.com/y?q#f", ""},
        {"  http://a\t.example/\n ", false, "http://a.example/", ""},
        {"http://0x7f.1/", false, "http://127.0.0.1/", ""},
        {"http://%41.com/", false, "http://a.com/", ""},
        {"https://b\xC3\xBC"
         "cher.example/",
         false, "https://xn--bcher-kva.example/", ""},
        {"http:example.com", false, "http://example.com/", ""},
        {"mailto:a@b", false, "mailto:a@b", ""},
        {"file:///tmp/x.html", false, "file:///tmp/x.html", ""},
        {"https://[::1]:8080/", false, "https://[::1]:8080/", ""},
        {"https://exa mple.com/", false, "", "the host \"exa mple.com\" is not valid"},
        {"https://example.com:99999/", false, "", "the port \"99999\" is out of range"},
        {"https://example.com:80a/", false, "", "the port \"80a\" is not a number"},
        {"https://[::1/", false, "", "IPv6"},
        {"https://", false, "", "no host"},
        {"http//example.com", false, "", "no scheme"},
        {"/tools", false, "", "no scheme"},
        {"/tools?a#b", true, "https://rugs.example/tools?a#b", ""},
        {"../x", true, "https://rugs.example/x", ""},
        {"%2e%2E/x", true, "https://rugs.example/x", ""},
        {"//host.example\\x", true, "https://host.example/x", ""},
        {"#top", true, "https://rugs.example/dir/page#top", ""},
    };
    for (const auto& c : cases) {
        const QString input = QString::fromUtf8(c.input);
        const WebUrl url = parseWebUrl(input, c.relative ? &base : nullptr);
        EXPECT_EQ(url.valid, *c.href != '\0') << c.input;
        EXPECT_EQ(url.href, QString::fromUtf8(c.href)) << c.input;
        if (!url.valid) {
            EXPECT_TRUE(url.error.contains(QString::fromUtf8(c.error)))
                << c.input << ": " << url.error.toStdString();
        }
    }
}

TEST(WebUrl, ComponentsOfAParsedAddress) {
    const WebUrl url = parseWebUrl(u"HTTP://Example.COM:8080/a/b?x=1#frag");
    EXPECT_EQ(url.scheme, QStringLiteral("http"));
    EXPECT_EQ(url.host, QStringLiteral("example.com"));
    EXPECT_EQ(url.port, 8080);
    EXPECT_EQ(url.path, QStringLiteral("/a/b"));
    EXPECT_EQ(url.query, QStringLiteral("x=1"));
    EXPECT_EQ(url.fragment, QStringLiteral("frag"));
    EXPECT_TRUE(url.isSpecial());
    EXPECT_EQ(parseWebUrl(u"https://example.com:443/").port, -1); // the scheme's own port
    EXPECT_TRUE(parseWebUrl(u"mailto:a@b").host.isNull());
}

constexpr auto kPage = "https://example.com/dir/page.html?x#top";

WebUrl resolve(const char* input, const char* base) {
    if (!base)
        return parseWebUrl(QString::fromUtf8(input));
    const WebUrl b = parseWebUrl(QString::fromUtf8(base));
    return parseWebUrl(QString::fromUtf8(input), &b);
}

TEST(WebUrl, ReadsAddressesTheWayBrowsersDo) {
    struct Row {
        const char* input;
        const char* base;
        const char* href;
    };
    const Row rows[] = {
        {" \x01https://Example.COM/\t\n \x1f", nullptr, "https://example.com/"},
        {"ht\ttps://exa\nmple.com/a\rb", nullptr, "https://example.com/ab"},
        {"https:\\\\example.com\\a\\b", nullptr, "https://example.com/a/b"},
        {"https://user:pa ss@example.com/", nullptr, "https://user:pa%20ss@example.com/"},
        {"https://a@b@example.com/", nullptr, "https://a%40b@example.com/"},
        {"https://:@example.com/", nullptr, "https://example.com/"},
        {"https://EXA%4dple.com/", nullptr, "https://example.com/"},
        {"https://faß.de/", nullptr, "https://xn--fa-hia.de/"},
        {"https://ｅｘａｍｐｌｅ。com/", nullptr, "https://example.com/"},
        {"https://ü..com./", nullptr, "https://xn--tda..com./"},
        {"https://XN--TDA.com/", nullptr, "https://xn--tda.com/"},
        {"http://!$&'()*+,;=_~.example/", nullptr, "http://!$&'()*+,;=_~.example/"},
        {"http://0300.0250.1/", nullptr, "http://192.168.0.1/"},
        {"http://3232235521/", nullptr, "http://192.168.0.1/"},
        {"http://1.2.3.4./", nullptr, "http://1.2.3.4/"},
        {"http://1.2.3.4.com/", nullptr, "http://1.2.3.4.com/"},
        {"http://[0:0:0:0:0:0:0:1]/", nullptr, "http://[::1]/"},
        {"http://[2001:DB8:0:0:1:0:0:1]:8080/", nullptr, "http://[2001:db8::1:0:0:1]:8080/"},
        {"http://[::ffff:192.168.0.1]/", nullptr, "http://[::ffff:c0a8:1]/"},
        {"http://example.com:80/", nullptr, "http://example.com/"},
        {"https://example.com:80/", nullptr, "https://example.com:80/"},
        {"wss://h:443/", nullptr, "wss://h/"},
        {"ftp://h:21/", nullptr, "ftp://h/"},
        {"https://example.com:/", nullptr, "https://example.com/"},
        {"http://h:00080/", nullptr, "http://h/"},
        {"https://example.com/a\x01|}^`\"<>", nullptr, "https://example.com/a%01|%7D%5E%60%22%3C%3E"},
        {"https://example.com/100%/%zz/%41", nullptr, "https://example.com/100%/%zz/%41"},
        {"https://example.com/?q=a b&c='d'<>#f g`", nullptr,
         "https://example.com/?q=a%20b&c=%27d%27%3C%3E#f%20g%60"},
        {"https://example.com/é?é#é", nullptr, "https://example.com/%C3%A9?%C3%A9#%C3%A9"},
        {"https://example.com/a/./b/../c/%2e/%2E%2e/d", nullptr, "https://example.com/a/d"},
        {"https://example.com/a/..", nullptr, "https://example.com/"},
        {"https://example.com/a/.", nullptr, "https://example.com/a/"},
        {"MAILTO:Someone@Example.com?subject=Hi there", nullptr,
         "mailto:Someone@Example.com?subject=Hi%20there"},
        {"javascript:alert(1)", nullptr, "javascript:alert(1)"},
        {"javascript:void(0) #x", nullptr, "javascript:void(0)%20#x"},
        {"urn:isbn:0451450523", nullptr, "urn:isbn:0451450523"},
        {"data:text/plain,a b\x7f", nullptr, "data:text/plain,a b%7F"},
        {"sc://User:Pw@Host.EXAMPLE:99/p?'", nullptr, "sc://User:Pw@Host.EXAMPLE:99/p?'"},
        {"sc://ünï/", nullptr, "sc://%C3%BCn%C3%AF/"},
        {"sc:/a/..//p", nullptr, "sc:/.//p"},
        {"x", kPage, "https://example.com/dir/x"},
        {"../../../x", kPage, "https://example.com/x"},
        {"?q", kPage, "https://example.com/dir/page.html?q"},
        {"", kPage, "https://example.com/dir/page.html?x"},
        {"\\\\cdn.example\\i.png", kPage, "https://cdn.example/i.png"},
        {"https:x", kPage, "https://example.com/dir/x"},
        {"http:x", kPage, "http://x/"},
        {"/x", "https://u:p@example.com:8443/a", "https://u:p@example.com:8443/x"},
        {"#f", "mailto:a@b", "mailto:a@b#f"},
        {"x", "sc://h/a/b", "sc://h/a/x"},
        {"file:///C:/a/../../b", nullptr, "file:///C:/b"},
        {"file://localhost/etc", nullptr, "file:///etc"},
        {"file:c|\\x", nullptr, "file:///c:/x"},
        {"file://Host/share", nullptr, "file://host/share"},
        {"x", "file:///C:/dir/f", "file:///C:/dir/x"},
        {"/x", "file:///C:/dir/f", "file:///C:/x"},
    };
    for (const Row& row : rows) {
        const WebUrl url = resolve(row.input, row.base);
        EXPECT_TRUE(url.valid) << row.input << " -> " << url.error.toStdString();
        EXPECT_EQ(url.href, QString::fromUtf8(row.href)) << row.input;
    }
}

TEST(WebUrl, RejectsWithTheReason) {
    struct Row {
        const char* input;
        const char* base;
        const char* error;
    };
    const Row rows[] = {
        {"example.com/page", nullptr, "it has no scheme"},
        {"?q", nullptr, "it has no scheme"},
        {"x", "not a base", "it has no scheme"},
        {"x", "mailto:a@b", "it has no scheme, and \"mailto:a@b\" cannot be the base of a relative address"},
        {"http://user@/", nullptr, "it has no host"},
        {"https://:443/", nullptr, "it has no host"},
        {"http://a\x01"
         "b/",
         nullptr, "the host \"a%01b\" is not valid"},
        {"http://a%25b/", nullptr, "the host \"a%25b\" is not valid"},
        {"http://\xEF\xBB\xBF/", nullptr, "the host \"\xEF\xBB\xBF\" is not valid"}, // U+FEFF maps to nothing
        {"http://a<b/", nullptr, "the host \"a<b\" is not valid"},
        {"http://%ef%b7%90zyx.com/", nullptr, "the host \"%ef%b7%90zyx.com\" is not valid"},
        {"http://xn--a.com/", nullptr, "the host \"xn--a.com\" is not valid"},
        {"http://\xef\xb4\x90m/", nullptr, "the host \"\xef\xb4\x90m\" is not valid"},
        {"sc://a b/", nullptr, "the host \"a b\" is not valid"},
        {"file://h:80/", nullptr, "the host \"h:80\" is not valid"},
        {"http://1.2.3.256/", nullptr, "the IPv4 address \"1.2.3.256\" is not valid"},
        {"http://foo.09/", nullptr, "the IPv4 address \"foo.09\" is not valid"},
        {"http://4294967296/", nullptr, "the IPv4 address \"4294967296\" is not valid"},
        {"https://[1:2:3:4:5:6:7:8:9]/", nullptr, "the IPv6 address \"[1:2:3:4:5:6:7:8:9]\" is not valid"},
        {"https://[::1.2.3]/", nullptr, "the IPv6 address \"[::1.2.3]\" is not valid"},
        {"https://example.com:65536/", nullptr, "the port \"65536\" is out of range"},
        {"https://example.com:-1/", nullptr, "the port \"-1\" is not a number"},
    };
    for (const Row& row : rows) {
        const WebUrl url = resolve(row.input, row.base);
        EXPECT_FALSE(url.valid) << row.input << " -> " << url.href.toStdString();
        EXPECT_EQ(url.error, QString::fromUtf8(row.error)) << row.input;
    }
}

// nullptr in a text column: the component is absent (a null QString).
TEST(WebUrl, SplitsIntoComponents) {
    struct Row {
        const char* input;
        const char* scheme;
        bool special;
        const char* host;
        int port;
        const char* path;
        const char* query;
        const char* fragment;
    };
    const Row rows[] = {
        {"https://example.com", "https", true, "example.com", -1, "/", nullptr, nullptr},
        {"https://example.com/?#", "https", true, "example.com", -1, "/", "", ""},
        {"http://[::1]:80/", "http", true, "[::1]", -1, "/", nullptr, nullptr},
        {"mailto:a@b", "mailto", false, nullptr, -1, "a@b", nullptr, nullptr},
        {"file:///x", "file", true, "", -1, "/x", nullptr, nullptr},
        {"sc://", "sc", false, "", -1, "", nullptr, nullptr},
        {"sc:/.//p", "sc", false, nullptr, -1, "//p", nullptr, nullptr},
    };
    const auto same = [](const QString& actual, const char* expected) {
        return expected ? !actual.isNull() && actual == QString::fromUtf8(expected) : actual.isNull();
    };
    for (const Row& row : rows) {
        const WebUrl url = parseWebUrl(QString::fromUtf8(row.input));
        ASSERT_TRUE(url.valid) << row.input;
        EXPECT_EQ(url.scheme, QString::fromUtf8(row.scheme)) << row.input;
        EXPECT_EQ(url.isSpecial(), row.special) << row.input;
        EXPECT_TRUE(same(url.host, row.host)) << row.input << " host " << url.host.toStdString();
        EXPECT_EQ(url.port, row.port) << row.input;
        EXPECT_TRUE(same(url.path, row.path)) << row.input << " path " << url.path.toStdString();
        EXPECT_TRUE(same(url.query, row.query)) << row.input << " query " << url.query.toStdString();
        EXPECT_TRUE(same(url.fragment, row.fragment))
            << row.input << " fragment " << url.fragment.toStdString();
    }
}

// Addresses said to be written as the parser writes them are; each of the
// others differs from its parse in one way, or might.
TEST(WebUrl, WrittenAsParsedOnlyWhenThePartBeforeTheFragmentReadsBack) {
    const struct {
        const char* href;
        bool written;
    } rows[] = {
        {"https://docs.example/a/b-c_d.html?q=1&r=%20#frag ment", true},
        {"http://a.b-c.example/x/..y/.z", true},
        {"https://example.com/", true},
        {"https://example.com", false},      // the parser adds the "/"
        {"https://Example.com/", false},     // lower-cased
        {"HTTPS://example.com/", false},     // lower-cased
        {"https://example.com:443/", false}, // the default port goes
        {"https://1.2.3.4/", false},         // an IPv4 host
        {"https://a.0x10/", false},          // so is this
        {"https://a..b/", false},            // an empty label
        {"https://xn--bcher-kva.example/", false},
        {"https://example.com/a/./b", false}, // dot parts go
        {"https://example.com/a/..", false},
        {"https://example.com/a/%2e%2e/b", false},
        {"https://example.com/a b", false},  // escaped
        {"https://example.com/a\\b", false}, // a slash
        {"https://example.com/\xC3\xA9", false},
        {"https://example.com/a\tb", false}, // dropped
        {"https://example.com/?a'b", false}, // escaped in a query
        {"https://example.com/a^b", false},  // escaped in a path
        {"//example.com/", false},
        {"ftp://example.com/", false},
    };
    for (const auto& row : rows) {
        const QString href = QString::fromUtf8(row.href);
        const qsizetype written = writtenAsParsed(href);
        EXPECT_EQ(written > 0, row.written) << row.href;
        if (written)
            EXPECT_EQ(parseWebUrl(href).hrefWithoutFragment(), QStringView(href).first(written)) << row.href;
    }
}

// Megabyte inputs of one repeated piece: each gets its verdict (a stage that
// went quadratic would time the test out) and a message of readable length.
TEST(WebUrl, LongRepetitiveInputKeepsItsVerdict) {
    struct Row {
        const char* prefix;
        const char* unit;
        const char* suffix;
        bool valid;
        const char* startsWith; // of the href, or of the error
    };
    const Row rows[] = {
        {"http://a/", "../", "x", true, "http://a/x"},
        {"http://a/", "b/", "", true, "http://a/b/b/"},
        {"http://", "@", "h/", true, "http://%40%40"},
        {"http://", "a.", "", true, "http://a.a."},
        {"http://", "ü.", "", true, "http://xn--tda.xn--tda."},
        {"http://", "%41", "/", true, "http://aaa"},
        {"a:", " ", "?", true, "a:   "},
        {"https://[", ":", "]/", false, "the IPv6 address \"[:::"},
        {"https://h:", "9", "/", false, "the port \"999"},
        {"http://", "1.", "", false, "the IPv4 address \"1.1."},
        {"", "a", "/", false, "it has no scheme"},
    };
    for (const Row& row : rows) {
        QString input = QString::fromUtf8(row.prefix);
        const QString unit = QString::fromUtf8(row.unit);
        for (int i = 0; i < (1 << 17); ++i)
            input += unit;
        input += QString::fromUtf8(row.suffix);
        const WebUrl url = parseWebUrl(input);
        EXPECT_EQ(url.valid, row.valid) << row.prefix << row.unit;
        EXPECT_TRUE((url.valid ? url.href : url.error).startsWith(QString::fromUtf8(row.startsWith)))
            << row.prefix << row.unit << " -> " << (url.valid ? url.href : url.error).left(80).toStdString();
        EXPECT_LT(url.error.size(), 200);
    }
}

// A valid address serialises to printable ASCII that reads back to itself.
TEST(WebUrl, AnyAcceptedAddressReadsBackToItself) {
    const char* const pieces[] = {"http:", "file:", "sc:",       "//",  "/",    "\\",   "@",  ":",
                                  "[",     "]",     "?",         "#",   "%",    "%2e",  ".",  "..",
                                  "0x",    "1",     "9",         "a",   "ü",    "xn--", " ",  "\t",
                                  "|",     "C:",    "localhost", "%41", "\x7f", "。",   "::", "%ef%b4%90"};
    const WebUrl bases[] = {parseWebUrl(u"https://u:p@example.com:8443/a/b?q#f"),
                            parseWebUrl(u"file:///C:/x/y"), parseWebUrl(u"sc:/p/q"),
                            parseWebUrl(u"mailto:a@b")};
    std::mt19937 random(20240607);
    for (int i = 0; i < 4000; ++i) {
        QString input;
        for (int n = int(random() % 12); n > 0; --n)
            input += QString::fromUtf8(pieces[random() % std::size(pieces)]);
        const WebUrl& base = bases[random() % std::size(bases)];
        for (const WebUrl& url : {parseWebUrl(input), parseWebUrl(input, &base)}) {
            if (!url.valid) {
                EXPECT_FALSE(url.error.isEmpty()) << input.toStdString();
                continue;
            }
            const bool printable = std::all_of(url.href.begin(), url.href.end(), [](QChar c) {
                return c.unicode() >= 0x20 && c.unicode() < 0x7F;
            });
            EXPECT_TRUE(printable) << input.toStdString() << " -> " << url.href.toStdString();
            const WebUrl again = parseWebUrl(url.href);
            EXPECT_EQ(again.href, url.href) << input.toStdString() << " -> " << again.error.toStdString();
            EXPECT_EQ(again.host, url.host) << input.toStdString();
            EXPECT_EQ(again.path, url.path) << input.toStdString();
        }
    }
}

} // namespace
