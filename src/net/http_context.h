// HttpContext: a request in flight, handed out just before it is sent, for showing its progress.
#pragma once

#include <memory>

#include "engine/platform/web_request.h"

namespace Zerun::Net {

class HttpContext {
 public:
  HttpContext() = default;
  explicit HttpContext(std::shared_ptr<engine::WebRequest> request) : www(std::move(request)) {}

  // The download progress of www, 0 to 1; 0 without a request.
  float GetProgress() const { return www ? www->DownloadProgress() : 0.0f; }

  std::shared_ptr<engine::WebRequest> www;
};

}  // namespace Zerun::Net
