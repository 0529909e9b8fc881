#pragma once

#include "model/size_format.h"
#include "scankit/volume/volume.h"

#include <QFrame>
#include <QString>

#include <functional>

class QMenu;
class QToolButton;
class QVBoxLayout;

namespace hollowmere {

// A mounted volume on the start screen: icon, name, kind, the Scan control (with the
// administrator item for local volumes) and a context menu to show or eject it.
class VolumeCard : public QFrame {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> scan;
        std::function<void()> scanAsAdministrator;
        std::function<void()> reveal;
        std::function<void()> eject;
    };

    VolumeCard(const Volume& volume, const QString& administratorTitle, Actions actions, SizeFormat size = {},
               QWidget* parent = nullptr);

    // "Startup disk", "Internal disk", "External disk" or "Network disk", then " · " and the
    // format when there is one.
    static QString kindLabel(const Volume& volume);

    const Volume& volume() const { return volume_; }
    // The card's context menu: Show in File Manager, and Eject for ejectable volumes.
    QMenu* contextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* buildDetails(SizeFormat size);
    QToolButton* buildScanButton(const QString& administratorTitle);

    Volume volume_;
    Actions actions_;
};

} // namespace hollowmere
