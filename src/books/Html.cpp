// A web page: its body in reading order, headings h1 to h3 as chapters, <title>, the author's
// meta tag and the page's lang.

#include "Formats.h"
#include "LineBuilder.h"
#include "Markup.h"

#include <libxml/tree.h>

namespace books {

namespace {
const char *const kTooBig = "This web page is too big for Velnor to read.";
}

void ReadHtml(const QByteArray &bytes, platform::Book &book)
{
    // A page of countless tiny elements would build a tree of gigabytes.
    if (ElementBudget budget; !budget.Take(bytes)) {
        book.error = QString::fromLatin1(kTooBig);
        return;
    }
    const XmlDoc doc = ParseHtml(bytes);
    xmlNode *root = RootOf(doc.get());
    if (!root)
        return; // nothing at all, or blanks: a page with no lines, which opens empty
    book.info.title = TextOf(FindElement(root, "title"));
    book.info.language = LanguageCode(Attribute(root, "lang"));
    for (xmlNode *head = FindElement(root, "head"), *n = head ? head->children : nullptr; n; n = n->next)
        if (LocalName(n) == QLatin1String("meta") && Attribute(n, "name").toLower() == QLatin1String("author"))
            book.info.author = Attribute(n, "content").simplified();
    LineBuilder lines(book);
    lines.SetBaseLanguage(book.info.language);
    QHash<QString, int> anchors;
    MarkupWalker walker(lines, anchors);
    walker.headingChapters = true;
    walker.Walk(doc.get(), QString(), book.info.language);
    lines.Finish();
}

} // namespace books
