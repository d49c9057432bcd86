// Names made up from a book's or chapter's text, cut to what the file system takes.
#include "files/FileNames.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FitName, CutsAtACharacterBoundaryWithinTheBytes)
{
    const QString e = QStringLiteral("\u00e9");         // 2 bytes in UTF-8
    const QString euro = QStringLiteral("\u20ac");      // 3 bytes
    const QString clef = QString::fromUcs4(U"\U0001D11E"); // 4 bytes, a surrogate pair
    struct Row {
        const char *label;
        QString name;
        int maxBytes;
        QString expected;
    };
    const Row rows[] = {
        {"fits as it is", QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {"plain letters cut at the limit", QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        {"a two-byte letter that would cross the limit goes whole", QStringLiteral("ab") + e, 3, QStringLiteral("ab")},
        {"a two-byte letter that ends at the limit stays", QStringLiteral("ab") + e + e, 4, QStringLiteral("ab") + e},
        {"a three-byte sign is not split", euro + euro, 5, euro},
        {"a surrogate pair is not split", QStringLiteral("a") + clef + clef, 8, QStringLiteral("a") + clef},
        {"a surrogate pair just too long goes", QStringLiteral("a") + clef, 4, QStringLiteral("a")},
        {"nothing fits", e, 1, QString()},
    };
    for (const Row &row : rows) {
        const QString fitted = files::FitName(row.name, row.maxBytes);
        EXPECT_EQ(fitted, row.expected) << row.label;
        EXPECT_LE(fitted.toUtf8().size(), row.maxBytes) << row.label;
    }
}

TEST(NameMaxBytes, AsksTheFileSystemAlsoForAFolderNotYetMade)
{
    QTemporaryDir tmp;
    const int here = files::NameMaxBytes(tmp.path());
    EXPECT_GE(here, 14) << "POSIX's smallest NAME_MAX";
    EXPECT_EQ(files::NameMaxBytes(tmp.filePath(QStringLiteral("not/yet/made"))), here);
}

} // namespace
