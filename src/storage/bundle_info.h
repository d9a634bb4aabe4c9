// BundleInfo: what the development switchboard notes of a loaded bundle.
#pragma once

#include <string>
#include <utility>

class BundleInfo {
 public:
  BundleInfo(std::string name, int size, std::string reason)
      : name_(std::move(name)), size_(size), reason_(std::move(reason)) {}

  const std::string& name() const { return name_; }
  int size() const { return size_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string name_;
  int size_;
  std::string reason_;
};
