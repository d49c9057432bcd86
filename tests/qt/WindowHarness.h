#pragma once
// The real window on the offscreen platform, with the recording voice.

#include "FakeVoice.h"
#include "QtPrinters.h"
#include "VelnorWindow.h"
#include "app/Velnor.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

namespace fakes {

struct WindowHarness {
    FakeVoiceFactory voices;
    qtui::VelnorWindow window;
    Velnor v{window, voices};

    WindowHarness()
    {
        window.Attach(&v);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        v.Load(QApplication::applicationDirPath(), QString());
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &c : voices.spoken)
            t << c.text;
        return t;
    }
};

// Runs action on the next modal dialog once it is up (a message or input box).
inline void WhenModal(std::function<void(QWidget *)> action)
{
    QTimer::singleShot(0, [action] {
        std::function<void()> poll;
        auto attempt = std::make_shared<std::function<void()>>();
        *attempt = [action, attempt] {
            if (QWidget *modal = QApplication::activeModalWidget())
                action(modal);
            else
                QTimer::singleShot(10, *attempt);
        };
        (*attempt)();
    });
}

// Presses a key in the next modal dialog.
inline void AnswerWithKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    WhenModal([key, modifiers](QWidget *modal) { QTest::keyClick(modal, key, modifiers); });
}

} // namespace fakes
