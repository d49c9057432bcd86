// The book reader on the real libraries, with small books made here: each format's lines,
// chapters, languages and metadata, and a table of the bad books it must refuse in one sentence.
#include "BookFixtures.h"
#include "BookParser.h"
#include "Markup.h"
#include "QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

using fixtures::PdfText;
using platform::BookFormat;

namespace {

// Reads the bytes with a fresh BookParser each time, so no state carries over from one test to the
// next.
platform::Book Read(const QByteArray &bytes, BookFormat format)
{
    books::BookParser parser;
    // The empty third argument is the keep-going callback; the Stopping test passes a real one.
    return parser.Read(bytes, format, {});
}

// Builds META-INF/container.xml, whose rootfile full-path tells the reader where the package
// document is, by default OEBPS/content.opf.
std::string Container(const std::string &opf = "OEBPS/content.opf")
{
    return R"(<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">)"
           R"(<rootfiles><rootfile full-path=")" + opf + R"(" media-type="application/oebps-package+xml"/></rootfiles></container>)";
}

// Wraps a body, and optionally a head, in an XHTML 1.1 page with the epub namespace declared, so
// that the epub:type attributes in nav documents are namespaced.
std::string Xhtml(const std::string &body, const std::string &head = "<title>t</title>")
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" )"
           R"("http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd"><html xmlns="http://www.w3.org/1999/xhtml" )"
           R"(xmlns:epub="http://www.idpf.org/2007/ops"><head>)" + head + "</head><body>" + body + "</body></html>";
}

// An EPUB 2 with only an NCX, its own table of contents page in the spine, and an image.
std::vector<std::pair<std::string, std::string>> Epub2(const std::string &chapterOne = "")
{
    // The manifest names the second chapter c%202.xhtml while its zip entry is "c 2.xhtml", so the
    // reader must percent-decode hrefs to find it. The guide marks text/toc.xhtml as the contents
    // page, and the expected lines leave it out although the spine lists it first.
    const std::string opf = R"(<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="2.0">)"
        R"(<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Two Rivers</dc:title>)"
        R"(<dc:creator>Ann Author</dc:creator><dc:language>en_GB</dc:language></metadata><manifest>)"
        R"(<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>)"
        R"(<item id="toc" href="text/toc.xhtml" media-type="application/xhtml+xml"/>)"
        R"(<item id="c1" href="text/c1.xhtml" media-type="application/xhtml+xml"/>)"
        R"(<item id="c2" href="text/c%202.xhtml" media-type="application/xhtml+xml"/>)"
        R"(<item id="img" href="a.png" media-type="image/png"/></manifest>)"
        R"(<spine toc="ncx"><itemref idref="toc"/><itemref idref="c1"/><itemref idref="c2"/></spine>)"
        R"(<guide><reference type="toc" href="text/toc.xhtml" title="Contents"/></guide></package>)";
    // The second navPoint sits inside the first and points at the #second anchor, so both a nested
    // entry and a fragment must become chapter lines.
    const std::string ncx = R"(<?xml version="1.0"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1">)"
        R"(<navMap><navPoint id="a"><navLabel><text>One</text></navLabel><content src="text/c1.xhtml"/>)"
        R"(<navPoint id="b"><navLabel><text>Two</text></navLabel><content src="text/c%202.xhtml#second"/></navPoint>)"
        R"(</navPoint></navMap></ncx>)";
    // Entry order matters: mimetype comes first, as the EPUB container format requires, and
    // Epub2With inserts after it.
    return {{"mimetype", "application/epub+zip"},
            {"META-INF/container.xml", Container()},
            {"OEBPS/content.opf", opf},
            {"OEBPS/toc.ncx", ncx},
            {"OEBPS/text/toc.xhtml", Xhtml("<p>Contents</p><p><a href='c1.xhtml'>One</a></p>")},
            {"OEBPS/text/c1.xhtml",
             chapterOne.empty()
                 ? Xhtml("<h1>Chapter One</h1><p>First <em>para</em>graph &amp; more&nbsp;here.</p>"
                         "<p><img src='../a.png' alt='A map'/> See <span xml:lang='fr'>le fleuve</span> today.</p>"
                         "<ul><li>item one</li><li>item two</li></ul><table><tr><td>a</td><td>b</td></tr></table>")
                 : chapterOne},
            {"OEBPS/text/c 2.xhtml", Xhtml("<p>Intro to two.</p><h2 id='second'>Part Two</h2><p>Text.</p><script>x()</script>")},
            {"OEBPS/a.png", "not really a picture"}};
}

