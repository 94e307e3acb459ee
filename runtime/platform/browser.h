#pragma once
// Opening an address in the system's web browser. Only http and https addresses are
// opened; anything else raises SecurityError #2048 before a browser is asked.
#include <memory>
#include <string>
#include <vector>

namespace rt {

class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    virtual void open(const std::string& url) = 0;
};

// Headless: remembers what it was asked to open.
class RecordingBrowser : public BrowserOpener {
public:
    void open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// Desktop: starts `xdg-open URL` from an argument vector (no shell in between) and
// reaps it from the event loop.
class XdgBrowser : public BrowserOpener {
public:
    void open(const std::string& url) override;
};

// Validates, then hands the address to the active platform's opener.
void openInBrowser(const std::string& url);
// True for an http or https address without blanks or control characters.
bool browsableUrl(const std::string& url);

} // namespace rt
