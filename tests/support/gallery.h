#pragma once

// What the screenshot programs share: the fixed look they draw in, the dark palette, and
// writing a widget's picture at pixel ratio 1 and 2. Needs QtWidgets and the screens' theme.
#include "screens/theme.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace hollowmere::gallery {

// Fusion and no motion, so that every run draws the same pictures; returns the light palette.
inline QPalette useFixedLook() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    Theme::setSettings({.reduceMotion = true, .increasedContrast = false});
    return QApplication::style()->standardPalette();
}

inline QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2b, 0x2f, 0x36), text(0xe8, 0xe6, 0xe3);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(0x1f, 0x23, 0x29));
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3f, 0x47));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, QColor(0xe2, 0xb7, 0x7f));
    p.setColor(QPalette::HighlightedText, QColor(0x1b, 0x31, 0x49));
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x98, 0x94));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    return p;
}

// Writes NAME-light@1x.png and NAME-light@2x.png (or -dark) of `widget` into `out`;
// `overlay` may draw over each picture before it is written. False when a file could not be
// written.
inline bool save(QWidget& widget, const QDir& out, const QString& name, bool dark,
                 const std::function<void(QImage&)>& overlay = {}) {
    bool ok = true;
    for (const int ratio : {1, 2}) {
        QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        widget.render(&image);
        if (overlay) overlay(image);
        const QString file = QStringLiteral("%1-%2@%3x.png")
                                 .arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                 .arg(ratio);
        if (!image.save(out.filePath(file))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(file)));
            ok = false;
        }
    }
    return ok;
}

} // namespace hollowmere::gallery
