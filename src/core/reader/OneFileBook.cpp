/*
 * Drives the sink through one book: Begin makes the folder, opens the file and marks a first
 * chapter with the book's title; BeginChapter's mark waits for BeforeText; Finish or Abandon
 * closes it.
 */
#include "reader/OneFileBook.h"

#include "files/DiskFiles.h"

namespace reader {

bool OneFileBook::Begin(const platform::BookTags &tags)
{
    files::MakePath(files::FolderOf(path)); // one that cannot be made fails below
    if (!sink->Begin(path, tags))
        return false;
    open_ = true;
    // Cleared so that a BeginChapter made before the book began adds no second mark at the first
    // text.
    markPending_ = false;
    sink->MarkChapter(tags.title);
    return true;
}

void OneFileBook::BeforeText(const QString &title)
{
    if (!markPending_)
        return;
    markPending_ = false;
    sink->MarkChapter(title);
}

bool OneFileBook::Finish()
{
    open_ = false;
    return sink->Finish();
}

void OneFileBook::Abandon()
{
    sink->Abandon();
    open_ = false;
}

} // namespace reader
