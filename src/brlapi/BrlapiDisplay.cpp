/*
 * Drives a braille display through a Connection: each connection attempt runs on a detached thread
 * and hands its result to the window's thread through a shared Attempt. Start launches the thread
 * and a short poll timer; CheckAttempt either adopts the finished connection or reports the
 * problem once and schedules a retry. While a connection is adopted, a socket notifier feeds
 * ReadKeys, which turns BrlAPI key codes into core keys, and Show writes one full row. A failed
 * read or write leads to Lost, which closes the connection and arms the retry timer. BrlAPI's
 * parameter callbacks update the size and online fields at once and apply the rest on a queued
 * call.
 */
#include "BrlapiDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

namespace brl {

namespace {
constexpr int kRetryMs = 2000;   // a restarted BRLTTY or a display plugged in again is found by then
constexpr int kQuickRetryMs = 100; // a working connection that broke: BRLTTY may refuse a write
                                   // made while the display was being resized
constexpr int kPollMs = 250;     // changes that come without a key or speech
// How often the window's thread checks whether the attempt's thread has finished.
constexpr int kAttemptPollMs = 20;
// Delay of the second redraw in ActiveChanged after the window gains focus.
constexpr int kFocusSettleMs = 300;
// Used only on the root path; the higher value while the window is active lets BRLTTY prefer this
// client then.
constexpr brlapi_param_clientPriority_t kFocusedPriority = 70;
constexpr brlapi_param_clientPriority_t kUnfocusedPriority = 20;

// Registered in Adopt with the display as priv. len is checked against the expected struct before
// data is read. A size arrives as (columns, true, -1) and an online state as (0, false, 0 or 1);
// -1 means no news about being online.
void OnDisplayParameter(brlapi_param_t parameter, brlapi_param_subparam_t, brlapi_param_flags_t, void *priv,
                        const void *data, size_t len)
{
    auto *display = static_cast<BrlapiDisplay *>(priv);
    if (parameter == BRLAPI_PARAM_DISPLAY_SIZE && len >= sizeof(brlapi_param_displaySize_t)) {
        const auto *size = static_cast<const brlapi_param_displaySize_t *>(data);
        display->DisplayParameterChanged(static_cast<int>(size->columns), true, -1);
    } else if (parameter == BRLAPI_PARAM_DEVICE_ONLINE && len >= sizeof(brlapi_param_deviceOnline_t)) {
        display->DisplayParameterChanged(0, false, *static_cast<const brlapi_param_deviceOnline_t *>(data) ? 1 : 0);
    }
}

// Runs on the attempt's thread. Scans /proc for a process whose comm is exactly xbrlapi; only
// numeric entries are process ids, and an unreadable comm counts as no match.
bool XbrlapiRunning()
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        QFile comm(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "xbrlapi")
            return true;
    }
    return false;
}

// Authentication failures and EACCES or EPERM point at the key file; a refused connection, or
// ENOENT or ECONNREFUSED, means BRLTTY is not running; anything else uses BrlAPI's own text.
QString ProblemText(const brlapi_error_t &error)
{
    const bool keyFile = error.brlerrno == BRLAPI_ERROR_AUTHENTICATION ||
                         (error.brlerrno == BRLAPI_ERROR_LIBCERR && (error.libcerrno == EACCES || error.libcerrno == EPERM));
    if (keyFile)
        return QStringLiteral("Braille is off: no access to BrlAPI's key file. To fix it, add yourself to the brlapi "
                              "group and log in again.");
    const bool notRunning = error.brlerrno == BRLAPI_ERROR_CONNREFUSED ||
                            (error.brlerrno == BRLAPI_ERROR_LIBCERR &&
                             (error.libcerrno == ENOENT || error.libcerrno == ECONNREFUSED));
    if (notRunning)
        return QStringLiteral("Braille is off: BRLTTY is not running. To fix it, start BRLTTY, for example with "
                              "sudo systemctl start brltty. Velnor connects as soon as it runs.");
    return QStringLiteral("Braille is off: ") + QString::fromLocal8Bit(brlapi_strerror(&error)) +
           QStringLiteral(". Velnor keeps trying to connect to BRLTTY.");
}

