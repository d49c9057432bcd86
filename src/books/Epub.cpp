// EPUB 2 and 3: a zip holding a package document (metadata, manifest, spine) and XHTML files.
// The spine gives the reading order; the table of contents (the EPUB 3 nav document, else the
// NCX) gives the chapters, each at the line its link points to.

#include "Formats.h"
#include "LineBuilder.h"
#include "Markup.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QUrl>
#include <libxml/tree.h>
#include <zip.h>

namespace books {

namespace {

const char *const kDamaged = "This book is damaged, and Velnor cannot read it.";
const char *const kNotEpub = "This file is named as an EPUB book, but it is not one, and Velnor cannot read it.";
const char *const kDrm = "This book is locked with DRM, and Velnor cannot read it.";
const char *const kMissingPart = "This book is missing a part, %1, and Velnor cannot read it.";
const char *const kBadXml = "This book's file %1 is not well-formed, and Velnor cannot read it.";
const char *const kTooBig = "This book unpacks to more than Velnor will read, and Velnor cannot read it.";

// All the text unpacked from one book: far above any real book, far below what a zip bomb
// would make of a few kilobytes.
constexpr qint64 kMaxUnpacked = qint64(256) << 20;

// Font obfuscation, which hides fonts and not the text.
bool IsFontObfuscation(const QString &algorithm)
{
    return algorithm == QLatin1String("http://www.idpf.org/2008/embedding") ||
           algorithm == QLatin1String("http://ns.adobe.com/pdf/enc#RC");
}

struct ZipFree {
    void operator()(zip_t *zip) const { zip_discard(zip); }
};

class Package {
public:
    explicit Package(platform::Book &book) : book_(book) {}
    bool Open(const QByteArray &bytes);
    bool Entry(const QString &name, QByteArray &out); // false: missing or too big (error set)
    bool Has(const QString &name) const;
    void Fail(const QString &error)
    {
        if (book_.error.isEmpty())
            book_.error = error;
    }

private:
    platform::Book &book_;
    std::unique_ptr<zip_t, ZipFree> zip_;
    qint64 unpacked_ = 0;
};

bool Package::Open(const QByteArray &bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!source) {
        Fail(QString::fromLatin1(kDamaged));
        return false;
    }
    zip_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!zip_) {
        zip_source_free(source);
        Fail(QString::fromLatin1(kDamaged));
        return false;
    }
    return true;
}

bool Package::Has(const QString &name) const { return zip_name_locate(zip_.get(), name.toUtf8().constData(), 0) >= 0; }

bool Package::Entry(const QString &name, QByteArray &out)
{
    out.clear();
    const zip_int64_t index = zip_name_locate(zip_.get(), name.toUtf8().constData(), 0);
    if (index < 0) {
        Fail(QString::fromLatin1(kMissingPart).arg(name));
        return false;
    }
    zip_file_t *file = zip_fopen_index(zip_.get(), static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        // An encrypted entry (a zip password) or a method libzip lacks.
        Fail(QString::fromLatin1(kDamaged));
        return false;
    }
    // Read in steps, trusting no size the zip claims: the cap holds for what is unpacked.
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            zip_fclose(file);
            Fail(QString::fromLatin1(kDamaged));
            return false;
        }
        if (got == 0)
            break;
        unpacked_ += got;
        if (unpacked_ > kMaxUnpacked) {
            zip_fclose(file);
            Fail(QString::fromLatin1(kTooBig));
            return false;
        }
        out.append(buffer, static_cast<qsizetype>(got));
    }
    zip_fclose(file);
    return true;
}

// A link's target inside the zip: relative to the folder of the file it is in, without its
// fragment, %-escapes decoded. Returns the path; fragment receives what follows "#".
QString Resolve(const QString &folder, const QString &href, QString *fragment = nullptr)
{
    const qsizetype hash = href.indexOf(QLatin1Char('#'));
    if (fragment)
        *fragment = hash >= 0 ? href.mid(hash + 1) : QString();
    const QString file = QUrl::fromPercentEncoding((hash >= 0 ? href.left(hash) : href).toUtf8());
    if (file.isEmpty())
        return {};
    QString joined = QDir::cleanPath(folder.isEmpty() ? file : folder + QLatin1Char('/') + file);
    while (joined.startsWith(QLatin1String("../")))
        joined = joined.mid(3);
    return joined;
}

