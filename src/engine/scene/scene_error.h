// engine::SceneError: a scene file that cannot be loaded, with the file and the place in it.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// what() is "<file>: <place>: <what was wrong>". The place is a JSON pointer into the file
// ("/objects/3/components/1/fields/m_type") followed by the object and the field it belongs to, or a
// line and column for text that is not JSON.
class SceneError : public std::runtime_error {
 public:
  SceneError(std::string file, std::string place, std::string problem);

  const std::string& File() const { return file_; }
  const std::string& Place() const { return place_; }
  const std::string& Problem() const { return problem_; }

 private:
  std::string file_;
  std::string place_;
  std::string problem_;
};

}  // namespace engine
