#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kestrune::testing {
namespace {

TEST(XvfbServer, StartsOnAFreeDisplayAndTakesClients) {
  TXvfbServer first("64x64x24"), second("64x64x24");
  ASSERT_TRUE(first.Start()) << first.Failure();
  ASSERT_TRUE(second.Start()) << second.Failure();
  EXPECT_NE(first.Number(), second.Number());
  EXPECT_EQ(first.Display(), std::string(":").append(std::to_string(first.Number())));
  TXConnection client(second.Number());
  EXPECT_EQ(client.Setup(), "");
  EXPECT_TRUE(client.RoundTrip());

  second.Stop();
  EXPECT_TRUE(client.ClosedByServer(5000));
}

// A client the server has accepted but whose connection setup it has not yet read, while the last
// running client leaves: the server must not reset and drop it. (A test program that starts
// kestrune just as an xdotool ends would otherwise see "could not connect to display".)
TEST(XvfbServer, ClientInItsConnectionSetupSurvivesTheLastRunningClientLeaving) {
  TXvfbServer server("64x64x24");
  ASSERT_TRUE(server.Start()) << server.Failure();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto running = std::make_unique<TXConnection>(server.Number());
    ASSERT_EQ(running->Setup(), "");
    TXConnection arriving(server.Number());
    ASSERT_TRUE(arriving.Connected());
    // Answered only once the server has also accepted the arriving connection.
    ASSERT_TRUE(running->RoundTrip());
    running.reset();

    EXPECT_FALSE(arriving.ClosedByServer(500)) << "the server dropped a client in its setup";
    EXPECT_EQ(arriving.Setup(), "");
    EXPECT_TRUE(arriving.RoundTrip());
  }
}

TEST(XvfbServer, FailureSaysWhatTheServerPrinted) {
  TXvfbServer server("1x1x99");
  ASSERT_FALSE(server.Start());
  EXPECT_NE(server.Failure().find("Xvfb did not start"), std::string::npos) << server.Failure();
  EXPECT_NE(server.Failure().find("Couldn't add screen"), std::string::npos) << server.Failure();
}

}  // namespace
}  // namespace kestrune::testing