// Replaces every entry with the given name, or adds the entry right after mimetype when none has
// it, so that mimetype stays the first entry in the zip.
QByteArray Epub2With(const std::string &name, const std::string &content)
{
    auto entries = Epub2();
    bool replaced = false;
    for (auto &entry : entries)
        if (entry.first == name) {
            entry.second = content;
            replaced = true;
        }
    if (!replaced)
        entries.insert(entries.begin() + 1, {name, content});
    return fixtures::Zip(entries);
}

// Drops the named entry while leaving the manifest and spine untouched, so they point at a file
// the zip does not hold.
QByteArray Epub2Without(const std::string &name)
{
    auto entries = Epub2();
    std::erase_if(entries, [&](const auto &entry) { return entry.first == name; });
    return fixtures::Zip(entries);
}

TEST(Epub, Version2WithOnlyAnNcx)
{
    // The entities decode (&amp; to &, &nbsp; to a plain space), inline tags join without a space
    // ("para"+"graph"), the image's alt text takes its place, list items become separate lines,
    // table cells join with a space, and the script's text is dropped.
    const platform::Book book = Read(fixtures::Zip(Epub2()), BookFormat::Epub);
    ASSERT_EQ(book.error, QString());
    EXPECT_EQ(book.lines, QStringList({"Chapter One", "First paragraph & more here.", "A map See le fleuve today.",
                                       "item one", "item two", "a b", "Intro to two.", "Part Two", "Text."}));
    EXPECT_EQ(book.chapterLines, (std::vector<int>{0, 7})) << "each table of contents entry at the line it links to";
    EXPECT_EQ(book.info.title, QStringLiteral("Two Rivers"));
    EXPECT_EQ(book.info.author, QStringLiteral("Ann Author"));
    // en_GB comes out lowercased and with a hyphen, as en-gb.
    EXPECT_EQ(book.info.language, QStringLiteral("en-gb"));
    ASSERT_EQ(book.languages.size(), 1u);
    EXPECT_EQ(book.languages[0].line, 2);
    EXPECT_EQ(book.lines[2].mid(book.languages[0].span.start, book.languages[0].span.length), QStringLiteral("le fleuve"));
    EXPECT_EQ(book.languages[0].span.language, QStringLiteral("fr"));
}

TEST(Epub, Version3WithOnlyANavDocument)
{
    const std::string opf = R"(<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0">)"
        R"(<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Nav Book</dc:title><dc:language>de</dc:language></metadata>)"
        R"(<manifest><item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>)"
        R"(<item id="a" href="a.xhtml" media-type="application/xhtml+xml"/><item id="b" href="b.xhtml" media-type="application/xhtml+xml"/>)"
        R"(</manifest><spine><itemref idref="nav"/><itemref idref="a"/><itemref idref="b"/></spine></package>)";
    // The landmarks nav comes first and points at b.xhtml, so the reader must pick the nav whose
    // epub:type is toc and not just the first nav it finds.
    const std::string nav = Xhtml(R"(<nav epub:type="landmarks"><ol><li><a href="b.xhtml">Landmark</a></li></ol></nav>)"
                                  R"(<nav epub:type="toc"><h1>Inhalt</h1><ol><li><a href="a.xhtml">Anfang</a></li>)"
                                  R"(<li><a href="b.xhtml#end">Ende</a></li></ol></nav>)");
    const QByteArray epub = fixtures::Zip({{"mimetype", "application/epub+zip"},
                                           {"META-INF/container.xml", Container("content.opf")},
                                           {"content.opf", opf},
                                           {"nav.xhtml", nav},
                                           {"a.xhtml", Xhtml("<section><h1>Anfang</h1><p>Es war einmal.</p></section>")},
                                           {"b.xhtml", Xhtml("<p>Mitte.</p><h1 id='end'>Ende</h1><p>Aus.</p>")}});
    const platform::Book book = Read(epub, BookFormat::Epub);
    ASSERT_EQ(book.error, QString());
    EXPECT_EQ(book.lines, QStringList({"Anfang", "Es war einmal.", "Mitte.", "Ende", "Aus."}))
        << "the nav document, being the table of contents, is not read";
    EXPECT_EQ(book.chapterLines, (std::vector<int>{0, 3}));
    EXPECT_EQ(book.info.language, QStringLiteral("de"));
}

