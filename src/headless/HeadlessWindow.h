#pragma once
// A window nobody sees, for running the editor's logic from the command line: text boxes,
// lists and menus kept in memory, the heartbeat on a QTimer, and message boxes answered by a
// function the caller gives.

#include "platform/Window.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class Velnor;

namespace headless {

class HeadlessWindow : public platform::Window {
public:
    HeadlessWindow();
    ~HeadlessWindow() override;
    // The heartbeat's ticks go to this logic.
    void Attach(Velnor *velnor) { velnor_ = velnor; }

    // Answers a message box (text, button set) with a platform::MessageAnswer; by default
    // OK to notices and Yes to questions.
    std::function<int(const QString &, int)> answerMessage;

    platform::LineBox &Text1() override;
    platform::LineBox &Text2() override;
    platform::LineBox &Text3() override;
    platform::Timer &Timer1() override;
    QString Caption() const override { return caption_; }
    void SetCaption(const QString &caption) override { caption_ = caption; }
    void ProcessEvents() override;
    int ShowMessageBox(const QString &text, int buttons, const QString &title) override;
    QString ShowInputBox(const QString &prompt, const QString &title, const QString &defaultText = QString()) override;
    bool AltKeyDown() override { return false; }
    bool CtrlKeyDown() override { return false; }
    void SetMenuChecked(const QString &, bool) override {}
    void SetMenuCaption(const QString &, const QString &) override {}
    void SetMenuEnabled(const QString &, bool) override {}
    platform::MenuTree &Menus() override;
    void SendEscape() override {}
    QString ClipboardText() override { return clipboard_; }
    void SetClipboardText(const QString &text) override { clipboard_ = text; }
    void ClearClipboard() override { clipboard_.clear(); }
    platform::ListControl &DriveList() override;
    platform::ListControl &DirList() override;
    platform::ListControl &FileList() override;
    void PrintText(const QString &) override {}
    void Quit() override;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    Velnor *velnor_ = nullptr;
    QString caption_ = QStringLiteral("Velnor");
    QString clipboard_;
};

} // namespace headless
