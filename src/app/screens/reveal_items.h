#pragma once

#include "model/desktop_services.h"

#include <QWidget>

#include <string>
#include <vector>

namespace hollowmere {

// Show in File Manager from a screen: the paths (bytes) go to the file manager, and when
// nothing on the desktop could show them, an alert over `parent` says so instead of nothing.
void revealItems(FileManager& fileManager, const std::vector<std::string>& paths, QWidget* parent);

} // namespace hollowmere