struct AnchorRow {
    const char *label;
    // The label of each row tells where the #second anchor sits; marked is the line that the
    // chapter entry must land on.
    const char *body; // of the file the second entry of the table of contents points into, at #second
    const char *marked;
};

TEST(Epub, AnAnchorMarksTheLineOfItsOwnElement)
{
    const AnchorRow rows[] = {
        {"loose text before the heading", "Loose words<h2 id='second'>Part Two</h2><p>Text.</p>", "Part Two"},
        {"loose text before a section holding the heading",
         "Loose words<section id='second'><h2>Part Two</h2><p>Text.</p></section>", "Part Two"},
        {"loose text before an empty anchor block", "Loose words<div id='second'/><p>Part Two</p>", "Part Two"},
        {"an anchor inside a paragraph marks that paragraph", "<p>Before.</p><p>Part <a id='second'/>Two</p>", "Part Two"},
        {"an anchor after loose text, within it", "Loose <span id='second'>words</span><p>Part Two</p>", "Loose words"},
    };
    for (const AnchorRow &r : rows) {
        // Each row replaces only the second chapter's file, so chapterLines[1] comes from the NCX
        // entry that points at c 2.xhtml#second.
        const platform::Book book = Read(Epub2With("OEBPS/text/c 2.xhtml", Xhtml(r.body)), BookFormat::Epub);
        ASSERT_EQ(book.error, QString()) << r.label;
        ASSERT_EQ(book.chapterLines.size(), 2u) << r.label;
        // value() gives an empty string for an index out of range, so a wrong chapter line fails
        // the check instead of reading past the list.
        EXPECT_EQ(book.lines.value(book.chapterLines[1]), QString::fromLatin1(r.marked)) << r.label;
    }
}

TEST(Html, BrokenMarkupStillReadsInOrderWithHeadingsAsChapters)
{
    // The page leaves tags unclosed (p, b, td, the body and html), puts a lang on a p inside a
    // div, and ends with a named entity and a numeric one outside any element, so the HTML reader
    // has to recover the way a browser does.
    const QByteArray page = "<html lang=de><head><title>Kaputt</title><meta name=author content='Max M'><style>p{}</style>"
                            "</head><body><h1>Erster Teil</h1><p>Ein <b>fetter Satz<p>Noch einer<br>und weiter"
                            "<h2>Zweiter Teil</h2><div><p lang=en-US>Hello there</div><h4>Klein</h4><pre>a  b\nc</pre>"
                            "<table><tr><th>x<td>y</table>&auml;&#8212;";
    const platform::Book book = Read(page, BookFormat::Html);
    ASSERT_EQ(book.error, QString());
    // <br> and the newline inside <pre> both split lines, the double space in "a  b" collapses to
    // one, th and td join as "x y", and &auml;&#8212; decode to ä and an em dash.
    EXPECT_EQ(book.lines, QStringList({"Erster Teil", "Ein fetter Satz", "Noch einer", "und weiter", "Zweiter Teil",
                                       "Hello there", "Klein", "a b", "c", "x y", "\u00E4\u2014"}));
    EXPECT_EQ(book.chapterLines, (std::vector<int>{0, 4})) << "h1 to h3 only";
    EXPECT_EQ(book.info.title, QStringLiteral("Kaputt"));
    EXPECT_EQ(book.info.author, QStringLiteral("Max M"));
    EXPECT_EQ(book.info.language, QStringLiteral("de"));
    ASSERT_EQ(book.languages.size(), 1u);
    EXPECT_EQ(book.languages[0].line, 5);
    EXPECT_EQ(book.languages[0].span.language, QStringLiteral("en-us"));
    EXPECT_EQ(book.languages[0].span.length, 11);
}

TEST(Html, AWindows1252PageIsReadInItsOwnCharacterSet)
{
    // The bytes E9, 93 and 94 are not valid UTF-8, so only the declared windows-1252 charset turns
    // them into é and curly quotes.
    const platform::Book page =
        Read("<html><head><meta charset=windows-1252></head><body><p>caf\xE9 \x93quoted\x94</p>", BookFormat::Html);
    EXPECT_EQ(page.lines, QStringList({"caf\u00E9 \u201Cquoted\u201D"}));
    // The Markdown note declares no charset and is not valid UTF-8, yet é is still expected rather
    // than a replacement character.
    const platform::Book notes = Read("# Caf\xE9\n", BookFormat::Markdown);
    EXPECT_EQ(notes.lines, QStringList({"Caf\u00E9"}));
}