// Only the display's own keys for moving about, the routing keys and typing come to Velnor;
// BRLTTY keeps the rest.
void TakeKeys(Connection &c)
{
    // Ignoring everything first turns the accept calls below into a whitelist.
    c.IgnoreKeys(brlapi_rangeType_all, nullptr, 0);
    const brlapi_keyCode_t commands[] = {
        BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNUP,   BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNDN,
        BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINLT, BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINRT,
        BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_TOP,    BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_BOT,
        BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_TOP_LEFT, BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_BOT_LEFT,
    };
    c.AcceptKeys(brlapi_rangeType_key, commands, std::size(commands));
    const brlapi_keyCode_t route[] = {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_ROUTE};
    // A command range accepts ROUTE with any argument, so every routing key passes.
    c.AcceptKeys(brlapi_rangeType_command, route, 1);
    const brlapi_keyCode_t typed[] = {BRLAPI_KEY_TYPE_SYM};
    // A type range accepts every symbol key, which is how typing reaches ReadKeys.
    c.AcceptKeys(brlapi_rangeType_type, typed, 1);
}
} // namespace

// One connection attempt, made on its own thread; the window's thread looks at it until done.
struct BrlapiDisplay::Attempt {
    // Guards every field below; the attempt's thread and the window's thread both take it.
    std::mutex lock;
    bool done = false;
    // Set by Stop; the thread then leaves tty mode and closes instead of handing the connection
    // over.
    bool abandoned = false;
    std::unique_ptr<Connection> connection; // open and set up, until adopted
    int fd = -1;
    // The display width reported by DisplaySize.
    int cells = 0;
    bool rootPath = false;
    QString problem;
    bool noDisplay = false;
};

// Case and surrounding spaces are ignored; anything other than on or off, empty included, gives
// Auto.
Mode ModeFrom(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("on"))
        return Mode::On;
    if (v == QLatin1String("off"))
        return Mode::Off;
    return Mode::Auto;
}

// retry_ fires once and calls Start again; poll_ repeats and wake_ fires once, and both only
// refresh the core.
BrlapiDisplay::BrlapiDisplay(braille::Braille &core, Mode mode, Hooks hooks, MakeConnection makeConnection)
    : core_(core), mode_(mode), hooks_(std::move(hooks)), makeConnection_(std::move(makeConnection))
{
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, [this] { Start(); });
    attemptPoll_.setInterval(kAttemptPollMs);
    connect(&attemptPoll_, &QTimer::timeout, this, [this] { CheckAttempt(); });
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] { core_.Refresh(); });
    wake_.setSingleShot(true);
    connect(&wake_, &QTimer::timeout, this, [this] { core_.Refresh(); });
}

BrlapiDisplay::~BrlapiDisplay() { Stop(); }

void BrlapiDisplay::Start()
{
    // At most one connection or attempt at a time; Off never connects, and after Stop nothing
    // starts.
    if (stopped_ || mode_ == Mode::Off || connection_ || attempt_)
        return;
    // Shared, so the thread can still publish its result after the window's side has dropped its
    // reference, as Stop does.
    auto attempt = std::make_shared<Attempt>();
    attempt_ = attempt;
    // The window id is read here on the window's thread; the thread gets only the number.
    const unsigned long window = hooks_.windowId ? hooks_.windowId() : 0;
    // The connection is made on the window's thread and moved into the thread; detaching means
    // nothing waits for an Open that hangs.
    std::thread([attempt, window, c = makeConnection_()]() mutable {
        QString problem;
        bool noDisplay = false;
        brlapi_error_t error = {};
        int fd = c->Open(&error);
        unsigned int x = 0, y = 0;
        bool rootPath = false;
        if (fd < 0) {
            problem = ProblemText(error);
        } else {
            // A width of zero counts as no display, as does a failed size query.
            if (!c->DisplaySize(&x, &y) || x == 0) {
                noDisplay = true;
            } else {
                // With xbrlapi BRLTTY follows the focused X window; without it, the terminal.
                rootPath = window == 0 || !XbrlapiRunning();
                const int path[1] = {static_cast<int>(window)};
                if (!c->EnterTtyMode(rootPath ? nullptr : path, rootPath ? 0 : 1, &error))
                    problem = ProblemText(error);
                else
                    TakeKeys(*c);
            }
            // Any failure closes here, so only a fully set-up connection is handed over; fd -1
            // marks that nothing is.
            if (noDisplay || !problem.isEmpty()) {
                c->Close();
                fd = -1;
            }
        }
        // Results are written under the lock, so CheckAttempt sees them all once done is true.
        std::lock_guard<std::mutex> guard(attempt->lock);
        // Stop has given up on this attempt and nobody will adopt it, so the thread gives the
        // display back itself.
        if (fd >= 0 && attempt->abandoned) {
            c->LeaveTtyMode();
            c->Close();
        } else if (fd >= 0) {
            attempt->connection = std::move(c);
            attempt->fd = fd;
            attempt->cells = static_cast<int>(x);
            attempt->rootPath = rootPath;
        }
        attempt->problem = problem;
        attempt->noDisplay = noDisplay;
        attempt->done = true;
    }).detach();
    attemptPoll_.start();
}

