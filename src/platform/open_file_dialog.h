// The open-file dialog of the file job: existing files only, many at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace purgix {

// Shows a modal open-file dialog over `owner` with the filters of
// `filterText` ("description|pattern|...||"), in which "*.*" lists every
// file. Returns the chosen files as full paths, in the dialog's order, or
// nothing when the user cancelled or closed it. The selection has no size
// limit.
std::optional<std::vector<std::string>> GetOpenFileNames(QWidget* owner, std::string_view filterText);

}  // namespace purgix
