// Where windows open.
#pragma once

class QWidget;

namespace kv::app {

// Moves a window so that its frame is centred on the primary screen.
void CentreOnScreen(QWidget* window);

}  // namespace kv::app
