#pragma once
// The book reader on libzip, libxml2, md4c and poppler.

#include "platform/BookReader.h"

namespace books {

class BookParser : public platform::BookReader {
public:
    BookParser();
    platform::Book Read(const QByteArray &bytes, platform::BookFormat format,
                        const std::function<bool()> &keepGoing) override;
};

} // namespace books