TEST(Markdown, BothHeadingStylesAndFrontMatter)
{
    // The front matter's title is quoted because it holds a colon. The body mixes setext headings
    // (=== and ---) with ATX ones that have closing hashes, a fenced code block, an image, an
    // entity and a block of raw HTML.
    const QByteArray text = "---\ntitle: \"Notes: A Life\"\nauthor: Bo\nlang: sv\n---\n"
                            "Setext One\n==========\n\ntext *here*\nwraps.\n\n## ATX Two ##\n\n- a\n- b\n\n"
                            "```\ncode 1\ncode 2\n```\n\n#### Deep\n\n![alt words](x.png) &amp; done\n\n<div>raw html</div>\n\n"
                            "Setext Three\n---\n";
    const platform::Book book = Read(text, BookFormat::Markdown);
    ASSERT_EQ(book.error, QString());
    // Soft-wrapped lines of a paragraph join with a space, emphasis marks drop, the fenced code
    // keeps one line per source line, the image gives its alt text, and the raw <div> block gives
    // no line at all.
    EXPECT_EQ(book.lines, QStringList({"Setext One", "text here wraps.", "ATX Two", "a", "b", "code 1", "code 2", "Deep",
                                       "alt words & done", "Setext Three"}));
    EXPECT_EQ(book.chapterLines, (std::vector<int>{0, 2, 9}));
    EXPECT_EQ(book.info.title, QStringLiteral("Notes: A Life"));
    EXPECT_EQ(book.info.author, QStringLiteral("Bo"));
    EXPECT_EQ(book.info.language, QStringLiteral("sv"));
}

struct FrontMatterRow {
    const char *label;
    const char *text;
    QStringList lines;
    const char *title;
};

TEST(Markdown, FrontMatterOnlyWhenItIsClosedAndReadsAsYaml)
{
    // Rows: a block is front matter only when it starts the first line, is closed by --- or ...,
    // and every line in it is a YAML key, a comment, an indented value or blank. Otherwise its
    // lines read as body text, with a --- taken as a rule, and nothing becomes the title.
    const FrontMatterRow rows[] = {
        {"keys, a comment, a list, a nested map, a folded value and blanks",
         "---\ntitle: 'Real Title'\n# a comment\ntags:\n  - one\n  - two\nsite:\n  name: Not The Title\n"
         "summary: >\n  folded text\n  more of it\n\nauthor: Al\n---\nBody.\n",
         {"Body."}, "Real Title"},
        {"closed by three dots", "---\ntitle: Dots\n...\nBody.\n", {"Body."}, "Dots"},
        {"a rule, prose and a rule: nothing swallowed", "---\nA story begins.\n\n---\nMore.\n",
         {"A story begins.", "More."}, ""},
        {"prose among the keys: no front matter and no title", "---\ntitle: Not This\nSome prose here.\n\n---\nMore.\n",
         {"title: Not This Some prose here.", "More."}, ""},
        {"no closing line: no title taken", "---\ntitle: Lost\nauthor: Nobody\n\nText.\n",
         {"title: Lost author: Nobody", "Text."}, ""},
        {"not at the very start", "\n---\ntitle: Late\n\n---\nText.\n", {"title: Late", "Text."}, ""},
        {"a colon with no blank after it is no key", "---\nsee http://example.org\n---\nText.\n",
         {"see http://example.org", "Text."}, ""},
    };
    // An empty title in a row means that no title must be taken; QString::fromLatin1("") compares
    // equal to the empty title.
    for (const FrontMatterRow &r : rows) {
        const platform::Book book = Read(QByteArray(r.text), BookFormat::Markdown);
        EXPECT_EQ(book.error, QString()) << r.label;
        EXPECT_EQ(book.lines, r.lines) << r.label;
        EXPECT_EQ(book.info.title, QString::fromLatin1(r.title)) << r.label;
    }
}

struct NothingRow {
    const char *label;
    QByteArray bytes;
    BookFormat format;
};

