/*
 * Runs the host binary as a separate process with a Lua script that talks to a local HTTP server,
 * then checks its exit status and output.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/loopback_server.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using Outcome = test_support::ProcessOutcome;

Outcome RunHost(const std::string& args) {
  return test_support::RunProcess(std::string(ZERUN_HOST_BINARY) + " " + args);
}

TEST(HostScriptTest, AScriptSendsAGetAndAPostAndPrintsTheAnswers) {
  test_support::LoopbackServer server([](httplib::Server& s) {
    s.Get("/greeting", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Greeting", "hello");
      res.set_content("hi there", "text/plain");
    });
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 201;
      // Sends the request's content type back as a header, so the script's output shows what was
      // sent.
      res.set_header("X-Seen-Type", req.get_header_value("Content-Type"));
      res.set_content("got " + req.body, "text/plain");
    });
  });
  Outcome run = RunHost("script " NET_SCRIPTS_DIR "/get_and_post.lua " + server.Url(""));
  EXPECT_EQ(run.status, 0) << run.err;
  // Each line holds method, status, one response header and body, separated by tabs.
  EXPECT_EQ(run.out, "GET\t200\thello\thi there\nPOST\t201\ttext/plain\tgot ping\n") << run.err;
}

}  // namespace
