#pragma once
// A plain TCP connection on the event thread, for the game connection.
//
// Events, each delivered from the loop (never inside connect() or send()):
//   connected:            "connect"
//   bytes arrived:        "socketData" (a ProgressEvent; bytesLoaded is what is buffered)
//   the peer closed:      "close"
//   refused, unreachable, no name, the time-out, more unread input than MAX_BUFFERED_BYTES:
//                         "ioError" ("Error #2031: Socket Error. URL: host"), then no more
// close() stops everything; no event follows.
#include "runtime/core/class_builder.h"
#include "runtime/events/event_dispatcher.h"

#include <memory>
#include <string>
#include <string_view>

namespace rt {

class Socket : public EventDispatcher {
    VORNA_OBJECT(Socket, EventDispatcher)
public:
    static constexpr const char* CONNECT = "connect";
    static constexpr const char* SOCKET_DATA = "socketData";
    static constexpr size_t MAX_BUFFERED_BYTES = size_t(1) << 20;
    static constexpr int SocketError = 2031;

    Socket();
    ~Socket() override;

    // Milliseconds a connection attempt may take.
    double timeout = 20000;

    // Starts connecting; a connection already open or in progress is closed first. The
    // host is a name or a numeric address; names are resolved before this returns.
    void connect(const std::string& host, int port);
    bool connected() const;
    // Queues the bytes; they go out as the peer takes them. Ignored when not connected.
    void send(const std::string& bytes);
    // What has arrived and not been read yet.
    size_t bytesAvailable() const;
    // Takes everything that has arrived.
    std::string readAll();
    void close();

    struct Connection; // the descriptor and its buffers, watched by the loop

private:
    friend struct Connection;
    void fail(const std::string& why);
    void emit(const std::string& type);

    std::unique_ptr<Connection> connection_;
    std::string host_;
};
using SocketPtr = std::shared_ptr<Socket>;

} // namespace rt
