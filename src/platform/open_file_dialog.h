// The open-file dialog of the file job: existing files only, many at once.
#pragma once

#include <optional>
#include <string_view>

#include "platform/file_uris.h"

class QWidget;

namespace purgix {

// Shows a modal open-file dialog over `owner` with the filters of
// `filterText` ("description|pattern|...||"), in which "*.*" lists every
// file: the desktop's own chooser where its portal answers, else the
// program's own dialog, both with the same title and filters. Returns the
// chosen files as full paths, in the dialog's order, with what the desktop's
// chooser gave that is no local file apart; nothing when the user cancelled
// or closed it. The selection has no size limit.
std::optional<FileChoice> GetOpenFileNames(QWidget* owner, std::string_view filterText);

}  // namespace purgix
