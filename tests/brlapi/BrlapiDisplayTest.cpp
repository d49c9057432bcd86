// The braille display on BrlAPI against a BRLTTY the test plays: what is written to the cells,
// what the display's keys do in the editor, a display that changes size, a connection lost and
// made again, and why braille is off when it cannot connect.

#include "BrlapiDisplay.h"
#include "Harness.h"
#include "KeySim.h"
#include "RowName.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <unistd.h>

namespace {

// One write to the display, as BRLTTY gets it.
struct Written {
    QString text;
    int cursor = 0; // 1-based; BRLAPI_CURSOR_OFF: none
    int regionBegin = 0;
    int regionSize = 0;
    // Holds regionSize bytes copied from the write's orMask.
    QByteArray orMask;
};

// BRLTTY as the tests play it, shared by every connection Velnor opens to it: a display of some
// cells, keys pressed on it, and what it was asked to do.
struct FakeBrltty {
    // Guards every field that is not atomic; broken is read without it in Write and ReadKey.
    std::mutex lock;
    unsigned int cells = 40;
    // A nonzero brlerrno makes Open copy this error out and fail, without opening a pipe.
    brlapi_error_t refusal = {}; // an error set: connecting fails so
    std::atomic<bool> broken = false; // writes and reads fail, as on a connection gone
    // Counted by every connection; BrailleIsOff expects opened and closed to end equal.
    std::atomic<int> opened = 0, closed = 0, leftTtyMode = 0;
    bool ignoredAll = false;
    // Key codes the display accepted, by range type, gathered over all AcceptKeys calls.
    std::map<brlapi_rangeType_t, std::set<brlapi_keyCode_t>> accepted;
    std::vector<int> priorities;
    // The handler and its private pointer for each watched parameter, called back by Tell.
    std::map<brlapi_param_t, std::pair<brlapi_paramCallback_t, void *>> watched;
    std::vector<Written> written;
    std::deque<brlapi_keyCode_t> keys;
    // Written to by Press; ReadKey drains a byte from the read end, so the socket is readable
    // while keys are queued.
    int keyPipe = -1; // the newest connection's socket, BRLTTY's end

    // A key pressed on the display: queued, and the connection's socket made readable.
    void Press(brlapi_keyCode_t code)
    {
        std::lock_guard guard(lock);
        keys.push_back(code);
        // One byte per key, so the display's watch on the socket fires for each Press.
        [[maybe_unused]] const auto put = write(keyPipe, "k", 1);
    }
    std::optional<Written> Last()
    {
        std::lock_guard guard(lock);
        return written.empty() ? std::nullopt : std::optional(written.back());
    }
    std::size_t Writes()
    {
        std::lock_guard guard(lock);
        return written.size();
    }
    // BRLTTY tells that a watched parameter changed.
    template <typename Value>
    void Tell(brlapi_param_t parameter, Value value)
    {
        std::pair<brlapi_paramCallback_t, void *> watch;
        {
            std::lock_guard guard(lock);
            // at() throws if the display never watched this parameter. The handler is called after
            // the lock is released, because it may call back into the connection, which takes the
            // same non-recursive mutex.
            watch = watched.at(parameter);
        }
        watch.first(parameter, 0, BRLAPI_PARAMF_GLOBAL, watch.second, &value, sizeof value);
    }
};

class FakeConnection : public brl::Connection {
public:
    explicit FakeConnection(std::shared_ptr<FakeBrltty> brltty) : b_(std::move(brltty)) {}
    ~FakeConnection() override { Close(); }

