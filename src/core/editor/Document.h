#pragma once
// The document: an ordered list of lines, numbered from 1, without line terminators.
// The storage is private so that it can become more compact without touching its callers.

#include <QString>
#include <QStringList>

namespace editor {

class Document {
public:
    int Count() const { return static_cast<int>(lines_.size()); }
    bool IsEmpty() const { return lines_.isEmpty(); }
    // Line n, or the empty text when there is no such line.
    QString Line(int n) const;
    void Replace(int n, const QString &text);
    // Inserts text so that it becomes line n; n = Count() + 1 appends.
    void Insert(int n, const QString &text);
    void Append(const QString &text) { lines_.append(text); }
    void Remove(int n);
    void Clear() { lines_.clear(); }

private:
    QStringList lines_;
};

} // namespace editor
