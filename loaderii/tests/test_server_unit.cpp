// The runtime's loopback test server, built into this test binary as well.
#include "runtime/tests/support/http_test_server.cpp"