    // Returns the pipe's read end as the connection's socket, and points keyPipe at the write end,
    // so Press always feeds the newest connection.
    int Open(brlapi_error_t *error) override
    {
        std::lock_guard guard(b_->lock);
        if (b_->refusal.brlerrno != 0) {
            *error = b_->refusal;
            return -1;
        }
        if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
            return -1;
        b_->keyPipe = pipe_[1];
        ++b_->opened;
        return pipe_[0];
    }
    bool DisplaySize(unsigned int *x, unsigned int *y) override
    {
        std::lock_guard guard(b_->lock);
        *x = b_->cells;
        *y = 1;
        return true;
    }
    bool EnterTtyMode(const int *, int, brlapi_error_t *) override { return true; }
    void IgnoreKeys(brlapi_rangeType_t type, const brlapi_keyCode_t *, unsigned int) override
    {
        std::lock_guard guard(b_->lock);
        b_->ignoredAll = type == brlapi_rangeType_all;
    }
    void AcceptKeys(brlapi_rangeType_t type, const brlapi_keyCode_t *keys, unsigned int count) override
    {
        std::lock_guard guard(b_->lock);
        b_->accepted[type].insert(keys, keys + count);
    }
    void WatchParameter(brlapi_param_t parameter, brlapi_param_flags_t, brlapi_paramCallback_t handler,
                        void *priv) override
    {
        std::lock_guard guard(b_->lock);
        b_->watched[parameter] = {handler, priv};
    }
    void SetParameter(brlapi_param_t parameter, brlapi_param_flags_t, const void *data, std::size_t) override
    {
        std::lock_guard guard(b_->lock);
        if (parameter == BRLAPI_PARAM_CLIENT_PRIORITY)
            b_->priorities.push_back(static_cast<int>(*static_cast<const brlapi_param_clientPriority_t *>(data)));
    }
    bool Write(const brlapi_writeArguments_t &a) override
    {
        // Checked before the lock, so a broken connection fails at once, as a lost socket would.
        if (b_->broken)
            return false;
        std::lock_guard guard(b_->lock);
        const int cells = static_cast<int>(a.regionSize);
        // The text is taken as UTF-8 of textSize bytes; a rejected write is not recorded.
        b_->written.push_back({QString::fromUtf8(a.text, a.textSize), a.cursor, static_cast<int>(a.regionBegin), cells,
                               QByteArray(reinterpret_cast<const char *>(a.orMask), cells)});
        return true;
    }
    int ReadKey(brlapi_keyCode_t *code) override
    {
        if (b_->broken)
            return -1;
        std::lock_guard guard(b_->lock);
        // 0 means no key is waiting; -1 while broken leaves the queued key in place.
        if (b_->keys.empty())
            return 0;
        *code = b_->keys.front();
        b_->keys.pop_front();
        char byte = 0;
        [[maybe_unused]] const auto got = read(pipe_[0], &byte, 1);
        return 1;
    }
    void LeaveTtyMode() override { ++b_->leftTtyMode; }
    // Closing twice does nothing, since pipe_[0] is reset to -1, so the destructor and the
    // display's own Close count only once.
    void Close() override
    {
        if (pipe_[0] < 0)
            return;
        close(pipe_[0]);
        close(pipe_[1]);
        pipe_[0] = pipe_[1] = -1;
        ++b_->closed;
    }

private:
    std::shared_ptr<FakeBrltty> b_;
    int pipe_[2] = {-1, -1};
};

// Lets the window's events run until done() or ms have passed.
bool WaitFor(const std::function<bool()> &done, int ms = 3000)
{
    // Pumps the event queue for up to 10 ms, then sleeps 2 ms; returns false once ms have passed
    // without done().
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Pads with blanks to the cell count and also cuts longer text to it, since truncation is on.
QString Padded(const QString &text, int cells = 40) { return text.leftJustified(cells, QLatin1Char(' '), true); }

class BrailleOverBrlapi : public testing::Test {
protected:
    BrailleOverBrlapi()
    {
        // The display reads the fixture's now as its clock, and keys typed on it go through the
        // test harness as editor key presses.
        h.v.braille.clock = [this] { return now; };
        h.v.braille.pressKey = [this](int vk, int shift, const QString &typed) { fakes::Press(h, {vk, shift, typed}, 0); };
    }
    std::unique_ptr<brl::BrlapiDisplay> MakeDisplay(brl::Mode mode = brl::Mode::Auto)
    {
        brl::BrlapiDisplay::Hooks hooks;
        hooks.windowActive = [this] { return active; };
        hooks.tell = [this](const QString &problem) { told << problem; };
        // The factory copies the shared FakeBrltty into each connection it makes, so a
        // reconnection sees the same cells, keys and counters.
        return std::make_unique<brl::BrlapiDisplay>(h.v.braille, mode, std::move(hooks), [b = brltty] {
            return std::make_unique<FakeConnection>(b);
        });
    }
    // Started and connected: the display shows what the editor has.
    std::unique_ptr<brl::BrlapiDisplay> Connected()
    {
        auto display = MakeDisplay();
        display->Start();
        EXPECT_TRUE(WaitFor([&] { return display->Connected(); }));
        return display;
    }
    // The row written last, once it is the one expected and more than `after` rows were written.
    Written WaitForRow(const QString &row, std::size_t after = 0)
    {
        // Last() holds a value whenever Writes() > after, so it is dereferenced only then; after
        // waiting a second it returns the last row anyway, and the caller's check reports the
        // mismatch.
        WaitFor([&] { return brltty->Writes() > after && brltty->Last()->text == row; }, 1000);
        return brltty->Last().value_or(Written{});
    }

    fakes::Harness h;
    std::shared_ptr<FakeBrltty> brltty = std::make_shared<FakeBrltty>();
    qint64 now = 61000; // the welcome's hold is over
    bool active = false;
    QStringList told;
};

TEST_F(BrailleOverBrlapi, TheLineIsWrittenWithItsCaretUntilStopped)
{
    h.SetLines({QStringLiteral("Hello world"), QStringLiteral("second")});
    // Places the caret before the 7th character, which BrlAPI's 1-based cursor reports as 7.
    fakes::ClickAt(h, 7);
    auto display = Connected();
    EXPECT_EQ(display->Cells(), 40);
    EXPECT_EQ(h.v.braille.display, display.get());
    const Written w = WaitForRow(Padded(QStringLiteral("Hello world")));
    EXPECT_EQ(w.text, Padded(QStringLiteral("Hello world")));
    EXPECT_EQ(w.cursor, 7) << "the caret before the 7th character, in BrlAPI's 1-based cells";
    EXPECT_EQ(w.regionBegin, 1);
    EXPECT_EQ(w.regionSize, 40);
    EXPECT_EQ(w.orMask, QByteArray(40, '\0'));
    {
        std::lock_guard guard(brltty->lock);
        EXPECT_TRUE(brltty->ignoredAll) << "BRLTTY keeps the keys Velnor does not take";
        EXPECT_TRUE(brltty->accepted[brlapi_rangeType_command].count(BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_ROUTE));
        for (const brlapi_keyCode_t command : {BRLAPI_KEY_CMD_FWINLT, BRLAPI_KEY_CMD_FWINRT, BRLAPI_KEY_CMD_LNUP,
                                                BRLAPI_KEY_CMD_LNDN, BRLAPI_KEY_CMD_TOP, BRLAPI_KEY_CMD_BOT})
            EXPECT_TRUE(brltty->accepted[brlapi_rangeType_key].count(BRLAPI_KEY_TYPE_CMD | command)) << command;
        EXPECT_TRUE(brltty->accepted[brlapi_rangeType_type].count(BRLAPI_KEY_TYPE_SYM));
        // On the terminal's display (no window id): the priority says whose turn it is.
        EXPECT_EQ(brltty->priorities, std::vector<int>{20});
    }
    active = true;
    display->ActiveChanged();
    {
        std::lock_guard guard(brltty->lock);
        EXPECT_EQ(brltty->priorities, (std::vector<int>{20, 70}));
    }

    display->Stop();
    EXPECT_FALSE(display->Connected());
    EXPECT_EQ(h.v.braille.display, nullptr);
    EXPECT_EQ(brltty->leftTtyMode, 1);
    EXPECT_EQ(brltty->closed, 1);
}

TEST_F(BrailleOverBrlapi, WhatDoesNotFitACellIsReplaced)
{
    // A tab is blank; a character outside one UTF-16 unit shows as a question mark per unit.
    h.SetLines({QStringLiteral("tab\there \U0001F600 Été")});
    auto display = Connected();
    EXPECT_EQ(WaitForRow(Padded(QStringLiteral("tab here ?? Été"))).text, Padded(QStringLiteral("tab here ?? Été")));
}

// A key on the display and the row written after it.
struct KeyRow {
    const char *label;
    QStringList lines;
    int column; // where the caret is first, 1-based
    brlapi_keyCode_t code;
    QString row;
    int cursor;
    int caret; // the caret's column after the key, 1-based
};

void PrintTo(const KeyRow &row, std::ostream *out) { *out << row.label; }

class DisplayKeys : public BrailleOverBrlapi, public testing::WithParamInterface<KeyRow> {};

TEST_P(DisplayKeys, GoThroughTheEditor)
{
    const KeyRow &row = GetParam();
    h.SetLines(row.lines);
    fakes::ClickAt(h, row.column);
    auto display = Connected();
    WaitForRow(Padded(row.lines.first()));
    // Counting the writes first makes WaitForRow wait for a row written after the key.
    const std::size_t before = brltty->Writes();
    brltty->Press(row.code);
    const Written w = WaitForRow(Padded(row.row), before);
    EXPECT_EQ(w.text, Padded(row.row));
    EXPECT_EQ(w.cursor, row.cursor);
    // SelStart is 0-based, so one is added to compare with the 1-based caret column.
    EXPECT_EQ(h.window.text2.SelStart() + 1, row.caret);
}

// 90 characters: 40 a's, 40 b's and 10 c's, so on 40 cells the second window shows the b's.
const QString kLong = QString(40, QLatin1Char('a')) + QString(40, QLatin1Char('b')) + QString(10, QLatin1Char('c'));

// Routing key 6 is the 7th cell, so the caret lands in column 7. Panning right shows the 40 b's,
// with no cursor because the caret stays in column 1, outside the window. Line down moves the
// caret to "second", and an 'H' typed in column 1 makes "Hello" with the caret in column 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, DisplayKeys,
    testing::Values(
        KeyRow{"a routing key moves the caret to its cell", {QStringLiteral("Hello world")}, 1,
               BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_ROUTE | 6, QStringLiteral("Hello world"), 7, 7},
        KeyRow{"panning right shows the line's next part", {kLong}, 1, BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINRT,
               kLong.mid(40, 40), BRLAPI_CURSOR_OFF, 1},
        KeyRow{"line down shows the next line", {QStringLiteral("first"), QStringLiteral("second")}, 1,
               BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNDN, QStringLiteral("second"), 1, 1},
        KeyRow{"a letter typed on the display goes into the line", {QStringLiteral("ello")}, 1,
               BRLAPI_KEY_TYPE_SYM | 'H', QStringLiteral("Hello"), 2, 2}),
    fakes::RowName<KeyRow>);

TEST_F(BrailleOverBrlapi, ADisplayOfAnotherSize)
{
    h.SetLines({kLong});
    auto display = Connected();
    WaitForRow(kLong.left(40));
    // Smaller: at once, on this connection.
    brltty->Tell(BRLAPI_PARAM_DISPLAY_SIZE, brlapi_param_displaySize_t{20, 1});
    EXPECT_EQ(WaitForRow(kLong.left(20)).regionSize, 20);
    EXPECT_EQ(display->Cells(), 20);
    EXPECT_EQ(brltty->opened, 1);
    // Larger: the library keeps the size it was told first, so a new connection learns it.
    {
        std::lock_guard guard(brltty->lock);
        // Set before telling 60, so that the new connection's DisplaySize reports the larger size.
        brltty->cells = 60;
    }
    brltty->Tell(BRLAPI_PARAM_DISPLAY_SIZE, brlapi_param_displaySize_t{60, 1});
    EXPECT_EQ(WaitForRow(kLong.left(60)).regionSize, 60);
    EXPECT_EQ(display->Cells(), 60);
    EXPECT_EQ(brltty->opened, 2);
    EXPECT_EQ(brltty->closed, 1);
}

// A connection that breaks, found by a key read or by a write: closed, the editor told there is
// no display, and made again (quickly, since it had worked for a while).
class LostConnection : public BrailleOverBrlapi, public testing::WithParamInterface<bool> {};

TEST_P(LostConnection, IsClosedAndMadeAgain)
{
    const bool foundByWrite = GetParam();
    h.SetLines({QStringLiteral("first"), QStringLiteral("second")});
    auto display = Connected();
    WaitForRow(Padded(QStringLiteral("first")));
    QElapsedTimer connected;
    connected.start();
    // Waits past 1.1 seconds, so the connection has worked long enough to count for the quick
    // reconnection the class comment describes.
    WaitFor([&] { return connected.elapsed() > 1100; }, 2000);

    brltty->broken = true;
    if (foundByWrite) {
        h.v.editor.GoToLine(2);
        h.v.braille.Refresh();
    } else {
        brltty->Press(BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNDN);
    }
    ASSERT_TRUE(WaitFor([&] { return !display->Connected(); }, 1000));
    EXPECT_EQ(h.v.braille.display, nullptr);
    EXPECT_EQ(display->Cells(), 0);
    EXPECT_EQ(brltty->closed, 1);

    const std::size_t writtenBefore = brltty->Writes();
    brltty->broken = false;
    ASSERT_TRUE(WaitFor([&] { return display->Connected(); }, 1000)) << "not made again within a second";
    EXPECT_EQ(brltty->opened, 2);
    EXPECT_EQ(h.v.braille.display, display.get());
    // A failed key read never moved the editor, so that case shows "first" again, while the write
    // case already moved to "second".
    EXPECT_EQ(WaitForRow(Padded(foundByWrite ? QStringLiteral("second") : QStringLiteral("first")), writtenBefore)
                  .regionSize,
              40)
        << "the display shows the editor again";
}

INSTANTIATE_TEST_SUITE_P(Ways, LostConnection, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "FoundByAWrite" : "FoundByAKeyRead");
                         });

