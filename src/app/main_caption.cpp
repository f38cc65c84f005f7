#include "app/main_caption.h"

#include <cstdlib>

namespace vokrin::app {

QString mainCaption(int semitones)
{
    const QString name = QStringLiteral("Вокрин");
    if (semitones == 0)
        return name;
    // A typographic minus, as the plus beside it: the sign is read, not typed.
    const QString sign = semitones > 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
    return name + QStringLiteral(" — тональность ") + sign + QString::number(std::abs(semitones));
}

} // namespace vokrin::app
