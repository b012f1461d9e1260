/*
 * Gives an empty report, for front-ends with no taskbar or window owners.
 */
#include "window_report.hpp"

std::vector<std::string> TopLevelWindowReport() {
    return {};
}
