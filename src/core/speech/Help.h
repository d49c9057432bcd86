#pragma once
// The spoken help and about pages: each page a message box with OK that is read aloud.

#include <QStringList>

class Velnor;

namespace speech {

// The pages, in the order they are shown.
QStringList InstructionPages();
QStringList AboutPages();

class Help {
public:
    explicit Help(Velnor &v);

    void Instructions();
    void About();

private:
    void ShowPages(const QStringList &pages);

    Velnor &v_;
};

} // namespace speech
