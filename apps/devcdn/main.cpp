// zerun-devcdn: serves a published CDN tree and a catalogue version service on loopback.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <thread>

#include "devcdn/dev_cdn.h"

namespace {

// Repeats the defaults of devcdn::Options and the values main accepts, so a change to either must
// be made here too.
constexpr const char* kHelp =
    "usage: zerun-devcdn DIR [options]\n"
    "\n"
    "Serves DIR, a tree written by zerun-publish --cdn, on 127.0.0.1: every file by GET at its path, the\n"
    "server address files with their addresses pointed at this server, and the catalogue version service\n"
    "by POST at the path of the catalogue address they name (/catalogue/version when they name none). The\n"
    "service checks the request's Zerun-Package-Channel, Zerun-Package-Version and content-type headers\n"
    "and its compact body {\"open_version\",\"device_id\",\"user_id\"}, answers 400 saying what is wrong,\n"
    "and otherwise names the current catalogue (its id and the digest in DIR/catalogue.txt).\n"
    "Prints the port on the first line of standard output, then one line per request (method, path,\n"
    "status) on standard error. Stops cleanly on SIGINT and SIGTERM.\n"
    "\n"
    "  --port P              the port; 0 picks a free one (default 8380)\n"
    "  --catalogue-id N      the catalogue version number the service answers (default 1)\n"
    "  --refuse rcode1|202   refuse the package: status 200 with \"rcode\" 1, or status 202; both carry\n"
    "                        \"action\" and the texts \"data\", \"data_cn\", \"data_en\" (\"title\", "
    "\"msg\",\n"
    "                        and \"link\" for the update action)\n"
    "  --refuse-action A     the refusal's action: update (default) or notice, or any other text\n"
    "  --fail-first N        the first N requests of any kind fail (see --fail-with)\n"
    "  --fail-with drop|500  how they fail: drop (default) sends the status line and headers of a body,\n"
    "                        then closes the connection; 500 answers status 500\n"
    "  --corrupt NAME        serve the object of module NAME, or of the catalogue when NAME is\n"
    "                        \"catalogue\", with wrong bytes; may be repeated\n"
    "  --corrupt-count N     corrupt only the first N such answers, then serve the right bytes\n"
    "                        (default: every time)\n"
    "  --keep-addresses      serve the server address files as published\n"
    "  --help, -h            this text\n";

// Returns 2, so that a wrong command line can be told from a server failure, which ends with 1.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "zerun-devcdn: %s (see zerun-devcdn --help)\n", problem.c_str());
  return 2;
}

// Accepts plain decimal digits only, so signs and blanks are refused. The limit of 12 characters,
// leading zeros included, keeps std::stoll from overflowing; a longer allowed maximum would need
// that limit raised. On a false result out may already hold a number that is out of range.
bool ParseCount(std::string_view text, long long low, long long high, long long& out) {
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  out = std::stoll(std::string(text));
  return out >= low && out <= high;
}

}  // namespace

