/*
 * Forwards verification-code requests to the Java SMS service and brings its results back to one
 * C++ handler. Each request fetches the service again and returns without a result. The answer
 * comes later through the listener that setHandler registers, so setHandler belongs before the
 * first request.
 */
#include "platform/android/sms_sdk_component.h"

#include <fmt/format.h>

#include <type_traits>
#include <variant>

#include "engine/object.h"
#include "java/class.h"
#include "platform/android/main_thread_listeners.h"

namespace {

// The text of a response object as Java writes it; empty for none.
std::string ResponseText(const java::Value& resp) {
  // The branch is chosen at compile time for each type the value can hold: the integer 7 becomes
  // "7", true becomes "true", and a Java object is asked for its own toString. A null object gives
  // an empty string without a Java call.
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<V, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<V, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_arithmetic_v<V>) {
          return fmt::format("{}", v);
        } else if constexpr (std::is_same_v<V, java::Object>) {
          return v.IsNull() ? std::string() : v.template Call<std::string>("toString");
        } else {
          return "(array)";
        }
      },
      resp.Raw());
}

java::Object Service() {
  return java::Class("com.zerun.sdk.Sdks")
      .CallStatic<java::Object>("smsService", java::Signature{"()Lcom/zerun/sdk/SmsService;"});
}

}  // namespace

void SmsSdkComponent::setHandler(std::unique_ptr<EventHandler> handler) {
  handler_ = std::move(handler);
  // The listener can outlive this component, so it holds a reference that is checked on each
  // result, not a bare pointer.
  engine::Ref<SmsSdkComponent> self(this);
  java::Object proxy = platform::MainThreadListeners::Current().Keep(
      "SmsSdkComponent", "com.zerun.sdk.SmsService$Handler", [self](java::Invocation& call) {
        SmsSdkComponent* component = self.Get();
        // The handler is looked up on delivery, not captured, so a result that arrives after a
        // second setHandler goes to the newer handler.
        if (component == nullptr || !component->handler_) return;
        const std::int32_t action = call.Arg(0).Int();
        const std::string text = ResponseText(call.Arg(1));
        if (call.Method() == "onComplete") {
          component->handler_->onComplete(action, text);
        } else {
          // Every method other than onComplete counts as an error.
          component->handler_->onError(action, text);
        }
      });
  Service().Call("setHandler", java::Signature{"(Lcom/zerun/sdk/SmsService$Handler;)V"}, proxy);
}

void SmsSdkComponent::submitPolicyGrantResult(bool granted) {
  Service().Call("submitPolicyGrantResult", granted);
}

void SmsSdkComponent::getCode(std::int32_t kind, const std::string& phoneNumber, const std::string& zone,
                              const std::string& templateId) {
  Service().Call("getCode", kind, phoneNumber, zone, templateId);
}

void SmsSdkComponent::commitCode(const std::string& phoneNumber, const std::string& zone,
                                 const std::string& code) {
  Service().Call("commitCode", phoneNumber, zone, code);
}

std::string SmsSdkComponent::ActionName(std::int32_t action) {
  return java::Class("com.zerun.sdk.SmsService").CallStatic<std::string>("actionName", action);
}
