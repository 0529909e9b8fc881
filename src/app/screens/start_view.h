#pragma once

#include "model/size_format.h"
#include "screens/screen_page.h"

#include <QList>
#include <QUrl>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace hollowmere {

class AppCommands;
class AppDelegate;
class AppModel;

// The start screen: the header, the last result, the volumes as cards, the folder card; a
// folder (or a file, for its folder) dropped anywhere on it is scanned.
class StartView : public ScreenPage {
    Q_OBJECT

public:
    StartView(AppDelegate& delegate, AppCommands& commands, QWidget* parent = nullptr);

    QString title() const override;
    QString subtitle() const override;
    QList<QAction*> toolbarActions() const override;

    // The folder a drop of `urls` scans: the first folder, else the folder of the first item;
    // empty when there is nothing.
    static QUrl folderToScan(const QList<QUrl>& urls);
    bool isDropTargeted() const { return dropTargeted_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* buildPage();
    QHBoxLayout* buildHeader();
    QWidget* buildAccessBanner();
    void buildDisks(QVBoxLayout* stack);
    void buildFolders(QVBoxLayout* stack);
    QToolButton* buildChooseFolder();
    SizeFormat sizeFormat() const;
    void showLastResult();
    void showVolumes();
    void setDropTargeted(bool targeted);

    AppDelegate& delegate_;
    AppModel& model_;
    AppCommands& commands_;
    QAction* scanFolder_ = nullptr;
    QWidget* lastResult_ = nullptr;
    QProgressBar* listing_ = nullptr;
    QVBoxLayout* volumes_ = nullptr;
    QWidget* accessBanner_ = nullptr;
    bool dropTargeted_ = false;
};

} // namespace hollowmere