// Braille asked for (VELNOR_BRAILLE=on) and not there: said once, with what to do.
struct RefusalRow {
    const char *label;
    int brlerrno;
    int libcerrno;
    unsigned int cells;
    QString told;
};

void PrintTo(const RefusalRow &row, std::ostream *out) { *out << row.label; }

class BrailleIsOff : public BrailleOverBrlapi, public testing::WithParamInterface<RefusalRow> {};

TEST_P(BrailleIsOff, SaysWhyOnce)
{
    const RefusalRow &row = GetParam();
    // Open fails with this error each time it is tried; the "no display" row has no error, so it
    // connects, but the display reports 0 cells.
    brltty->refusal.brlerrno = static_cast<decltype(brltty->refusal.brlerrno)>(row.brlerrno);
    brltty->refusal.libcerrno = row.libcerrno;
    brltty->cells = row.cells;
    auto display = MakeDisplay(brl::Mode::On);
    display->Start();
    // Waits for the first message, then expects exactly one, with connections opened and closed in
    // equal number.
    ASSERT_TRUE(WaitFor([&] { return !told.isEmpty(); }, 1000));
    EXPECT_EQ(told, QStringList{row.told});
    EXPECT_FALSE(display->Connected());
    EXPECT_EQ(h.v.braille.display, nullptr);
    EXPECT_EQ(brltty->opened, brltty->closed) << "no connection is left open";
}

