// update::UpdateError: what the code update throws for malformed data from the CDN or its services.
#pragma once

#include <stdexcept>

namespace update {

// The data came, but not in the form agreed: the update sequence ends, since retrying would fetch the
// same bytes again.
class UpdateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace update