void BrlapiDisplay::CheckAttempt()
{
    if (!attempt_)
        return;
    std::lock_guard<std::mutex> guard(attempt_->lock);
    // Still running: the poll timer checks again after 20 ms.
    if (!attempt_->done)
        return;
    attemptPoll_.stop();
    Attempt &a = *attempt_;
    if (a.connection) {
        Adopt(a);
    } else {
        if (!a.problem.isEmpty())
            TellOnce(a.problem);
        else if (a.noDisplay)
            TellOnce(QStringLiteral("Braille is off: BRLTTY has no braille display. Velnor connects as soon as "
                                    "one is there."));
        retry_.start(kRetryMs);
    }
    // Clearing attempt_ lets the next Start begin a new attempt.
    attempt_.reset();
}

void BrlapiDisplay::Adopt(Attempt &a)
{
    // A closed server socket would end the process on the next write.
    std::signal(SIGPIPE, SIG_IGN);
    // From here this object owns the connection; all three size fields start at the width found on
    // connecting.
    connection_ = std::move(a.connection);
    cells_ = a.cells;
    announcedCells_ = a.cells;
    connectedCells_ = a.cells;
    // Lost uses how long this connection lasted to choose its retry delay.
    connectedFor_.start();
    rootPath_ = a.rootPath;
    notifier_ = new QSocketNotifier(a.fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadKeys(); });
    // Sets the client priority before the core first draws, so it applies from the start.
    SetPriority();
    online_ = true;
    // A display plugged in again, perhaps another size, is told here; BRLTTY's own
    // reconnection keeps this connection.
    connection_->WatchParameter(BRLAPI_PARAM_DISPLAY_SIZE, BRLAPI_PARAMF_GLOBAL, OnDisplayParameter, this);
    connection_->WatchParameter(BRLAPI_PARAM_DEVICE_ONLINE, BRLAPI_PARAMF_GLOBAL, OnDisplayParameter, this);
    // The core writes through this display from now on, and DisplayChanged makes it redraw.
    core_.display = this;
    core_.DisplayChanged();
    poll_.start();
}

// Only the size and online fields change at once; everything else waits for a queued call on the
// window's thread.
void BrlapiDisplay::DisplayParameterChanged(int cells, bool sized, int online)
{
    // A smaller display at once, so that nothing is written past its end.
    if (sized && cells > 0) {
        announcedCells_ = cells;
        // Connected with 40 cells and told 20: cells_ drops to 20 at once. Told 80: cells_ stays
        // at 40 until the queued call below.
        cells_ = qMin(cells_, cells);
    }
    if (online >= 0)
        online_ = online == 1;
    // Callbacks that arrive before the queued call runs share it; it reads the newest fields.
    if (changeQueued_)
        return;
    changeQueued_ = true;
    // Never from inside the core's refresh, where BrlAPI may be reading this.
    QTimer::singleShot(0, this, [this] {
        changeQueued_ = false;
        if (!connection_)
            return;
        // Connected with 40 and now told 80, so the connection is made again.
        if (announcedCells_ > connectedCells_) {
            // The library keeps the size it was told on connecting and refuses to write past
            // it: a new connection learns the larger display.
            Lost();
            // Lost armed the retry timer; it is stopped so that Start connects right away.
            retry_.stop();
            Start();
            return;
        }
        // For the same or a smaller size the announced width is used, and the display is redrawn
        // only while it is plugged in.
        cells_ = announcedCells_;
        if (online_)
            core_.DisplayChanged();
    });
}

