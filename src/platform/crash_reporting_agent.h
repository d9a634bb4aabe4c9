// The crash-reporting agent seen from the host: what boot configures, and the desktop's null agent.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The agent's severities, lowest first.
enum class CrashLogSeverity { Log, Debug, Info, Warning, Assert, Error, Exception };

// Extra facts sent with every report, in the order they were added.
using CrashReportExtras = std::vector<std::pair<std::string, std::string>>;

// Values the agent attaches to reports unless told otherwise; unset ones are the agent's own.
struct CrashReportingDefaults {
  std::optional<std::string> channel;
  std::optional<std::string> version;
  std::optional<std::string> user;
  double startDelaySeconds = 0;
};

// One agent per process. A platform's agent talks to its crash-reporting service; every operation may
// throw when the service refuses it.
class CrashReportingAgent {
 public:
  using LogCallback = std::function<void(CrashLogSeverity, std::string_view)>;
  using ExtrasProvider = std::function<CrashReportExtras()>;

  virtual ~CrashReportingAgent() = default;

  virtual void SetDebugMode(bool enabled) = 0;
  virtual void SetDefaults(const CrashReportingDefaults& defaults) = 0;
  // Log messages of this severity and above are reported without being asked.
  virtual void SetAutoReportSeverity(CrashLogSeverity lowest) = 0;
  virtual void SetQuitAfterReport(bool quit) = 0;
  // An empty callback: the agent keeps no log callback of the application's.
  virtual void SetLogCallback(LogCallback callback) = 0;
  virtual void Start(std::string_view appId) = 0;
  virtual void CatchUnhandledExceptions() = 0;
  virtual void SetExtrasProvider(ExtrasProvider provider) = 0;
  // Writes to the agent's own log, which travels with the next report.
  virtual void Write(CrashLogSeverity severity, std::string_view message) = 0;
};

// A desktop has no crash-reporting service: every operation is accepted and does nothing.
class NullCrashReportingAgent final : public CrashReportingAgent {
 public:
  void SetDebugMode(bool) override {}
  void SetDefaults(const CrashReportingDefaults&) override {}
  void SetAutoReportSeverity(CrashLogSeverity) override {}
  void SetQuitAfterReport(bool) override {}
  void SetLogCallback(LogCallback) override {}
  void Start(std::string_view) override {}
  void CatchUnhandledExceptions() override {}
  void SetExtrasProvider(ExtrasProvider) override {}
  void Write(CrashLogSeverity, std::string_view) override {}
};
