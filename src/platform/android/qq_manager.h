// QQ::QQManager: joining a QQ group through com.bridge.QQManager.
#pragma once

#include <memory>
#include <string>

#include "java/object.h"

namespace QQ {

class IBridge {
 public:
  virtual ~IBridge() = default;
  virtual void Init() = 0;
  // Opens QQ on the group the identifier names; false when QQ could not be opened.
  virtual bool JoinQQGroup(const std::string& qqGroupValue) = 0;
};

// The bridge over the Java manager. Its constructor reads the current activity and the manager once;
// both are kept for the process.
class AndroidBridgeImpl : public IBridge {
 public:
  static constexpr const char* ManagerClassName = "com.bridge.QQManager";

  AndroidBridgeImpl();
  void Init() override {}
  bool JoinQQGroup(const std::string& qqGroupValue) override;

  static java::Object api;
  static java::Object currentActivity;
};

class QQManager {
 public:
  // The bridge in use, a new AndroidBridgeImpl on first use.
  static IBridge& Bridge();
  static bool JoinQQGroup(const std::string& qqGroupValue);

 private:
  static std::unique_ptr<IBridge> _bridge;
};

}  // namespace QQ
