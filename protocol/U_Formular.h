// What both windows share of their look: the face their forms were laid
// out for and the desktop frame the outer sizes count in. Only programs
// with windows include this header.
#pragma once

#include "U_Sprache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QTranslator>

namespace Protokoll {

// A form's outer size counts a frame of 8 pixels of width and 34 of height;
// Qt sizes the client area.
inline constexpr int FrameWidth = 8;
inline constexpr int FrameHeight = 34;

inline QSize ClientSize(int OuterWidth, int OuterHeight) {
    return {OuterWidth - FrameWidth, OuterHeight - FrameHeight};
}

// The forms' face is 11 pixels high; DejaVu Sans is the sans-serif face that
// every desktop of ours has, and the style falls back to another if not.
inline QFont FormFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// Where a window program remembers its settings (XDG config: ~/.config/Puttpartie/NAME.conf).
inline QString SettingsFile(const QString& Program) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Puttpartie/%1.conf").arg(Program));
}

} // namespace Protokoll
