// The program's widget style: the platform's own style, with the icons that
// are made at start but seldom shown read from their files when first drawn.
#pragma once

class QStyle;

namespace tallux::qt {

// Sets the program's style on the application; call before the first widget.
void InstallProgramStyle();

// The style as a new object over base (the platform's style when null).
QStyle* NewProgramStyle(QStyle* base = nullptr);

}  // namespace tallux::qt