void BrlapiDisplay::Lost()
{
    if (!connection_)
        return;
    // Cleared first so the core stops writing to this display.
    core_.display = nullptr;
    poll_.stop();
    wake_.stop();
    delete notifier_;
    notifier_ = nullptr;
    // Moved out first, so connection_ is already null during Close and any later Lost returns
    // early.
    const std::unique_ptr<Connection> closing = std::move(connection_);
    closing->Close();
    // Quickly once for a connection that had worked a while; never in a tight loop.
    if (!stopped_)
        retry_.start(connectedFor_.isValid() && connectedFor_.elapsed() > 1000 ? kQuickRetryMs : kRetryMs);
}

void BrlapiDisplay::Stop()
{
    // Set first, so the Lost below schedules no retry and Start refuses from now on.
    stopped_ = true;
    retry_.stop();
    attemptPoll_.stop();
    if (attempt_) {
        std::lock_guard<std::mutex> guard(attempt_->lock);
        attempt_->abandoned = true; // its thread closes what it opened
        // Finished but not adopted: CheckAttempt no longer runs now that its timer is stopped, so
        // the connection is given back here.
        if (attempt_->done && attempt_->connection) {
            const std::unique_ptr<Connection> c = std::move(attempt_->connection);
            c->LeaveTtyMode();
            c->Close();
        }
    }
    attempt_.reset();
    if (connection_) {
        // Leaving tty mode before Lost closes the connection hands the display back to BRLTTY.
        connection_->LeaveTtyMode();
        Lost();
    }
}

void BrlapiDisplay::SetPriority()
{
    // On a window path BRLTTY follows the focused window by itself, so the priority is set only on
    // the terminal's path.
    if (!connection_ || !rootPath_)
        return;
    const bool active = hooks_.windowActive && hooks_.windowActive();
    const brlapi_param_clientPriority_t priority = active ? kFocusedPriority : kUnfocusedPriority;
    connection_->SetParameter(BRLAPI_PARAM_CLIENT_PRIORITY, BRLAPI_PARAMF_LOCAL, &priority, sizeof priority);
}

void BrlapiDisplay::ActiveChanged()
{
    SetPriority();
    if (!hooks_.windowActive || !hooks_.windowActive())
        return;
    // BRLTTY shows the newly focused window's client only once it writes again: once now, and
    // once after xbrlapi has had time to tell BRLTTY of the focus.
    for (const int ms : {0, kFocusSettleMs})
        QTimer::singleShot(ms, this, [this] {
            if (connection_ && online_)
                core_.DisplayChanged();
        });
}

void BrlapiDisplay::TellOnce(const QString &problem)
{
    // Only Mode::On speaks, and only the first problem in this object's life; Auto stays silent.
    if (mode_ != Mode::On || told_ || !hooks_.tell)
        return;
    told_ = true;
    hooks_.tell(problem);
}

void BrlapiDisplay::Show(const QString &text, int cursor, const QByteArray &marks)
{
    if (!connection_)
        return;
    // One character per cell: what does not fit in one UTF-16 unit is shown as a question mark.
    QString row = text.left(cells_);
    for (QChar &c : row)
        if (c.isSurrogate() || c.unicode() < 0x20)
            c = QLatin1Char(c.isSurrogate() ? '?' : ' ');
    // Truncating keeps exactly cells_ characters, padded with spaces when the text is shorter.
    row = row.leftJustified(cells_, QLatin1Char(' '), true);
    // With no surrogates left, the UTF-8 text holds exactly cells_ characters.
    const QByteArray utf8 = row.toUtf8();
    std::vector<unsigned char> orMask(static_cast<size_t>(cells_), 0);
    // Cells past the end of marks stay unmarked, and marks past the display are ignored.
    for (int i = 0; i < cells_ && i < marks.size(); ++i)
        orMask[static_cast<size_t>(i)] = static_cast<unsigned char>(marks[i]);
    brlapi_writeArguments_t args = BRLAPI_WRITEARGUMENTS_INITIALIZER;
    args.regionBegin = 1;
    args.regionSize = cells_;
    args.text = utf8.constData();
    args.textSize = static_cast<int>(utf8.size());
    args.orMask = orMask.data();
    // BrlAPI counts cells from 1: cursor 0 becomes cell 1, and a cursor outside 0 to cells_-1 is
    // turned off.
    args.cursor = cursor >= 0 && cursor < cells_ ? cursor + 1 : BRLAPI_CURSOR_OFF;
    args.charset = "UTF-8";
    if (!connection_->Write(args))
        QTimer::singleShot(0, this, [this] { Lost(); }); // not from inside the core's refresh
}

