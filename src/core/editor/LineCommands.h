#pragma once
// The Line menu: hear, clear, insert before and delete the current line.

class Velnor;

namespace editor {

class LineCommands {
public:
    explicit LineCommands(Velnor &v);

    void Read();
    void Clear();
    void Insert();
    void Delete();

private:
    // What every line command starts with: the line as the user sees it is stored.
    void Begin();

    Velnor &v_;
};

} // namespace editor
