#pragma once

#include <QString>

namespace vokrin::app {

// The main window's caption: the program's name, and the key of the song while it is
// not the original one ("Вокрин — тональность +2", "Вокрин — тональность −3").
QString mainCaption(int semitones);

} // namespace vokrin::app