// 10 ms past the hold, so the refresh comes after the hold has ended.
void BrlapiDisplay::WakeAfter(int ms) { wake_.start(ms + 10); }

void BrlapiDisplay::ReadKeys()
{
    if (!connection_)
        return;
    // Drains every queued key each time the socket becomes readable.
    for (;;) {
        brlapi_keyCode_t code = 0;
        const int got = connection_->ReadKey(&code);
        if (got < 0) {
            // Lost deletes the notifier and closes the connection, so the loop returns at once.
            Lost();
            return;
        }
        if (got == 0)
            return;
        using braille::DisplayKey;
        if ((code & BRLAPI_KEY_TYPE_MASK) == BRLAPI_KEY_TYPE_CMD) {
            const brlapi_keyCode_t block = code & BRLAPI_KEY_CMD_BLK_MASK;
            const int argument = static_cast<int>(code & BRLAPI_KEY_CMD_ARG_MASK);
            // A routing key carries its cell in the argument bits; other accepted commands are
            // matched by their whole code.
            if (block == BRLAPI_KEY_CMD_ROUTE) {
                core_.Key(DisplayKey::Route, argument);
                continue;
            }
            switch (code & BRLAPI_KEY_CODE_MASK) {
            case BRLAPI_KEY_CMD_LNUP:
                core_.Key(DisplayKey::LineUp);
                break;
            case BRLAPI_KEY_CMD_LNDN:
                core_.Key(DisplayKey::LineDown);
                break;
            case BRLAPI_KEY_CMD_FWINLT:
                core_.Key(DisplayKey::PanLeft);
                break;
            case BRLAPI_KEY_CMD_FWINRT:
                core_.Key(DisplayKey::PanRight);
                break;
            case BRLAPI_KEY_CMD_TOP:
            // Top-left and bottom-left move to the top and bottom just as the plain commands do.
            case BRLAPI_KEY_CMD_TOP_LEFT:
                core_.Key(DisplayKey::Top);
                break;
            case BRLAPI_KEY_CMD_BOT:
            case BRLAPI_KEY_CMD_BOT_LEFT:
                core_.Key(DisplayKey::Bottom);
                break;
            default:
                break;
            }
        } else {
            const brlapi_keyCode_t sym = code & BRLAPI_KEY_CODE_MASK;
            char32_t c = 0;
            // A Unicode symbol carries its code point below the flag bit; other symbols from 0x20
            // to 0xFF stand for themselves.
            if (sym & BRLAPI_KEY_SYM_UNICODE)
                c = static_cast<char32_t>(sym & (BRLAPI_KEY_SYM_UNICODE - 1));
            else if (sym >= 0x20 && sym < 0x100)
                c = static_cast<char32_t>(sym);
            else if (sym == BRLAPI_KEY_SYM_BACKSPACE)
                c = U'\b';
            else if (sym == BRLAPI_KEY_SYM_LINEFEED)
                c = U'\n';
            // Only characters that fit in one QChar are typed; unmapped symbols, left as 0, are
            // dropped.
            if (c != 0 && c < 0x10000)
                core_.Key(DisplayKey::Type, 0, QChar(static_cast<char16_t>(c)));
        }
        // The core's handling of the key may have dropped the connection, so reading stops then.
        if (!connection_)
            return;
    }
}

} // namespace brl
