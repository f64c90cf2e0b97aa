#pragma once
// The toolbar images (16 by 16) and the logo, drawn in code so the program needs no image
// plugin and no files beside it.

#include <QIcon>
#include <QPixmap>

namespace vorpanel {

enum class ConsoleIcon { Open, Save, Print, Clear, Port };

QIcon consoleIcon(ConsoleIcon which);
QPixmap consoleLogo(int size);

} // namespace vorpanel