QString FolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? path.left(slash) : QString();
}

struct ManifestItem {
    QString path;
    QString mediaType;
    QString properties;
};

struct TocEntry {
    QString path;
    QString fragment;
};

// Walks every element below node, in document order, without recursion.
template <typename Visit>
void EachElement(xmlNode *node, Visit visit)
{
    xmlNode *n = node ? node->children : nullptr;
    while (n) {
        if (n->type == XML_ELEMENT_NODE) {
            visit(n);
            if (n->children) {
                n = n->children;
                continue;
            }
        }
        while (n && !n->next) {
            n = n->parent;
            if (n == node)
                return;
        }
        if (n)
            n = n->next;
    }
}

bool IsDocument(const QString &mediaType)
{
    return mediaType == QLatin1String("application/xhtml+xml") || mediaType == QLatin1String("text/html") ||
           mediaType.isEmpty();
}

bool LockedWithDrm(Package &zip)
{
    if (zip.Has(QStringLiteral("META-INF/rights.xml")))
        return true;
    if (!zip.Has(QStringLiteral("META-INF/encryption.xml")))
        return false;
    QByteArray xml;
    if (!zip.Entry(QStringLiteral("META-INF/encryption.xml"), xml))
        return true;
    static const QRegularExpression algorithm(QStringLiteral("Algorithm\\s*=\\s*[\"']([^\"']*)[\"']"));
    auto it = algorithm.globalMatch(QString::fromUtf8(xml));
    while (it.hasNext())
        if (!IsFontObfuscation(it.next().captured(1)))
            return true;
    return false;
}

} // namespace

