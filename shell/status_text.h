#pragma once
// The on-screen copy of the log. Lines are kept (the last MAX_LINES of them) and put
// into the text field at most once per frame, and only while it is shown: laying out the
// whole text on every line made a long log cost seconds per line.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace rt {
class TextField;
}

namespace shell {

class StatusText {
public:
    static constexpr size_t MAX_LINES = 300;

    explicit StatusText(std::shared_ptr<rt::TextField> field);
    ~StatusText();
    StatusText(const StatusText&) = delete;
    StatusText& operator=(const StatusText&) = delete;

    void add(const std::string& line);
    // Puts the kept lines into the field when they changed and it is shown; the frame
    // callback calls it.
    void refresh();
    const std::deque<std::string>& lines() const { return lines_; }

private:
    bool shown() const;

    std::weak_ptr<rt::TextField> field_;
    std::deque<std::string> lines_;
    bool changed_ = false;
    uint64_t frameCallback_ = 0;
};

} // namespace shell
