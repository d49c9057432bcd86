// Start-up: from process start to the first sample of the welcome, on the offscreen platform.
// The parent starts itself as a child several times; the child wires the program as main does,
// with a speaker that notes when samples arrive, and prints the time of the first one.

#include "EspeakVoiceFactory.h"
#include "TimingSink.h"
#include "VelnorWindow.h"
#include "app/Velnor.h"

#include <QApplication>
#include <QProcess>
#include <thread>

using namespace bench;

namespace {

long long WallNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int Child(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::atomic<long long> first{0};
    struct FirstSampleSink : espeak::Sink {
        std::atomic<long long> *first;
        void Write(const int16_t *, std::size_t count) override
        {
            long long none = 0;
            if (count)
                first->compare_exchange_strong(none, WallNs());
        }
    };
    espeak::EspeakVoiceFactory voices([&](int) {
        auto sink = std::make_unique<FirstSampleSink>();
        sink->first = &first;
        return sink;
    });
    qtui::VelnorWindow window;
    Velnor v(window, voices);
    window.Attach(&v);
    window.show();
    v.Load(QApplication::applicationDirPath(), QString());
    while (first == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::printf("%lld\n", first.load());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) == "--child")
        return Child(argc, argv);
    QCoreApplication app(argc, argv);
    std::vector<double> ms;
    for (int i = 0; i < 15; ++i) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        const long long start = WallNs();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        child.waitForFinished(20000);
        const long long first = child.readAllStandardOutput().trimmed().toLongLong();
        if (first > 0)
            ms.push_back((first - start) / 1e6);
    }
    if (ms.empty())
        return 1;
    Report("process start to the welcome's first sample", ms);
    return 0;
}
