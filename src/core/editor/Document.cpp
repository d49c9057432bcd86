#include "editor/Document.h"

namespace editor {

QString Document::Line(int n) const
{
    if (n < 1 || n > Count())
        return {};
    return lines_.at(n - 1);
}

void Document::Replace(int n, const QString &text)
{
    if (n >= 1 && n <= Count())
        lines_[n - 1] = text;
}

void Document::Insert(int n, const QString &text)
{
    if (n >= 1 && n <= Count() + 1)
        lines_.insert(n - 1, text);
}

void Document::Remove(int n)
{
    if (n >= 1 && n <= Count())
        lines_.removeAt(n - 1);
}

} // namespace editor
