#pragma once
// The handful of BrlAPI calls the braille display makes over one connection to BRLTTY: the real
// one calls brlapi__* on a handle of its own; tests stand in for BRLTTY with a fake.
// Open comes first, on the connecting thread with the calls that set the connection up; once
// the display has adopted it, every call comes from the window's thread.

#include <brlapi.h>

#include <cstddef>
#include <memory>

namespace brl {

class Connection {
public:
    // Closes the connection if it is still open.
    virtual ~Connection() = default;

    // Connects to BRLTTY: the socket to watch for keys, or -1 with *error saying why.
    virtual int Open(brlapi_error_t *error) = 0;
    // The display's size in cells; false when BRLTTY has no display.
    virtual bool DisplaySize(unsigned int *x, unsigned int *y) = 0;
    // Takes the display for the window path (count ids; none: the terminal's); false with *error.
    virtual bool EnterTtyMode(const int *path, int count, brlapi_error_t *error) = 0;
    virtual void IgnoreKeys(brlapi_rangeType_t type, const brlapi_keyCode_t *keys, unsigned int count) = 0;
    virtual void AcceptKeys(brlapi_rangeType_t type, const brlapi_keyCode_t *keys, unsigned int count) = 0;
    // handler(…, priv, …) is called when the parameter changes, while a later call reads a packet.
    virtual void WatchParameter(brlapi_param_t parameter, brlapi_param_flags_t flags, brlapi_paramCallback_t handler,
                                void *priv) = 0;
    virtual void SetParameter(brlapi_param_t parameter, brlapi_param_flags_t flags, const void *data,
                              std::size_t size) = 0;
    // Writes the cells; false when the connection is broken.
    virtual bool Write(const brlapi_writeArguments_t &arguments) = 0;
    // The next key without waiting: 1 with *code, 0 when there is none, -1 when the connection
    // is broken.
    virtual int ReadKey(brlapi_keyCode_t *code) = 0;
    virtual void LeaveTtyMode() = 0;
    virtual void Close() = 0;
};

// A connection through BrlAPI's own library.
std::unique_ptr<Connection> MakeBrlapiConnection();

} // namespace brl
