#pragma once
// The scripted site of the targets that go through the real HTTP engine.
#include "runtime/tests/support/http_test_server.h"

#include <memory>

namespace fuzzing {

// The test server keeps a thread per connection until it stops: a fresh one now and
// then, so that a long run does not run out of them.
inline rt::test::HttpTestServer& recycledSite() {
    static std::unique_ptr<rt::test::HttpTestServer> server;
    static int runs = 0;
    if (!server || ++runs % 256 == 0) server = std::make_unique<rt::test::HttpTestServer>();
    return *server;
}

} // namespace fuzzing
