// Finding the desktop JDK, and a host without one.
#include <gtest/gtest.h>

#include <fstream>

#include "java/error.h"
#include "java/jni_internal.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using java::detail::FindLibJvm;

// Checks how libjvm.so is located and what is reported when it is not. The first two tests build
// fake JDK folders in a temporary directory and hand FindLibJvm the configured home, the JAVA_HOME
// value and the search root as arguments, so the host's own setup plays no part. The last two run
// the probe program as a child and judge it by exit status and printed text, which leaves this
// process's Java state alone.
void MakeJdk(const fs::path& home) {
  fs::create_directories(home / "lib" / "server");
  std::ofstream(home / "lib" / "server" / "libjvm.so") << "";
}

// A lookup that succeeds gives "found", which equals none of the expected messages, so an unwanted
// fallback fails the comparison. Other exception types pass through.
std::string Failure(const std::string& home, const char* env, const fs::path& root) {
  try {
    FindLibJvm(home, env, root);
  } catch (const java::UnavailableError& e) {
    return e.what();
  }
  return "found";
}

TEST(JavaHome, TheNamedFolderTheDefaultOrTheFirstJdk) {
  test_support::TempDir dir;
  fs::path root = dir.Path() / "jvm";
  MakeJdk(root / "java-17-openjdk-amd64");
  // Created after java-17 yet expected below, so creation order does not decide.
  MakeJdk(root / "java-11-openjdk-amd64");
  fs::create_directories(root / "openjdk-17");  // sources only
  MakeJdk(dir.Path() / "mine");
  const std::string mine = (dir.Path() / "mine").string();

  EXPECT_EQ(FindLibJvm(mine, nullptr, root), dir.Path() / "mine/lib/server/libjvm.so");
  EXPECT_EQ(FindLibJvm("", mine.c_str(), root), dir.Path() / "mine/lib/server/libjvm.so");
  EXPECT_EQ(FindLibJvm("", "", root), root / "java-11-openjdk-amd64/lib/server/libjvm.so");  // empty: unset
  EXPECT_EQ(FindLibJvm("", nullptr, root), root / "java-11-openjdk-amd64/lib/server/libjvm.so");
  // Added only now, because once it exists it wins over java-11.
  MakeJdk(root / "default-java");
  EXPECT_EQ(FindLibJvm("", nullptr, root), root / "default-java/lib/server/libjvm.so");
}

TEST(JavaHome, AWrongFolderIsReportedNotReplaced) {
  test_support::TempDir dir;
  fs::path root = dir.Path() / "jvm";
  // A usable JDK under the root, so falling back to it would show.
  MakeJdk(root / "java-17-openjdk-amd64");
  const std::string empty = dir.Path().string();
  EXPECT_EQ(Failure(empty, nullptr, root),
            "Java is unavailable: the Java home " + empty + " holds no lib/server/libjvm.so");
  EXPECT_EQ(Failure("", empty.c_str(), root),
            "Java is unavailable: JAVA_HOME is " + empty + ", which holds no lib/server/libjvm.so");
  EXPECT_NE(Failure("", nullptr, dir.Path() / "none").find("no JDK found"), std::string::npos);
}

TEST(JavaHome, AHostWithoutAJdkRunsAndSaysWhy) {
  test_support::TempDir empty;
  // The assignment before the command sets JAVA_HOME for the child only; the quotes keep a path
  // with spaces whole.
  auto outcome = test_support::RunProcess("JAVA_HOME='" + empty.Path().string() + "' " JAVA_PROBE);
  EXPECT_EQ(outcome.status, 3) << outcome.out << outcome.err;
  const std::string reason =
      "JAVA_HOME is " + empty.Path().string() + ", which holds no lib/server/libjvm.so";
  EXPECT_NE(outcome.out.find("unavailable: Java is unavailable: " + reason), std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("reason: " + reason), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("available: 0"), std::string::npos) << outcome.out;
}

TEST(JavaHome, WithoutTheHostsClassesListenersAreRefusedClearly) {
  auto outcome = test_support::RunProcess(JAVA_PROBE " no-host-classes");
  // The probe answers 1 for errors other than UnavailableError, which gives 3: here Java itself
  // started.
  EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
  EXPECT_NE(outcome.out.find("error: implementing java.lang.Runnable: the host's Java classes "
                             "(com.zerun.bridge.HostHandler) are not on the class path"),
            std::string::npos)
      << outcome.out;
}

}  // namespace