// Reads the options, blocks the stop signals, then runs the server on this thread while a second
// one waits for a signal. The exit status is 0 after an orderly stop or --help, 1 when the server
// fails and 2 for a wrong command line.
int main(int argc, char** argv) {
  devcdn::Options options;
  bool haveRoot = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--keep-addresses") {
      options.keepAddresses = true;
      continue;
    }
    // An option listed here also needs its own branch below, because the last else takes whatever
    // remains as --corrupt-count.
    const bool takesValue = arg == "--port" || arg == "--catalogue-id" || arg == "--refuse" ||
                            arg == "--refuse-action" || arg == "--fail-first" || arg == "--fail-with" ||
                            arg == "--corrupt" || arg == "--corrupt-count";
    if (takesValue) {
      if (i + 1 >= argc) return Usage("option " + std::string(arg) + " needs a value");
      // The next argument is taken whatever it looks like, so "--port --help" reports a bad port
      // and does not print the help.
      const std::string_view value = argv[++i];
      long long number = 0;
      if (arg == "--port") {
        if (!ParseCount(value, 0, 65535, number))
          return Usage("--port " + std::string(value) + ": not a port");
        options.port = static_cast<int>(number);
      } else if (arg == "--catalogue-id") {
        // The upper bound has 12 digits, the longest text ParseCount takes.
        if (!ParseCount(value, 0, 999999999999, number))
          return Usage("--catalogue-id " + std::string(value) + ": not a version number");
        options.catalogueId = number;
      } else if (arg == "--refuse") {
        if (value == "rcode1") {
          options.refuse = devcdn::Options::Refusal::Rcode1;
        } else if (value == "202") {
          options.refuse = devcdn::Options::Refusal::Status202;
        } else {
          return Usage("--refuse " + std::string(value) + ": rcode1 or 202");
        }
      } else if (arg == "--refuse-action") {
        options.refuseAction = value;
      } else if (arg == "--fail-first") {
        if (!ParseCount(value, 0, 1000000000, number))
          return Usage("--fail-first " + std::string(value) + ": not a count");
        options.failFirst = static_cast<int>(number);
      } else if (arg == "--fail-with") {
        if (value == "drop") {
          options.failWith = devcdn::Options::Fault::Drop;
        } else if (value == "500") {
          options.failWith = devcdn::Options::Fault::Status500;
        } else {
          return Usage("--fail-with " + std::string(value) + ": drop or 500");
        }
      } else if (arg == "--corrupt") {
        // Names gather in a set, so giving the same one twice changes nothing. Whether a module
        // exists is checked later, by the DevCdn constructor.
        options.corrupt.insert(std::string(value));
      } else {
        if (!ParseCount(value, 0, 1000000000, number))
          return Usage("--corrupt-count " + std::string(value) + ": not a count");
        options.corruptCount = static_cast<int>(number);
      }
    } else if (arg.starts_with("-")) {
      // Tested before the folder, so a folder whose name starts with "-" has to be written as
      // "./-name".
      return Usage("unknown option " + std::string(arg));
    } else if (!haveRoot) {
      options.root = std::string(arg);
      haveRoot = true;
    } else {
      return Usage("one tree only, not also " + std::string(arg));
    }
  }
  if (!haveRoot) return Usage("no DIR");

  // Signals wait for one thread that stops the server, so no handler runs in the middle of a request.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must come before any thread is started: new threads inherit this mask, and sigwait needs the
  // signals blocked. In a thread with them unblocked, SIGINT or SIGTERM would end the process by
  // its default action.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A closed client must not end the server.
  signal(SIGPIPE, SIG_IGN);

  try {
    // DevCdn calls this under its log mutex. Flushing each line lets a reader of the log see a
    // request as soon as it is logged.
    devcdn::DevCdn server(options, [](const std::string& line) {
      std::fprintf(stderr, "%s\n", line.c_str());
      std::fflush(stderr);
    });
    const int port = server.Bind();
    // Printed after Bind, since with --port 0 the number is not known earlier. The flush matters
    // when standard output is a pipe: the line would otherwise stay in the buffer while a test
    // waits for the port.
    std::printf("%d\n", port);
    std::fflush(stdout);
    std::fprintf(stderr, "zerun-devcdn: serving %s at %s\n", options.root.c_str(), server.Origin().c_str());

    // Runs beside Listen, which holds the main thread until the server stops. It uses server and
    // stopSignals by reference, so it has to be joined before either goes out of scope.
    std::thread stopper([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      server.Stop();
    });
    const bool served = server.Listen();
    // When the server ended on its own, the stopper still waits: wake it.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // Joining without the signal just sent would hang after a server that ended by itself, since
    // the stopper would still be in sigwait. After a normal stop the extra signal does no harm, as
    // SIGTERM is blocked in this process.
    stopper.join();
    if (!served) {
      std::fprintf(stderr, "zerun-devcdn: the server stopped unexpectedly\n");
      return 1;
    }
  } catch (const std::exception& error) {
    // Also reports what the constructor and Bind throw, such as a root that is no folder or a port
    // that is taken.
    std::fprintf(stderr, "zerun-devcdn: %s\n", error.what());
    return 1;
  }
  return 0;
}