TEST(Markdown, NothingToReadIsNoLinesAndNoError)
{
    // Empty input, input with only metadata and input with only markup each give an empty book
    // with no error, unlike the PDF with no text in BadBooks, which is refused.
    const NothingRow rows[] = {
        {"an empty note", "", BookFormat::Markdown},
        {"front matter alone", "---\ntitle: Only\n---\n", BookFormat::Markdown},
        {"raw HTML alone", "<div>hidden</div>\n", BookFormat::Markdown},
        {"an empty page", "", BookFormat::Html},
        {"a page of blanks", " \n\t\n", BookFormat::Html},
        {"a page of markup alone", "<html><head><title>T</title></head><body></body></html>", BookFormat::Html},
    };
    for (const NothingRow &r : rows) {
        const platform::Book book = Read(r.bytes, r.format);
        EXPECT_EQ(book.error, QString()) << r.label;
        EXPECT_TRUE(book.lines.isEmpty()) << r.label;
    }
}

// Two pages with a running header and a page number, a word hyphenated across a line end, a
// paragraph going on over the page break, and an outline.
QByteArray SamplePdf()
{
    // Justified body text: a paragraph's lines are about as long as each other, its last one
    // shorter.
    const std::vector<std::vector<PdfText>> pages = {
        {{72, 760, 9, "The Sample Book"}, {300, 30, 9, "1"}, {72, 700, 18, "Chapter One"},
         {72, 670, 11, "This first paragraph tells of the read-"}, {72, 656, 11, "ing of books by ear, and it goes on to"},
         {72, 642, 11, "its end here."}, {72, 614, 11, "A second paragraph starts after a gap"},
         {72, 600, 11, "and it runs on and on to the foot of the"}},
        {{72, 760, 9, "The Sample Book"}, {300, 30, 9, "2"}, {72, 700, 11, "next page without a break."},
         {72, 660, 18, "Chapter Two"}, {72, 630, 11, "The well-known end."}},
    };
    fixtures::PdfOptions options;
    // The outline names pages 0 and 1, but the expected chapter lines are the lines of the
    // headings on those pages, 0 and 3.
    options.outline = {{"Chapter One", 0}, {"Chapter Two", 1}};
    options.title = "Sample";
    return fixtures::Pdf(pages, options);
}

TEST(Pdf, ParagraphsWithoutRunningHeadersPageNumbersOrHyphens)
{
    // Expected: "The Sample Book" and the lone page numbers vanish from both pages, "read-" and
    // "ing" join into "reading", the second paragraph runs across the page break into one line,
    // and the hyphen inside "well-known" stays.
    const platform::Book book = Read(SamplePdf(), BookFormat::Pdf);
    ASSERT_EQ(book.error, QString());
    EXPECT_EQ(book.lines,
              QStringList({"Chapter One", "This first paragraph tells of the reading of books by ear, and it goes on to its end here.",
                           "A second paragraph starts after a gap and it runs on and on to the foot of the next page "
                           "without a break.",
                           "Chapter Two", "The well-known end."}));
    EXPECT_EQ(book.chapterLines, (std::vector<int>{0, 3}));
    EXPECT_EQ(book.info.title, QStringLiteral("Sample"));
}

TEST(Pdf, WordsAtAPageEdgeThatOnlyLookLikeRomanNumeralsAreKept)
{
    const std::vector<std::vector<PdfText>> pages = {
        {{72, 700, 11, "The first page says this."}, {72, 500, 11, "I did."}, {300, 30, 9, "ii"}},
        {{72, 700, 11, "Civil"}, {72, 500, 11, "The end came."}, {300, 30, 9, "iii"}},
    };
    const platform::Book book = Read(fixtures::Pdf(pages), BookFormat::Pdf);
    ASSERT_EQ(book.error, QString());
    EXPECT_EQ(book.lines, QStringList({"The first page says this.", "I did.", "Civil", "The end came."}))
        << "the page numbers go, the words stay";
}

struct BadRow {
    const char *label;
    QByteArray bytes;
    BookFormat format;
    const char *error;
};

