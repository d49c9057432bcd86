#pragma once
// A book reader that hands back a book set by the test, and notes what it was asked.

#include "platform/BookReader.h"

#include <vector>

namespace fakes {

class FakeBookReader : public platform::BookReader {
public:
    platform::Book Read(const QByteArray &bytes, platform::BookFormat format,
                        const std::function<bool()> &keepGoing) override
    {
        formats.push_back(format);
        read.push_back(bytes);
        for (int i = 0; i < parts; ++i)
            if (keepGoing && !keepGoing()) {
                platform::Book stopped;
                stopped.stopped = true;
                return stopped;
            }
        return book;
    }

    platform::Book book;      // what every read gives
    int parts = 1;            // keepGoing is asked this many times
    std::vector<platform::BookFormat> formats;
    std::vector<QByteArray> read;
};

} // namespace fakes
