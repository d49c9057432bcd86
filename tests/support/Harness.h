#pragma once
// A started Velnor on the fakes, for core tests.

#include "FakeVoice.h"
#include "QtPrinters.h"
#include "FakeWindow.h"
#include "app/Velnor.h"

#include <memory>

namespace fakes {

struct Harness {
    FakeWindow window;
    FakeVoiceFactory voices;
    Velnor v{window, voices};

    // Runs start-up and forgets what it said, so a test sees only its own speech.
    explicit Harness(bool start = true)
    {
        // The browser lists' got-focus events, as the real window raises them.
        window.drive1.gotFocus = [this] { v.browser.Drive1GotFocus(); };
        window.dir1.gotFocus = [this] { v.browser.Dir1GotFocus(); };
        window.lstFiles.gotFocus = [this] { v.browser.lstFilesGotFocus(); };
        if (start) {
            v.Load(QStringLiteral("/opt/velnor"), QString());
            voices.spoken.clear();
        }
    }
    std::vector<SpokenCall> &spoken() { return voices.spoken; }
    FakeVoice &voice() { return *voices.created.at(0); }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &c : voices.spoken)
            t << c.text;
        return t;
    }
    // The document's lines in order.
    QStringList Lines() const
    {
        QStringList out;
        for (int i = 1; i <= v.editor.lines.Count(); ++i)
            out << v.editor.lines.Line(i);
        return out;
    }
    // Starts Read To Me with the recorder on, answering its question and its notice.
    void StartRecording()
    {
        v.recorder.recorderOn = true;
        window.answers = {platform::AnswerYes, platform::AnswerOk};
        v.MenuCommand(QStringLiteral("mnuReadToMeStartStop"));
    }
    // StartRecording, then ticks the heartbeat until the reading ends (at most maxTicks); false
    // when it did not end.
    bool RecordReading(int maxTicks = 500)
    {
        StartRecording();
        for (int ticks = 0; v.reader.readingActive && ticks < maxTicks; ++ticks)
            v.Timer1Tick();
        return !v.reader.readingActive;
    }
    // Fills the document with lines and shows line n.
    void SetLines(const QStringList &lines, int n = 1)
    {
        v.editor.lines.Clear();
        for (const QString &l : lines)
            v.editor.lines.Append(l);
        v.editor.GoToLine(n);
    }
};

} // namespace fakes
