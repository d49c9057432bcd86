// Key press to braille display updated: a key typed, a caret key and a line key in a long
// document, each timed from the press until the display has been given its new cells. The
// recording fake voice and a fake 40-cell display stand in for the engine and BrlAPI, so
// what is timed is the editor's key handling and working out the cells.
// Usage: bench_braille [PRESSES]   prints the median and p95 in milliseconds per kind of key
// (a press that leaves the display as it was, such as a pan past the last line, is not counted)

#include "FakeBrailleDisplay.h"
#include "KeySim.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

} // namespace

int main(int argc, char **argv)
{
    const int presses = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    fakes::Harness h(false);
    fakes::FakeBrailleDisplay display;
    h.v.braille.messageHoldMs = 0; // the welcome is not held over the line being timed
    h.v.Load(QStringLiteral("/opt/velnor"), QString());
    h.v.braille.display = &display;
    h.v.braille.pressKey = [&h](int vk, int shift, const QString &typed) { fakes::Press(h, {vk, shift, typed}, 0); };
    QStringList lines;
    for (int i = 0; i < 100000; ++i)
        lines << QStringLiteral("Line %1 of a long document, with words enough to pan over twice or more: "
                                "and it came to pass in those days that the people went up unto the city.")
                     .arg(i);
    h.SetLines(lines, 50000);

    struct Kind {
        const char *name;
        std::function<void(int)> press;
    };
    const Kind kinds[] = {
        {"typed character", [&](int i) { fakes::Press(h, fakes::Typed(QLatin1Char(i % 7 == 6 ? ' ' : 'a')), 0); }},
        {"Right / Left", [&](int i) { fakes::Press(h, {i % 2 ? editor::VkLeft : editor::VkRight}); }},
        {"Down / Up", [&](int i) { fakes::Press(h, {i % 2 ? editor::VkUp : editor::VkDown}); }},
        {"display pan right", [&](int) { h.v.braille.Key(braille::DisplayKey::PanRight); }},
        {"display routing key", [&](int i) { h.v.braille.Key(braille::DisplayKey::Route, i % 40); }},
    };
    std::printf("%-22s %10s %10s  (%d presses each)\n", "key", "median ms", "p95 ms", presses);
    for (const Kind &k : kinds) {
        h.SetLines(lines, 50000);
        fakes::ClickAt(h, 1);
        std::vector<double> ms;
        for (int i = 0; i < presses; ++i) {
            const int before = display.shows;
            QElapsedTimer t;
            t.start();
            k.press(i);
            const double elapsed = static_cast<double>(t.nsecsElapsed()) / 1e6;
            if (display.shows != before)
                ms.push_back(elapsed);
            h.spoken().clear();
        }
        if (ms.empty()) {
            std::printf("%-22s the display never changed\n", k.name);
            return 1;
        }
        std::printf("%-22s %10.3f %10.3f\n", k.name, Percentile(ms, 0.5), Percentile(ms, 0.95));
    }
    return 0;
}
