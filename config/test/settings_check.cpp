// Compiled by the settings check against the header it generated from chosen values: each must come
// out exactly as it was given, quotes and backslashes included.
#include <string_view>

#include "config/build_settings.h"

using namespace std::string_view_literals;
namespace credentials = build_settings::credentials;

static_assert(build_settings::environment::EnvironmentTest == R"(tolva "test" \ edition)"sv);
static_assert(ZERUN_HOST_VERSION == "9.8.7"sv);
static_assert(credentials::kZERUN_MOB_APP_KEY == "0123456789abc"sv);
static_assert(credentials::kZERUN_TAPTAP_CLIENT_TOKEN == "0123456789abcdefghijABCDEFGHIJ0123456789"sv);
// From the credentials file, which the environment does not override here.
static_assert(credentials::kZERUN_BUGLY_APP_ID == "a1b2c3d4e5"sv);
// Set nowhere: the empty placeholder.
static_assert(credentials::kZERUN_MOB_APP_SECRET == ""sv);

int main() {
  return 0;
}
