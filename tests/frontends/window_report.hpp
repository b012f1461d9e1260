#pragma once
// What the system knows of the driver's own top-level windows, one line each, for the
// front-end tests: "taskbar TEXT" for a window that has a taskbar button, "owned TEXT" for a
// visible window owned by another. Empty where the front-end has no such notion.
#include <string>
#include <vector>

std::vector<std::string> TopLevelWindowReport();