TEST(BadBooks, EachIsRefusedInOneSentence)
{
    // The good EPUB is the base for the truncated row, which keeps its first half.
    const QByteArray good = fixtures::Zip(Epub2());
    const std::string aes = R"(<encryption xmlns="urn:oasis:names:tc:opendocument:xmlns:container" )"
                            R"(xmlns:enc="http://www.w3.org/2001/04/xmlenc#"><enc:EncryptedData><enc:EncryptionMethod )"
                            R"(Algorithm="http://www.w3.org/2001/04/xmlenc#aes128-cbc"/><enc:CipherData><enc:CipherReference )"
                            R"(URI="OEBPS/text/c1.xhtml"/></enc:CipherData></enc:EncryptedData></encryption>)";
    // Each row must give exactly its sentence and no lines or chapters. A missing spine part is
    // named by its decoded path, with a space rather than %20, and a PDF whose only text is page
    // numbers counts as one with no text.
    const BadRow rows[] = {
        {"a broken zip", QByteArray("PK\x03\x04", 4) + QByteArray(300, 'x'), BookFormat::Epub,
         "This book is damaged, and Velnor cannot read it."},
        {"a truncated zip", good.first(good.size() / 2), BookFormat::Epub, "This book is damaged, and Velnor cannot read it."},
        {"a zip that is not an EPUB", fixtures::Zip({{"mimetype", "application/zip"}, {"a.txt", "hi"}}), BookFormat::Epub,
         "This file is named as an EPUB book, but it is not one, and Velnor cannot read it."},
        {"a spine item that is missing", Epub2Without("OEBPS/text/c 2.xhtml"), BookFormat::Epub,
         "This book is missing a part, OEBPS/text/c 2.xhtml, and Velnor cannot read it."},
        {"malformed XML", Epub2With("OEBPS/text/c1.xhtml", "<html><body><p>unclosed</body></html>"), BookFormat::Epub,
         "This book's file OEBPS/text/c1.xhtml is not well-formed, and Velnor cannot read it."},
        {"DRM", Epub2With("META-INF/encryption.xml", aes), BookFormat::Epub,
         "This book is locked with DRM, and Velnor cannot read it."},
        {"a rights file (Adobe DRM)", Epub2With("META-INF/rights.xml", "<rights/>"), BookFormat::Epub,
         "This book is locked with DRM, and Velnor cannot read it."},
        {"a password-protected PDF", fixtures::Pdf({{{72, 700, 11, "secret"}}}, {{}, true, {}}), BookFormat::Pdf,
         "This PDF is locked with a password, and Velnor cannot read it."},
        {"a PDF with no text layer", fixtures::Pdf({{}, {}}), BookFormat::Pdf, "This PDF has no text, only page images."},
        {"a PDF whose only text is its page numbers", fixtures::Pdf({{{300, 30, 9, "1"}}, {{300, 30, 9, "2"}}}),
         BookFormat::Pdf, "This PDF has no text, only page images."},
        {"a damaged PDF", "%PDF-1.4\ngarbage", BookFormat::Pdf, "This PDF is damaged, and Velnor cannot read it."},
    };
    for (const BadRow &r : rows) {
        const platform::Book book = Read(r.bytes, r.format);
        EXPECT_EQ(book.error, QString::fromUtf8(r.error)) << r.label;
        EXPECT_TRUE(book.lines.isEmpty()) << r.label;
        EXPECT_TRUE(book.chapterLines.empty()) << r.label;
    }
}

TEST(BadBooks, FontObfuscationIsNoDrm)
{
    // The only method in this encryption.xml is the IDPF embedding algorithm, which is used for
    // fonts, so the book must still read.
    const std::string fonts = R"(<encryption xmlns="urn:oasis:names:tc:opendocument:xmlns:container" )"
                              R"(xmlns:enc="http://www.w3.org/2001/04/xmlenc#"><enc:EncryptedData><enc:EncryptionMethod )"
                              R"(Algorithm="http://www.idpf.org/2008/embedding"/></enc:EncryptedData></encryption>)";
    const platform::Book book = Read(Epub2With("META-INF/encryption.xml", fonts), BookFormat::Epub);
    EXPECT_EQ(book.error, QString());
    EXPECT_FALSE(book.lines.isEmpty());
}

