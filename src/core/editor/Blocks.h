#pragma once
// Blocks, the copy buffer, the system clipboard and automatic spacing at the seams that
// cutting, pasting and joining lines make.

#include <QList>
#include <QString>
#include <QStringList>

class Velnor;

namespace editor {

class Blocks {
public:
    explicit Blocks(Velnor &v);

    QStringList copyBuffer; // what Copy took or the clipboard held last, a piece per line
    // How cutting, pasting and joining lines space their seams: "Always", "Line to Line" (only
    // where the seam joins two lines) or "Never".
    QString autoSpaceMode = QStringLiteral("Line to Line");

    // The Edit menu's block commands.
    void BeginBlock();
    void EndBlock();
    void HearBlock();
    void Copy();
    void Cut();
    void PasteInsert();
    void SetAutoSpace(const QString &mode);
    // As SetAutoSpace, without a word: a setting remembered from an earlier run.
    void SetAutoSpaceSilently(const QString &mode) { autoSpaceMode = mode; }

    bool HasBlock() const;
    void NormaliseBlock();
    void CopyBlockToBuffer();
    void CopyBufferToClipboard();
    void ClipboardToCopyBuffer();
    void DeleteBlockContents();

private:
    // The pieces Copy takes from the block, one per line.
    QStringList BlockPieces() const;
    // Replaces lines first..last by one line, which keeps the line ends before line first.
    void ReplaceLines(int first, int last, const QString &line);
    void ResetBlockToTop();

    Velnor &v_;
    // Blank lines the clipboard text had before each piece of the copy buffer, as
    // ClipboardToCopyBuffer found them: a paste writes them back.
    QList<int> blanksBefore_;
};

} // namespace editor
