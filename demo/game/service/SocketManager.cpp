/*
 * Runs one session with the game server and reports each change of it as a CHANGE event. connectTo
 * hooks up the socket, the connect event sends the hello, and incoming data goes through onData
 * and onLine, where a welcome starts the pings. Failures come together in fail, which closes the
 * session before it sets the status. The socket, the buffer and the ping counter are kept from one
 * session to the next, so connectTo has to begin with close.
 */
#include "demo/game/service/SocketManager.h"

#include "runtime/loop/event_loop.h"
#include "runtime/util/trace.h"


namespace zeltu {

std::shared_ptr<SocketManager> SocketManager::instance() {
    // The pointer is allocated and not deleted, so the manager is not destroyed along with the
    // other statics at process exit.
    static auto* one = new std::shared_ptr<SocketManager>(std::make_shared<SocketManager>());
    return *one;
}

void SocketManager::connectTo(const std::string& host, int port, const std::string& userId, const std::string& key) {
    close();
    userId_ = userId;
    key_ = key;
    if (host.empty() || port <= 0) {
        std::string why = host.empty() ? "adres yok" : "kapı yok";
        // Posted, so the caller sees Connecting first and Failed on a later turn of the loop. The
        // weak pointer keeps the queued call from holding the manager alive.
        rt::EventLoop::instance().post([weak = weak_from_this(), why] {
            if (auto self = std::static_pointer_cast<SocketManager>(weak.lock())) self->fail(why);
        });
        setStatus(State::Connecting, {});
        return;
    }
    std::weak_ptr<SocketManager> weak = self<SocketManager>();
    listeners_ += socket_->addEventListener(rt::Socket::CONNECT, [weak](rt::Event&) {
        if (auto self = weak.lock()) self->onConnect();
    });
    listeners_ += socket_->addEventListener(rt::Socket::SOCKET_DATA, [weak](rt::Event&) {
        if (auto self = weak.lock()) self->onData();
    });
    listeners_ += socket_->addEventListener(rt::Event::CLOSE, [weak](rt::Event&) {
        if (auto self = weak.lock()) self->fail("sunucu kapattı");
    });
    listeners_ += socket_->addEventListener(rt::ErrorEvent::IO_ERROR, [weak](rt::Event& e) {
        auto self = weak.lock();
        if (!self) return;
        // The runtime's error text is for the log; the player reads the plain cause.
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        rt::trace("SocketManager", err ? err->text : e.type());
        self->fail("sunucuya ulaşılamadı");
    });
    setStatus(State::Connecting, {});
    socket_->connect(host, port);
}

void SocketManager::close() {
    // Listeners go before the socket closes, so a CLOSE event from our own closing cannot reach
    // fail. state_ and status_ are left as they were; setting them is up to the caller.
    listeners_.clear();
    if (pinger_) pinger_->stop();
    socket_->close();
    pending_.clear();
}

void SocketManager::onConnect() {
    socket_->send("HELLO " + userId_ + " " + key_ + "\n");
}

void SocketManager::onData() {
    // A read may end in the middle of a line or bring several, so text gathers in pending_ until
    // its newline arrives.
    pending_ += socket_->readAll();
    for (const std::string& line : takeLines(pending_)) {
        onLine(readServerLine(line));
        // fail has already closed the session, so the lines left from the same read are dropped.
        // The loop runs over its own copies, which clearing pending_ does not touch.
        if (state_ == State::Failed) return;
    }
    // Checked after the whole lines are taken out, so only an unfinished line counts: 1024 bytes
    // may wait, 1025 end the session.
    if (pending_.size() > MAX_LINE) fail("bozuk yanıt");
}

void SocketManager::onLine(const ServerLine& line) {
    if (line.verb == ServerLine::Verb::Welcome && state_ == State::Connecting) {
        serverName_ = line.server;
        setStatus(State::Connected, CONNECTED_TEXT);
        // The timer is made at the first welcome and reused after a reconnect, so its listener is
        // added once and a tick sends one ping.
        if (!pinger_) {
            pinger_ = std::make_shared<rt::Timer>(PING_MS);
            std::weak_ptr<SocketManager> weak = self<SocketManager>();
            pinger_->addEventListener(rt::TimerEvent::TIMER, [weak](rt::Event&) {
                if (auto self = weak.lock()) self->ping();
            });
        }
        pinger_->start();
        // The first ping goes out with the welcome instead of 5000 ms later.
        ping();
    } else if (line.verb == ServerLine::Verb::Denied) {
        fail("giriş reddedildi");
    } else if (line.verb == ServerLine::Verb::Pong && state_ == State::Connected) {
        // pingSentAt_ belongs to the newest ping, so an older answer would give a wrong time:
        // after PING 4, PONG 3 is ignored. An empty seq equals no number and is ignored too.
        if (line.seq == pingSeq_) {
            ++pongs_;
            roundTripMs_ = rt::EventLoop::instance().now() - pingSentAt_;
            dispatchEvent(std::make_shared<rt::Event>(rt::Event::CHANGE));
        }
    }
}

void SocketManager::ping() {
    if (state_ != State::Connected) return;
    pingSentAt_ = rt::EventLoop::instance().now();
    // The counter goes up before it is sent, so the first ping is 1. A new session carries on from
    // the last number.
    socket_->send("PING " + std::to_string(++pingSeq_) + "\n");
}

void SocketManager::fail(const std::string& why) {
    close();
    setStatus(State::Failed, FAILED_PREFIX + why);
}

void SocketManager::setStatus(State state, std::string text) {
    state_ = state;
    status_ = std::move(text);
    // Sent after both fields are set, so a listener reads a state and a text that belong together.
    dispatchEvent(std::make_shared<rt::Event>(rt::Event::CHANGE));
}

VORNA_DEFINE_CLASS(SocketManager, "zeltu.service.managers.SocketManager") {
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(SocketManager::instance())); })
        .accessor("socket", &SocketManager::socket)
        .method("connectTo", &SocketManager::connectTo)
        .method("close", &SocketManager::close)
        .accessor("statusText", &SocketManager::statusText)
        .accessor("serverName", &SocketManager::serverName);
}

} // namespace zeltu
