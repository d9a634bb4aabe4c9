/*
 * Keeps one Java class handle and one context in static storage and routes the identifier calls
 * through them. Both accessors run Init first, so callers need no set-up call of their own.
 */
#include "platform/android/oaid.h"

#include "platform/android/android_player.h"

namespace {
const java::Signature kTakesContext{"(Landroid/content/Context;)V"};
const java::Signature kAnswersText{"(Landroid/content/Context;)Ljava/lang/String;"};
}  // namespace

std::optional<java::Class> OAID::deviceIdentifier;
java::Object OAID::context;

const java::Class& OAID::DeviceIdentifier() {
  Init();
  return *deviceIdentifier;
}

void OAID::Init() {
  if (deviceIdentifier) return;
  // deviceIdentifier doubles as the mark that Init is done, so it is filled last: if the class
  // lookup or the context throws, it stays empty and the next call tries again.
  java::Class identifier(kClassName);
  context = platform::AndroidPlayer::CurrentContext();
  deviceIdentifier.emplace(std::move(identifier));
}

void OAID::Register() {
  CallVoid("register");
}

std::string OAID::GetOAID() {
  return CallString("getOAID");
}

void OAID::CallVoid(const std::string& s) {
  DeviceIdentifier().CallStatic(s, kTakesContext, Context());
}

std::string OAID::CallString(const std::string& s) {
  return DeviceIdentifier().CallStatic<std::string>(s, kAnswersText, Context());
}

const java::Object& OAID::Context() {
  Init();
  return context;
}