const QString kNotRunning = QStringLiteral("Braille is off: BRLTTY is not running. To fix it, start BRLTTY, for example "
                                           "with sudo systemctl start brltty. Velnor connects as soon as it runs.");
const QString kNoKeyFile = QStringLiteral("Braille is off: no access to BrlAPI's key file. To fix it, add yourself to "
                                          "the brlapi group and log in again.");

// For errors without their own advice, the message is expected to carry BrlAPI's own text for the
// error.
QString Otherwise(int brlerrno)
{
    brlapi_error_t error = {};
    error.brlerrno = static_cast<decltype(error.brlerrno)>(brlerrno);
    return QStringLiteral("Braille is off: ") + QString::fromLocal8Bit(brlapi_strerror(&error)) +
           QStringLiteral(". Velnor keeps trying to connect to BRLTTY.");
}

// BRLAPI_ERROR_LIBCERR is told apart by errno: ENOENT reads as BRLTTY not running, EACCES as the
// key file.
INSTANTIATE_TEST_SUITE_P(
    Rows, BrailleIsOff,
    testing::Values(RefusalRow{"connection refused", BRLAPI_ERROR_CONNREFUSED, 0, 40, kNotRunning},
                    RefusalRow{"no socket", BRLAPI_ERROR_LIBCERR, ENOENT, 40, kNotRunning},
                    RefusalRow{"key file refused", BRLAPI_ERROR_AUTHENTICATION, 0, 40, kNoKeyFile},
                    RefusalRow{"key file not readable", BRLAPI_ERROR_LIBCERR, EACCES, 40, kNoKeyFile},
                    RefusalRow{"another error", BRLAPI_ERROR_PROTOCOL_VERSION, 0, 40,
                               Otherwise(BRLAPI_ERROR_PROTOCOL_VERSION)},
                    RefusalRow{"no display", 0, 0, 0,
                               QStringLiteral("Braille is off: BRLTTY has no braille display. Velnor connects as soon "
                                              "as one is there.")}),
    fakes::RowName<RefusalRow>);

} // namespace

int main(int argc, char **argv)
{
    // WaitFor pumps the events of a QCoreApplication, so it is made before the tests run.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
