#pragma once

#include <QIcon>

// Pictures of the toolbar buttons of the base windows, drawn in code.
namespace glyphs {

QIcon Preview(); // a page under a magnifying glass
QIcon Print();   // a printer
QIcon Exit();    // an open door
QIcon Export();  // a sheet with an arrow out of it
QIcon Send();    // an envelope
QIcon Search();  // a magnifying glass (the search buttons beside a field)

QIcon SelectAll(); // a list with every line ticked
QIcon Ok();        // a green tick

} // namespace glyphs
