/*
 * Wraps one BrlAPI handle behind the Connection interface: the handle is allocated when the object
 * is made and freed when it is destroyed, after Close. Open connects with the library's default
 * settings and installs a handler that only sets a process-wide flag. Write and ReadKey report the
 * connection broken whenever that flag is set, so a server error packet shows up as a failed write
 * or read. Open clears the flag, so only packets after the newest Open count.
 */
#include "BrlapiConnection.h"

#include <atomic>
#include <cstdlib>

namespace brl {

namespace {

// A server's error packet: the library would end the process by default. The connection is
// marked broken and found so by the next write or read.
std::atomic<bool> g_exception{false};
// Only sets the flag: the handle and the packet are ignored, so every BrlapiConnection shares it.
void OnException(brlapi_handle_t *, int, brlapi_packetType_t, const void *, size_t) { g_exception = true; }

class BrlapiConnection : public Connection {
public:
    // The handle's size is known only at run time, so it is allocated as raw memory, not as a
    // typed object.
    BrlapiConnection() : h_(static_cast<brlapi_handle_t *>(std::malloc(brlapi_getHandleSize()))) {}
    ~BrlapiConnection() override
    {
        // Closing first lets the library finish with the handle before its memory is freed.
        Close();
        std::free(h_);
    }

    int Open(brlapi_error_t *error) override
    {
        // One connection at a time is adopted: an error packet counts from the newest one.
        g_exception = false;
        // Null settings make the library use its defaults; on success the result is the socket
        // descriptor the caller watches.
        const int fd = brlapi__openConnection(h_, nullptr, nullptr);
        if (fd < 0) {
            *error = brlapi_error;
            return -1;
        }
        open_ = true;
        // Installed only after a successful connect, so a failed Open leaves the handler
        // untouched.
        brlapi__setExceptionHandler(h_, OnException);
        return fd;
    }
    bool DisplaySize(unsigned int *x, unsigned int *y) override { return brlapi__getDisplaySize(h_, x, y) >= 0; }
    bool EnterTtyMode(const int *path, int count, brlapi_error_t *error) override
    {
        if (brlapi__enterTtyModeWithPath(h_, path, count, nullptr) >= 0)
            return true;
        *error = brlapi_error;
        return false;
    }
    void IgnoreKeys(brlapi_rangeType_t type, const brlapi_keyCode_t *keys, unsigned int count) override
    {
        brlapi__ignoreKeys(h_, type, keys, count);
    }
    void AcceptKeys(brlapi_rangeType_t type, const brlapi_keyCode_t *keys, unsigned int count) override
    {
        brlapi__acceptKeys(h_, type, keys, count);
    }
    void WatchParameter(brlapi_param_t parameter, brlapi_param_flags_t flags, brlapi_paramCallback_t handler,
                        void *priv) override
    {
        // The watch descriptor the library returns is discarded, so this class cannot remove the
        // watch later.
        brlapi__watchParameter(h_, parameter, 0, flags, handler, priv, nullptr, 0);
    }
    void SetParameter(brlapi_param_t parameter, brlapi_param_flags_t flags, const void *data, std::size_t size) override
    {
        brlapi__setParameter(h_, parameter, 0, flags, data, size);
    }
    bool Write(const brlapi_writeArguments_t &arguments) override
    {
        // A write the library accepted still fails if an error packet arrived in the meantime.
        return brlapi__write(h_, &arguments) >= 0 && !g_exception;
    }
    int ReadKey(brlapi_keyCode_t *code) override
    {
        // A wait flag of 0 returns at once, with 0 when no key is queued.
        const int got = brlapi__readKey(h_, 0, code);
        // After an error packet even a key that was read is dropped and -1 returned.
        return got < 0 || g_exception ? -1 : got;
    }
    void LeaveTtyMode() override { brlapi__leaveTtyMode(h_); }
    void Close() override
    {
        // open_ makes a second Close, such as the destructor's after an explicit one, do nothing.
        if (open_)
            brlapi__closeConnection(h_);
        open_ = false;
    }

private:
    brlapi_handle_t *h_;
    bool open_ = false;
};

} // namespace

std::unique_ptr<Connection> MakeBrlapiConnection() { return std::make_unique<BrlapiConnection>(); }

} // namespace brl
