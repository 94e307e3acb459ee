#pragma once
// The game connection: a line-based session with the game server named in the
// configuration. It says hello with the account's user number and key, then pings.
//
//   -> HELLO <userId> <key>     <- WELCOME <nick> <server>  |  DENIED
//   -> PING <n>                 <- PONG <n>
#include "demo/game/service/ServerLine.h"
#include "runtime/events/event_dispatcher.h"
#include "runtime/loop/timer.h"
#include "runtime/net/socket.h"

#include <memory>
#include <string>

namespace zeltu {

class SocketManager : public rt::EventDispatcher {
    VORNA_OBJECT(SocketManager, rt::EventDispatcher)
public:
    enum class State { Idle, Connecting, Connected, Failed };
    static constexpr double PING_MS = 5000;
    static constexpr size_t MAX_LINE = 1024;
    // What the small map shows: short Turkish words that fit its status box.
    static constexpr const char* CONNECTED_TEXT = "bağlı";
    static constexpr const char* FAILED_PREFIX = "bağlantı yok: ";

    static std::shared_ptr<SocketManager> instance();

    // The connection itself; others watch its "connect" and "ioError".
    rt::SocketPtr socket() const { return socket_; }
    // Connects to the server with the account's values; a missing address or port fails
    // at once (from the loop), as a refused connection would.
    void connectTo(const std::string& host, int port, const std::string& userId, const std::string& key);
    void close();

    State state() const { return state_; }
    // "bağlı" once the server has welcomed us, else "bağlantı yok: " and why; empty before.
    const std::string& statusText() const { return status_; }
    const std::string& serverName() const { return serverName_; }
    int pongs() const { return pongs_; }
    double lastRoundTripMs() const { return roundTripMs_; }

private:
    void onConnect();
    void onData();
    void onLine(const ServerLine& line);
    void fail(const std::string& why);
    void setStatus(State state, std::string text);
    void ping();

    rt::SocketPtr socket_ = std::make_shared<rt::Socket>();
    rt::ListenerGroup listeners_;
    std::shared_ptr<rt::Timer> pinger_;
    State state_ = State::Idle;
    std::string status_, serverName_, pending_, userId_, key_;
    int pingSeq_ = 0, pongs_ = 0;
    double pingSentAt_ = 0, roundTripMs_ = 0;
};

} // namespace zeltu