void ReadEpub(const QByteArray &bytes, platform::Book &book, const std::function<bool()> &keepGoing)
{
    Package zip(book);
    if (!zip.Open(bytes))
        return;
    QByteArray mimetype;
    if (!zip.Has(QStringLiteral("mimetype")) || !zip.Entry(QStringLiteral("mimetype"), mimetype) ||
        mimetype.trimmed() != "application/epub+zip") {
        book.error = QString::fromLatin1(kNotEpub);
        return;
    }
    if (LockedWithDrm(zip)) {
        book.error = QString::fromLatin1(kDrm);
        return;
    }
    // Small files of countless tiny elements would build trees of gigabytes: such a book is
    // refused before its tree is built.
    ElementBudget budget;
    auto parse = [&](const QString &name) -> XmlDoc {
        QByteArray xml;
        if (!zip.Entry(name, xml))
            return nullptr;
        if (!budget.Take(xml)) {
            zip.Fail(QString::fromLatin1(kDamaged));
            return nullptr;
        }
        XmlDoc doc = ParseXml(xml);
        if (!doc)
            zip.Fail(QString::fromLatin1(kBadXml).arg(name));
        return doc;
    };

    // The container names the package document.
    const XmlDoc container = parse(QStringLiteral("META-INF/container.xml"));
    if (!container)
        return;
    QString opfPath;
    EachElement(reinterpret_cast<xmlNode *>(container.get()), [&](xmlNode *n) {
        if (opfPath.isEmpty() && LocalName(n) == QLatin1String("rootfile"))
            opfPath = Attribute(n, "full-path");
    });
    if (opfPath.isEmpty()) {
        zip.Fail(QString::fromLatin1(kDamaged));
        return;
    }
    const XmlDoc opf = parse(opfPath);
    if (!opf)
        return;
    const QString opfFolder = FolderOf(opfPath);

    QHash<QString, ManifestItem> manifest;
    QStringList spine;
    QString ncxId, navPath, guideToc;
    EachElement(reinterpret_cast<xmlNode *>(opf.get()), [&](xmlNode *n) {
        const QString name = LocalName(n);
        const QString parent = LocalName(n->parent);
        if (parent == QLatin1String("metadata")) {
            QString *field = name == QLatin1String("title")      ? &book.info.title
                             : name == QLatin1String("creator")  ? &book.info.author
                             : name == QLatin1String("language") ? &book.info.language
                                                                 : nullptr;
            if (field && field->isEmpty())
                *field = TextOf(n);
        } else if (name == QLatin1String("item")) {
            ManifestItem item{Resolve(opfFolder, Attribute(n, "href")), Attribute(n, "media-type"), Attribute(n, "properties")};
            if (item.properties.split(QLatin1Char(' ')).contains(QLatin1String("nav")))
                navPath = item.path;
            manifest.insert(Attribute(n, "id"), item);
        } else if (name == QLatin1String("spine")) {
            ncxId = Attribute(n, "toc");
        } else if (name == QLatin1String("itemref")) {
            spine << Attribute(n, "idref");
        } else if (name == QLatin1String("reference") && Attribute(n, "type") == QLatin1String("toc")) {
            guideToc = Resolve(opfFolder, Attribute(n, "href"));
        }
    });
    book.info.language = LanguageCode(book.info.language);
    if (!book.error.isEmpty())
        return;

    // The table of contents: the nav document's toc, else the NCX.
    std::vector<TocEntry> toc;
    if (!navPath.isEmpty()) {
        const XmlDoc nav = parse(navPath);
        if (!nav)
            return;
        // The nav marked as the table of contents, else the first one.
        xmlNode *tocNav = nullptr;
        xmlNode *firstNav = nullptr;
        EachElement(reinterpret_cast<xmlNode *>(nav.get()), [&](xmlNode *n) {
            if (LocalName(n) != QLatin1String("nav"))
                return;
            if (!firstNav)
                firstNav = n;
            if (!tocNav && Attribute(n, "type").split(QLatin1Char(' ')).contains(QLatin1String("toc")))
                tocNav = n;
        });
        if (!tocNav)
            tocNav = firstNav;
        EachElement(tocNav, [&](xmlNode *n) {
            if (LocalName(n) == QLatin1String("a") && !Attribute(n, "href").isEmpty()) {
                TocEntry entry;
                entry.path = Resolve(FolderOf(navPath), Attribute(n, "href"), &entry.fragment);
                toc.push_back(entry);
            }
        });
    } else if (!ncxId.isEmpty()) {
        const ManifestItem item = manifest.value(ncxId);
        if (item.path.isEmpty()) {
            zip.Fail(QString::fromLatin1(kMissingPart).arg(ncxId));
            return;
        }
        const XmlDoc ncx = parse(item.path);
        if (!ncx)
            return;
        EachElement(reinterpret_cast<xmlNode *>(ncx.get()), [&](xmlNode *n) {
            if (LocalName(n) == QLatin1String("content") && LocalName(n->parent) == QLatin1String("navpoint")) {
                TocEntry entry;
                entry.path = Resolve(FolderOf(item.path), Attribute(n, "src"), &entry.fragment);
                toc.push_back(entry);
            }
        });
    }
    QSet<QString> tocTargets;
    for (const TocEntry &entry : toc)
        tocTargets.insert(entry.path);

    // The spine, in order. The book's own table of contents is left out when no chapter begins
    // in it: its chapters are heard as chapters anyway.
    LineBuilder lines(book);
    lines.SetBaseLanguage(book.info.language);
    QHash<QString, int> anchors;
    MarkupWalker walker(lines, anchors);
    for (const QString &id : spine) {
        if (!manifest.contains(id)) {
            zip.Fail(QString::fromLatin1(kMissingPart).arg(id));
            return;
        }
        const ManifestItem &item = manifest[id];
        if (!IsDocument(item.mediaType))
            continue;
        if ((item.path == navPath || item.path == guideToc) && !tocTargets.contains(item.path))
            continue;
        const XmlDoc doc = parse(item.path);
        if (!doc)
            return;
        anchors.insert(item.path, lines.NextLine());
        walker.Walk(doc.get(), item.path, book.info.language);
        if (keepGoing && !keepGoing()) {
            book.stopped = true;
            return;
        }
    }
    lines.Break();
    for (const TocEntry &entry : toc) {
        const auto found = anchors.find(entry.fragment.isEmpty() ? entry.path : entry.path + QLatin1Char('#') + entry.fragment);
        const auto file = anchors.find(entry.path);
        if (found != anchors.end())
            book.chapterLines.push_back(*found);
        else if (file != anchors.end())
            book.chapterLines.push_back(*file);
    }
    lines.Finish();
}

} // namespace books
