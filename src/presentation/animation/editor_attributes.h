// Annotations of editor fields: they change only how the editor shows a field, and the running game
// ignores them. Scene content keeps them beside the field declarations they describe.
#pragma once

#include <string>

// Marks a string field that names an audio event.
struct AudioEventAttribute {};

// The label the editor shows for the field, and extra row height.
struct CustomLabelAttribute {
  std::string name;
  float addHeight = 0;
};

// The field is shown but cannot be edited.
struct EditDisabledAttribute {};

// The smallest value the field accepts.
struct MinValueAttribute {
  float MinValue = 0;
};
