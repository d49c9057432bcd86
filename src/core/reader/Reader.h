#pragma once
// Read To Me: continuous reading paced by the heartbeat.

class Velnor;

namespace reader {

class Reader {
public:
    explicit Reader(Velnor &v) : v_(v) {}

    bool readingActive = false;
    int breathSize = 3;

    // One reading step of the heartbeat.
    void ReadingTick() {}

private:
    [[maybe_unused]] Velnor &v_;
};

} // namespace reader
