#pragma once
// Find, Find Next, Replace and Find Address over the document.

#include <QString>

class Velnor;

namespace files {

class Search {
public:
    explicit Search(Velnor &v);

    QString findText; // the text last entered for Find; Find Next looks for it

    void Find();
    void FindNext();
    void Replace();
    void FindAddress();

private:
    // The start every search command but Find Next shares: the user's latest typing stored.
    void BeginSearchCommand();

    Velnor &v_;
};

} // namespace files
