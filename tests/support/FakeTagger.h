#pragma once
// A tagger that keeps the tags it was given per file, and fails on the files a test names.

#include "platform/Tagger.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

namespace fakes {

struct TagBook {
    QHash<QString, platform::SoundTags> tags; // the last tags written, by path
    QStringList writes;                      // every path written, in order
    QSet<QString> failing;                   // writes to these paths fail
};

class FakeTagger : public platform::Tagger {
public:
    std::shared_ptr<TagBook> book = std::make_shared<TagBook>();

    bool Write(const QString &path, const platform::SoundTags &tags) override
    {
        book->writes << path;
        if (book->failing.contains(path))
            return false;
        book->tags.insert(path, tags);
        return true;
    }
    QString Album(const QString &path) override { return book->tags.value(path).album; }
    bool EndsWhereReadingStopped(const QString &path) override
    {
        return book->tags.value(path).endsWhereReadingStopped;
    }
};

} // namespace fakes
