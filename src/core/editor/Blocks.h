#pragma once
// Blocks, the copy buffer, the system clipboard and automatic spacing at the seams that
// cutting, pasting and joining lines make.

#include <QString>

class Velnor;

namespace editor {

class Blocks {
public:
    explicit Blocks(Velnor &v);

    // The Edit menu's block commands.
    void BeginBlock();
    void EndBlock();
    void HearBlock();
    void Copy();
    void Cut();
    void PasteInsert();
    void SetAutoSpace(const QString &mode);

    bool HasBlock() const;
    void NormaliseBlock();
    void CopyBlockToBuffer();
    void CopyBufferToClipboard();
    void ClipboardToCopyBuffer();
    void DeleteBlockContents();

private:
    // The pieces Copy takes from the block, one per line.
    QStringList BlockPieces() const;
    // Replaces lines first..last by one line.
    void ReplaceLines(int first, int last, const QString &line);
    void ResetBlockToTop();

    Velnor &v_;
};

} // namespace editor