TEST(Hardening, NoExternalEntityNoEntityBombNoZipBomb)
{
    // An external entity naming a local file, and a billion laughs: neither is expanded.
    const std::string hostile =
        R"(<?xml version="1.0"?><!DOCTYPE html [<!ENTITY ext SYSTEM "file:///etc/passwd">)"
        R"(<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">)"
        R"(<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">)"
        R"(<!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;"><!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">]>)"
        R"(<html xmlns="http://www.w3.org/1999/xhtml"><body><p>Start &ext; &g;&g;&g;&g;&g;&g;&g;&g; end</p></body></html>)";
    // Entity sizes grow by ten at each level: a is 10 characters, b 100, and so on to g at 10^7,
    // so the eight &g; would give 8×10^7 characters if expanded; the checks require under 2000 and
    // no contents of the named file.
    const platform::Book entities = Read(Epub2With("OEBPS/text/c1.xhtml", hostile), BookFormat::Epub);
    EXPECT_FALSE(entities.lines.join(QString()).contains(QStringLiteral("root:")));
    EXPECT_LT(entities.lines.join(QString()).size(), 2000);

    // 300 MB of zeros deflate to about 300 KB: unpacking stops at the cap.
    const std::string zeros(size_t(300) << 20, '\0');
    const platform::Book bomb = Read(Epub2With("OEBPS/text/c1.xhtml", zeros), BookFormat::Epub);
    EXPECT_EQ(bomb.error, QStringLiteral("This book unpacks to more than Velnor will read, and Velnor cannot read it."));
}

TEST(Hardening, ManyTinyElementsAreRefusedBeforeTheirTreeIsBuilt)
{
    // A million "<p>a</p>" and one more: 8 MB that deflate to a few kilobytes.
    std::string tiny;
    // i runs from 0 through kPerDocument / 2 inclusive, so kPerDocument / 2 + 1 copies of the
    // 8-byte "<p>a</p>".
    for (qsizetype i = 0; i <= books::ElementBudget::kPerDocument / 2; ++i)
        tiny += "<p>a</p>";
    const QByteArray epub = Epub2With("OEBPS/text/c1.xhtml", Xhtml(tiny));
    // Keeps the input small, so that the refusal must come from counting elements and not from the
    // unpacked size cap.
    ASSERT_LT(epub.size(), 200 * 1024);
    const platform::Book bomb = Read(epub, BookFormat::Epub);
    EXPECT_EQ(bomb.error, QStringLiteral("This book is damaged, and Velnor cannot read it."));
    EXPECT_TRUE(bomb.lines.isEmpty());
    const platform::Book page = Read(QByteArray::fromStdString("<html><body>" + tiny), BookFormat::Html);
    // The same markup as a plain web page gets its own sentence rather than the EPUB's "damaged"
    // one.
    EXPECT_EQ(page.error, QStringLiteral("This web page is too big for Velnor to read."));
    EXPECT_TRUE(page.lines.isEmpty());
}

TEST(Hardening, TheElementBudgetHoldsPerDocumentAndPerBook)
{
    struct Step {
        const char *document;
        bool taken;
    };
    // With perDocument 3 and perBook 5, the rows count one per tag: 2, 1 and 0 stay within both
    // limits; 4 breaks the document's; exactly 3 is taken; 3 + 2 reaches the book's 5, and <f>
    // would make 6.
    const struct {
        const char *label;
        std::vector<Step> steps;
    } rows[] = {
        {"documents within both limits", {{"<a><b>", true}, {"<c>x", true}, {"no markup", true}}},
        {"one document over its limit", {{"<a><b><c><d>", false}}},
        {"a document at its limit", {{"<a><b><c>", true}}},
        {"the book over its limit", {{"<a><b><c>", true}, {"<d><e>", true}, {"<f>", false}}},
    };
    for (const auto &r : rows) {
        // A new budget per row, since Take keeps a running total for the book.
        books::ElementBudget budget;
        budget.perDocument = 3;
        budget.perBook = 5;
        for (const Step &step : r.steps)
            EXPECT_EQ(budget.Take(QByteArrayView(step.document)), step.taken) << r.label << ": " << step.document;
    }
}

TEST(Stopping, KeepGoingFalseStopsBetweenParts)
{
    books::BookParser parser;
    int asked = 0;
    // The callback returns true on the first call (1 < 2) and false on the second (2 < 2); the
    // book is expected marked stopped, with nothing read and no third call.
    const platform::Book book = parser.Read(fixtures::Zip(Epub2()), BookFormat::Epub, [&] { return ++asked < 2; });
    EXPECT_TRUE(book.stopped);
    EXPECT_TRUE(book.lines.isEmpty());
    EXPECT_EQ(asked, 2);
}

} // namespace
