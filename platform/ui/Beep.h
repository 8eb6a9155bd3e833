#pragma once

#include <functional>

namespace ui {

// The default system beep, through one seam so tests can count beeps.
void Beep();

using BeepHandler = std::function<void()>;
// Installs what Beep does (empty: the system beep again). Returns the previous.
BeepHandler SetBeepHandler(BeepHandler handler);

} // namespace ui
