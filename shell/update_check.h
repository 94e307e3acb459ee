#pragma once
// Asks the game site for a newer client before the login page; goes on after at
// most 4 seconds, whatever happens.
#include <functional>
#include <memory>
#include <string>

namespace rt {
class HttpLoader;
}

namespace shell {

class UpdateCheck {
public:
    static constexpr double TIMEOUT_MS = 4000;
    // A list of a few platform lines; anything near this is not one.
    static constexpr size_t MAX_LIST_BYTES = 256 * 1024;
    using Continuation = std::function<void()>;
    using Log = std::function<void(const std::string&)>;
    // Shows the prompt: newer version, own version, download address, continuation.
    using ShowUpdate =
        std::function<void(const std::string&, const std::string&, const std::string&, Continuation)>;

    UpdateCheck(std::string baseAddress, std::string platformName, std::string ownVersion, Log log,
                ShowUpdate showUpdate);
    ~UpdateCheck();

    // Calls `continuation` exactly once (at once when there is nothing to prompt,
    // or when the player dismisses the prompt).
    void checkUpdate(Continuation continuation);

private:
    void goOn();
    void onList(const std::string& body);

    std::string base_;
    std::string platform_;
    std::string own_;
    Log log_;
    ShowUpdate show_;
    Continuation continuation_;
    bool done_ = false;
    uint64_t timeout_ = 0;
    std::shared_ptr<rt::HttpLoader> loader_;
};

} // namespace shell
